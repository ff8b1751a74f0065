/*
 * Draws the editor's buttons, combo boxes, labels, pop-up menus and the framework's file dialog in
 * the editor's palette and text styles, on top of LookAndFeel_V4. Static helpers read
 * per-component properties (surface variant, compact choice) and pick a caption's style and
 * colour; the drawing overrides combine them with paintChip and makeStyledFont. applyPalette
 * writes palette colours into this look-and-feel's colour ids, which the menu, window and
 * file-list overrides read back through findColour, so it must run before those paint and again
 * after each theme change. A combo box in a dimmed section is painted in two parts: drawComboBox
 * fades the chip in a transparency layer, and drawLabel recolours its text separately.
 */
#include "editor/LookAndFeel.h"

#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"
#include "widgetkit/Dimming.h"

namespace brennix::ui
{
// Matching is exact string equality against each variant's name, so a misspelt or differently
// cased property value falls back to defaultVariant, just as an absent property does.
SurfaceVariant LookAndFeel::surfaceVariantOf (const juce::Component& component, SurfaceVariant defaultVariant)
{
    // getVarPointer returns null when the property was never set, which is the usual case for
    // components that keep the default look.
    const auto* value = component.getProperties().getVarPointer (surfaceVariantProperty);
    if (value == nullptr)
        return defaultVariant;

    // A non-string var is converted with toString, so it only matches if that text happens to
    // equal a variant name.
    const auto name = value->toString();

    // commandButton (0) is the default and so is never looked up by name.
    for (int i = 1; i < numSurfaceVariants; ++i)
        if (name == surfaceVariantName (static_cast<SurfaceVariant> (i)))
            return static_cast<SurfaceVariant> (i);

    // This also covers a property naming variant 0, which the loop skips: a combo box given that
    // name still gets its choiceField default.
    return defaultVariant;
}

bool LookAndFeel::isCompactChoice (const juce::Component& box)
{
    const auto& properties = box.getProperties();
    // Either property name turns the compact layout on; a missing property reads as false.
    return static_cast<bool> (properties.getWithDefault ("lustav.compactChoice", false))
           || static_cast<bool> (properties.getWithDefault ("brennix.compactChoice", false));
}

TextStyleId LookAndFeel::textButtonStyleFor (const juce::String& text, int buttonHeight)
{
    const auto length = text.length();
    // A string with no letters equals its upper-case form, so short numbers or symbols such as
    // "123" also count as short caps.
    const auto shortCaps = length < 6 && text == text.toUpperCase();
    // Body style needs a height of at least 25, at least 3 characters and no short caps. For
    // example "Save preset" at 30 px gets body; "LOAD" at 44 px (4 upper-case characters) gets
    // chipCaption; "OK" at 30 px (2 characters) and "Save" at 24 px get chipCaption.
    return buttonHeight >= 25 && ! shortCaps && length >= 3 ? TextStyleId::body : TextStyleId::chipCaption;
}

juce::Colour LookAndFeel::textButtonColourFor (const juce::Button& button, bool highlighted)
{
    // Disabled is checked first, so a disabled button that is toggled on still shows the disabled
    // colour.
    if (! button.isEnabled())
        return ThemePalette::textDisabled;
    return highlighted || button.getToggleState() ? ThemePalette::controlText : ThemePalette::textSecondary;
}

// Only an exact match of the whole button text counts, the same byte string the panels' close
// buttons are made with.
bool LookAndFeel::isCloseMark (const juce::String& text) { return text == juce::String::fromUTF8 ("\xe2\x9c\x95"); }

void LookAndFeel::drawCloseMark (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    // The sans cuts have no multiplication-x mark: the fallback face draws it a few pixels
    // across at the caption sizes, so it is stroked instead.
    const auto centre = bounds.getCentre();
    // half is half the smaller side minus 4, clamped to 1.5..5. A 44×44 button gives 22−4=18,
    // clamped to 5 (10 across); a 14×14 one gives 3 (6 across); an 8×8 one gives 0, raised to 1.5.
    const auto half = juce::jlimit (1.5f, 5.0f, juce::jmin (bounds.getWidth(), bounds.getHeight()) * 0.5f - 4.0f);
    juce::Path cross;
    cross.startNewSubPath (centre.x - half, centre.y - half);
    cross.lineTo (centre.x + half, centre.y + half);
    cross.startNewSubPath (centre.x + half, centre.y - half);
    cross.lineTo (centre.x - half, centre.y + half);
    // Stroked in whatever colour the caller last set; drawButtonText sets the caption colour
    // before calling this.
    g.strokePath (cross, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
void LookAndFeel::applyPalette()
{
    using P = ThemePalette;
    // Components that set no colour of their own look these ids up on their look-and-feel, so
    // values written here reach every menu, dialog and field drawn with it.
    const std::pair<int, juce::Colour> entries[] = {
        { juce::PopupMenu::backgroundColourId, P::bgSurface2 },
        { juce::PopupMenu::textColourId, P::textPrimary },
        { juce::PopupMenu::headerTextColourId, P::textTertiary },
        { juce::PopupMenu::highlightedBackgroundColourId, P::accentSelection },
        { juce::PopupMenu::highlightedTextColourId, P::textPrimary },
        { juce::TooltipWindow::backgroundColourId, P::bgSurface2 },
        { juce::TooltipWindow::textColourId, P::textPrimary },
        { juce::TooltipWindow::outlineColourId, P::borderHair },
        { juce::AlertWindow::backgroundColourId, P::bgSurface },
        { juce::AlertWindow::textColourId, P::textPrimary },
        { juce::AlertWindow::outlineColourId, P::borderHair },
        { juce::ComboBox::backgroundColourId, P::controlFill },
        { juce::ComboBox::textColourId, P::controlText },
        { juce::ComboBox::outlineColourId, P::controlBorder },
        { juce::ComboBox::buttonColourId, P::controlFill },
        { juce::ComboBox::arrowColourId, P::controlText },
        { juce::ComboBox::focusedOutlineColourId, P::borderFocus },
        { juce::TextEditor::backgroundColourId, P::bgPanel },
        { juce::TextEditor::textColourId, P::textPrimary },
        { juce::TextEditor::outlineColourId, P::borderHair },
        { juce::TextEditor::focusedOutlineColourId, P::borderFocus },
        { juce::TextEditor::highlightColourId, P::accentPrimary.withAlpha (0.3f) },
        { juce::TextEditor::highlightedTextColourId, P::textPrimary },
        { juce::CaretComponent::caretColourId, P::textPrimary },
        { juce::ScrollBar::thumbColourId, P::borderHair },
        { juce::ScrollBar::trackColourId, P::bgSurface2 },
        { juce::Label::textColourId, P::textPrimary },
        { juce::ResizableWindow::backgroundColourId, P::bgSurface },
        { juce::FileChooserDialogBox::titleTextColourId, P::textPrimary },
        { juce::ListBox::backgroundColourId, P::bgPanel },
        { juce::ListBox::outlineColourId, P::borderHair },
        { juce::ListBox::textColourId, P::textPrimary },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, P::accentSelection },
        { juce::DirectoryContentsDisplayComponent::textColourId, P::textPrimary },
        { juce::DirectoryContentsDisplayComponent::highlightedTextColourId, P::textPrimary },
        { juce::FileBrowserComponent::currentPathBoxBackgroundColourId, P::controlFill },
        { juce::FileBrowserComponent::currentPathBoxTextColourId, P::controlText },
        { juce::FileBrowserComponent::currentPathBoxArrowColourId, P::controlText },
        { juce::FileBrowserComponent::filenameBoxBackgroundColourId, P::bgPanel },
        { juce::FileBrowserComponent::filenameBoxTextColourId, P::textPrimary },
    };

    // Setting an id again replaces its old value, so repeated calls after a theme change leave no
    // stale colours behind.
    for (const auto& [id, colour] : entries)
        setColour (id, colour);
}

//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The framework's suggested background colour is ignored; the chip's look comes only from the
    // button's hover, press, toggle, focus and enabled state and its surface variant, which
    // defaults to commandButton.
    paintChip (g, button.getLocalBounds().toFloat(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown,
               button.getToggleState(), button.hasKeyboardFocus (false), button.isEnabled(),
               surfaceVariantOf (button, SurfaceVariant::commandButton));
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    auto font = makeStyledFont (textButtonStyleFor (button.getButtonText(), buttonHeight));
    // Under 20 px the styled height is replaced by the button height minus 8, never below 8: 18 px
    // gives 10, 16 px and 12 px both give 8.
    if (buttonHeight < 20)
        font.setHeight ((float) juce::jmax (buttonHeight - 8, 8));
    return font;
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                                  bool)
{
    // The colour is set before the close-mark branch so that the stroked cross uses the caption
    // colour too.
    g.setColour (textButtonColourFor (button, shouldDrawButtonAsHighlighted));

    // The close mark is stroked rather than typeset, and the text path below is skipped for it.
    if (isCloseMark (button.getButtonText()))
    {
        drawCloseMark (g, button.getLocalBounds().toFloat());
        return;
    }

    g.setFont (getTextButtonFont (button, button.getHeight()));

    // 8 px is kept clear on each side; jmax keeps the width at zero rather than negative for
    // buttons under 16 px wide.
    const juce::Rectangle<int> area (8, 0, juce::jmax (0, button.getWidth() - 16), juce::jmax (0, button.getHeight()));
    // One line with a minimum horizontal scale of 1, so captions are never squashed to fit.
    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 1, 1.0f);
}

//==============================================================================
juce::Font LookAndFeel::getAlertWindowTitleFont() { return makeStyledFont (TextStyleId::dialogTitle); }
juce::Font LookAndFeel::getAlertWindowMessageFont() { return makeStyledFont (TextStyleId::body); }
juce::Font LookAndFeel::getAlertWindowFont() { return makeStyledFont (TextStyleId::body); }
juce::Font LookAndFeel::getPopupMenuFont() { return makeStyledFont (TextStyleId::body); }

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Reads the id rather than the palette directly, so applyPalette, or a colour set on this
    // look-and-feel, decides the fill.
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (ThemePalette::borderHair);
    g.drawRect (0, 0, width, height);
}

