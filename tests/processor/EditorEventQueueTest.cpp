/*
 * Tests the queue that carries editor events to the audio thread: note on and off, bend, mod
 * wheel, pressure and all notes off. Each push clamps its values and takes one of 255 slots,
 * returning false when none is free. The next block drains everything queued, applies it before
 * the block's MIDI and before any render, and frees every slot. Events pushed while a drain is
 * running wait for the next block, and EngineRecorder logs what reaches the engine.
 */
#include <gtest/gtest.h>

#include "support/PreparedProcessor.h"
#include "support/EngineRecorder.h"

#include <cmath>
#include <functional>
#include <limits>

using brennix::test::EngineCall;
using brennix::test::EngineRecorder;

namespace
{
using Prepared = brennix::test::PreparedProcessor;

} // namespace

// Of 300 pushes into 255 slots the first 255 go in and the rest are dropped; one block applies
// them in push order. i % 128 keeps note numbers in range, so event 200 is note 72.
TEST (EditorEventQueue, ThreeHundredPushesApplyTheFirst255InOrder)
{
    Prepared p;
    EngineRecorder recorder (p.processor);

    for (int i = 0; i < 300; ++i)
        p.processor.pushNoteOn (i % 128, 1.0f);

    p.block();
    const auto calls = recorder.noteCalls();
    ASSERT_EQ (calls.size(), 255u);

    for (int i = 0; i < 255; ++i)
        EXPECT_EQ (calls[(size_t) i].start, i % 128) << "event " << i;

    recorder.clear();
    p.block();
    EXPECT_TRUE (recorder.noteCalls().empty()) << "the pushes beyond the 255th must be lost";

    // The queue is usable again after the drain.
    p.processor.pushNoteOff (126);
    p.block();
    EXPECT_EQ (recorder.noteCalls().size(), 1u);
}

// Each push runs in its own block. Note 200 and velocity 2 clamp to 127 and 1.0, note -4 and
// velocity -1 clamp to 0 and 0.0, and a NaN velocity becomes 0.
TEST (EditorEventQueue, NoteOnIsClampedIntoRange)
{
    Prepared p;
    EngineRecorder recorder (p.processor);

    p.processor.pushNoteOn (200, 2.0f);
    p.block();
    p.processor.pushNoteOn (-4, -1.0f);
    p.block();
    p.processor.pushNoteOn (64, std::numeric_limits<float>::quiet_NaN());
    p.block();

    const auto calls = recorder.noteCalls();
    ASSERT_EQ (calls.size(), 3u);
    EXPECT_EQ (calls[0], EngineCall::on (127, 1.0f, false));
    EXPECT_EQ (calls[1], EngineCall::on (0, 0.0f, false));
    EXPECT_EQ (calls[2].start, 64);
    EXPECT_EQ (calls[2].velocity, 0.0f) << "a NaN velocity must not reach the engine";
}

// A bend in -1..1 becomes a whole wheel step of 2/8192 semitones, with 1.0 at 8191 steps and
// rounding ties to even. So 1.5/8191 lands on step 2, while 0.5/8191 and -0.5/8191 land on 0.
TEST (EditorEventQueue, PitchBendLandsOnTheWheelStepsWithTiesToEven)
{
    const float step = 2.0f / 8192.0f; // semitones per wheel step
    struct Case { const char* name; float pushed; float semitones; };
    const Case cases[] = {
        { "full up stops one step short of +2", 1.0f, 8191.0f * step },
        { "full down stops one step short of -2", -1.0f, -8191.0f * step },
        { "centre is exactly zero", 0.0f, 0.0f },
        { "beyond full up clamps", 5.0f, 8191.0f * step },
        { "half a step up ties to the even centre", 0.5f / 8191.0f, 0.0f },
        { "one and a half steps up ties to the even step 2", 1.5f / 8191.0f, 2.0f * step },
        { "half a step down ties to the even centre", -0.5f / 8191.0f, 0.0f },
        { "NaN is centre", std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };

    Prepared p;

    for (const auto& c : cases)
    {
        p.processor.pushPitchBend (0.25f); // move away so each case is really applied
        p.block();
        p.processor.pushPitchBend (c.pushed);
        p.block();
        EXPECT_EQ (p.processor.getEngine().pitchBendSemitones, c.semitones) << c.name;
    }
}

// Values inside 0..1 pass as pushed; 3.0 clamps to 1 and -2.0 to 0.
TEST (EditorEventQueue, WheelAndPressureAreClamped)
{
    Prepared p;
    const auto& engine = p.processor.getEngine();

    p.processor.pushModWheel (0.4f);
    p.processor.pushPressure (0.7f);
    p.block();
    EXPECT_FLOAT_EQ (engine.modWheel.load(), 0.4f);
    EXPECT_FLOAT_EQ (engine.pressure.load(), 0.7f);

    p.processor.pushModWheel (3.0f);
    p.processor.pushPressure (-2.0f);
    p.block();
    EXPECT_EQ (engine.modWheel.load(), 1.0f);
    EXPECT_EQ (engine.pressure.load(), 0.0f);
}

// Both events sit at the block's start, but the editor's note 64 reaches the engine before MIDI
// note 60 and before any render.
TEST (EditorEventQueue, EventsActAtTheStartOfTheBlockBeforeItsMidi)
{
    Prepared p;
    EngineRecorder recorder (p.processor);

    p.processor.pushNoteOn (64, 1.0f);
    p.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    p.block();

    const auto calls = recorder.noteCalls();
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].start, 64);
    EXPECT_EQ (calls[1].start, 60);
    EXPECT_EQ (recorder.calls.front(), EngineCall::on (64, 1.0f, false)) << "no render before the editor's events";
}

