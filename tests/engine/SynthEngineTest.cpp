/*
 * Tests SynthEngine through EngineRig, which builds a processor, resets it to defaults and binds
 * the engine to its parameter tree. It then renders in host-sized blocks, splitting each block at
 * the exact sample of every timed event so the event lands where it would in the processor. Most
 * tests render one patch twice and compare: at different block sizes, with and without a noise
 * source or a switch, or in stereo against mono. Pitch and level are judged with zero-crossing
 * frequency, RMS, peak and largest-step measures. Events passed to run must be in ascending sample
 * order, since run walks them once from the front.
 */
#include "engine/voice/SynthEngine.h"
#include "support/Render.h"
#include "VoiceMeasure.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brennix::engine;

using namespace brennix::test;

namespace
{
// The engine on a real parameter tree, driven the way the processor drives it: render
// up to each event, apply it, render on.
struct EngineRig
{
    // A sample index counted from the start of the whole render, and the action run just before
    // that sample is rendered.
    struct Event
    {
        int sample;
        std::function<void (SynthEngine&)> apply;
    };

    // Declared before engine so it is constructed first: engine's initialiser reads the
    // processor's parameter tree.
    std::unique_ptr<BrennixAudioProcessor> processor = makeProcessor();
    SynthEngine engine { processor->getParameterTree() };

    // Each rig starts from the default patch, so tests set only the parameters they change.
    EngineRig() { resetToDefaults (*processor); }

    void set (const juce::String& id, float value) { setParameter (*processor, id, value); }

    // Prepares the engine again on every call, so a second run on the same rig starts from a fresh
    // prepare. An event whose sample lies before the current block is applied at the block's first
    // sample. An event at or beyond numSamples is never applied. Example: blockSize 512 and an
    // event at 600 gives block start 512 and s = 88, so samples 0..87 render, the event applies,
    // then 88..511 render.
    juce::AudioBuffer<float> run (double rate, int prepareBlock, int blockSize, int numSamples,
                                  std::vector<Event> events, int channels = 2)
    {
        engine.prepare (rate, prepareBlock);
        juce::AudioBuffer<float> out (channels, numSamples);
        out.clear();
        size_t next = 0;

        for (int start = 0; start < numSamples; start += blockSize)
        {
            // The last block may be short: 12000 samples in 512-sample blocks are 23 full blocks
            // and a 224-sample tail.
            const int n = std::min (blockSize, numSamples - start);
            // Cleared so the block holds only what the engine puts into it during this step.
            juce::AudioBuffer<float> block (channels, n);
            block.clear();
            int p = 0;

            while (next < events.size() && events[next].sample < start + n)
            {
                const int s = std::max (0, events[next].sample - start);
                // Skips a zero-length render when several events share a sample or an event falls
                // at the current position.
                if (s > p)
                {
                    engine.render (block, p, s - p);
                    p = s;
                }
                events[next].apply (engine);
                ++next;
            }

            // Renders the rest of the block after its last event.
            if (p < n)
                engine.render (block, p, n - p);

            for (int ch = 0; ch < channels; ++ch)
                out.copyFrom (ch, start, block, ch, 0, n);
        }

        return out;
    }
};

// Captures note, velocity and legato by value, because the lambda is called later from run, after
// this function has returned.
EngineRig::Event on (int sample, int note, float velocity = 1.0f, bool legato = false)
{
    return { sample, [=] (SynthEngine& e) { e.noteOn (note, velocity, legato); } };
}

// Takes no note number because the engine's noteOff takes none.
EngineRig::Event off (int sample)
{
    return { sample, [] (SynthEngine& e) { e.noteOff(); } };
}
} // namespace

TEST (SynthEngine, DefaultPatchPlaysA440AtHalfScale)
{
    EngineRig rig;
    // Measured from 4410 samples (100 ms) on, so the onset is excluded from the pitch and level
    // checks.
    const auto out = rig.run (44100.0, 512, 512, 44100, { on (0, 69) });
    const auto steady = channel (out, 0, 4410);

    EXPECT_NEAR (frequencyByCrossings (steady, 44100.0), 440.0, 0.05);
    EXPECT_NEAR (peak (steady), 0.5f, 0.02f);
    EXPECT_EQ (countNonFinite (channel (out, 0)), 0);
}

TEST (SynthEngine, ReportsTheOversamplersWholeSampleLatency)
{
    EngineRig rig;
    rig.engine.prepare (44100.0, 512);
    // The latency is the same at 44.1 kHz with 512-sample blocks as at 96 kHz with 128-sample
    // blocks.
    EXPECT_EQ (rig.engine.getLatencySamples(), 3);
    rig.engine.prepare (96000.0, 128);
    EXPECT_EQ (rig.engine.getLatencySamples(), 3);
}

