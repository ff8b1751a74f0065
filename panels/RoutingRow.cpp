#include "panels/RoutingRow.h"

#include "uicore/Surfaces.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"
#include "uicore/ModulationModel.h"
#include "panels/PanelStyle.h"
#include "processor/ValueTexts.h"

namespace brennix::ui::widgets
{
namespace
{
constexpr int padding = 16;
constexpr int gap = 8;
constexpr int slotNumberWidth = 44;
constexpr int chipMaxWidth = 96;
constexpr int dropdownMaxWidth = 148;
constexpr int buttonSize = 44;
constexpr int curveWidth = 88;
constexpr int barHeight = 44;
// The value text needs 52 px beside the track; with a track of at least 72 px (the
// matrix page's rows leave 76) the bar keeps both. Below that it drops the text and keeps
// a track of at least 96 px.
constexpr int barTextMinWidth = 124;
constexpr int barMinTrack = 96;
constexpr int barTextReserve = 52;


juce::AudioParameterChoice* choiceParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    return dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id));
}

// Takes up to `width` off the left (or right) of the area, never more than is left.
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int width)
{
    return area.removeFromLeft (juce::jlimit (0, area.getWidth(), width));
}

juce::Rectangle<int> takeRight (juce::Rectangle<int>& area, int width)
{
    return area.removeFromRight (juce::jlimit (0, area.getWidth(), width));
}

// A control of fixed size centred in a slice (which may be narrower, even empty) and
// vertically in the content.
juce::Rectangle<int> centredIn (juce::Rectangle<int> slice, int width, int height)
{
    return { slice.getCentreX() - width / 2, slice.getY() + (slice.getHeight() - height) / 2, width, height };
}
} // namespace

RoutingRow::RoutingRow (juce::AudioProcessorValueTreeState& s, int slot)
    : state (s),
      slotNumber (slot),
      slotText (juce::String (slot)),
      sourceParameterId ("mod" + slotText + "Source"),
      destParameterId ("mod" + slotText + "Dest"),
      amountParameterId ("mod" + slotText + "Amount"),
      curveParameterId ("matrix" + slotText + "Curve")
{
    // The row's chip opens the row's own menu of sources, never the chip's assign menu.
    sourceChip = std::make_unique<SourceChip> ("off", "OFF");
    sourceChip->setDraggable (false);
    sourceChip->setOnActivate ([this] { showSourceMenu(); });
    addAndMakeVisible (*sourceChip);

    destinationDropdown = std::make_unique<lustav::widgets::ChoiceDropdown> (state, destParameterId,
                                                                              "Modulation destination");
    addAndMakeVisible (*destinationDropdown);

    amountBar.setEditable (true);
    amountBar.setValueFormatter (valuetext::signedPercent);
    amountBar.onGestureStart = [this] { amountGesture.begin (state, amountParameterId); };
    amountBar.onValueChange = [this] (float value)
    {
        if (amountGesture.isActive())
            amountGesture.setReal (value);
        else
            writeParameterReal (state, amountParameterId, value);
    };
    amountBar.onGestureEnd = [this] { amountGesture.end(); };
    addAndMakeVisible (amountBar);

    if (auto* curve = choiceParameter (state, curveParameterId))
    {
        curveControl = std::make_unique<lustav::widgets::SegmentedControl> (*curve, juce::StringArray { "LIN", "EXP" });
        addAndMakeVisible (*curveControl);
    }

    clearButton.setButtonText (juce::String::fromUTF8 ("\xe2\x9c\x95"));
    styleCommandButton (clearButton, ThemePalette::textSecondary, ThemePalette::textPrimary);
    clearButton.setWantsKeyboardFocus (true);
    clearButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    clearButton.setTitle ("Clear modulation slot");
    clearButton.setTooltip ("Clear modulation slot");
    clearButton.setHelpText ("Remove the source, destination, and amount from this slot.");
    clearButton.onClick = [this] { clearSlot(); };
    addAndMakeVisible (clearButton);

    // The posted messages reach the row only while it exists: the listener holds a safe
    // pointer to it, and a listener destroyed first leaves its queued messages empty.
    if (state.getParameter (sourceParameterId) != nullptr)
        sourceListener = std::make_unique<PostedParameterListener> (
            state, *this, juce::StringArray { sourceParameterId }, [this] (const juce::String&, float) { refreshSource(); });
    if (state.getParameter (amountParameterId) != nullptr)
        amountListener = std::make_unique<PostedParameterListener> (
            state, *this, juce::StringArray { amountParameterId }, [this] (const juce::String&, float) { refreshAmount(); });

    hoverRelay = std::make_unique<HoverRelay> (*this);
    addMouseListener (hoverRelay.get(), true);

    setSize (704, 88);
    refreshSource();
    refreshAmount();
}

RoutingRow::~RoutingRow()
{
    sourceListener.reset();
    amountListener.reset();
    removeMouseListener (hoverRelay.get());
}