// Queued after two note-ons, all notes off releases the voice and empties the held set.
TEST (EditorEventQueue, AllNotesOffForgetsEveryHeldNote)
{
    Prepared p;
    EngineRecorder recorder (p.processor);

    p.processor.pushNoteOn (60, 0.5f);
    p.processor.pushNoteOn (64, 0.5f);
    p.processor.pushAllNotesOff();
    p.block();
    EXPECT_EQ (recorder.noteCalls().back(), EngineCall::off());
    EXPECT_EQ (p.processor.getEngine().currentNote, -1);

    recorder.clear();
    p.processor.pushNoteOff (60);
    p.processor.pushNoteOff (64);
    p.block();
    // With no note held, each note-off only repeats the release: nothing slides back.
    for (const auto& c : recorder.noteCalls())
        EXPECT_EQ (c, EngineCall::off());
}

// The onNoteOn hook pushes 72 during the first drained note-on. The drain ends after the two
// events queued when it began, and 72 plays only in the next block.
TEST (EditorEventQueue, EventsPushedDuringTheDrainWaitForTheNextBlock)
{
    Prepared p;
    EngineRecorder recorder (p.processor);
    bool pushed = false;
    recorder.onNoteOn = [&] (int) {
        if (! pushed)
        {
            pushed = true;
            p.processor.pushNoteOn (72, 1.0f); // arrives while the queue is being drained
        }
    };

    p.processor.pushNoteOn (60, 1.0f);
    p.processor.pushNoteOn (64, 1.0f);
    p.block();
    auto calls = recorder.noteCalls();
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].start, 60);
    EXPECT_EQ (calls[1].start, 64);

    recorder.clear();
    p.block();
    calls = recorder.noteCalls();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].start, 72);
}

// Each of the six push kinds fills all 255 slots, returning true while the free count falls by one
// each time. Each then returns false on the full queue, and the following block frees every slot
// before the next kind is tried.
TEST (EditorEventQueue, PushesReportWhetherTheEventWentInAndTheFreeSlotsFollow)
{
    Prepared p;
    EngineRecorder recorder (p.processor);
    // The pushes and getFreeEventSlots are called through the PerformanceEventSink base, where the
    // bool results and the free-slot count are exposed.
    auto& sink = static_cast<PerformanceEventSink&> (p.processor);

    EXPECT_EQ (sink.getFreeEventSlots(), 255);

    struct Push { const char* name; std::function<bool()> push; };
    const Push pushes[] = {
        { "note-on", [&] { return sink.pushNoteOn (60, 0.5f); } },
        { "note-off", [&] { return sink.pushNoteOff (60); } },
        { "bend", [&] { return sink.pushPitchBend (0.5f); } },
        { "mod wheel", [&] { return sink.pushModWheel (0.5f); } },
        { "pressure", [&] { return sink.pushPressure (0.5f); } },
        { "all notes off", [&] { return sink.pushAllNotesOff(); } },
    };

    // Each kind goes in while there is room and reports the drop once the queue is full.
    for (const auto& push : pushes)
    {
        for (int i = 0; i < 255; ++i)
        {
            ASSERT_EQ (sink.getFreeEventSlots(), 255 - i) << push.name;
            ASSERT_TRUE (push.push()) << push.name << " push " << i;
        }
        EXPECT_EQ (sink.getFreeEventSlots(), 0) << push.name;
        EXPECT_FALSE (push.push()) << push.name << " into a full queue";

        p.block();
        EXPECT_EQ (sink.getFreeEventSlots(), 255) << push.name << ": a block frees every slot";
    }
}