juce::PopupMenu::Options LookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // Starts from the framework's options, keeping the rest of its behaviour, and only caps the
    // item height: a 56-px box with a 54-px label gets 22-px items, while a 16-px label keeps 16.
    return juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label)
        .withStandardItemHeight (juce::jmin (label.getHeight(), comboBoxPopupItemHeight));
}

//==============================================================================
void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                                juce::ComboBox& box)
{
    // In a dimmed section the chip fades; its text (the box's label) stays readable.
    const auto dimming = lustav::widgets::dimmingOf (box);
    // dimmingOf gives 1 for no dimming; the layer is only opened below 1, and the same test at the
    // end closes it, so the begin and end calls always pair.
    if (dimming < 1.0f)
        g.beginTransparencyLayer (dimming);

    // The chip is never drawn toggled; its surface variant defaults to choiceField.
    paintChip (g, { 0.0f, 0.0f, (float) width, (float) height }, box.isMouseOver (false), isButtonDown, false,
               box.hasKeyboardFocus (false), box.isEnabled(), surfaceVariantOf (box, SurfaceVariant::choiceField));

    // Chevron centre: 8 px in from the right edge for a compact box, 14 px otherwise. In a 120-px
    // box the chevron spans x 102 to 110 and is 4 px tall.
    const auto cx = (float) width - (isCompactChoice (box) ? 8.0f : 14.0f);
    const auto cy = (float) height / 2.0f;

    juce::Path chevron;
    chevron.startNewSubPath (cx - 4.0f, cy - 2.0f);
    chevron.lineTo (cx, cy + 2.0f);
    chevron.lineTo (cx + 4.0f, cy - 2.0f);

    g.setColour (box.isEnabled() ? ThemePalette::controlText : ThemePalette::textDisabled);
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Closing the layer composites the chip and chevron at the dimming alpha; the label, a child
    // component, paints afterwards and is not faded.
    if (dimming < 1.0f)
        g.endTransparencyLayer();
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&) { return makeStyledFont (TextStyleId::numeric); }

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    if (isCompactChoice (box))
    {
        // Compact: a 4-px left inset and the label ending 10 px before the right edge, with the
        // smaller caption style.
        label.setBounds (4, 1, box.getWidth() - 14, box.getHeight() - 2);
        label.setFont (makeStyledFont (TextStyleId::smallCaption));
    }
    else
    {
        // Regular: an 8-px left inset and the label ending 22 px before the right edge, leaving
        // the chevron its column.
        label.setBounds (8, 1, box.getWidth() - 30, box.getHeight() - 2);
        label.setFont (getComboBoxFont (box));
    }

    // The box's justification is copied each time the label is positioned.
    label.setJustificationType (box.getJustificationType());
}

