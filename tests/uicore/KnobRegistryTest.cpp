/*
 * Tests for the knob registry. matrix::wireKnob records a Knob with its processor, parameter and
 * modulation destination. refreshModulationRings then sets each recorded knob's ring from that
 * processor's live modulation, but only for knobs inside one of its editors. Most tests route
 * matrix slots with routeSlot, play a note in a PreparedProcessor so live values exist, and
 * refresh. Other tests cover findRoutingForParam, pruning destroyed knobs, skipping repaints when
 * nothing changed, short source labels and the MIDI-learn pulse.
 */
#include <gtest/gtest.h>

#include "uicore/KnobRegistry.h"
#include "uicore/ModulationModel.h"
#include "panels/KnobWiring.h"
#include "support/PreparedProcessor.h"
#include "support/RepaintCounter.h"
#include "support/ParameterRig.h"

#include <algorithm>
#include <memory>

using brennix::test::routeSlot;
using lustav::widgets::Knob;

namespace
{
// The least that holds knobs for a processor: refreshing looks for the editor around a
// knob and its processor.
struct KnobHolder : juce::AudioProcessorEditor
{
    // The fixed size gives the editor, and so the knobs, a real bounds rectangle.
    explicit KnobHolder (BrennixAudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (400, 200); }

    // Attaches the knob to the parameter and records it in the registry for the given destination.
    // The knob is placed in this editor, so refreshes for this processor can find it.
    Knob& add (const char* paramId, int dest)
    {
        // Knobs are held by unique_ptr, so their addresses stay fixed while the registry refers to
        // them.
        auto& knob = *knobs.emplace_back (std::make_unique<Knob> (1, false, false));
        addAndMakeVisible (knob);
        knob.attachToParameter (static_cast<BrennixAudioProcessor&> (processor).getParameterTree(), paramId);
        brennix::ui::matrix::wireKnob (knob, static_cast<BrennixAudioProcessor&> (processor), paramId, dest);
        return knob;
    }

    std::vector<std::unique_ptr<Knob>> knobs;
};

// Source indices in the modulation matrix's numbering, the same numbering checked in
// ModulationModelTest.
constexpr int velocity = 1;
constexpr int lfo1 = 5;

// A voice sounding at a velocity, with slot 1 (velocity to amp) silenced so that only the
// test's own slots play.
void playAt (brennix::test::PreparedProcessor& rig, float noteVelocity)
{
    routeSlot (rig.processor, 1, 0, 0, 0.0f);
    // One processed block after the note-on is what produces the live modulation values that the
    // rings read.
    rig.processor.pushNoteOn (60, noteVelocity);
    rig.block();
}

void playAtHalfVelocity (brennix::test::PreparedProcessor& rig) { playAt (rig, 0.5f); }
} // namespace

