/*
 * Tests MIDI learn in the processor: arming a parameter, capturing a controller, binding rules,
 * and the effects of a learned move. A learned controller changes the parameter's sounding value
 * within the block. The host, tree listeners, dirty flag and state tree then hear about it later,
 * on the processor's timer, which the tests drive by running the message loop. Further tests check
 * that bindings are saved to and read from the MIDILEARN state child, that damaged entries are
 * skipped, and that arming survives a state load.
 */
#include <gtest/gtest.h>

#include "support/PreparedProcessor.h"
#include "support/EngineRecorder.h"
#include "support/Render.h"

#include <vector>

using brennix::test::EngineRecorder;

namespace
{
// Adds helpers that read a parameter's plain value, reach the parameter object, and convert a
// controller value to a plain value.
struct Prepared : brennix::test::PreparedProcessor
{
    float raw (const char* id) { return processor.getParameterTree().getRawParameterValue (id)->load(); }
    juce::RangedAudioParameter& param (const char* id) { return *processor.getParameterTree().getParameter (id); }
    // Maps 0..127 to 0..1 and then into the parameter's range, e.g. 64 gives 64/127 ≈ 0.504 of the
    // way.
    float plainFromController (const char* id, int value) { return param (id).convertFrom0to1 ((float) value / 127.0f); }
};

// The processor's 30 Hz timer runs on the message loop.
void letTimersRun (int milliseconds = 120)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs the message loop until the host has heard at least one change (at most two
// seconds: a loaded machine can hold the 30 Hz timer back well past one period), then
// one more timer period, so that a stray second report would show too.
template <typename Counter>
void letTimersReachHost (const Counter& host)
{
    // Polls in 10 ms steps, up to 200 steps.
    for (int waited = 0; host.calls == 0 && waited < 2000; waited += 10)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    letTimersRun (70);
}

// Counts parameterChanged calls from the parameter tree and keeps the last value.
struct ChangeCounter : juce::AudioProcessorValueTreeState::Listener
{
    void parameterChanged (const juce::String&, float newValue) override
    {
        ++calls;
        last = newValue;
    }

    int calls = 0;
    float last = 0.0f;
};

// Counts parameter reports to the host and keeps the last index and normalised value. The starting
// values of -1 show when nothing has arrived.
struct HostCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        ++calls;
        lastIndex = index;
        lastValue = value;
    }
    // Only parameter changes are counted.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int calls = 0;
    int lastIndex = -1;
    float lastValue = -1.0f;
};
} // namespace

TEST (MidiLearn, LearnedControllerMovesTheParameterWithinTheSameBlock)
{
    Prepared p;
    const float before = p.raw ("filterCutoff");
    const float learned = p.plainFromController ("filterCutoff", 64);
    // The two values must differ, or the checks below could not tell an old cutoff from a new one.
    ASSERT_NE (before, learned);

    // Arming returns the index of the armed parameter.
    EXPECT_EQ (p.processor.armMidiLearn ("filterCutoff"), p.processor.findParameterIndex ("filterCutoff"));
    EXPECT_TRUE (p.processor.isMidiLearnArmed ("filterCutoff"));

    EngineRecorder recorder (p.processor);
    std::vector<float> cutoffAtRender;
    auto* cutoff = p.processor.getParameterTree().getRawParameterValue ("filterCutoff");
    // Records the cutoff at each render call, so the test can see where the block was split.
    recorder.onRender = [&] (juce::AudioBuffer<float>&, int, int) { cutoffAtRender.push_back (cutoff->load()); };

    // The controller lands at sample 100 of the block, which splits rendering into two calls, one
    // before the move and one after.
    p.controller (74, 64, 1, 100);
    p.block();

    ASSERT_EQ (cutoffAtRender.size(), 2u);
    EXPECT_EQ (cutoffAtRender[0], before) << "samples before the controller keep the old cutoff";
    EXPECT_EQ (cutoffAtRender[1], learned) << "samples after it already hear the new cutoff";
    EXPECT_EQ (p.processor.getMidiLearnBinding (74), p.processor.findParameterIndex ("filterCutoff"));
    EXPECT_FALSE (p.processor.isMidiLearnArmed ("filterCutoff")) << "the capture disarms";
}

