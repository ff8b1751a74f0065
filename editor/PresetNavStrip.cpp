/*
 * Draws a one-row preset strip and passes its clicks out through the on-callbacks. The row holds a
 * previous arrow, the current name with its unsaved mark and an index counter, a next arrow and a
 * BROWSE chip. A left click on the name swaps in a text field for renaming, and a right click
 * opens a file menu. The rename field lives in renameEditor from beginRename until commitRename or
 * cancelRename closes it. closeRenameEditor then parks the field in retiredEditor until a later
 * turn of the message loop, because the field may be closed from inside its own callback; paint
 * skips the name and counter while a field is open.
 */
#include "editor/PresetNavStrip.h"

#include "uicore/Formatting.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"
#include "uicore/TypingFocus.h"
#include "processor/PresetName.h"

namespace brennix::ui::widgets
{
namespace
{
constexpr int arrowWidth = 44;
constexpr int gap = 8;
// The name starts at x 52, after the previous arrow and a gap.
constexpr int nameLeft = arrowWidth + gap;
constexpr int browseWidth = 96;

enum MenuItem
{
    // Ids start at 1 because a popup menu reports 0 when it is dismissed, which the menu callback
    // ignores.
    saveItem = 1,
    saveAsItem,
    loadItem,
    revealItem
};

void paintChevron (juce::Graphics& g, const juce::Rectangle<float>& bounds, juce::Colour colour, bool next)
{
    // The chevron fills an 18 by 22 box centred in the button; the next arrow points right, from
    // the left top corner to the right middle and back to the left bottom.
    const auto left = bounds.getX() + (bounds.getWidth() - 18.0f) / 2.0f;
    const auto top = bounds.getY() + (bounds.getHeight() - 22.0f) / 2.0f;
    const auto right = left + 18.0f;
    const auto bottom = top + 22.0f;

    juce::Path chevron;
    chevron.startNewSubPath (next ? left : right, top);
    chevron.lineTo (next ? right : left, top + 11.0f);
    chevron.lineTo (next ? left : right, bottom);

    g.setColour (colour);
    g.strokePath (chevron, juce::PathStrokeType (1.5f));
}

void callIfSet (const std::function<void()>& callback)
{
    if (callback != nullptr)
        callback();
}

// The row starts at y 22 and is 44 tall when there is room. Worked: the default height of 44 gives
// top 22 and height 22; a height of 66 gives 22 and 44; a height of 10 gives 10 and 0.
int rowTop (int height) noexcept { return juce::jmin (22, height); }
int rowHeight (int height) noexcept { return juce::jmin (44, height - rowTop (height)); }
} // namespace

PresetNavStrip::ArrowButton::ArrowButton (bool pointsToNext, const juce::String& name)
    : IconButton (name,
                  [pointsToNext] (juce::Graphics& g, const juce::Rectangle<float>& bounds, juce::Colour colour)
                  { paintChevron (g, bounds, colour, pointsToNext); },
                  SurfaceVariant::iconButton)
{
    // The title names the button for accessibility clients, since the button shows only a drawing.
    setTitle (pointsToNext ? "Next preset" : "Previous preset");
}

PresetNavStrip::BrowseButton::BrowseButton()
    : LabeledChipButton ("BROWSE", TextStyleId::chipCaption, SurfaceVariant::commandButton)
{
    setTitle ("Browse presets");
}

PresetNavStrip::PresetNavStrip()
{
    for (auto* child : { static_cast<juce::Component*> (&prevArrow), static_cast<juce::Component*> (&nextArrow),
                         static_cast<juce::Component*> (&browseButton) })
        addAndMakeVisible (child);

    prevArrow.onClick = [this] { callIfSet (onPrevious); };
    nextArrow.onClick = [this] { callIfSet (onNext); };
    browseButton.onClick = [this] { callIfSet (onBrowse); };

    setTooltip (juce::String::fromUTF8 ("Click name to rename \xc2\xb7 right-click for Save / Load / Reveal folder"));
    // A width of 312 leaves 112 pixels for the name area; see getNameArea.
    setSize (312, 44);
}

PresetNavStrip::~PresetNavStrip()
{
    // Posted focus and key messages find a field without callbacks.
    for (auto* field : { renameEditor.get(), retiredEditor.get() })
        if (field != nullptr)
        {
            field->onReturnKey = nullptr;
            field->onEscapeKey = nullptr;
            field->onFocusLost = nullptr;
        }
}

void PresetNavStrip::setPresetName (const juce::String& name, bool modified)
{
    // Each paint measures the name: one of any length would stall the editor.
    auto bounded = presets::boundedPresetName (name);
    // The comparison uses the bounded name, so a long name that is cut the same way does not
    // repaint.
    if (bounded == presetName && modified == presetModified)
        return;

    presetName = std::move (bounded);
    presetModified = modified;
    repaint();
}

juce::String PresetNavStrip::getPresetName() const
{
    return presetName + modifiedMark();
}

juce::String PresetNavStrip::modifiedMark() const
{
    // An empty name never shows the mark on its own.
    return presetModified && presetName.isNotEmpty() ? " *" : "";
}

void PresetNavStrip::setPresetPosition (int index, int count)
{
    if (index == presetIndex && count == presetCount)
        return;

    presetIndex = index;
    presetCount = count;
    repaint();
}

juce::String PresetNavStrip::formatPosition (int index, int count)
{
    // Worked: index 3 of 12 gives "03 / 12"; three-digit numbers are printed in full.
    return juce::String::formatted ("%02d / %02d", index, count);
}

juce::Rectangle<int> PresetNavStrip::getNameArea() const noexcept
{
    // 200 is everything but the name: 52 on the left for the previous arrow and gap, and 148 on
    // the right for the next arrow, a gap and BROWSE. Worked: at width 312 the name spans 52 to
    // 164, the next arrow 164 to 208 and BROWSE 216 to 312.
    const auto nameWidth = juce::jmax (0, getWidth() - 200);
    return { nameLeft, rowTop (getHeight()), nameWidth, rowHeight (getHeight()) };
}

void PresetNavStrip::resized()
{
    const auto name = getNameArea();
    const auto y = name.getY();
    const auto h = name.getHeight();

    // The arrows and BROWSE share the name area's row, so all of them take its y and height.
    prevArrow.setBounds (0, y, juce::jmin (arrowWidth, getWidth()), h);
    nextArrow.setBounds (name.getRight(), y, arrowWidth, h);
    browseButton.setBounds (name.getRight() + arrowWidth + gap, y, browseWidth, h);

    // A rename field that is open during a resize follows the name area.
    if (renameEditor != nullptr)
        renameEditor->setBounds (name);
}

void PresetNavStrip::paint (juce::Graphics& g)
{
    // While renaming, the field covers the name area and nothing is drawn under it.
    if (renameEditor != nullptr)
        return;

    const auto area = getNameArea();
    const auto n = area.getWidth();

    // The name gives way: the unsaved mark and the counter always keep their room, clear
    // of the next arrow by a gap, and a name too long for the rest ends in an ellipsis.
    const auto counter = formatPosition (presetIndex, presetCount);
    const auto counterWidth = styledTextWidth (counterStyle, counter);
    // The room left for the name and mark once the counter and a gap on each side of it are taken
    // out.
    const auto textRoom = n - gap - counterWidth - gap;
    const auto shown = getPresetName();
    auto textWidth = styledTextWidth (TextStyleId::emphasis, shown);

    if (textWidth <= textRoom)
    {
        drawStyledText (g, TextStyleId::emphasis, shown, area.withWidth (textWidth), ThemePalette::textPrimary,
                        juce::Justification::centredLeft);
    }
    else
    {
        const auto mark = modifiedMark();
        const auto markWidth = mark.isEmpty() ? 0 : styledTextWidth (TextStyleId::emphasis, mark);
        // The mark's width comes off the name's, so the ellipsis falls in the name and the mark
        // stays whole; nameWidth stops at 0 if the mark alone fills the room.
        const auto nameWidth = juce::jmax (0, textRoom - markWidth);

        drawStyledText (g, TextStyleId::emphasis, presetName, area.withWidth (nameWidth), ThemePalette::textPrimary,
                        juce::Justification::centredLeft);
        if (markWidth > 0)
            drawStyledText (g, TextStyleId::emphasis, mark, area.withTrimmedLeft (nameWidth).withWidth (markWidth),
                            ThemePalette::textPrimary, juce::Justification::centredLeft);

        // textWidth becomes the width actually used, which places the counter below.
        textWidth = juce::jmin (n, nameWidth + markWidth);
    }

    // The gap shrinks when the text has used nearly all the width, so the counter's box never
    // starts past the area's right edge.
    const auto counterGap = juce::jmin (gap, n - textWidth);
    drawStyledText (g, counterStyle, counter, area.withTrimmedLeft (textWidth + counterGap),
                    ThemePalette::textTertiary, juce::Justification::centredLeft);
}

void PresetNavStrip::mouseDown (const juce::MouseEvent& event)
{
    // Presses on the arrows and BROWSE go to those buttons; any other press outside the name is
    // ignored.
    if (! getNameArea().contains (event.getPosition()))
        return;

    // isPopupMenu covers the right button and the platform's other menu clicks.
    if (event.mods.isPopupMenu())
        showFileMenu();
    else
        beginRename();
}

juce::PopupMenu PresetNavStrip::createFileMenu()
{
    juce::PopupMenu menu;
    menu.addItem (saveItem, "Save preset");
    menu.addItem (saveAsItem, juce::String::fromUTF8 ("Save preset as\xe2\x80\xa6"));
    menu.addSeparator();
    menu.addItem (loadItem, juce::String::fromUTF8 ("Load preset from file\xe2\x80\xa6"));
    menu.addSeparator();
    menu.addItem (revealItem, "Reveal user preset folder");
    return menu;
}

void PresetNavStrip::showFileMenu()
{
    // The menu's own window takes the look of the strip's window, not the framework's.
    auto menu = createFileMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    // The menu opens asynchronously and the strip may be deleted before a choice is made, which
    // the SafePointer check catches.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safeThis = juce::Component::SafePointer<PresetNavStrip> (this)] (int result)
                        {
                            if (safeThis == nullptr)
                                return;

                            switch (result)
                            {
                                case saveItem:   callIfSet (safeThis->onSave); break;
                                case saveAsItem: callIfSet (safeThis->onSaveAs); break;
                                case loadItem:   callIfSet (safeThis->onLoadFromFile); break;
                                case revealItem: callIfSet (safeThis->onRevealUserFolder); break;
                                default: break;
                            }
                        });
}

