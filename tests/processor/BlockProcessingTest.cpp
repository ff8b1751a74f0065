/*
 * Tests how block processing splits rendering at MIDI event positions, applies controller, wheel,
 * pressure and bend messages, takes tempo from the host, drives the peak and CPU meters, handles
 * bypass and clears non-finite output. Each test builds a PreparedProcessor, queues MIDI with add
 * or the editor push calls, and runs block or bypassedBlock. It then compares either what an
 * EngineRecorder logged (render ranges and note calls) or the engine's and processor's atomic
 * state. The recorder's onRender hook writes chosen samples into the buffer, so the meters and the
 * non-finite check see known values.
 */
#include <gtest/gtest.h>

#include "support/PreparedProcessor.h"
#include "support/Analysis.h"
#include "support/EngineRecorder.h"
#include "support/Render.h"

#include <cmath>
#include <limits>

using brennix::test::EngineCall;
using brennix::test::EngineRecorder;

namespace
{
using Prepared = brennix::test::PreparedProcessor;

} // namespace

// A note-on at sample 100 of the default 256-sample block gives a render of (start 0, count 100),
// then the note, then a render of the remaining 156 samples from 100, so that 100 + 156 = 256.
TEST (BlockProcessing, NoteOnSplitsTheRenderAtItsSample)
{
    Prepared p;
    EngineRecorder recorder (p.processor);
    p.add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 100);
    p.block();

    // Velocity 127 reaches the engine as 1.0, and the false legato flag holds because no note was
    // held before.
    const std::vector<EngineCall> expected { EngineCall::rendered (0, 100), EngineCall::on (60, 1.0f, false),
                                             EngineCall::rendered (100, 156) };
    EXPECT_EQ (recorder.calls, expected);
}

// Both note-ons at sample 50 come before a single render from 50, and with legato on 64 slides
// from the held 60. The note-off at 900 is clamped to the block end, so it follows the last render
// (50 + 206 = 256). Since 60 is still held, it slides back to 60 with legato.
TEST (BlockProcessing, EventsAtOnePositionShareOneSplitAndLateEventsAreClamped)
{
    Prepared p;
    brennix::test::setParameter (p.processor, "legato", 1.0f);
    EngineRecorder recorder (p.processor);
    p.add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 50);
    p.add (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 127), 50);
    p.add (juce::MidiMessage::noteOff (1, 64), 900); // beyond the 256-sample block
    p.block();

    const std::vector<EngineCall> expected { EngineCall::rendered (0, 50), EngineCall::on (60, 1.0f, false),
                                             EngineCall::on (64, 1.0f, true), EngineCall::rendered (50, 206),
                                             EngineCall::on (60, 1.0f, true) };
    EXPECT_EQ (recorder.calls, expected);
}

// With no events the whole block is still rendered, as one range from 0 of 256 samples.
TEST (BlockProcessing, AnEmptyBlockStillRendersItOnce)
{
    Prepared p;
    EngineRecorder recorder (p.processor);
    p.block();
    const std::vector<EngineCall> expected { EngineCall::rendered (0, 256) };
    EXPECT_EQ (recorder.calls, expected);
}