TEST (MidiLearn, LearnedMoveReachesHostTreeListenersDirtyFlagAndSavedState)
{
    // Values whose plain and normalised forms convert back and forth exactly are the
    // ones where the tree adapter, left to itself, sees no change at all.
    struct Case { const char* id; int controller; int value; };
    // The cases cover a continuous parameter at mid and full throw, one at zero, and the choice
    // parameter lfo1Shape.
    const Case cases[] = {
        { "filterCutoff", 74, 64 },
        { "drive", 75, 127 },
        { "subLevel", 76, 0 },
        { "osc1DcwDepth", 77, 127 },
        { "lfo1Shape", 78, 127 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        Prepared p;
        ChangeCounter treeListener;
        HostCounter host;
        p.processor.getParameterTree().addParameterListener (c.id, &treeListener);
        p.processor.addListener (&host);

        // The adapter tells its listeners about the very first change of a parameter in
        // any case, so the move under test is the second one.
        p.processor.armMidiLearn (c.id);
        // The first move uses 127 minus the value under test, e.g. 63 before 64, so the second
        // move is always a real change.
        p.controller (c.controller, 127 - c.value);
        p.block();
        // Long enough for the tree's own flush too (its timer slows to 500 ms when idle):
        // a flush still pending when the next move lands would record that move as an
        // edit.
        letTimersRun (700);
        // The counters, dirty flag and undo history are reset after the first move has settled, so
        // the checks below see only the second move.
        treeListener.calls = 0;
        host.calls = 0;
        p.processor.presetDirty.store (false);
        p.processor.getUndoManager().clearUndoHistory();

        p.controller (c.controller, c.value);
        p.block();
        // Waits for the host report, then one more timer period, so a duplicate report would make
        // calls equal 2.
        letTimersReachHost (host);

        const float learned = p.plainFromController (c.id, c.value);
        EXPECT_TRUE (p.processor.presetDirty.load()) << "a learned move dirties the preset";
        EXPECT_EQ (host.calls, 1);
        EXPECT_EQ (host.lastIndex, p.processor.findParameterIndex (c.id));
        // The host-facing normalised value must match the learned plain value.
        EXPECT_FLOAT_EQ (p.param (c.id).getValue(), p.param (c.id).convertTo0to1 (learned));
        EXPECT_EQ (treeListener.calls, 1) << "listeners on the parameter tree hear the learned move";
        EXPECT_FLOAT_EQ (treeListener.last, learned);
        EXPECT_FLOAT_EQ (p.raw (c.id), learned) << "the timer leaves the sounding value where it was";

        const auto child = p.processor.getParameterTree().state.getChildWithProperty ("id", c.id);
        EXPECT_FLOAT_EQ ((float) child.getProperty ("value"), learned) << "the state tree holds the learned value";
        // The learned move must not add an undo step.
        EXPECT_FALSE (p.processor.getUndoManager().canUndo()) << "a controller move is playing, not an edit";

        juce::MemoryBlock chunk;
        p.processor.getStateInformation (chunk);

        // A fresh processor loaded from the saved chunk must get back both the value and the
        // binding.
        BrennixAudioProcessor fresh;
        fresh.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_FLOAT_EQ (fresh.getParameterTree().getRawParameterValue (c.id)->load(), learned) << "saved and reloaded";
        EXPECT_EQ (fresh.getMidiLearnBinding (c.controller), fresh.findParameterIndex (c.id));

        // The listeners are removed before p goes out of scope at the end of the iteration.
        p.processor.getParameterTree().removeParameterListener (c.id, &treeListener);
        p.processor.removeListener (&host);
    }
}

TEST (MidiLearn, SeveralMovesWithinOneTimerPeriodCollapseIntoTheLast)
{
    Prepared p;
    HostCounter host;
    p.processor.addListener (&host);
    p.processor.armMidiLearn ("osc1DcwDepth");
    // Three moves land at samples 0, 50 and 80 of one block, and only the last one, 127, which is
    // 1.0 normalised, may reach the host.
    p.controller (20, 10, 1, 0);
    p.controller (20, 90, 1, 50);
    p.controller (20, 127, 1, 80);
    p.block();
    letTimersReachHost (host);
    EXPECT_EQ (host.calls, 1);
    EXPECT_FLOAT_EQ (host.lastValue, 1.0f);
    p.processor.removeListener (&host);
}

TEST (MidiLearn, ChoiceParameterAtFullThrowSnapsToItsLastItem)
{
    Prepared p;
    HostCounter host;
    p.processor.addListener (&host);
    p.processor.armMidiLearn ("lfo1Shape");
    // For the four-item choice, full throw gives index 3.
    p.controller (30, 127);
    p.block();
    EXPECT_EQ (p.raw ("lfo1Shape"), 3.0f);

    p.controller (30, 70); // 70/127 of the way through four items
    p.block();
    // 70/127 ≈ 0.551 of the 0..3 range is about 1.65, which snaps to item 2. The normalised value
    // 2/3 reaches the host.
    EXPECT_EQ (p.raw ("lfo1Shape"), 2.0f);
    // Zeroed so the wait below stops on a report that arrives after this point.
    host.calls = 0;
    letTimersReachHost (host);
    EXPECT_FLOAT_EQ (host.lastValue, 2.0f / 3.0f) << "the host gets the snapped value";
    EXPECT_EQ (p.raw ("lfo1Shape"), 2.0f);
    p.processor.removeListener (&host);
}

TEST (MidiLearn, LearnedModWheelControllerStillMovesTheWheel)
{
    Prepared p;
    p.processor.armMidiLearn ("drive");
    // Controller 1 on channel 7 is learned for drive and still sets the engine's mod wheel to 1.0.
    p.controller (1, 127, 7);
    p.block();
    EXPECT_EQ (p.processor.getEngine().modWheel.load(), 1.0f);
    EXPECT_EQ (p.raw ("drive"), p.param ("drive").convertFrom0to1 (1.0f));
    EXPECT_EQ (p.processor.getMidiLearnBinding (1), p.processor.findParameterIndex ("drive"));
}

TEST (MidiLearn, AllSoundOffAndAllNotesOffNeverLearnNorMove)
{
    Prepared p;
    p.processor.armMidiLearn ("drive");
    p.controller (120, 127);
    p.controller (123, 127);
    p.block();
    // Drive stays armed after controllers 120 and 123 arrive, which shows they were not captured.
    EXPECT_TRUE (p.processor.isMidiLearnArmed ("drive")) << "120 and 123 are not captured";
    EXPECT_EQ (p.processor.getMidiLearnBinding (120), -1);
    EXPECT_EQ (p.processor.getMidiLearnBinding (123), -1);

    // Even a damaged state that binds them cannot make them move a parameter.
    juce::ValueTree state ("PARAMS");
    juce::ValueTree learn ("MIDILEARN");
    learn.appendChild (juce::ValueTree ("MAP", { { "cc", 123 }, { "param", "drive" } }), nullptr);
    learn.appendChild (juce::ValueTree ("MAP", { { "cc", 120 }, { "param", "drive" } }), nullptr);
    state.appendChild (learn, nullptr);
    p.processor.readMidiLearnState (state);
    // Disarms drive, which was still armed, so the moves below test the loaded bindings instead of
    // a capture.
    p.processor.cancelMidiLearn();

    const float before = p.raw ("drive");
    p.controller (120, 127);
    p.controller (123, 0);
    p.block();
    EXPECT_EQ (p.raw ("drive"), before);
}

TEST (MidiLearn, ArmingRules)
{
    Prepared p;

    // Checks that cancelling clears an arming.
    p.processor.armMidiLearn ("drive");
    p.processor.cancelMidiLearn();
    EXPECT_FALSE (p.processor.isMidiLearnArmed ("drive"));
    p.controller (40, 100);
    p.block();
    EXPECT_EQ (p.processor.getMidiLearnBinding (40), -1) << "cancel disarms";

    p.processor.armMidiLearn ("drive");
    // Arming an unknown ID returns -1 and leaves nothing armed.
    EXPECT_EQ (p.processor.armMidiLearn ("noSuchParameter"), -1);
    EXPECT_FALSE (p.processor.isMidiLearnArmed ("drive")) << "an unknown ID replaces the earlier arming";
    EXPECT_FALSE (p.processor.isMidiLearnArmed ("noSuchParameter"));
    p.controller (40, 100);
    p.block();
    EXPECT_EQ (p.processor.getMidiLearnBinding (40), -1);
}

TEST (MidiLearn, BindingRules)
{
    Prepared p;
    const int drive = p.processor.findParameterIndex ("drive");
    const int sub = p.processor.findParameterIndex ("subLevel");

    p.processor.armMidiLearn ("drive");
    // Two separate armings bind controllers 21 and 22 to the same parameter.
    p.controller (21, 0, 3);
    p.block();
    p.processor.armMidiLearn ("drive");
    p.controller (22, 0, 12);
    p.block();
    EXPECT_EQ (p.processor.getMidiLearnBinding (21), drive);
    EXPECT_EQ (p.processor.getMidiLearnBinding (22), drive);

    p.controller (21, 127, 9); // any channel
    p.block();
    EXPECT_EQ (p.raw ("drive"), p.param ("drive").convertFrom0to1 (1.0f));
    p.controller (22, 0, 16);
    p.block();
    // Either bound controller sets the parameter, whichever channel it arrives on.
    EXPECT_EQ (p.raw ("drive"), p.param ("drive").convertFrom0to1 (0.0f)) << "both controllers move it";

    p.processor.armMidiLearn ("subLevel");
    p.controller (21, 127);
    p.block();
    // Learning controller 21 again moves it from drive to subLevel, so its full-throw move leaves
    // drive at its earlier minimum.
    EXPECT_EQ (p.processor.getMidiLearnBinding (21), sub) << "a bound controller rebinds";
    EXPECT_EQ (p.raw ("drive"), p.param ("drive").convertFrom0to1 (0.0f));
}

TEST (MidiLearn, StateWritesMapsInControllerOrderAndReadsThemBack)
{
    Prepared p;
    // Controller 90 is bound first and controller 7 second. The written maps must still come out
    // sorted by controller number.
    p.processor.armMidiLearn ("subLevel");
    p.controller (90, 5);
    p.block();
    p.processor.armMidiLearn ("drive");
    p.controller (7, 5);
    p.block();

    juce::ValueTree state ("PARAMS");
    state.appendChild (juce::ValueTree ("MIDILEARN"), nullptr); // a stale child is replaced
    p.processor.writeMidiLearnState (state);
    // Exactly one child means the stale MIDILEARN child was replaced, not added to.
    ASSERT_EQ (state.getNumChildren(), 1);
    const auto learn = state.getChildWithName ("MIDILEARN");
    ASSERT_EQ (learn.getNumChildren(), 2);
    EXPECT_EQ ((int) learn.getChild (0)["cc"], 7);
    EXPECT_EQ (learn.getChild (0)["param"].toString(), "drive");
    EXPECT_EQ ((int) learn.getChild (1)["cc"], 90);
    EXPECT_EQ (learn.getChild (1)["param"].toString(), "subLevel");

    BrennixAudioProcessor other;
    // Reading back goes through XML text, so a binding survives the saved-text round trip.
    other.readMidiLearnState (juce::ValueTree::fromXml (*state.createXml())); // through the XML text form
    EXPECT_EQ (other.getMidiLearnBinding (7), other.findParameterIndex ("drive"));
    EXPECT_EQ (other.getMidiLearnBinding (90), other.findParameterIndex ("subLevel"));

    juce::ValueTree empty ("PARAMS");
    // Reading a state with no MIDILEARN child clears all 128 bindings.
    p.processor.readMidiLearnState (empty);
    for (int c = 0; c < 128; ++c)
        EXPECT_EQ (p.processor.getMidiLearnBinding (c), -1) << "a state without bindings clears controller " << c;

    // p now has no bindings, so writing adds no child.
    p.processor.writeMidiLearnState (empty);
    EXPECT_FALSE (empty.getChildWithName ("MIDILEARN").isValid()) << "no child when nothing is bound";
}

TEST (MidiLearn, DamagedMapEntriesAreSkipped)
{
    BrennixAudioProcessor processor;
    juce::ValueTree state ("PARAMS");
    juce::ValueTree learn ("MIDILEARN");
    // Only the first entry is whole: a MAP with a cc in 0..127 and a known param. The others have
    // an unknown parameter, a cc of 200 or -3, a missing field, or the wrong tag, and none of them
    // may bind.
    learn.appendChild (juce::ValueTree ("MAP", { { "cc", 10 }, { "param", "drive" } }), nullptr);
    learn.appendChild (juce::ValueTree ("MAP", { { "cc", 11 }, { "param", "noSuchParameter" } }), nullptr);
    learn.appendChild (juce::ValueTree ("MAP", { { "cc", 200 }, { "param", "drive" } }), nullptr);
    learn.appendChild (juce::ValueTree ("MAP", { { "cc", -3 }, { "param", "drive" } }), nullptr);
    learn.appendChild (juce::ValueTree ("MAP", { { "param", "subLevel" } }), nullptr);
    learn.appendChild (juce::ValueTree ("MAP", { { "cc", 12 } }), nullptr);
    learn.appendChild (juce::ValueTree ("OTHER", { { "cc", 13 }, { "param", "drive" } }), nullptr);
    state.appendChild (learn, nullptr);
    processor.readMidiLearnState (state);

    for (int c = 0; c < 128; ++c)
        EXPECT_EQ (processor.getMidiLearnBinding (c), c == 10 ? processor.findParameterIndex ("drive") : -1) << "controller " << c;
}

TEST (MidiLearn, ArmingSurvivesAStateLoad)
{
    Prepared p;
    juce::MemoryBlock chunk;
    // The chunk is saved before arming, so loading it back must not cancel the arming.
    p.processor.getStateInformation (chunk);
    p.processor.armMidiLearn ("drive");
    p.processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_TRUE (p.processor.isMidiLearnArmed ("drive"));
}
