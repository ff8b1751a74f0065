/*
 * Implements a modulation-source chip that paints a dot, an optional grip and an upper-cased
 * label, and turns input into a drag or an assign menu. A drag of a draggable chip starts a drag
 * carrying the source id. A release without a drag, or Return or Space, calls openAssignMenu. That
 * call prefers onActivate; otherwise, with a tree set, it shows the menu asynchronously and routes
 * the chosen destination through routeSourceToDestination. The hover, pressed, empty and draggable
 * flags feed paint.
 */
#include "panels/SourceChip.h"

#include "uicore/Surfaces.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"
#include "uicore/ModulationModel.h"

namespace brennix::ui::widgets
{
namespace
{
constexpr int chipLastSlot = 4;
constexpr auto labelTextStyle = TextStyleId::sourceChipLabel;
constexpr float labelKerning = 0.12f;

const char* const draggableHelp = "Drag to a destination, or press Return to choose a modulation destination.";
const char* const fixedHelp = "Choose a modulation source.";
} // namespace

SourceChip::SourceChip (juce::String id, juce::String text)
    : sourceId (std::move (id)),
      label (std::move (text))
{
    setSize (156, 44);
    setWantsKeyboardFocus (true);
    setTitle (label);
    // draggable starts true, so a new chip gets the dragging cursor and the drag help.
    updateCursorAndHelp();
}

void SourceChip::setDraggable (bool shouldBeDraggable)
{
    if (draggable == shouldBeDraggable)
        return;

    draggable = shouldBeDraggable;
    updateCursorAndHelp();
    repaint();
}

void SourceChip::setEmpty (bool shouldBeEmpty)
{
    if (empty == shouldBeEmpty)
        return;

    empty = shouldBeEmpty;
    repaint();
}

// Unlike the single setters, this always repaints and refreshes the title, cursor and help;
// draggable keeps its value.
void SourceChip::setSource (juce::String id, juce::String newLabel, bool isEmpty)
{
    sourceId = std::move (id);
    label = std::move (newLabel);
    empty = isEmpty;
    setTitle (label);
    updateCursorAndHelp();
    repaint();
}

void SourceChip::updateCursorAndHelp()
{
    setMouseCursor (draggable ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::PointingHandCursor);
    setHelpText (draggable ? draggableHelp : fixedHelp);
}

juce::Colour SourceChip::getAccent() const
{
    return sourceAccentColour (sourceId);
}

juce::Colour SourceChip::colourForSource (const juce::String& id)
{
    return sourceAccentColour (id);
}

bool SourceChip::assignToDestination (juce::AudioProcessorValueTreeState& tree, int sourceIndex, int destIndex)
{
    return routeSourceToDestination (tree, sourceIndex, destIndex, chipLastSlot);
}

//==============================================================================
juce::PopupMenu SourceChip::buildAssignMenu() const
{
    juce::PopupMenu menu;
    // A menu opens in a window of its own, which would take the framework's default look:
    // it takes the look of the window it is opened from.
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSectionHeader ("Assign " + label);

    for (const auto& row : assignMenuDestinations)
        menu.addItem (row.itemId, row.label, true, false);

    return menu;
}

void SourceChip::handleAssignMenuResult (int result)
{
    if (valueTreeState == nullptr || result == 0)
        return;

    int destIndex = 0;
    // Maps the chosen item id back to its row's destination index; the first matching row wins.
    for (const auto& row : assignMenuDestinations)
    {
        if (row.itemId == result)
        {
            destIndex = row.destIndex;
            break;
        }
    }

    assignToDestination (*valueTreeState, sourceIndexFromId (sourceId), destIndex);
}

void SourceChip::openAssignMenu()
{
    // A set onActivate replaces the menu entirely, even when a tree is set.
    if (onActivate)
    {
        onActivate();
        return;
    }

    if (valueTreeState == nullptr)
        return;

    // The chip may be gone when the menu answers (its card closed with the menu open).
    buildAssignMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                     [safeThis = juce::Component::SafePointer<SourceChip> (this)] (int result) {
                                         if (safeThis != nullptr)
                                             safeThis->handleAssignMenuResult (result);
                                     });
}

