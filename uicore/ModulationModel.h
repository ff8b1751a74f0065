#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/voice/ModulationIndex.h"

#include <array>

class BrennixAudioProcessor;

// The editor's names for the modulation matrix's thirteen sources, and the one way the
// editor routes a source to a destination through the matrix slot parameters. A list's
// index is the matrix source index: the item index of every "mod" + N + "Source" choice.
namespace brennix::ui::widgets
{
// "off", "velocity", ... "beatPhase": what a dragged source chip carries. Compared
// exactly and case-sensitively; they are not the choice list's item texts.
extern const juce::StringArray modSourceIds;
// "OFF", "VEL", ... "BEAT": upper-case labels for tight spaces.
extern const juce::StringArray modSourceShortLabels;

// One row of a source chip's assign menu; destIndex is a matrix destination index.
struct AssignMenuDestination
{
    int itemId;
    int destIndex;
    const char* label;
};

extern const std::array<AssignMenuDestination, 20> assignMenuDestinations;

// The palette colour of a source id's dot, read from the palette at the call; any id
// outside the table gives accent.primary.
juce::Colour sourceAccentColour (const juce::String& sourceId);

// 1..12 for a source id of the table; "off" and anything else give 0.
int sourceIndexFromId (const juce::String& sourceId);

// The item index of a choice parameter, -1 when the parameter is missing or not a choice.
int readChoiceIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);

// Selects item `index` of a choice parameter with more than one item, as one change
// gesture that opens a new undo step; anything else is left alone.
void writeChoiceIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, int index);

// The matrix slot parameter IDs "mod" + N + "Source", "Dest", "Amount" for N = 1..8;
// an empty ID for any other slot. Built once, so the 20 Hz ring refresh allocates nothing.
const juce::String& slotSourceId (int slot);
const juce::String& slotDestId (int slot);
const juce::String& slotAmountId (int slot);

// Routes a source (1..12) to a destination (1..34) using slots 1..lastSlot only:
// the first slot whose destination already matches takes the source (an amount below
// 0.001 in size becomes 0.35), otherwise the first slot whose source is off receives
// source, destination and amount 0.35, in that order, each write its own gesture.
// Returns false and writes nothing when no slot fits or either index is below 1. The
// source chip searches slots 1..4, a knob slots 1..8.
bool routeSourceToDestination (juce::AudioProcessorValueTreeState& tree, int sourceIndex, int destIndex, int lastSlot);

// The source and destination indexes of a matrix slot. A slot counts only when both are
// choice parameters; routes() says whether it sends a source anywhere.
struct SlotRouting
{
    int source = -1;
    int destination = -1;

    bool routes() const noexcept { return source > 0 && destination >= 0; }
};

SlotRouting readSlotRouting (juce::AudioProcessorValueTreeState& tree, int slot);
} // namespace brennix::ui::widgets

namespace brennix::ui
{
// The first slot 1..8 whose destination is `destination` and whose source is not off;
// 0 when none.
int findRoutingForParam (BrennixAudioProcessor& processor, int destination);
} // namespace brennix::ui

// What a knob asks of the matrix: routing a source to the knob's destination, reading
// and removing that routing, and the few parameter writes around it. Message thread
// only; every write is one change gesture that starts a new undo step.
namespace brennix::ui::matrix
{
// Routes source 1..12 to destination 1..34 through slots 1..8 (a slot already aimed at
// the destination first, else the first slot whose source is off); true when a slot
// was written.
bool assignModulation (BrennixAudioProcessor& processor, int sourceIndex, int destIndex);

// Switches off the source of every slot aimed at the destination and zeroes its amount;
// the slots keep their destination.
void clearModulationForDest (BrennixAudioProcessor& processor, int destIndex);

// "Modulating: LFO 1 · +35 %" for the first slot that routes a source 1..7 to the
// destination; empty when none does.
juce::String describeModulation (BrennixAudioProcessor& processor, int destIndex);

// Selects item `index` of a choice parameter of the processor, as one gesture.
void setChoiceIndex (BrennixAudioProcessor& processor, const juce::String& parameterId, int index);

// The seven sources a knob offers, item i being matrix source i + 1.
juce::StringArray knobSourceNames();

// "mod" + slot + "Amount", or null when slot < 1 or there is no such parameter.
juce::RangedAudioParameter* amountParameterForSlot (BrennixAudioProcessor& processor, int slot);
} // namespace brennix::ui::matrix