void PresetNavStrip::beginRename()
{
    // Any open field is closed without committing, because its callbacks are cleared before it
    // loses focus.
    closeRenameEditor();

    renameEditor = std::make_unique<juce::TextEditor>();
    auto& field = *renameEditor;

    // The tags let a later theme change recolour the field; the colours set below cover it until
    // then.
    tagThemeToken (field, "brennix.theme.editor.bg", ThemePalette::bgSurface);
    tagThemeToken (field, "brennix.theme.editor.outline", ThemePalette::accentPrimary);
    tagThemeToken (field, "brennix.theme.editor.focus", ThemePalette::accentPrimary);
    tagThemeToken (field, "brennix.theme.editor.text", ThemePalette::textPrimary);

    // Font and colours go in before the text: the field keeps the font and colour each
    // piece of text was inserted with.
    field.setFont (makeStyledFont (TextStyleId::body));
    field.setColour (juce::TextEditor::backgroundColourId, ThemePalette::bgSurface);
    field.setColour (juce::TextEditor::textColourId, ThemePalette::textPrimary);
    field.setColour (juce::TextEditor::highlightedTextColourId, ThemePalette::textPrimary);
    field.setColour (juce::TextEditor::outlineColourId, ThemePalette::accentPrimary);
    field.setColour (juce::TextEditor::focusedOutlineColourId, ThemePalette::accentPrimary);
    field.setColour (juce::CaretComponent::caretColourId, ThemePalette::accentPrimary);
    field.setColour (juce::TextEditor::highlightColourId, ThemePalette::accentPrimary.withAlpha (0.3f));
    field.setIndents (2, 0);
    // The field is as tall as the row; the text sits on the row's middle, where the name was.
    field.setJustification (juce::Justification::centredLeft);
    // A typed or pasted name stops where a name read from a file or a state is cut.
    field.setInputRestrictions (presets::maxPresetNameLength);
    // The field starts with the bare name, without the unsaved mark.
    field.setText (presetName, true);

    field.onReturnKey = [this] { commitRename(); };
    // Clicking elsewhere commits the name, as Return does.
    field.onFocusLost = [this] { commitRename(); };
    field.onEscapeKey = [this] { cancelRename(); };

    addAndMakeVisible (field);
    // resized places the new field over the name area.
    resized();
    // Selecting everything lets the first key typed replace the whole name.
    field.selectAll();
    grabTypingFocus (field);
    repaint();
}

