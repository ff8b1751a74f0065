/*
 * Checks the processor's monophonic note stack by recording the note-on and note-off calls it
 * makes to the engine. One table of cases, each a legato setting, a list of note-on and note-off
 * steps, and the engine calls they should cause, is played twice: once as MIDI messages in the
 * block and once through the editor's push queue. Both paths must give the same calls. Further
 * tests cover note-on with velocity zero and prepareToPlay clearing the stack.
 */
#include <gtest/gtest.h>

#include "support/EngineRecorder.h"
#include "support/Render.h"

#include <vector>

using brennix::test::EngineCall;
using brennix::test::EngineRecorder;

// Last-note priority and legato, as heard through the engine calls they cause. Each
// step is one MIDI message; velocities are in MIDI units.
namespace
{
// One key action, sent in its own block.
struct Step
{
    bool on;
    int note;
    // Note-offs keep this default too, but only note-ons use it.
    int velocity = 100;
};

// A named scenario, the legato setting it runs under, and the engine calls expected from it, in
// order.
struct Case
{
    const char* name;
    bool legato;
    std::vector<Step> steps;
    std::vector<EngineCall> expected;
};

// Scales a MIDI velocity to 0..1 the way the expected calls need it, e.g. 127 gives 1.0 and 50
// gives about 0.394.
float v (int midiVelocity) { return (float) midiVelocity / 127.0f; }

// Builds a new processor for each case, so no held note carries over from a previous case.
std::vector<EngineCall> play (const Case& c, bool throughEditor)
{
    BrennixAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    // Legato is set before the recorder attaches, so only the case's own calls are recorded.
    brennix::test::setParameter (processor, "legato", c.legato ? 1.0f : 0.0f);

    EngineRecorder recorder (processor);
    juce::AudioBuffer<float> buffer (2, 256);

    for (const auto& step : c.steps)
    {
        juce::MidiBuffer midi;

        // In the editor path, the note is queued and then picked up by the processBlock call
        // below.
        if (throughEditor)
        {
            if (step.on)
                processor.pushNoteOn (step.note, v (step.velocity));
            else
                processor.pushNoteOff (step.note);
        }
        else
        {
            // In the MIDI path, the event sits at sample 10 inside the 256-sample block.
            midi.addEvent (step.on ? juce::MidiMessage::noteOn (1, step.note, (juce::uint8) step.velocity)
                                   : juce::MidiMessage::noteOff (1, step.note),
                           10);
        }

        processor.processBlock (buffer, midi);
    }

    return recorder.noteCalls();
}

const std::vector<Case>& cases()
{
    // Built once on first call and shared by both RulesThrough tests. EngineCall::on takes the
    // note, the velocity and the legato flag. Going back to a still-held note is always sent with
    // legato true, even when legato is off, as the first case shows.
    static const std::vector<Case> all {
        { "releasing the newest note slides back to the held one with its own velocity (legato off)",
          false,
          { { true, 60, 50 }, { true, 64, 110 }, { false, 64 } },
          { EngineCall::on (60, v (50), false), EngineCall::on (64, v (110), false), EngineCall::on (60, v (50), true) } },
        { "releasing the newest note slides back to the held one with its own velocity (legato on)",
          true,
          { { true, 60, 50 }, { true, 64, 110 }, { false, 64 } },
          { EngineCall::on (60, v (50), false), EngineCall::on (64, v (110), true), EngineCall::on (60, v (50), true) } },
        { "releasing a note that is not sounding changes nothing",
          false,
          { { true, 60 }, { true, 64 }, { false, 60 } },
          { EngineCall::on (60, v (100), false), EngineCall::on (64, v (100), false) } },
        { "a second note retriggers with legato off",
          false,
          { { true, 60 }, { true, 64 } },
          { EngineCall::on (60, v (100), false), EngineCall::on (64, v (100), false) } },
        { "a second note slides with legato on",
          true,
          { { true, 60 }, { true, 64 } },
          { EngineCall::on (60, v (100), false), EngineCall::on (64, v (100), true) } },
        { "a repeated note-on of the only held note slides with legato on",
          true,
          { { true, 60 }, { true, 60, 80 } },
          { EngineCall::on (60, v (100), false), EngineCall::on (60, v (80), true) } },
        { "a repeated note-on of the only held note retriggers with legato off",
          false,
          { { true, 60 }, { true, 60, 80 } },
          { EngineCall::on (60, v (100), false), EngineCall::on (60, v (80), false) } },
        { "releasing the last held note releases the voice",
          true,
          { { true, 60 }, { false, 60 } },
          { EngineCall::on (60, v (100), false), EngineCall::off() } },
        { "the middle of three notes released, then the top: back to the first",
          false,
          { { true, 60, 10 }, { true, 64, 20 }, { true, 67, 30 }, { false, 64 }, { false, 67 } },
          { EngineCall::on (60, v (10), false), EngineCall::on (64, v (20), false), EngineCall::on (67, v (30), false),
            EngineCall::on (60, v (10), true) } },
        { "a re-pressed held note moves to the top of the stack",
          false,
          { { true, 60, 10 }, { true, 64, 20 }, { true, 60, 30 }, { false, 60 } },
          { EngineCall::on (60, v (10), false), EngineCall::on (64, v (20), false), EngineCall::on (60, v (30), false),
            EngineCall::on (64, v (20), true) } },
        { "a note-off of a note never held, with nothing held, only releases",
          false,
          { { false, 70 } },
          { EngineCall::off() } },
    };
    return all;
}
} // namespace

// Runs each case through MIDI, and names the case that fails.
TEST (HeldNoteStack, RulesThroughMidi)
{
    for (const auto& c : cases())
        EXPECT_EQ (play (c, false), c.expected) << c.name;
}

TEST (HeldNoteStack, RulesThroughTheEditorQueue)
{
    for (const auto& c : cases())
        EXPECT_EQ (play (c, true), c.expected) << c.name;
}

// Both events are in one block: a note-on at sample 0, then a velocity-0 note-on for the same note
// at sample 20, which must release the voice.
TEST (HeldNoteStack, NoteOnWithVelocityZeroReleases)
{
    BrennixAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    EngineRecorder recorder (processor);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), 20);
    processor.processBlock (buffer, midi);

    const std::vector<EngineCall> expected { EngineCall::on (60, v (90), false), EngineCall::off() };
    EXPECT_EQ (recorder.noteCalls(), expected);
}

// Note 60 is held when prepareToPlay runs again at a new rate. The recorder is cleared after that,
// so only the call for note 64 is counted. With legato on, that call would be a slide if note 60
// were still held.
TEST (HeldNoteStack, PrepareForgetsHeldNotes)
{
    BrennixAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    brennix::test::setParameter (processor, "legato", 1.0f);
    EngineRecorder recorder (processor);
    juce::AudioBuffer<float> buffer (2, 256);

    processor.pushNoteOn (60, 1.0f);
    juce::MidiBuffer none;
    processor.processBlock (buffer, none);
    processor.prepareToPlay (44100.0, 256);
    recorder.clear();

    processor.pushNoteOn (64, 1.0f);
    processor.processBlock (buffer, none);
    ASSERT_EQ (recorder.noteCalls().size(), 1u);
    EXPECT_FALSE (recorder.noteCalls()[0].legato) << "after prepare no note is held, so nothing to slide from";
}
