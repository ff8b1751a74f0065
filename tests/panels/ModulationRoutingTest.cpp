/*
 * Checks the routing rule behind two paths, a knob that accepts a dropped source and a source
 * chip's assign menu. Both run on a fresh BrennixAudioProcessor whose eight matrix slots are first
 * set through routeSlot. A HostEventRecorder attached after setup sees only the parameter gestures
 * the routing makes, and readSlots then compares all eight slots with the expectation. The table
 * routingCases holds one before-state with the outcome for each path. The rest cover the bool
 * results, removing a destination, describing it, and choice reads and writes.
 */
#include <gtest/gtest.h>

#include "panels/KnobWiring.h"
#include "uicore/ModulationModel.h"
#include "panels/SourceChip.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/HostEventRecorder.h"
#include "support/ParameterRig.h"

#include <array>
#include <string>
#include <vector>

// Routing a source to a destination from a knob (slots 1..8) and from a source chip's
// assign menu (slots 1..4), on the real processor's matrix parameters.
namespace
{
using brennix::test::HostEventRecorder;
using brennix::ui::widgets::SourceChip;

// One matrix slot as choice indices for source and destination plus the raw amount; a default Slot
// is source 0, destination 0, amount 0.
struct Slot
{
    int source = 0;
    int dest = 0;
    float amount = 0.0f;
};

using Slots = std::array<Slot, 8>;

// Source and destination choice indices the cases route. 106 is the chip's menu result passed to
// handleAssignMenuResult for the filter cutoff.
constexpr int lfo1 = 5;
constexpr int cutoff = 1;
constexpr int filterCutoffMenuItem = 106;

juce::String slotId (int slot, const char* suffix) { return "mod" + juce::String (slot) + suffix; }

// routeSlot is called for all eight slots, entries left at default included, so each case states
// the full matrix.
void setSlots (BrennixAudioProcessor& processor, const Slots& slots)
{
    for (int i = 0; i < 8; ++i)
    {
        brennix::test::routeSlot (processor, i + 1, slots[(size_t) i].source, slots[(size_t) i].dest,
                                  slots[(size_t) i].amount);
    }
}

// Choice parameters are read as indices and amounts as raw values from the tree, the same values
// the routing code writes.
Slots readSlots (BrennixAudioProcessor& processor)
{
    auto& tree = processor.getParameterTree();
    Slots slots;
    for (int i = 0; i < 8; ++i)
    {
        auto& s = slots[(size_t) i];
        s.source = brennix::ui::widgets::readChoiceIndex (tree, slotId (i + 1, "Source"));
        s.dest = brennix::ui::widgets::readChoiceIndex (tree, slotId (i + 1, "Dest"));
        s.amount = tree.getRawParameterValue (slotId (i + 1, "Amount"))->load();
    }
    return slots;
}

// Amounts are compared within 1e-6, so values that pass through float storage such as 0.35 still
// match.
void expectSlots (const Slots& actual, const Slots& expected)
{
    for (size_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE ("slot " + std::to_string (i + 1));
        EXPECT_EQ (actual[i].source, expected[i].source);
        EXPECT_EQ (actual[i].dest, expected[i].dest);
        EXPECT_NEAR (actual[i].amount, expected[i].amount, 1.0e-6);
    }
}

// One complete gesture per written parameter of the slot, in the order given.
std::vector<std::string> gestures (int slot, std::initializer_list<const char*> suffixes)
{
    std::vector<std::string> ids;
    for (auto* suffix : suffixes)
        ids.push_back (slotId (slot, suffix).toStdString());

    // For example gestures (2, { "Source", "Amount" }) gives begin, change and end for mod2Source,
    // then the same three for mod2Amount.
    std::vector<std::string> out;
    for (const auto& id : ids)
        for (const char* step : { "begin ", "change ", "end " })
            out.push_back (step + id);
    return out;
}

struct Outcome
{
    int slot;                                 // 0: nothing written
    std::vector<const char*> writes;          // in order
    Slot after;
};

struct RoutingCase
{
    const char* name;
    Slots before;
    bool removeFirst;  // "Remove modulation" on the cutoff knob before routing again
    Outcome knob;
    Outcome chip;
};

// Busy slots with distinct sources and destinations, none of which is the cutoff.
const Slot velToAmp { 1, 3, 0.5f };
const Slot keyToPitch { 2, 7, 0.2f };
const Slot wheelToDrive { 3, 2, 0.3f };
const Slot pressureToSub { 4, 6, -0.4f };

const RoutingCase routingCases[] = {
    { "empty slots",
      {},
      false,
      { 1, { "Source", "Dest", "Amount" }, { lfo1, cutoff, 0.35f } },
      { 1, { "Source", "Dest", "Amount" }, { lfo1, cutoff, 0.35f } } },
    { "a matching destination keeps amount 0.6",
      { velToAmp, keyToPitch, Slot { 9, cutoff, 0.6f } },
      false,
      { 3, { "Source" }, { lfo1, cutoff, 0.6f } },
      { 3, { "Source" }, { lfo1, cutoff, 0.6f } } },
    { "a matching destination raises amount 0.0004 to 0.35",
      { velToAmp, keyToPitch, Slot { 9, cutoff, 0.0004f } },
      false,
      { 3, { "Source", "Amount" }, { lfo1, cutoff, 0.35f } },
      { 3, { "Source", "Amount" }, { lfo1, cutoff, 0.35f } } },
    { "a source-off slot aimed at the destination wins over an earlier free slot",
      { velToAmp, Slot {}, Slot { 0, cutoff, 0.2f } },
      false,
      { 3, { "Source" }, { lfo1, cutoff, 0.2f } },
      { 3, { "Source" }, { lfo1, cutoff, 0.2f } } },
    { "slots 1 to 4 busy: the knob takes slot 5, the chip refuses",
      { velToAmp, keyToPitch, wheelToDrive, pressureToSub },
      false,
      { 5, { "Source", "Dest", "Amount" }, { lfo1, cutoff, 0.35f } },
      { 0, {}, {} } },
    { "all slots busy",
      { velToAmp, keyToPitch, wheelToDrive, pressureToSub, Slot { 6, 4, 0.1f }, Slot { 7, 5, 0.1f },
        Slot { 8, 14, 0.1f }, Slot { 10, 23, 0.1f } },
      false,
      { 0, {}, {} },
      { 0, {}, {} } },
    { "remove, then route again",
      { velToAmp, Slot { lfo1, cutoff, 0.7f }, keyToPitch, Slot {}, Slot {}, Slot { 9, cutoff, 0.2f } },
      true,
      { 2, { "Source", "Amount" }, { lfo1, cutoff, 0.35f } },
      { 2, { "Source", "Amount" }, { lfo1, cutoff, 0.35f } } },
};

enum class Path { knobDrop, chipMenu };

// The knob and chip are built before the slots are set, and both act on the same processor whose
// slots are then read back.
void runCase (const RoutingCase& c, Path path)
{
    BrennixAudioProcessor processor;
    lustav::widgets::Knob knob (1, false, false);
    knob.attachToParameter (processor.getParameterTree(), "filterCutoff");
    brennix::ui::matrix::wireKnob (knob, processor, "filterCutoff", cutoff);

    SourceChip chip ("lfo1", "LFO 1");
    chip.setValueTreeState (&processor.getParameterTree());

    setSlots (processor, c.before);
    auto expected = c.before;

    if (c.removeFirst)
    {
        brennix::ui::matrix::clearModulationForDest (processor, cutoff);
        for (auto& s : expected)
            if (s.dest == cutoff)
                s = { 0, cutoff, 0.0f };
        expectSlots (readSlots (processor), expected);
    }

    // The recorder is created only after setSlots and any removal, so the events it holds come
    // from the single routing action.
    HostEventRecorder host (processor);

    if (path == Path::knobDrop)
        knob.itemDropped ({ juce::var ("lfo1"), nullptr, {} });
    else
        chip.handleAssignMenuResult (filterCutoffMenuItem);

    // Slot 0 means the path must leave the host untouched and every slot as it was.
    const auto& outcome = path == Path::knobDrop ? c.knob : c.chip;
    if (outcome.slot == 0)
    {
        EXPECT_TRUE (host.events.empty());
    }
    else
    {
        std::vector<std::string> expectedEvents;
        for (auto* suffix : outcome.writes)
            for (auto& e : gestures (outcome.slot, { suffix }))
                expectedEvents.push_back (e);
        EXPECT_EQ (host.events, expectedEvents);
        // Only the written slot changes; the other seven must still equal the before-state.
        expected[(size_t) outcome.slot - 1] = outcome.after;
    }

    expectSlots (readSlots (processor), expected);
}
} // namespace