TEST (SynthEngine, SilentVoiceLeavesTheBufferUntouched)
{
    EngineRig rig;
    rig.engine.prepare (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);

    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, 256);

    // No note is playing, so the 0.25 fill must come back unchanged.
    rig.engine.render (buffer, 0, 256);
    EXPECT_EQ (buffer.getSample (0, 0), 0.25f);
    EXPECT_EQ (buffer.getSample (1, 255), 0.25f);
}

TEST (SynthEngine, RenderBeforePrepareAddsNothing)
{
    auto processor = makeProcessor();
    SynthEngine engine (processor->getParameterTree());
    // The note is recorded (currentNote becomes 60) even though rendering before prepare must
    // produce no sound.
    engine.noteOn (60, 1.0f, false);
    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    engine.render (buffer, 0, 128);
    EXPECT_EQ (peak (channel (buffer, 0)), 0.0f);
    EXPECT_EQ (engine.currentNote, 60);
}

TEST (SynthEngine, LongBlocksRenderAsChunksIdenticalToShortBlocks)
{
    EngineRig a, b;
    const auto events = std::vector<EngineRig::Event> { on (10, 57), off (9000) };
    const auto big = a.run (48000.0, 32, 512, 12000, events);
    // Both block sizes exceed the prepare size of 32, and the note-on at 10 and note-off at 9000
    // fall inside blocks. Every sample must match exactly, not just within a tolerance.
    const auto small = b.run (48000.0, 32, 64, 12000, events);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 12000; ++i)
            ASSERT_EQ (big.getSample (ch, i), small.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

TEST (SynthEngine, NoiseThatStartsAndStopsInsideAChunkRendersAsInShortBlocks)
{
    // Two LFO slots swing the post-routed noise's level by 120 dB each way, so it
    // falls silent and starts again several times inside each long block.
    const auto noisyRig = [] (EngineRig& rig)
    {
        rig.set ("noiseLevel", -20.0f);
        rig.set ("noiseRouting", 1.0f);
        rig.set ("lfo1Rate", 20.0f);
        rig.set ("lfo1Depth", 1.0f);

        for (auto slot : { "mod1", "mod2" })
        {
            rig.set (juce::String (slot) + "Source", 5.0f);
            rig.set (juce::String (slot) + "Dest", 20.0f);
            rig.set (juce::String (slot) + "Amount", 1.0f);
        }
    };

    EngineRig a, b, quiet;
    noisyRig (a);
    noisyRig (b);
    const auto events = std::vector<EngineRig::Event> { on (10, 57), off (9000) };
    const auto big = a.run (48000.0, 32, 512, 12000, events);
    // 37 divides neither 32 nor 512, so chunk boundaries and event splits fall at different
    // samples than in the 512-sample run.
    const auto small = b.run (48000.0, 32, 37, 12000, events);
    // A rig without the noise: its distance from the noisy output shows that noise was really
    // present, so the exact match above is not trivially met by silence.
    const auto clean = quiet.run (48000.0, 32, 512, 12000, events);

    float noiseShare = 0.0f;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 12000; ++i)
        {
            ASSERT_EQ (big.getSample (ch, i), small.getSample (ch, i)) << "channel " << ch << " sample " << i;
            noiseShare = std::max (noiseShare, std::abs (big.getSample (ch, i) - clean.getSample (ch, i)));
        }

    EXPECT_GT (noiseShare, 0.01f);
}

TEST (SynthEngine, ALegatoNotesVelocityReachesAVelocityOnlySlotAtOnce)
{
    // The slot reads nothing that moves within a chunk; the new velocity must still
    // take effect from the note's own sample on.
    EngineRig rig;
    rig.set ("mod1Source", 1.0f); // velocity
    rig.set ("mod1Dest", 8.0f);   // osc 1 level
    rig.set ("mod1Amount", -0.5f);
    // The second note is legato on the same key at a quarter velocity, arriving mid-block at 6000.
    const auto out = rig.run (48000.0, 512, 512, 12000, { on (0, 60, 1.0f), on (6000, 60, 0.25f, true) });

    const float loud = rms (channel (out, 0, 3000, 3000));
    // Starts 200 samples after the legato note so that any ramp to the new level is over.
    const float soft = rms (channel (out, 0, 6200, 3000));
    EXPECT_GT (loud, 0.0f);
    // -30 dB at full velocity, -7.5 dB at a quarter: 22.5 dB apart.
    EXPECT_NEAR (20.0f * std::log10 (soft / loud), 22.5f, 1.5f);
}