//==============================================================================
void SourceChip::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void SourceChip::mouseExit (const juce::MouseEvent&)
{
    // Leaving also drops the pressed look, so a press dragged off the chip is not left drawn as
    // pressed.
    hover = false;
    pressed = false;
    repaint();
}

void SourceChip::mouseDown (const juce::MouseEvent&)
{
    // Taking focus here lets Return or Space open the menu after a click.
    grabKeyboardFocus();
    // Cleared so that a drag from an earlier press cannot turn this press's release into a
    // non-click.
    dragging = false;
    pressed = true;
    repaint();
}

void SourceChip::mouseDrag (const juce::MouseEvent&)
{
    if (! draggable)
        return;

    // Needs an enclosing DragAndDropContainer and starts at most one drag, since mouseDrag keeps
    // firing while it runs.
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr || container->isDragAndDropActive())
        return;

    dragging = true;
    // With an empty image JUCE snapshots the chip as the drag image; drop targets receive the
    // source id string as the description.
    container->startDragging (juce::var (sourceId), this, juce::ScaledImage (juce::Image(), 1.0), false, nullptr,
                              nullptr);
}

void SourceChip::mouseUp (const juce::MouseEvent& e)
{
    // A release counts as a click only if no drag began and the pointer stayed within the drag
    // threshold.
    const bool clicked = ! dragging && ! e.mouseWasDraggedSinceMouseDown();
    dragging = false;
    pressed = false;
    repaint();

    if (clicked)
        openAssignMenu();
}

bool SourceChip::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::returnKey || key.getKeyCode() == juce::KeyPress::spaceKey)
    {
        openAssignMenu();
        return true;
    }

    return false;
}

//==============================================================================
void SourceChip::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();
    const auto cy = y + h * 0.5f;

    paintChip (g, bounds, hover, pressed, false, hasKeyboardFocus (false), isEnabled(), SurfaceVariant::statusChip);

    const auto accent = getAccent();
    const auto dx = x + 8.0f;
    if (empty)
    {
        g.setColour (ThemePalette::textTertiary.withAlpha (0.4f));
        // The 9-wide hollow ring at a half-pixel offset shares its centre, dx + 5, with the
        // 10-wide filled dot.
        g.drawEllipse (dx + 0.5f, cy - 4.5f, 9.0f, 9.0f, 1.0f);
    }
    else
    {
        g.setColour (accent);
        g.fillEllipse (dx, cy - 5.0f, 10.0f, 10.0f);
    }

    // The text room is what is left after 8 on the left and 16 kept on the right. At the default
    // width 156 this is 132, so the label starts at x 26 with 114 to use.
    const auto available = juce::jmax (0.0f, juce::jmax (0.0f, w - 8.0f) - 16.0f);
    const auto tx = dx + juce::jmin (available, 18.0f);
    auto tw = available - juce::jmin (available, 18.0f);

    if (draggable)
    {
        g.setColour (hover || pressed ? accent : ThemePalette::textSecondary);
        // The grip is a two-by-two block of 3-pixel squares on a 5-pixel pitch, ending at the text
        // area's right edge. At width 156 it spans x 132 to 140, and the label shrinks to 98.
        const auto gx = tx + tw - 8.0f;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                g.fillRect (gx + 5.0f * (float) j, cy - 4.0f + 5.0f * (float) i, 3.0f, 3.0f);

        tw -= juce::jmin (tw, 16.0f);
    }

    const auto& style = textStyleRecord (labelTextStyle);
    auto font = fontForStyleRecord (style, typefaceForWeight (style.typefaceSlot));
    font.setExtraKerningFactor (labelKerning);

    g.setColour (empty ? ThemePalette::textTertiary : ThemePalette::textPrimary);
    g.setFont (font);
    // The label is drawn upper-cased and ends in an ellipsis when it does not fit.
    g.drawText (label.toUpperCase(),
                juce::Rectangle<int> (juce::roundToInt (tx), juce::roundToInt (y), juce::roundToInt (tw), juce::roundToInt (h)),
                juce::Justification::centredLeft, true);
}
} // namespace brennix::ui::widgets