TEST (KnobRegistry, RingFollowsTheLiveValueOfItsDestination)
{
    // slots lists {slot, dest, amount}, all with velocity as the source. The cases expect ring
    // position = 0.5 + live / 2, clamped to [0, 1]. For example, velocity 0.5 times amount 0.4
    // gives live 0.2, so the position is 0.6. Amounts 0.8 and 0.5 at velocity 1 sum to 1.3, which
    // gives 1.15, clamped to 1.0.
    struct Case
    {
        const char* name;
        float noteVelocity;
        std::vector<std::array<float, 3>> slots;  // {slot, dest, amount}, source velocity
        int knobDest;
        bool modulated;
        double position;
    };
    const Case cases[] = {
        { "live 0.2 gives 0.6", 0.5f, { { 3, 5, 0.4f } }, 5, true, 0.6 },
        { "live 0.8 and 0.5 add before the clamp", 1.0f, { { 2, 1, 0.8f }, { 4, 1, 0.5f } }, 1, true, 1.0 },
        { "negative live values go below the middle", 0.5f, { { 2, 1, -0.4f } }, 1, true, 0.4 },
        { "destination 33 has no live value", 1.0f, { { 2, 33, 0.8f } }, 33, true, 0.5 },
        { "another destination leaves the knob alone", 1.0f, { { 2, 14, 0.8f } }, 1, false, 0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh processor for each case, so no routing from an earlier case is still active.
        brennix::test::PreparedProcessor rig;
        for (const auto& s : c.slots)
            routeSlot (rig.processor, (int) s[0], velocity, (int) s[1], s[2]);
        KnobHolder holder (rig.processor);
        auto& knob = holder.add ("filterCutoff", c.knobDest);
        playAt (rig, c.noteVelocity);

        brennix::ui::refreshModulationRings (rig.processor);
        EXPECT_EQ (knob.getHasModulation(), c.modulated);
        EXPECT_NEAR (knob.getModulationAmount(), c.position, 1.0e-6);
    }
}

// Without a sounding note, a routed destination still counts as modulated, with its ring at the
// middle. A slot whose source is 0 (off) does not count as a routing.
TEST (KnobRegistry, RoutedDestinationWithoutASoundingNoteIsModulatedAtTheMiddle)
{
    BrennixAudioProcessor processor;
    routeSlot (processor, 3, lfo1, 5, 0.4f);
    routeSlot (processor, 4, 0, 6, 0.7f);  // source off: not a routing
    KnobHolder holder (processor);
    auto& osc2 = holder.add ("osc2DcwDepth", 5);
    auto& sub = holder.add ("subLevel", 6);

    brennix::ui::refreshModulationRings (processor);
    EXPECT_TRUE (osc2.getHasModulation());
    EXPECT_EQ (osc2.getModulationAmount(), 0.5);
    EXPECT_FALSE (sub.getHasModulation());
}

// The expected result is the lowest-numbered slot whose source is not off and whose destination
// matches, or 0 when there is none. For dest 7, slot 2 is skipped because its source is off, so
// slot 3 wins over slot 6. Dest 0 gives 0 even though slot 1 targets it, because slot 1's source
// is off.
TEST (KnobRegistry, FindRoutingTakesTheFirstSlotWithASource)
{
    BrennixAudioProcessor processor;
    routeSlot (processor, 1, 0, 0, 0.0f);
    routeSlot (processor, 2, 0, 7, 0.5f);  // source off
    routeSlot (processor, 3, 2, 7, 0.5f);
    routeSlot (processor, 6, 12, 7, 0.5f);
    routeSlot (processor, 8, 9, 34, 0.5f);

    struct Case { int dest, slot; };
    for (const auto& c : { Case { 7, 3 }, Case { 34, 8 }, Case { 1, 0 }, Case { 0, 0 }, Case { 3, 0 } })
        EXPECT_EQ (brennix::ui::findRoutingForParam (processor, c.dest), c.slot) << c.dest;
}

TEST (KnobRegistry, DestroyedKnobsArePruned)
{
    BrennixAudioProcessor processor;
    auto knob = std::make_unique<Knob> (1, false, false);
    Knob kept (1, false, false);
    brennix::ui::matrix::wireKnob (*knob, processor, "filterCutoff", 1);
    brennix::ui::matrix::wireKnob (kept, processor, "drive", 2);

    const auto holds = [] (const Knob* k) {
        auto& registry = brennix::ui::knobRegistry();
        return std::any_of (registry.begin(), registry.end(), [k] (const auto& e) { return e.knob == k; });
    };
    // Only the address is kept and compared; the knob behind it is destroyed below.
    const auto* gone = knob.get();
    ASSERT_TRUE (holds (gone));

    knob.reset();
    brennix::ui::pruneKnobRegistry();
    const auto& registry = brennix::ui::knobRegistry();
    // After pruning, no entry is left without a knob, and the knob that still exists stays
    // registered.
    EXPECT_TRUE (std::none_of (registry.begin(), registry.end(), [] (const auto& e) { return e.knob == nullptr; }));
    EXPECT_TRUE (holds (&kept));
}

TEST (KnobRegistry, RefreshWithUnchangedValuesRepaintsNothing)
{
    brennix::test::PreparedProcessor rig;
    routeSlot (rig.processor, 2, velocity, 1, 0.4f);
    KnobHolder holder (rig.processor);
    auto& cutoff = holder.add ("filterCutoff", 1);
    auto& drive = holder.add ("drive", 2);
    playAtHalfVelocity (rig);

    // The first refresh settles the rings before the counters are attached, so only the later,
    // unchanged refreshes are counted.
    brennix::ui::refreshModulationRings (rig.processor);
    auto& cutoffRepaints = brennix::test::RepaintCounter::attachTo (cutoff);
    auto& driveRepaints = brennix::test::RepaintCounter::attachTo (drive);

    for (int tick = 0; tick < 5; ++tick)
        brennix::ui::refreshModulationRings (rig.processor);

    EXPECT_EQ (cutoffRepaints.count, 0);
    EXPECT_EQ (driveRepaints.count, 0);

    // A change does show.
    routeSlot (rig.processor, 2, velocity, 1, 0.8f);
    rig.block();
    brennix::ui::refreshModulationRings (rig.processor);
    EXPECT_GT (cutoffRepaints.count, 0);
    EXPECT_EQ (driveRepaints.count, 0);
}

TEST (KnobRegistry, EachProcessorRefreshesOnlyTheKnobsOfItsOwnEditors)
{
    brennix::test::PreparedProcessor first, second;
    routeSlot (first.processor, 2, velocity, 1, 0.4f);
    routeSlot (second.processor, 2, velocity, 1, -0.8f);
    KnobHolder firstEditor (first.processor), secondEditor (second.processor);
    auto& firstKnob = firstEditor.add ("filterCutoff", 1);
    auto& secondKnob = secondEditor.add ("filterCutoff", 1);
    // This knob is registered but sits in no editor, so no refresh touches it and its ring stays
    // at 0.0.
    Knob loose (1, false, false);  // in no editor at all
    brennix::ui::matrix::wireKnob (loose, first.processor, "filterCutoff", 1);
    playAtHalfVelocity (first);
    playAtHalfVelocity (second);

    // Timers tick in any order; each must leave the other's knobs alone.
    brennix::ui::refreshModulationRings (first.processor);
    brennix::ui::refreshModulationRings (second.processor);
    brennix::ui::refreshModulationRings (first.processor);

    EXPECT_NEAR (firstKnob.getModulationAmount(), 0.6, 1.0e-6);
    EXPECT_NEAR (secondKnob.getModulationAmount(), 0.3, 1.0e-6);
    EXPECT_EQ (loose.getModulationAmount(), 0.0);
}

TEST (KnobRegistry, ShortSourceLabels)
{
    struct Case { const char* name; const char* expected; };
    // Known source names map to fixed abbreviations, regardless of case and surrounding spaces.
    // Any other name is upper-cased with its spaces removed, so "Key Track" gives "KEYTRACK" and
    // "mod  wheel" gives "MODWHEEL".
    const Case cases[] = {
        { " Mod wheel ", "MW" },      { "Aftertouch", "AT" },        { "velocity", "VEL" },
        { "DCW env osc 1", "DCW1" },  { "DCW env osc 2", "DCW2" },   { "Filter env", "FENV" },
        { "Amp env", "AENV" },        { "Note random", "NRND" },     { "Smooth random", "SRND" },
        { "Beat phase", "BEAT" },     { "LFO 1", "LFO1" },           { "lfo 1", "LFO1" },
        { "Key Track", "KEYTRACK" },  { "Key", "KEY" },              { "", "" },
        { "mod  wheel", "MODWHEEL" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (brennix::ui::shortSourceLabel (c.name), c.expected) << c.name;
}

TEST (KnobRegistry, LearnCompletedByAControllerStopsThePulse)
{
    brennix::test::PreparedProcessor rig;
    KnobHolder holder (rig.processor);
    auto& cutoff = holder.add ("filterCutoff", 1);
    auto& drive = holder.add ("drive", 2);

    // Choosing the menu's MIDI-learn item arms the knob and starts its pulse animation.
    cutoff.handleContextMenuResult (Knob::menuToggleMidiLearn);
    ASSERT_TRUE (cutoff.isAnimating());
    brennix::ui::refreshMidiLearnLooks (rig.processor);
    EXPECT_TRUE (cutoff.isMidiLearnArmed()) << "still learning: the pulse stays";

    // Another knob arms: the first stops pulsing at the next tick.
    drive.handleContextMenuResult (Knob::menuToggleMidiLearn);
    brennix::ui::refreshMidiLearnLooks (rig.processor);
    EXPECT_FALSE (cutoff.isMidiLearnArmed());
    EXPECT_FALSE (cutoff.isAnimating());
    EXPECT_TRUE (drive.isMidiLearnArmed());

    // A controller completes the learn; the processor's timer publishes it.
    rig.controller (21, 100);
    rig.block();
    // Runs the message loop for 120 ms so the processor's timer can publish the binding made on
    // the audio side.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (120);
    EXPECT_EQ (rig.processor.getMidiLearnBinding (21), rig.processor.findParameterIndex ("drive"));

    brennix::ui::refreshMidiLearnLooks (rig.processor);
    EXPECT_FALSE (drive.isMidiLearnArmed());
    EXPECT_FALSE (drive.isAnimating());
}