TEST (SynthEngine, AKnobTurnedWhileASlotMovesItsSettingsReachesTheSound)
{
    // An LFO slot moves the pitch or the filter settings at every step; a knob of the
    // same settings, turned mid-note, must still be heard once its ramp is over.
    struct Case { const char* name; float dest; const char* knob; float from, to; bool pitch; };
    const Case cases[] = {
        { "pitch", 10.0f, "osc1Semitone", 0.0f, 12.0f, true },       // the slot: osc 2 detune
        { "filter", 14.0f, "filterCutoff", 300.0f, 12000.0f, false }, // the slot: resonance
    };

    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.set ("lfo1Depth", 1.0f);
        rig.set ("lfo1Rate", 5.0f);
        rig.set ("mod1Source", 5.0f); // LFO
        rig.set ("mod1Dest", c.dest);
        rig.set ("mod1Amount", 0.01f);
        rig.set (c.knob, c.from);
        // Captured as a pointer so that the event can set a knob on the rig; the engine argument
        // is ignored.
        auto* r = &rig;
        // 12000 is not a multiple of 512, so the knob turns in the middle of a block.
        const EngineRig::Event turn { 12000, [r, c] (SynthEngine&) { r->set (c.knob, c.to); } };
        const auto out = rig.run (48000.0, 512, 512, 24000, { on (0, 69), turn });

        // Each window is 100 ms long. The later one begins 6000 samples after the turn, so its
        // ramp is finished.
        const auto before = channel (out, 0, 6000, 4800), after = channel (out, 0, 18000, 4800);

        if (c.pitch)
        {
            EXPECT_NEAR (frequencyByCrossings (before, 48000.0), 440.0, 1.0) << c.name;
            // osc1Semitone moved from 0 to 12 doubles the pitch from 440 to 880 Hz. The small LFO
            // amount of 0.01 keeps the slot's pitch wobble inside the tolerance.
            EXPECT_NEAR (frequencyByCrossings (after, 48000.0), 880.0, 2.0) << c.name;
        }
        else
        {
            // Opening the cutoff from 300 Hz to 12 kHz must raise the level by more than 6 dB.
            EXPECT_GT (20.0f * std::log10 (rms (after) / rms (before)), 6.0f) << c.name;
        }
    }
}

TEST (SynthEngine, SecondPrepareRestartsIdentically)
{
    EngineRig rig;
    // Drift and noise make the output depend on internal state. An exact match therefore shows
    // that prepare restores that state too.
    rig.set ("oscDrift", 1.0f);
    rig.set ("noiseLevel", -20.0f);
    rig.set ("ampRelease", 0.01f);
    const auto first = rig.run (44100.0, 256, 256, 8000, { on (0, 60), off (6000) });
    const auto second = rig.run (44100.0, 256, 256, 8000, { on (0, 60), off (6000) });
    // The voice released and went idle in the first run, so the second starts from silence.
    for (int i = 0; i < 8000; ++i)
        ASSERT_EQ (first.getSample (0, i), second.getSample (0, i)) << i;
}

TEST (SynthEngine, OneChannelBufferGetsTheScaledMonoSum)
{
    EngineRig stereo, mono;
    stereo.set ("osc2Level", 0.0f);
    stereo.set ("stereoWidth", 1.0f);
    // Detune and full width make left and right differ, so the mono check is not just a scaled
    // copy of one channel.
    stereo.set ("osc2Detune", 30.0f);
    mono.set ("osc2Level", 0.0f);
    mono.set ("stereoWidth", 1.0f);
    mono.set ("osc2Detune", 30.0f);

    const auto two = stereo.run (48000.0, 512, 512, 6000, { on (0, 64) }, 2);
    const auto one = mono.run (48000.0, 512, 512, 6000, { on (0, 64) }, 1);

    ASSERT_GT (peak (channel (two, 0)), 0.1f);
    for (int i = 0; i < 6000; ++i)
        ASSERT_NEAR (one.getSample (0, i), (two.getSample (0, i) + two.getSample (1, i)) * 0.7071068f, 1.0e-6f) << i;
}

