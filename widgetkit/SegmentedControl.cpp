/*
 * Builds segmented controls out of toggle-button cells that share one radio group, and paints each
 * cell as a chip that can be dimmed. A click reaches selectSegment, which either writes the choice
 * parameter inside one gesture, or stores the index and calls onChange when there is no parameter.
 * Parameter changes come back through ParamListener, which posts syncFromParameter to the message
 * thread. syncFromParameter then lights the matching cell without notifications. The control's
 * width is the sum of its cells' ideal widths plus the gaps, and resized shares whatever width it
 * is given evenly among the cells.
 */
#include "widgetkit/SegmentedControl.h"

#include "widgetkit/Dimming.h"
#include "widgetkit/Compat.h"
#include "widgetkit/TextStyle.h"
#include "widgetkit/Theme.h"

namespace lustav::widgets
{
namespace
{
// Radio groups of the kit's segmented controls count up from 2000, clear of the
// groups other owners number themselves.
int nextRadioGroupId()
{
    // Each call hands out the next number, so each control gets a group of its own: the first
    // control gets 2000, the next 2001.
    static int counter = 2000;
    return counter++;
}
} // namespace

//==============================================================================
SegmentCell::SegmentCell (const juce::String& label)
    : juce::Button (label)
{
    setClickingTogglesState (true);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (label);
    // The cell starts at its ideal width and the kit's 44 px row height, and updateSize sums these
    // widths.
    setSize (getIdealWidth(), 44);
}

int SegmentCell::getIdealWidth() const
{
    // Adds 24 px of padding and never goes below 44: a 40 px label gives 64, and a 10 px label
    // gives 44.
    return juce::jmax (getStringWidthInt (kitFontForStyle (TextStyle::heading3), getButtonText().toUpperCase()) + 24,
                       44);
}

juce::Colour SegmentCell::labelGround (bool on, float dimming)
{
    const auto& theme = getDefaultTheme();
    // Blends the card surface towards the cell's fill by the dimming: at 1 this is the fill
    // itself, and at 0 it is the bare surface.
    return theme.getColour (ColourRole::bgSurface)
        .interpolatedWith (theme.getColour (on ? ColourRole::accentSelection : ColourRole::bgSurface2), dimming);
}

juce::Colour SegmentCell::labelColour (bool on, bool highlighted, float dimming)
{
    const auto& theme = getDefaultTheme();
    const auto text = theme.getColour ((on || highlighted) ? ColourRole::textPrimary : ColourRole::textTertiary);
    // Uses primary text when the cell is lit or hovered and tertiary text otherwise, then adjusts
    // it against the ground the dimmed cell shows.
    return dimmedTextColour (text, labelGround (on, dimming), dimming, captionContrast);
}

void SegmentCell::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& theme = getDefaultTheme();
    const auto on = getToggleState();
    const auto focused = hasKeyboardFocus (false);
    const auto bounds = getLocalBounds().toFloat();
    const auto fill = theme.getColour (on ? ColourRole::accentSelection : ColourRole::bgSurface2);

    // A dimmed section fades the cell, and its label only as far as it stays readable.
    const auto dimming = dimmingOf (*this);
    // The fill, outline and top bar are drawn into a layer at the dimming's opacity, and no layer
    // is opened when the cell is not dimmed.
    if (dimming < 1.0f)
        g.beginTransparencyLayer (dimming);

    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 2.0f);

    // The rectangle is inset half a pixel so the stroke stays inside the bounds, and the size is
    // clamped at zero for cells under 1 px.
    const auto outline = juce::Rectangle<float> (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                                 juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                                 juce::jmax (0.0f, bounds.getHeight() - 1.0f));
    g.setColour (theme.getColour (focused ? ColourRole::borderFocus : ColourRole::borderHair));
    // Hover, press and focus each thicken the outline from 1 to 2 px. Only focus also changes its
    // colour.
    g.drawRoundedRectangle (outline, 2.0f, (highlighted || down || focused) ? 2.0f : 1.0f);

    if (on)
    {
        g.setColour (theme.getColour (ColourRole::textPrimary));
        // A lit cell gets a 2 px bar along its top edge, which is cut to the cell's height if the
        // cell is shorter.
        g.fillRect (getLocalBounds().withHeight (juce::jmin (2, getHeight())));
    }

    if (dimming < 1.0f)
        g.endTransparencyLayer();

    // The label is drawn after the layer closes, so it is not faded with the cell. Its colour
    // already accounts for the dimming.
    const auto label = isEnabled() ? labelColour (on, highlighted, dimming)
                                   : theme.getColour (ColourRole::textDisabled);
    drawKitText (g, TextStyle::heading3, getButtonText(), getLocalBounds(), label, juce::Justification::centred);
}

//==============================================================================
SegmentedControl::ParamListener::ParamListener (juce::AudioProcessorParameter& p, std::function<void()> cb)
    : parameter (p), callback (std::move (cb))
{
    parameter.addListener (this);
}

SegmentedControl::ParamListener::~ParamListener()
{
    parameter.removeListener (this);
}

void SegmentedControl::ParamListener::parameterValueChanged (int, float)
{
    // This may run on any thread, including the audio thread, so it only posts a copy of the
    // callback. Each value change posts one message.
    juce::MessageManager::callAsync (callback);
}