// Controllers 120 and 123 must each release the voice and empty the held-note memory. The second
// block shows it: a later note-off of 64 gives only a release, not a slide back to 60.
TEST (BlockProcessing, AllSoundOffAndAllNotesOffReleaseAndForgetHeldNotes)
{
    for (const int controller : { 120, 123 })
    {
        Prepared p;
        EngineRecorder recorder (p.processor);
        p.add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        p.add (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
        // Sent at sample 10 on channel 5, while the notes came on channel 1, so the controller
        // acts regardless of channel.
        p.add (juce::MidiMessage::controllerEvent (5, controller, 0), 10);
        p.block();
        EXPECT_EQ (recorder.noteCalls().back(), EngineCall::off()) << "controller " << controller;
        EXPECT_EQ (p.processor.getEngine().currentNote, -1) << "controller " << controller;

        recorder.clear();
        p.add (juce::MidiMessage::noteOff (1, 64), 0);
        p.block();
        const std::vector<EngineCall> onlyRelease { EngineCall::off() };
        EXPECT_EQ (recorder.noteCalls(), onlyRelease) << "controller " << controller << ": 60 must be forgotten";
        EXPECT_EQ (p.processor.getEngine().modWheel.load(), 0.0f) << "controller " << controller;
    }
}

// Mod wheel (controller 1) on channel 16 and pressure on channel 9 both apply, although no note
// plays on those channels.
TEST (BlockProcessing, WheelPressureAndBendOnAnyChannel)
{
    Prepared p;
    const auto& engine = p.processor.getEngine();

    // Wheel value 127 maps to exactly 1.0, and pressure 64 maps to 64/127.
    p.add (juce::MidiMessage::controllerEvent (16, 1, 127), 0);
    p.add (juce::MidiMessage::channelPressureChange (9, 64), 0);
    p.block();
    EXPECT_EQ (engine.modWheel.load(), 1.0f);
    EXPECT_FLOAT_EQ (engine.pressure.load(), 64.0f / 127.0f);

    struct Case { int wheel; float semitones; };
    // The 14-bit wheel is read around centre 8192 at 4096 steps per semitone: 0 gives (0 - 8192) /
    // 4096 = -2, 16383 gives 8191/4096 and 4096 gives -1. The cases run in order on one processor.
    for (const auto c : { Case { 0, -2.0f }, Case { 16383, 8191.0f / 4096.0f }, Case { 8192, 0.0f }, Case { 4096, -1.0f } })
    {
        p.add (juce::MidiMessage::pitchWheel (3, c.wheel), 0);
        p.block();
        EXPECT_EQ (engine.pitchBendSemitones, c.semitones) << "wheel " << c.wheel;
    }

    // The values hold until the next message.
    p.block();
    // After an empty block the last values stay: wheel 1.0 and the bend from wheel 4096, which is
    // -1.
    EXPECT_EQ (engine.modWheel.load(), 1.0f);
    EXPECT_EQ (engine.pitchBendSemitones, -1.0f);
}

// Truncated, system-exclusive and status-less messages, plus polyphonic aftertouch and program
// change, must produce no note call. Pressure must stay at 0, so polyphonic aftertouch is not
// taken as channel pressure.
TEST (BlockProcessing, MalformedAndForeignMessagesAreIgnored)
{
    Prepared p;
    EngineRecorder recorder (p.processor);
    const juce::uint8 truncatedNoteOn[] = { 0x90, 60 };
    const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 };
    const juce::uint8 dataByteOnly[] = { 0x40, 0x40, 0x40 };
    p.midi.addEvent (truncatedNoteOn, 2, 0);
    p.midi.addEvent (sysex, 6, 0);
    p.midi.addEvent (dataByteOnly, 3, 0);
    p.add (juce::MidiMessage::aftertouchChange (1, 60, 100), 0);
    p.add (juce::MidiMessage::programChange (1, 5), 0);
    p.block();
    EXPECT_TRUE (recorder.noteCalls().empty());
    EXPECT_EQ (p.processor.getEngine().pressure.load(), 0.0f);
}

// The cases run in order on one processor, each setting the fixed play head's BPM. A positive
// finite host BPM is used as given, even above the parameter's range, while a missing, NaN or zero
// BPM falls back to the lfoSyncBpm parameter at 90. Engine tempo, blockTempoBpm and
// hostSuppliesTempo must agree every time.
TEST (BlockProcessing, HostTempoOverridesTheParameter)
{
    Prepared p;
    brennix::test::FixedTempoPlayHead head;
    p.processor.setPlayHead (&head);
    brennix::test::setParameter (p.processor, "lfoSyncBpm", 90.0f);

    struct Case { const char* name; juce::Optional<double> hostBpm; double expected; bool fromHost; };
    const Case cases[] = {
        { "host tempo wins, unclamped", 174.5, 174.5, true },
        { "host tempo above the knob's range", 300.0, 300.0, true },
        { "no host tempo: the knob", {}, 90.0, false },
        { "a NaN host tempo is not a tempo", std::numeric_limits<double>::quiet_NaN(), 90.0, false },
        { "a zero host tempo is not a tempo", 0.0, 90.0, false },
    };

    for (const auto& c : cases)
    {
        head.bpm = c.hostBpm;
        p.block();
        EXPECT_EQ (p.processor.getEngine().tempoBpm, c.expected) << c.name;
        EXPECT_EQ (p.processor.blockTempoBpm.load(), c.expected) << c.name;
        EXPECT_EQ (p.processor.hostSuppliesTempo.load(), c.fromHost) << c.name;
    }

    // With no play head at all the parameter, now 120, is used and the host flag clears.
    p.processor.setPlayHead (nullptr);
    brennix::test::setParameter (p.processor, "lfoSyncBpm", 120.0f);
    p.block();
    EXPECT_EQ (p.processor.getEngine().tempoBpm, 120.0);
    EXPECT_FALSE (p.processor.hostSuppliesTempo.load());
}