TEST (SynthEngine, NoteFromSilenceFadesInWithoutAClick)
{
    EngineRig rig;
    rig.set ("ampAttack", 0.001f);
    const auto out = rig.run (48000.0, 512, 512, 4800, { on (100, 81) });
    const auto x = channel (out, 0);

    // Nothing may sound before the note-on at sample 100.
    EXPECT_EQ (peak (channel (out, 0, 0, 100)), 0.0f);
    // The 3 ms smoothstep fade keeps the first samples far below a step to full level.
    EXPECT_LT (std::abs (x.data[100]), 1.0e-3f);
    EXPECT_LT (std::abs (x.data[101]), 0.01f);

    float steadyStep = 0.0f, onsetStep = 0.0f;
    // Stops at 4799 because each step reads x[i + 1], the last sample.
    for (int i = 2000; i < 4799; ++i)
        steadyStep = std::max (steadyStep, std::abs (x.data[i + 1] - x.data[i]));
    for (int i = 100; i < 400; ++i)
        onsetStep = std::max (onsetStep, std::abs (x.data[i + 1] - x.data[i]));

    // The 1% margin lets the fade-in's largest step only equal the steady tone's largest step.
    EXPECT_LE (onsetStep, steadyStep * 1.01f);
}

TEST (SynthEngine, NonFiniteChunkIsSilencedAndTheVoiceRecovers)
{
    EngineRig rig;
    rig.set ("mod2Source", 3.0f); // mod wheel
    rig.set ("mod2Dest", 3.0f);   // amp
    rig.set ("mod2Amount", 1.0f);

    bool reported = false;
    // NaN on the mod wheel at 12000 (mid-block) drives the amp slot non-finite. The report is
    // taken at 12100, the wheel is restored at 12288 (a block boundary), and the flag is taken
    // again at 20000. At the end no new reset may be pending.
    const auto out = rig.run (48000.0, 256, 256, 48000,
                              { on (0, 69),
                                { 12000, [] (SynthEngine& e) { e.modWheel.store (std::numeric_limits<float>::quiet_NaN()); } },
                                { 12100, [&] (SynthEngine& e) { reported = e.takeNonFiniteReset(); } },
                                { 12288, [] (SynthEngine& e) { e.modWheel.store (1.0f); } },
                                { 20000, [] (SynthEngine& e) { e.takeNonFiniteReset(); } } });

    EXPECT_TRUE (reported);
    EXPECT_EQ (countNonFinite (channel (out, 0)), 0);
    EXPECT_EQ (countNonFinite (channel (out, 1)), 0);
    // The chunk holding the NaN must be output as exact silence, not as clipped or partial values.
    EXPECT_EQ (peak (channel (out, 0, 12000, 100)), 0.0f);
    EXPECT_GT (peak (channel (out, 0, 40000)), 0.3f);
    // From 40000 on, the voice is back to the default A440 at full level.
    EXPECT_NEAR (frequencyByCrossings (channel (out, 0, 40000), 48000.0), 440.0, 0.5);
    EXPECT_FALSE (rig.engine.takeNonFiniteReset());
}

namespace
{
// Largest absolute difference between neighbouring samples; 0 for a span shorter than two samples.
float largestStep (Span s)
{
    float m = 0.0f;
    for (int i = 1; i < s.size; ++i)
        m = std::max (m, std::abs (s.data[i] - s.data[i - 1]));
    return m;
}

// RMS of left minus right from start on; 0 when both channels are identical.
float sideRms (const juce::AudioBuffer<float>& out, int start)
{
    juce::AudioBuffer<float> side (1, out.getNumSamples() - start);
    for (int i = 0; i < side.getNumSamples(); ++i)
        side.setSample (0, i, out.getSample (0, start + i) - out.getSample (1, start + i));
    return rms (channel (side, 0));
}
} // namespace

TEST (VoiceChain, DrivePositionSwitchWhileSoundingBlendsWithoutAJump)
{
    const auto renderSwitch = [] (bool doSwitch)
    {
        EngineRig rig;
        rig.set ("drive", 24.0f);
        rig.set ("filterCutoff", 400.0f);
        rig.set ("filterReso", 0.5f);
        rig.set ("outputGain", 0.0f);
        std::vector<EngineRig::Event> events { on (0, 45) };
        if (doSwitch)
            events.push_back ({ 9600, [&rig] (SynthEngine&) { rig.set ("drivePosition", 1.0f); } });
        return rig.run (48000.0, 256, 256, 19200, events);
    };

    const auto switched = renderSwitch (true);
    const auto steady = renderSwitch (false);
    // Reference step: the larger of the steady render's own step after 100 ms and the switched
    // render's own step once the blend is over at 12000.
    const float ownStep = std::max (largestStep (channel (steady, 0, 4800)), largestStep (channel (switched, 0, 12000)));
    // An equal-power blend of two correlated signals may rise by up to 3 dB midway; a
    // hard switch onto the cold chain would jump by about the signal's own amplitude.
    EXPECT_LE (largestStep (channel (switched, 0, 9600, 1200)), ownStep * 1.45f);

    // The order matters at this drive: the switch must be audible after the blend.
    double diff = 0.0;
    for (int i = 12000; i < 19200; ++i)
        diff = std::max (diff, (double) std::abs (switched.getSample (0, i) - steady.getSample (0, i)));
    EXPECT_GT (diff, 0.05);
    EXPECT_EQ (countNonFinite (channel (switched, 0)), 0);
}