TEST (ModulationRouting, KnobDropAndChipMenuFollowOneRule)
{
    for (const auto& c : routingCases)
    {
        {
            SCOPED_TRACE (std::string ("knob: ") + c.name);
            runCase (c, Path::knobDrop);
        }
        {
            SCOPED_TRACE (std::string ("chip: ") + c.name);
            runCase (c, Path::chipMenu);
        }
    }
}

TEST (ModulationRouting, ResultSaysWhetherASlotWasWritten)
{
    struct Case { const char* name; Slots before; int source, dest; bool knob, chip; };
    // A source or destination of 0 makes both functions refuse. Slots left unused have destination
    // 0, so a destination of 0 would otherwise look like a match.
    const Case cases[] = {
        { "free slot", { velToAmp }, lfo1, cutoff, true, true },
        { "only slots 5 to 8 free", { velToAmp, keyToPitch, wheelToDrive, pressureToSub }, lfo1, cutoff, true, false },
        { "source 0", {}, 0, cutoff, false, false },
        { "destination 0 never matches an unused slot", {}, lfo1, 0, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BrennixAudioProcessor knobSide, chipSide;
        setSlots (knobSide, c.before);
        setSlots (chipSide, c.before);
        // Each side gets its own processor so one call's writes cannot affect the other's result.
        EXPECT_EQ (brennix::ui::matrix::assignModulation (knobSide, c.source, c.dest), c.knob);
        EXPECT_EQ (SourceChip::assignToDestination (chipSide.getParameterTree(), c.source, c.dest), c.chip);
    }
}

TEST (ModulationRouting, RemoveClearsEverySlotOfTheDestinationAndKeepsItsDestination)
{
    BrennixAudioProcessor processor;
    setSlots (processor, { velToAmp, Slot { lfo1, 7, 0.4f }, Slot { 2, 8, 0.6f }, Slot {}, Slot {},
                           Slot { 12, 7, -0.3f } });
    HostEventRecorder host (processor);

    // Slots 2 and 6 aim at destination 7 and are cleared. Slot 3 aims at destination 8 and is
    // kept.
    brennix::ui::matrix::clearModulationForDest (processor, 7);

    // Clearing writes Source and then Amount per slot, in slot order, and leaves Dest alone, so
    // each cleared slot stays {0, 7, 0}.
    auto expectedEvents = gestures (2, { "Source", "Amount" });
    for (auto& e : gestures (6, { "Source", "Amount" }))
        expectedEvents.push_back (e);
    EXPECT_EQ (host.events, expectedEvents);
    expectSlots (readSlots (processor), { velToAmp, Slot { 0, 7, 0.0f }, Slot { 2, 8, 0.6f }, Slot {}, Slot {},
                                          Slot { 0, 7, 0.0f } });
}

TEST (ModulationRouting, DescriptionNamesTheFirstKnobSourceWithItsAmount)
{
    const auto text = [] (const char* utf8) { return juce::String::fromUTF8 (utf8); };
    struct Case { const char* name; Slots slots; juce::String expected; };
    // The first slot aimed at the cutoff with a source from 1 to 7 names the text, with its amount
    // shown as a signed whole percentage (0.35 gives +35, −0.5 gives −50, 0 gives +0). Source 9 is
    // passed over for the later source 3. Source 0 or only source 12 gives an empty string.
    const Case cases[] = {
        { "LFO 1 at 0.35", { velToAmp, Slot { lfo1, cutoff, 0.35f } }, text ("Modulating: LFO 1 \xc2\xb7 +35 %") },
        { "velocity at -0.5", { Slot { 1, cutoff, -0.5f } }, text ("Modulating: Velocity \xc2\xb7 -50 %") },
        { "amount 0 reads +0", { Slot { 7, cutoff, 0.0f } }, text ("Modulating: DCW env osc 2 \xc2\xb7 +0 %") },
        { "sources past 7 are skipped", { Slot { 9, cutoff, 0.5f }, Slot { 3, cutoff, 1.0f } },
          text ("Modulating: Mod wheel \xc2\xb7 +100 %") },
        { "only beat phase", { Slot { 12, cutoff, 0.5f } }, {} },
        { "source off", { Slot { 0, cutoff, 0.5f } }, {} },
        { "another destination", { Slot { lfo1, 2, 0.5f } }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BrennixAudioProcessor processor;
        setSlots (processor, c.slots);
        EXPECT_EQ (brennix::ui::matrix::describeModulation (processor, cutoff), c.expected);
    }
}

TEST (ModulationRouting, ChoiceWritesClampAndSkipWhatIsNoChoice)
{
    BrennixAudioProcessor processor;
    auto& tree = processor.getParameterTree();
    using brennix::ui::widgets::readChoiceIndex;
    using brennix::ui::widgets::writeChoiceIndex;

    EXPECT_EQ (readChoiceIndex (tree, "mod1Source"), 1);
    // An amount parameter is not a choice, so it reads as −1, as a missing ID does.
    EXPECT_EQ (readChoiceIndex (tree, "mod1Amount"), -1);
    EXPECT_EQ (readChoiceIndex (tree, "noSuchParameter"), -1);

    HostEventRecorder host (processor);
    // Neither write may reach the host: writes to non-choice or unknown IDs are dropped without a
    // gesture.
    writeChoiceIndex (tree, "mod1Amount", 1);
    writeChoiceIndex (tree, "noSuchParameter", 1);
    EXPECT_TRUE (host.events.empty());

    struct Case { int index, expected; };
    // setChoiceIndex clamps to the choice range: 40 becomes 12 and −3 becomes 0, while 12 and 5
    // pass through unchanged.
    for (const auto& c : { Case { 12, 12 }, Case { 40, 12 }, Case { -3, 0 }, Case { 5, 5 } })
    {
        brennix::ui::matrix::setChoiceIndex (processor, "mod4Source", c.index);
        EXPECT_EQ (readChoiceIndex (tree, "mod4Source"), c.expected) << c.index;
    }
}
