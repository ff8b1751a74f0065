/*
 * Maps the editor's source ids, labels and colours onto matrix source indexes, caches the per-slot
 * parameter IDs, and reads and writes the matrix slots' choice and amount parameters. Choices are
 * handled by item index: readChoiceIndex turns a choice into its index (-1 when absent), and
 * writeChoiceIndex turns an index back into a normalised value. Every write goes through the
 * gesture helpers, so each parameter touched is its own undo step. The matrix namespace wraps the
 * widgets functions for callers holding a processor, and its slot scans cover all numSlots slots.
 */
#include "uicore/ModulationModel.h"

#include "uicore/ParameterGesture.h"
#include "uicore/ThemePalette.h"
#include "processor/BrennixAudioProcessor.h"

#include <cmath>

namespace brennix::ui::widgets
{
using namespace engine::modulation;

// An id's position is what sourceIndexFromId returns and what sourceColours is indexed by, so
// inserting an id mid-list shifts both.
const juce::StringArray modSourceIds { "off",     "velocity", "key",       "modwheel",   "aftertouch",
                                       "lfo1",    "dcw1Env",  "dcw2Env",   "filterEnv",  "ampEnv",
                                       "noteRandom", "smoothRandom", "beatPhase" };

// Same order and count as modSourceIds, so a source index picks its label directly.
const juce::StringArray modSourceShortLabels { "OFF",   "VEL",   "KEY",  "MWHL", "AT",   "LFO 1", "DCW 1",
                                               "DCW 2", "FENV",  "AENV", "NRND", "SRND", "BEAT" };

// itemId runs 101..120 in row order, while destIndex comes from the engine's named destinations,
// so menu order need not follow destination order.
const std::array<AssignMenuDestination, 20> assignMenuDestinations { {
    { 101, destOsc1Dcw, "OSC 1 DCW" },          { 102, destOsc2Dcw, "OSC 2 DCW" },
    { 103, destOsc2Detune, "OSC 2 detune" },    { 104, destOsc1Level, "OSC 1 level" },
    { 105, destOsc2Level, "OSC 2 level" },      { 106, destCutoff, "Filter cutoff" },
    { 107, destResonance, "Filter resonance" }, { 108, destFilterEnv, "Filter envelope" },
    { 109, destDrive, "Drive" },                { 110, destSubLevel, "Sub level" },
    { 111, destNoiseLevel, "Noise level" },     { 112, destLfo1Rate, "LFO 1 rate" },
    { 113, destLfo1Depth, "LFO 1 depth" },      { 114, destOutput, "Output" },
    { 115, destPdMorph, "PD morph" },           { 116, destReeseBeat, "Reese beat" },
    { 117, destReeseSpread, "Reese spread" },   { 118, destPhaseMix, "Phase mix" },
    { 119, destPhaseNotch, "Phase notch" },     { 120, destFeedback, "Feedback" },
} };

namespace
{
// The palette entry of each source's dot, by source index; sources 8..12 borrow the
// colour of an earlier source. Read at each call, so a new theme shows at once.
const juce::Colour* const sourceColours[numSources] = {
    &ThemePalette::accentPrimary,    &ThemePalette::sourceVelocity, &ThemePalette::sourceKey,
    &ThemePalette::sourceModwheel,   &ThemePalette::sourceAftertouch, &ThemePalette::sourceLfo1,
    &ThemePalette::sourceDcw1,       &ThemePalette::sourceDcw2,     &ThemePalette::sourceKey,
    &ThemePalette::sourceVelocity,   &ThemePalette::sourceAftertouch, &ThemePalette::sourceModwheel,
    &ThemePalette::sourceLfo1,
};

// A real amount, written into a freshly routed slot or one whose amount was silent.
constexpr float routedAmount = 0.35f;
// Compared against the absolute real amount: -0.0005 counts as silent and is replaced, -0.2 is
// kept.
constexpr float silentAmount = 0.001f;

// Null both when the ID is unknown and when the parameter is not a choice.
juce::AudioParameterChoice* choiceParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    return dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id));
}

// The amount in the parameter's own units rather than 0..1, so the thresholds above apply to what
// the user sees.
float realValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

// Goes through the real-value path, so the amount is clamped to the parameter's range before
// conversion.
void writeAmount (juce::AudioProcessorValueTreeState& tree, int slot, float amount)
{
    writeParameterReal (tree, slotAmountId (slot), amount);
}
} // namespace