// At 48 kHz with 512-sample blocks one block lasts 512/48000 s, so a fall of 24 dB/s drops 24 *
// 512 / 48000 = 0.256 dB per block.
TEST (BlockProcessing, PeakMeterFallsTwentyFourDecibelsPerSecond)
{
    Prepared p (512, 48000.0);
    EngineRecorder recorder (p.processor);
    bool loud = true;
    // Channel 0 is filled with -1 and channel 1 with 0.5, so the 0 dBFS reading shows the meter
    // takes the largest magnitude across channels.
    recorder.onRender = [&] (juce::AudioBuffer<float>& b, int start, int count) {
        if (loud)
            for (int ch = 0; ch < b.getNumChannels(); ++ch)
                juce::FloatVectorOperations::fill (b.getWritePointer (ch, start), ch == 0 ? -1.0f : 0.5f, count);
    };

    p.block();
    EXPECT_EQ (p.processor.peakDb.load(), 0.0f) << "a full-scale block reads 0 dBFS";

    loud = false;
    p.block();
    EXPECT_NEAR (p.processor.peakDb.load(), -0.256f, 1.0e-5f);

    // A thousand silent blocks would fall 256 dB, so the reading must rest on the -120 floor.
    for (int i = 0; i < 1000; ++i)
        p.block();
    EXPECT_EQ (p.processor.peakDb.load(), -120.0f) << "the meter stops at its floor";
}

// After a full-scale block, a -20 dBFS block still reads only 0.256 dB down because the falling
// hold is louder. Some 78 blocks later (20 / 0.256) the fall passes -20, and from then on the
// block level holds the meter there.
TEST (BlockProcessing, PeakMeterHoldsTheLouderOfFallAndLevel)
{
    Prepared p (512, 48000.0);
    EngineRecorder recorder (p.processor);
    float level = 1.0f;
    recorder.onRender = [&] (juce::AudioBuffer<float>& b, int start, int count) {
        juce::FloatVectorOperations::fill (b.getWritePointer (0, start), level, count);
    };

    p.block();
    level = 0.1f; // -20 dBFS, far below the falling hold
    p.block();
    EXPECT_NEAR (p.processor.peakDb.load(), -0.256f, 1.0e-5f);

    for (int i = 0; i < 200; ++i)
        p.block();
    EXPECT_NEAR (p.processor.peakDb.load(), -20.0f, 1.0e-4f) << "the hold settles on the block level";

    // A NaN block followed by silence must still leave a finite reading for the meter to fall
    // from.
    level = std::numeric_limits<float>::quiet_NaN();
    p.block();
    level = 0.0f;
    p.block();
    EXPECT_TRUE (std::isfinite (p.processor.peakDb.load())) << "a NaN sample must not pin the meter";
}

// After 50 blocks the CPU load must be finite and not negative; no upper bound is checked.
TEST (BlockProcessing, CpuLoadIsAFinitePercentage)
{
    Prepared p;
    for (int i = 0; i < 50; ++i)
        p.block();
    const float load = p.processor.cpuLoadPercent.load();
    EXPECT_TRUE (std::isfinite (load));
    EXPECT_GE (load, 0.0f);
}

// With no sample rate the fall cannot be scaled to time, so the meter drops exactly 1 dB per block
// (-10 to -11) and CPU load stays 0.
TEST (BlockProcessing, UnpreparedProcessorMetersFallOneDecibelPerBlock)
{
    BrennixAudioProcessor processor; // never prepared: sample rate 0
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    processor.peakDb.store (-10.0f);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.peakDb.load(), -11.0f);
    EXPECT_EQ (processor.cpuLoadPercent.load(), 0.0f);
}

// With legato on, a note-off that arrives only in a bypassed block must still release the voice
// and be forgotten, so the next note starts fresh instead of sliding.
TEST (Bypass, NoteOffDuringBypassLeavesNoHangingNote)
{
    Prepared p;
    brennix::test::setParameter (p.processor, "legato", 1.0f);
    EngineRecorder recorder (p.processor);
    // Every render writes 0.5 into channel 0, so any render during bypass would show up in the
    // silence checks.
    recorder.onRender = [] (juce::AudioBuffer<float>& b, int start, int count) {
        juce::FloatVectorOperations::fill (b.getWritePointer (0, start), 0.5f, count);
    };

    p.add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    p.block();
    ASSERT_EQ (p.processor.getEngine().currentNote, 60);

    recorder.clear();
    p.add (juce::MidiMessage::noteOff (1, 60), 30);
    p.bypassedBlock();
    EXPECT_EQ (brennix::test::peak (brennix::test::channel (p.buffer, 0)), 0.0f) << "bypass outputs silence";
    EXPECT_EQ (brennix::test::peak (brennix::test::channel (p.buffer, 1)), 0.0f);
    const std::vector<EngineCall> released { EngineCall::off() };
    EXPECT_EQ (recorder.calls, released) << "entering bypass releases the voice and renders nothing";

    recorder.clear();
    // The first normal block after bypass makes no note call, since the release already happened
    // on entering bypass.
    p.block(); // bypass off
    EXPECT_EQ (p.processor.getEngine().currentNote, -1) << "no note hangs after the bypass";
    EXPECT_TRUE (recorder.noteCalls().empty());

    p.add (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 0);
    p.block();
    ASSERT_EQ (recorder.noteCalls().size(), 1u);
    EXPECT_FALSE (recorder.noteCalls()[0].legato) << "60 was released during the bypass, so 67 must not slide from it";
}