//==============================================================================
void RoutingRow::refreshSource()
{
    auto* source = choiceParameter (state, sourceParameterId);
    const auto index = source != nullptr ? juce::jmax (0, source->getIndex()) : 0;

    const auto labelIndex = juce::jmin (index, modSourceShortLabels.size() - 1);
    const auto idIndex = juce::jmin (index, modSourceIds.size() - 1);
    sourceChip->setSource (modSourceIds[idIndex], modSourceShortLabels[labelIndex],
                           index == engine::modulation::sourceOff);
    sourceChip->setDraggable (false);
    amountBar.setVisible (index != engine::modulation::sourceOff);
    repaint();
}

void RoutingRow::refreshAmount()
{
    if (auto* amount = state.getRawParameterValue (amountParameterId))
        amountBar.setValueSilently (amount->load());
}

juce::PopupMenu RoutingRow::buildSourceMenu() const
{
    juce::PopupMenu menu;
    // A menu opens in a window of its own, which would take the framework's default look:
    // it takes the look of the window it is opened from.
    menu.setLookAndFeel (&getLookAndFeel());
    auto* source = choiceParameter (state, sourceParameterId);
    if (source == nullptr)
        return menu;

    const auto current = source->getIndex();
    const auto lastIndex = juce::jmax (source->choices.size() - 1, 1);

    // The actions capture the tree and the parameter ID, not the row: the row may be gone
    // by the time an item is chosen.
    for (int i = 0; i < modSourceShortLabels.size(); ++i)
    {
        const auto normalised = juce::jlimit (0.0f, 1.0f, (float) i / (float) lastIndex);
        menu.addItem (modSourceShortLabels[i], true, i == current,
                      [&tree = state, id = sourceParameterId, normalised] { writeParameter (tree, id, normalised); });
    }

    return menu;
}

void RoutingRow::showSourceMenu()
{
    if (choiceParameter (state, sourceParameterId) == nullptr)
        return;

    // The menu follows its target through a weak reference and closes when the chip goes.
    buildSourceMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (sourceChip.get()));
}

void RoutingRow::clearSlot()
{
    // Three writes flushed together: the undo history records them as one step.
    if (choiceParameter (state, sourceParameterId) != nullptr)
        writeParameter (state, sourceParameterId, 0.0f);
    if (choiceParameter (state, destParameterId) != nullptr)
        writeParameter (state, destParameterId, 0.0f);
    if (state.getParameter (amountParameterId) != nullptr)
        writeParameterReal (state, amountParameterId, 0.0f);
}

void RoutingRow::notifyDestinationHover()
{
    if (! onDestinationHover)
        return;

    auto* dest = choiceParameter (state, destParameterId);
    if (dest != nullptr && dest->getIndex() > engine::modulation::destOff)
        onDestinationHover (dest->getIndex());
}

//==============================================================================
juce::Rectangle<int> RoutingRow::getSlotNumberArea() const
{
    return { padding, padding, juce::jmin (juce::jmax (0, getWidth() - 2 * padding), slotNumberWidth),
             juce::jmax (0, getHeight() - 2 * padding) };
}

void RoutingRow::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour (ThemePalette::bgSurface);
    g.fillRoundedRectangle (b, 2.0f);

    g.setColour (ThemePalette::borderHair);
    g.drawRoundedRectangle ({ b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                              juce::jmax (0.0f, b.getHeight() - 1.0f) },
                            2.0f, 1.0f);

    drawStyledText (g, slotNumberStyle, juce::String::formatted ("%02d", slotNumber), getSlotNumberArea(),
                    ThemePalette::textSecondary, juce::Justification::centredLeft);
}

void RoutingRow::resized()
{
    auto content = juce::Rectangle<int> (padding, padding, juce::jmax (0, getWidth() - 2 * padding),
                                         juce::jmax (0, getHeight() - 2 * padding));

    takeLeft (content, slotNumberWidth);
    takeLeft (content, gap);
    sourceChip->setBounds (takeLeft (content, chipMaxWidth));
    takeLeft (content, gap);
    destinationDropdown->setBounds (takeLeft (content, dropdownMaxWidth));
    takeLeft (content, gap);

    clearButton.setBounds (centredIn (takeRight (content, buttonSize), buttonSize, buttonSize));
    takeRight (content, gap);
    if (curveControl != nullptr)
    {
        curveControl->setBounds (centredIn (takeRight (content, curveWidth), curveWidth, barHeight));
        takeRight (content, gap);
    }

    const auto rest = content.getWidth();
    amountBar.setBounds (content.getX(), content.getY() + (content.getHeight() - barHeight) / 2, rest, barHeight);
    amountBar.setShowValueText (rest >= barTextMinWidth);
    amountBar.setTrackLength (rest < barTextMinWidth ? juce::jmax (rest, barMinTrack) : rest - barTextReserve);
}
} // namespace brennix::ui::widgets