//==============================================================================
juce::Colour sourceAccentColour (const juce::String& sourceId)
{
    // sourceIndexFromId returns 0..12, so any unknown id lands on entry 0.
    return *sourceColours[sourceIndexFromId (sourceId)];
}

int sourceIndexFromId (const juce::String& sourceId)
{
    // Index 0 ("off") is never searched: an unknown id and "off" both mean no source.
    for (int i = 1; i < modSourceIds.size(); ++i)
        if (modSourceIds[i] == sourceId)
            return i;

    return 0;
}

// -1 lets callers tell a missing parameter from item 0 ("off").
int readChoiceIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
{
    if (auto* choice = choiceParameter (tree, parameterId))
        return choice->getIndex();

    return -1;
}

// With fewer than two items there is no spacing to divide by, so nothing is written.
void writeChoiceIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, int index)
{
    auto* choice = choiceParameter (tree, parameterId);
    if (choice == nullptr || choice->choices.size() < 2)
        return;

    // Items sit evenly over 0..1: with 3 items, index 1 gives 1/2 = 0.5; an index past the end
    // clamps to the last item and a negative one to item 0.
    const auto normalised = juce::jlimit (0.0f, 1.0f, (float) index / (float) (choice->choices.size() - 1));
    writeParameter (tree, *choice, normalised);
}

namespace
{
using SlotIds = std::array<juce::String, numSlots + 1>;

// Element 0 is never filled, so it serves as the ID for any out-of-range slot.
SlotIds makeSlotIds (const char* suffix)
{
    SlotIds ids;
    for (int slot = 1; slot <= numSlots; ++slot)
        ids[(size_t) slot] = "mod" + juce::String (slot) + suffix;
    return ids;
}

// Slots outside 1..numSlots get element 0.
const juce::String& slotId (const SlotIds& ids, int slot)
{
    return juce::isPositiveAndNotGreaterThan (slot, numSlots) ? ids[(size_t) slot] : ids[0];
}
} // namespace

// Built on first call and kept, so repeated lookups return a reference without building strings.
const juce::String& slotSourceId (int slot)
{
    static const auto ids = makeSlotIds ("Source");
    return slotId (ids, slot);
}

const juce::String& slotDestId (int slot)
{
    static const auto ids = makeSlotIds ("Dest");
    return slotId (ids, slot);
}

const juce::String& slotAmountId (int slot)
{
    static const auto ids = makeSlotIds ("Amount");
    return slotId (ids, slot);
}

//==============================================================================
bool routeSourceToDestination (juce::AudioProcessorValueTreeState& tree, int sourceIndex, int destIndex, int lastSlot)
{
    // Destination 0 would match every unused slot, and source 0 would switch a slot off.
    if (sourceIndex < 1 || destIndex < 1)
        return false;

    // A lastSlot below 1 skips both loops and returns false without writing.
    lastSlot = juce::jmin (lastSlot, numSlots);

    // First pass: a slot already aimed at the destination is reused even when its source is off,
    // so one destination does not spread over several slots.
    for (int slot = 1; slot <= lastSlot; ++slot)
    {
        if (readChoiceIndex (tree, slotDestId (slot)) != destIndex)
            continue;

        writeChoiceIndex (tree, slotSourceId (slot), sourceIndex);

        // A slot left at (almost) no depth would route the source without being heard.
        if (auto* amount = tree.getParameter (slotAmountId (slot)); amount != nullptr
                                                                     && std::abs (realValue (*amount)) < silentAmount)
            writeAmount (tree, slot, routedAmount);

        return true;
    }

    // Second pass, only when no slot matched: the first slot with source off; a slot whose source
    // parameter is missing reads -1 and is skipped.
    for (int slot = 1; slot <= lastSlot; ++slot)
    {
        if (readChoiceIndex (tree, slotSourceId (slot)) != 0)
            continue;

        writeChoiceIndex (tree, slotSourceId (slot), sourceIndex);
        writeChoiceIndex (tree, slotDestId (slot), destIndex);
        writeAmount (tree, slot, routedAmount);
        return true;
    }

    // Every slot in range is taken and none targets the destination.
    return false;
}