// Editor events pushed during bypass are still drained. The mod wheel applies at once, and
// note-ons and note-offs update the held-note set without starting the voice.
TEST (Bypass, EditorEventsAreDrainedAndNotesTrackedDuringBypass)
{
    Prepared p;
    EngineRecorder recorder (p.processor);

    p.processor.pushNoteOn (60, 1.0f);
    p.processor.pushNoteOn (64, 1.0f);
    p.processor.pushModWheel (0.5f);
    p.bypassedBlock();
    EXPECT_EQ (p.processor.getEngine().modWheel.load(), 0.5f);
    p.processor.pushNoteOff (64);
    p.bypassedBlock();

    recorder.clear();
    p.block();
    EXPECT_TRUE (recorder.noteCalls().empty()) << "held notes never start the voice during or after bypass";

    // 60 is still held from the bypass, so releasing it is the last release.
    p.processor.pushNoteOff (60);
    p.block();
    const std::vector<EngineCall> released { EngineCall::off() };
    EXPECT_EQ (recorder.noteCalls(), released);

    // The queue kept draining: a full queue's worth pushed during bypass all arrive.
    for (int i = 0; i < 255; ++i)
        p.processor.pushModWheel ((float) i / 254.0f);
    p.bypassedBlock();
    p.processor.pushModWheel (0.25f);
    p.bypassedBlock();
    EXPECT_EQ (p.processor.getEngine().modWheel.load(), 0.25f) << "the queue must not fill up during bypass";
}

// A sample that is infinite or NaN, wherever it sits in either channel, clears the whole
// block; the largest finite samples and subnormals are not mistaken for one.
TEST (BlockProcessing, ANonFiniteSampleAnywhereClearsTheBlockAndOnlySuchASample)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float value;
        bool finite;
    } cases[] = { { std::numeric_limits<float>::quiet_NaN(), false }, { -std::numeric_limits<float>::quiet_NaN(), false },
                  { inf, false }, { -inf, false }, { std::numeric_limits<float>::max(), true },
                  { -std::numeric_limits<float>::max(), true }, { std::numeric_limits<float>::denorm_min(), true },
                  { 0.5f, true } };

    // A block of 13 has samples past the last whole group of eight as well.
    for (const int size : { 256, 13 })
        for (const auto& c : cases)
            for (const int channel : { 0, 1 })
                for (const int at : { 0, 1, 7, size / 2 + 2, size - 1 })
                {
                    // A fresh processor for each size, value, channel and position, so no earlier
                    // scrub can hide a sample. For size 13 the positions are 0, 1, 7, 8 and 12, of
                    // which 8 and 12 lie past the first group of eight. The hook plants the value
                    // only when its sample falls inside the range being rendered.
                    Prepared p (size);
                    EngineRecorder recorder (p.processor);
                    recorder.onRender = [&] (juce::AudioBuffer<float>& buffer, int start, int count)
                    {
                        if (at >= start && at < start + count)
                            buffer.setSample (channel, at, c.value);
                    };
                    p.block();

                    const float out = p.buffer.getSample (channel, at);
                    // A finite value, even the largest float or the smallest subnormal, must come
                    // out exactly as written, so the check must neither flush nor clip it.
                    if (c.finite)
                        EXPECT_EQ (out, c.value) << c.value << " on channel " << channel << " at " << at << " of " << size;
                    else
                        EXPECT_EQ (brennix::test::peak (brennix::test::channel (p.buffer, channel)), 0.0f)
                            << c.value << " on channel " << channel << " at " << at << " of " << size;
                    EXPECT_EQ (brennix::test::countNonFinite (brennix::test::channel (p.buffer, 0)), 0);
                    EXPECT_EQ (brennix::test::countNonFinite (brennix::test::channel (p.buffer, 1)), 0);
                }
}