TEST (VoiceChain, PostFilterSubBypassesAClosedFilter)
{
    const auto level = [] (int routing, float send = 1.0f)
    {
        EngineRig rig;
        rig.set ("osc1Level", -60.0f);
        rig.set ("subLevel", 0.0f);
        rig.set ("subRouting", (float) routing);
        rig.set ("subDriveSend", send);
        // A 20 Hz cutoff closes the filter, so only sub signal that goes around it is heard. osc1
        // at -60 dB keeps the oscillator out of the measurement.
        rig.set ("filterCutoff", 20.0f);
        const auto out = rig.run (48000.0, 512, 512, 24000, { on (0, 69) });
        return rms (channel (out, 0, 9600));
    };

    const float bypassing = level (1);
    EXPECT_GT (bypassing, 0.2f);
    // Routing 0 sends the sub through the closed filter, leaving almost nothing.
    EXPECT_LT (level (0), 0.01f);
    // A quarter of the sub goes into the closed filter, three quarters around it.
    EXPECT_NEAR (level (0, 0.25f) / bypassing, 0.75f, 0.01f);
    // In "post filter" the send has no effect.
    EXPECT_NEAR (level (1, 0.25f) / bypassing, 1.0f, 0.001f);
}

TEST (VoiceChain, SubRoutingSwitchWhileSoundingFadesOver5ms)
{
    EngineRig rig;
    rig.set ("osc1Level", -60.0f);
    rig.set ("subLevel", 0.0f);
    rig.set ("filterCutoff", 20.0f);
    rig.set ("subRouting", 1.0f);
    const auto out = rig.run (48000.0, 256, 256, 24000,
                              { on (0, 69), { 9600, [&rig] (SynthEngine&) { rig.set ("subRouting", 0.0f); } } });

    EXPECT_GT (rms (channel (out, 0, 4800, 4800)), 0.2f);
    EXPECT_LT (rms (channel (out, 0, 14400)), 0.01f);
    // 5 ms at 48 kHz is 240 samples: no single step larger than the tone's own.
    const float ownStep = largestStep (channel (out, 0, 4800, 4800));
    // Checks twice the 240-sample fade, starting at the switch.
    EXPECT_LE (largestStep (channel (out, 0, 9600, 480)), ownStep * 1.01f);
}

TEST (VoiceChain, MonoLowCentresTheLowEnd)
{
    const auto side = [] (bool monoLow)
    {
        EngineRig rig;
        rig.set ("osc1Level", -60.0f);
        rig.set ("osc2Level", 0.0f);
        rig.set ("osc2Detune", 50.0f);
        rig.set ("stereoWidth", 1.0f);
        rig.set ("monoLowEnabled", monoLow ? 1.0f : 0.0f);
        rig.set ("monoLowFreq", 300.0f);
        // Note 24 lies far below the 300 Hz crossover, so in mono-low mode nearly all of its side
        // signal should be removed.
        const auto out = rig.run (48000.0, 512, 512, 48000, { on (0, 24) });
        return sideRms (out, 9600);
    };

    const float wide = side (false);
    ASSERT_GT (wide, 0.05f);
    // Mono-low must bring the side level below 20% of the wide render's.
    EXPECT_LT (side (true), 0.2f * wide);
}

TEST (VoiceChain, EngineModulationEffectRunsAfterTheVoice)
{
    EngineRig rig;
    rig.set ("modFxEnable", 1.0f);
    rig.set ("modFxMix", 1.0f);
    // Depth 0 leaves a fixed delay, and mix 1 removes the dry path, so the first sound marks that
    // delay.
    rig.set ("modFxDepth", 0.0f);
    const auto out = rig.run (48000.0, 512, 512, 9600, { on (0, 69) });

    // A fully wet chorus at depth 0 is the voice 18 ms (864 samples) late.
    const int onset = firstSampleAbove (channel (out, 0), 0.01f);
    EXPECT_GE (onset, 860);
    EXPECT_LE (onset, 900);
    // The delayed voice arrives at full level rather than attenuated.
    EXPECT_GT (peak (channel (out, 0, 4800)), 0.2f);
}