// Either index missing yields the default, whose routes() is false.
SlotRouting readSlotRouting (juce::AudioProcessorValueTreeState& tree, int slot)
{
    const auto destination = widgets::readChoiceIndex (tree, widgets::slotDestId (slot));
    const auto source = widgets::readChoiceIndex (tree, widgets::slotSourceId (slot));
    if (destination < 0 || source < 0)
        return {};

    return { source, destination };
}
} // namespace brennix::ui::widgets

namespace brennix::ui
{
// Unlike assignModulation this counts only slots with a source, so a slot left aimed at the
// destination with source off is not reported.
int findRoutingForParam (BrennixAudioProcessor& processor, int destination)
{
    auto& tree = processor.getParameterTree();

    for (int slot = 1; slot <= engine::modulation::numSlots; ++slot)
    {
        const auto routing = widgets::readSlotRouting (tree, slot);
        if (routing.routes() && routing.destination == destination)
            return slot;
    }

    return 0;
}
} // namespace brennix::ui

namespace brennix::ui::matrix
{
namespace
{
using engine::modulation::numSlots;
using widgets::slotAmountId;
using widgets::slotDestId;
using widgets::slotSourceId;

// The knob's source menu covers only this contiguous range of matrix sources.
constexpr int firstKnobSource = engine::modulation::sourceVelocity;
constexpr int lastKnobSource = engine::modulation::sourceDcwEnv2;
} // namespace

bool assignModulation (BrennixAudioProcessor& processor, int sourceIndex, int destIndex)
{
    return widgets::routeSourceToDestination (processor.getParameterTree(), sourceIndex, destIndex, numSlots);
}

// Every matching slot is cleared, not just the first; each slot costs two undo steps, source then
// amount.
void clearModulationForDest (BrennixAudioProcessor& processor, int destIndex)
{
    auto& tree = processor.getParameterTree();

    for (int slot = 1; slot <= numSlots; ++slot)
    {
        if (widgets::readChoiceIndex (tree, slotDestId (slot)) != destIndex)
            continue;

        setChoiceIndex (processor, slotSourceId (slot), 0);
        widgets::writeAmount (tree, slot, 0.0f);
    }
}

// Reads the amount's raw atomic value without a gesture, so it can run on each refresh.
juce::String describeModulation (BrennixAudioProcessor& processor, int destIndex)
{
    auto& tree = processor.getParameterTree();

    for (int slot = 1; slot <= numSlots; ++slot)
    {
        const auto dest = widgets::readChoiceIndex (tree, slotDestId (slot));
        const auto source = widgets::readChoiceIndex (tree, slotSourceId (slot));
        // Slots routing a source outside the knob's range (noise, beat phase and the like) are
        // passed over, so a later slot may be described instead.
        if (dest < 0 || dest != destIndex || source < firstKnobSource || source > lastKnobSource)
            continue;

        const auto* raw = tree.getRawParameterValue (slotAmountId (slot));
        // A missing amount parameter reads as 0 and is shown as "+0 %".
        const auto amount = raw != nullptr ? raw->load() : 0.0f;
        // 0.35 gives 35 and "+35 %"; -0.2 gives -20, whose own minus sign shows, so no prefix is
        // added.
        const auto percent = juce::roundToInt (amount * 100.0f);

        // Indexing by source - 1 relies on item i of knobSourceNames being matrix source i + 1.
        return juce::String::fromUTF8 ("Modulating: ") + knobSourceNames()[source - 1]
               + juce::String::fromUTF8 (" \xc2\xb7 ") + (percent >= 0 ? "+" : "") + juce::String (percent) + " %";
    }

    return {};
}

void setChoiceIndex (BrennixAudioProcessor& processor, const juce::String& parameterId, int index)
{
    widgets::writeChoiceIndex (processor.getParameterTree(), parameterId, index);
}

// Built on every call; seven names, matching the firstKnobSource..lastKnobSource span.
juce::StringArray knobSourceNames()
{
    return { "Velocity", "Key", "Mod wheel", "Aftertouch", "LFO 1", "DCW env osc 1", "DCW env osc 2" };
}

// A slot above numSlots is looked up by the empty element-0 ID.
juce::RangedAudioParameter* amountParameterForSlot (BrennixAudioProcessor& processor, int slot)
{
    if (slot < 1)
        return nullptr;

    return processor.getParameterTree().getParameter (slotAmountId (slot));
}
} // namespace brennix::ui::matrix