//==============================================================================
SegmentedControl::SegmentedControl (juce::AudioParameterChoice& p, const juce::StringArray& labels,
                                    juce::UndoManager* manager)
    : parameter (&p), undoManager (manager), radioGroupId (nextRadioGroupId())
{
    // The cells must exist before the first sync, because syncFromParameter lights them by index.
    addCells (labels);

    // The posted update may run after this control is gone (an editor closed or a row
    // rebuilt between the post and the message loop): it carries a safe pointer made
    // here, on the message thread, and does nothing once the control is deleted.
    listener = std::make_unique<ParamListener> (p,
                                                [safeThis = juce::Component::SafePointer<SegmentedControl> (this)]
                                                {
                                                    if (auto* control = safeThis.getComponent())
                                                        control->syncFromParameter();
                                                });

    syncFromParameter();
    updateSize();
}

SegmentedControl::SegmentedControl (const juce::StringArray& labels)
    : radioGroupId (nextRadioGroupId())
{
    addCells (labels);
    syncFromParameter();
    updateSize();
}

void SegmentedControl::addCells (const juce::StringArray& labels)
{
    for (int i = 0; i < labels.size(); ++i)
    {
        auto cell = std::make_unique<SegmentCell> (labels[i]);
        cell->setRadioGroupId (radioGroupId, juce::sendNotification);
        cell->setClickingTogglesState (true);
        // By the time onClick runs, the click has already toggled this cell inside the radio
        // group. selectSegment then makes the matching change in the parameter or the stored
        // index.
        cell->onClick = [this, i] { selectSegment (i); };
        addAndMakeVisible (*cell);
        cellWidths.push_back (cell->getWidth());
        cells.push_back (std::move (cell));
    }
}

void SegmentedControl::setSelectedIndex (int index)
{
    if (parameter != nullptr)
        return;

    // Any index outside the cells clears the selection: with 3 cells, both 3 and -1 light none.
    selectedIndex = juce::isPositiveAndBelow (index, (int) cells.size()) ? index : -1;
    syncFromParameter();
}

int SegmentedControl::getSelectedIndex() const noexcept
{
    // With a parameter the stored index is ignored, so this reports the parameter's index even
    // before the posted sync arrives.
    return parameter != nullptr ? parameter->getIndex() : selectedIndex;
}

SegmentedControl::~SegmentedControl()
{
    // No parameter callback may start once the cells begin to go away.
    listener.reset();
    // The listener is released first, so a change arriving during teardown posts nothing. The
    // cells and onChange go only after that.
    cells.clear();
    onChange = nullptr;
}

void SegmentedControl::updateSize()
{
    // For example, widths 60, 44 and 80 with an 8 px gap give 184 + 2 × 8 = 200 px.
    totalWidth = 0;
    for (auto w : cellWidths)
        totalWidth += w;

    if (! cellWidths.empty())
        totalWidth += gap * ((int) cellWidths.size() - 1);

    setSize (totalWidth, 44);
}

void SegmentedControl::setGap (SpacingToken token)
{
    const auto px = spacingPx (token);
    // An unchanged gap costs no relayout.
    if (px == gap)
        return;

    gap = px;
    updateSize();
    // resized is called directly because setSize skips it when the size does not change, and the
    // cells must be spaced again for the new gap.
    resized();
}

void SegmentedControl::selectSegment (int index)
{
    // Indexes outside the cells are ignored, so nothing is written and onChange is not called.
    if (index < 0 || index >= (int) cells.size())
        return;

    if (parameter == nullptr)
    {
        // The cell a click lit stays lit; the owner may move it back with setSelectedIndex.
        if (selectedIndex == index)
            return;

        selectedIndex = index;
        syncFromParameter();
    }
    else
    {
        // Clicking the cell that is already current opens no undo transaction and no gesture, and
        // does not call onChange.
        if (parameter->getIndex() == index)
            return;

        // The transaction begins before the gesture, so this click becomes its own undo step.
        if (undoManager != nullptr)
            undoManager->beginNewTransaction();

        parameter->beginChangeGesture();
        // The cells are not relit here: the parameter's listener posts the sync that does it.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
        parameter->endChangeGesture();
    }

    // This runs in both modes, but only for a real change. In parameter mode it runs after the
    // write.
    if (onChange != nullptr)
        onChange (index);
}

void SegmentedControl::syncFromParameter()
{
    // A current index of -1 leaves every cell unlit.
    const auto current = getSelectedIndex();

    for (size_t i = 0; i < cells.size(); ++i)
        cells[i]->setToggleState ((int) i == current, juce::dontSendNotification);
}

void SegmentedControl::resized()
{
    if (cells.empty())
        return;

    const auto n = (int) cells.size();
    const auto bounds = getLocalBounds();
    // Each cell gets an equal share of the width, and the first cells take one extra pixel each
    // for the remainder. For example, 200 px with 3 cells and an 8 px gap leaves 184 px, split 62,
    // 61, 61.
    const auto available = juce::jmax (bounds.getWidth() - gap * (n - 1), 0);
    const auto base = available / n;
    const auto wider = available - n * base;

    auto x = bounds.getX();
    for (int i = 0; i < n; ++i)
    {
        const auto w = base + (i < wider ? 1 : 0);
        cells[(size_t) i]->setBounds (x, bounds.getY(), w, bounds.getHeight());
        x += w + gap;
    }
}
} // namespace lustav::widgets