void PresetNavStrip::commitRename()
{
    if (renameEditor == nullptr)
        return;

    // The text is read before closing, because closing moves the field out of renameEditor.
    const auto text = renameEditor->getText().trim();

    closeRenameEditor();

    // An empty or all-space entry keeps the old name and reports nothing.
    if (text.isNotEmpty())
    {
        // The name is stored directly, without boundedPresetName, and the unsaved flag is left as
        // it was.
        presetName = text;

        if (onRename != nullptr)
            onRename (text);
    }

    // resized and repaint bring back the name and counter that paint skipped while the field was
    // open.
    resized();
    repaint();
}

void PresetNavStrip::cancelRename()
{
    if (renameEditor == nullptr)
        return;

    closeRenameEditor();
    resized();
    repaint();
}

void PresetNavStrip::closeRenameEditor()
{
    if (renameEditor == nullptr)
        return;

    // The field may be the one whose callback is running: silence it, take it out of the
    // strip and destroy it on a later turn of the message loop.
    renameEditor->onReturnKey = nullptr;
    renameEditor->onEscapeKey = nullptr;
    renameEditor->onFocusLost = nullptr;
    // Giving the focus away first keeps the strip from handing it to the first arrow.
    renameEditor->giveAwayKeyboardFocus();
    removeChildComponent (renameEditor.get());

    // Moving the field into retiredEditor destroys any field still waiting there from an earlier
    // close.
    retiredEditor = std::move (renameEditor);
    // If the strip is deleted before this message runs, the SafePointer makes the message do
    // nothing, and the strip's own destruction frees the waiting field.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<PresetNavStrip> (this)]
                                     {
                                         if (safeThis != nullptr)
                                             safeThis->retiredEditor.reset();
                                     });
}
} // namespace brennix::ui::widgets