// Returns the label's own font, so the font positionComboBoxText gave a combo box's label is what
// drawLabel uses.
juce::Font LookAndFeel::getLabelFont (juce::Label& label) { return label.getFont(); }

juce::Colour LookAndFeel::dimmedComboBoxTextColour (juce::Colour text, float dimming)
{
    // The ground the text is judged against moves from bgSurface at dimming 0 to bgSurface2 at
    // dimming 1; 0.5 gives the colour halfway between.
    const auto ground = ThemePalette::bgSurface.interpolatedWith (ThemePalette::bgSurface2, dimming);
    return lustav::widgets::dimmedTextColour (text, ground, dimming, lustav::widgets::valueContrast);
}

void LookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // A combo box's text in a dimmed section: its value, kept readable on the faded chip.
    auto* box = dynamic_cast<juce::ComboBox*> (label.getParentComponent());
    // Labels not inside a combo box count as undimmed and take the framework's drawing.
    const auto dimming = box != nullptr ? lustav::widgets::dimmingOf (*box) : 1.0f;
    if (dimming >= 1.0f || label.isBeingEdited())
    {
        juce::LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    const auto font = getLabelFont (label);
    const auto colour = label.findColour (juce::Label::textColourId);
    // A disabled label's recoloured text is drawn at half alpha on top of the dimming adjustment.
    g.setColour (dimmedComboBoxTextColour (colour, dimming).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
    g.setFont (font);

    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    // The line count is the number of font heights that fit in the area, at least 1: a 20-px area
    // with a 13-px font allows 1 line, a 30-px area allows 2.
    g.drawFittedText (label.getText(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}

juce::Font LookAndFeel::getSliderPopupFont (juce::Slider&) { return makeStyledFont (TextStyleId::numeric); }

//==============================================================================
void LookAndFeel::fillResizableWindowBackground (juce::Graphics& g, int w, int h, const juce::BorderSize<int>&,
                                                 juce::ResizableWindow&)
{
    // The frame is drawn at the full window size, after the fill, so it sits on the window's
    // outermost pixels.
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
    // Without a window manager's frame the window would melt into the editor behind it.
    g.setColour (ThemePalette::borderHair);
    g.drawRect (0, 0, w, h);
}

juce::AttributedString LookAndFeel::createFileChooserHeaderText (const juce::String& title,
                                                                 const juce::String& instructions)
{
    juce::AttributedString text;
    text.setJustification (juce::Justification::centred);
    const auto colour = findColour (juce::FileChooserDialogBox::titleTextColourId);
    // The title, a blank line, then the instructions: both centred and in the title colour, in the
    // dialog-title and body styles.
    text.append (title + "\n\n", makeStyledFont (TextStyleId::dialogTitle), colour);
    text.append (instructions, makeStyledFont (TextStyleId::body), colour);
    return text;
}

juce::Button* LookAndFeel::createFileBrowserGoUpButton()
{
    // Allocated with new and handed to the caller, as the framework's create methods expect.
    auto* button = new juce::DrawableButton ("up", juce::DrawableButton::ImageOnButtonBackground);

    juce::Path arrow;
    // The arrow points up from the bottom centre to the top centre of a 100-unit box, with a
    // 40-unit shaft and a head 100 wide and 50 long; the button scales the image to its size.
    arrow.addArrow ({ 50.0f, 100.0f, 50.0f, 0.0f }, 40.0f, 100.0f, 50.0f);

    juce::DrawablePath image;
    image.setFill (ThemePalette::controlText);
    image.setPath (arrow);
    button->setImages (&image);
    return button;
}

void LookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                      const juce::String& filename, juce::Image* icon,
                                      const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                                      bool isDirectory, bool isItemSelected, int,
                                      juce::DirectoryContentsDisplayComponent& list)
{
    // The list's own colours are preferred when the list object is also a Component; otherwise
    // this look-and-feel's colours are used.
    auto* listComponent = dynamic_cast<juce::Component*> (&list);
    const auto colourOf = [this, listComponent] (int id)
    { return listComponent != nullptr ? listComponent->findColour (id) : findColour (id); };

    if (isItemSelected)
        g.fillAll (colourOf (juce::DirectoryContentsDisplayComponent::highlightColourId));

    // The framework's row: an icon column, the name, and for a file in a wide list its
    // size and date on the right.
    constexpr int iconColumn = 32, iconInset = 2, detailsGap = 8;
    // The icon gets a 28-px-wide column inset 2 px on all sides; the height stays non-negative for
    // rows under 4 px.
    const auto iconArea = juce::Rectangle<int> (iconInset, iconInset, iconColumn - 2 * iconInset,
                                                juce::jmax (0, height - 2 * iconInset));
    // A valid supplied icon wins; otherwise the default folder or document drawable is used. Icons
    // are centred and only ever shrunk to fit.
    if (icon != nullptr && icon->isValid())
        g.drawImageWithin (*icon, iconArea.getX(), iconArea.getY(), iconArea.getWidth(), iconArea.getHeight(),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    else if (auto* drawable = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
        drawable->drawWithin (g, iconArea.toFloat(),
                              juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    g.setColour (colourOf (isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                          : juce::DirectoryContentsDisplayComponent::textColourId));
    g.setFont (makeStyledFont (TextStyleId::body));

    constexpr int detailsMinWidth = 450;
    // Narrow lists (450 px or less) and every directory row show just the name, from the icon
    // column to the right edge.
    if (width <= detailsMinWidth || isDirectory)
    {
        g.drawFittedText (filename, iconColumn, 0, juce::jmax (0, width - iconColumn), height,
                          juce::Justification::centredLeft, 1);
        return;
    }

    // Columns at 70% and 80% of the width. At 600 px the name spans 32 to 420, the size 420 to 472
    // and the date 480 to 592, both right-aligned with an 8-px gap.
    const auto sizeX = juce::roundToInt ((float) width * 0.7f);
    const auto dateX = juce::roundToInt ((float) width * 0.8f);
    g.drawFittedText (filename, iconColumn, 0, sizeX - iconColumn, height, juce::Justification::centredLeft, 1);

    g.setFont (makeStyledFont (TextStyleId::bodySmall));
    // Selected rows keep the highlighted text colour for the details; unselected rows show them in
    // the secondary text colour.
    g.setColour (isItemSelected ? colourOf (juce::DirectoryContentsDisplayComponent::highlightedTextColourId)
                                : ThemePalette::textSecondary);
    g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - detailsGap, height,
                      juce::Justification::centredRight, 1);
    g.drawFittedText (fileTimeDescription, dateX, 0, width - detailsGap - dateX, height,
                      juce::Justification::centredRight, 1);
}
} // namespace brennix::ui
