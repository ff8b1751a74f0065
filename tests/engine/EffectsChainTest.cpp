/*
 * Tests the effects chain two ways: directly, through a rig that binds a bare chain to a real
 * processor's parameter tree and feeds it buffers block by block, and through the whole processor
 * rendering MIDI. Parameters are written on the processor and only reach the chain when
 * updateParameters runs at the start of each block, so prepare must come before run. The direct
 * tests check bit transparency, the modulation pair's phase offset, ringing tails, mono against
 * stereo, unit conversion of delay, pre-delay and crusher settings, the 44100 fallback for rate 0
 * and finiteness under random settings. The processor tests check latency-aligned echoes and that
 * processing allocates nothing.
 */
#include <gtest/gtest.h>

#include "engine/fx/EffectsChain.h"
#include "support/AllocationCounter.h"
#include "support/Analysis.h"
#include "support/Render.h"

#include <cmath>

using namespace brennix::engine;

using namespace brennix::test;

namespace
{
constexpr double pi = 3.141592653589793;

// A chain bound to a real processor's parameter tree, fed directly: the engine is not
// needed to put a signal through it.
struct ChainRig
{
    // Declared before the chain, so the processor and its parameter tree are built before the
    // chain binds to them and destroyed after the chain.
    std::unique_ptr<BrennixAudioProcessor> processor = makeProcessor();
    EffectsChain chain;

    explicit ChainRig (std::initializer_list<std::pair<const char*, float>> settings = {})
    {
        chain.bindParameters (processor->getParameterTree());
        // Settings are written to the processor's parameters; the chain sees them only at its next
        // updateParameters call.
        set (settings);
    }

    void set (std::initializer_list<std::pair<const char*, float>> settings)
    {
        for (const auto& [id, value] : settings)
            setParameter (*processor, id, value);
    }

    // Runs the whole buffer in host-sized blocks, updating the parameters per block.
    void run (juce::AudioBuffer<float>& buffer, int blockSize = 512)
    {
        // The last block may be short: 60000 samples at 512 give 117 full blocks and a final one
        // of 96.
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, buffer.getNumSamples() - start);
            // This buffer refers to the outer buffer's channel data from start on, so the chain
            // writes its output straight into the caller's buffer.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
            // Reading parameters once per block means a change made between run calls takes effect
            // at the next block boundary.
            chain.updateParameters();
            chain.process (view);
        }
    }
};

// Turns all four effects on with non-zero mix and feedback; tests build rigs from it and then
// override single entries.
const std::initializer_list<std::pair<const char*, float>> allEffectsOn {
    { "modFxEnable", 1.0f }, { "modFxMode", 1.0f }, { "modFxDepth", 0.8f }, { "modFxFeedback", 0.6f }, { "modFxMix", 0.5f },
    { "delayEnable", 1.0f }, { "delayPingPong", 1.0f }, { "delayTimeMs", 90.0f }, { "delayFeedback", 0.7f }, { "delayMix", 0.4f },
    { "reverbEnable", 1.0f }, { "reverbMix", 0.4f }, { "reverbDecay", 0.8f },
    { "crushEnable", 1.0f }, { "crushBits", 9.0f }, { "crushRateHz", 12000.0f }, { "crushJitter", 0.3f }, { "crushDither", 1.0f },
    { "crushMix", 0.6f },
};

// Writes uniform noise in [-0.5, 0.5) over samples start to start + count - 1 on every channel;
// the generator carries on across channels, so each channel gets different noise, and a fixed seed
// repeats the run.
void fillNoise (juce::AudioBuffer<float>& b, int start, int count, int seed)
{
    juce::Random random (seed);
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = start; i < start + count; ++i)
            b.setSample (ch, i, random.nextFloat() - 0.5f);
}
} // namespace

TEST (EffectsChain, UnboundChainIsTransparent)
{
    // Every unbound parameter takes its fixed value, and those leave all four effects off.
    EffectsChain chain;
    chain.prepare (48000.0);
    chain.updateParameters();

    juce::AudioBuffer<float> b (2, 4096);
    fillNoise (b, 0, 4096, 1);
    juce::AudioBuffer<float> copy (b);
    // ASSERT_EQ on floats below demands bit-identical output, not merely close output.
    chain.process (b);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (b.getSample (ch, i), copy.getSample (ch, i));
}

TEST (EffectsChain, ModFxPairRunsQuarterCycleApartOnEveryBlock)
{
    // Flanger, no feedback, mix 1: on a ramp x[n] = n each side outputs n - delay(n).
    // With the engine silent and delay and reverb off, the pair still runs.
    ChainRig rig ({ { "modFxEnable", 1.0f }, { "modFxMode", 1.0f }, { "modFxRate", 2.0f }, { "modFxDepth", 1.0f },
                    { "modFxFeedback", 0.0f }, { "modFxMix", 1.0f } });
    const double sr = 48000.0;
    rig.chain.prepare (sr);

    const int n = 60000;
    juce::AudioBuffer<float> b (2, n);
    for (int i = 0; i < n; ++i)
        b.setSample (0, i, (float) i), b.setSample (1, i, (float) i);
    rig.run (b);

    // On the ramp each output is n - delay(n), so i minus the output is the delay in samples: 360
    // samples at 48 kHz is 7.5 ms.
    auto delayMs = [&] (int ch, int i) { return ((double) i - (double) b.getSample (ch, i)) * 1000.0 / sr; };
    double worst = 0.0, lo = 1.0e9, hi = -1.0e9;
    // Stopping at 50000 keeps i + 6000 inside the 60000-sample buffer.
    for (int i = 1000; i < 50000; ++i)
    {
        // A quarter of the 2 Hz period is 0.125 s, 6000 samples at 48 kHz, so the right side at i
        // must match the left side 6000 samples later.
        worst = std::max (worst, std::abs (delayMs (1, i) - delayMs (0, i + 6000)));
        lo = std::min (lo, delayMs (0, i));
        hi = std::max (hi, delayMs (0, i));
    }
    EXPECT_LT (worst, 0.01) << "right(n) should equal left(n + a quarter of the 2 Hz period)";
    // At depth 1 the sweep must span 0.5 to 7.5 ms.
    EXPECT_NEAR (lo, 0.5, 0.01);
    EXPECT_NEAR (hi, 7.5, 0.01);
}

TEST (EffectsChain, TailsRingOutAfterTheSignalStopsAndDecayCleanly)
{
    // Flushes denormals on this thread as a host's audio thread would; the subnormal counts below
    // check the output itself.
    juce::ScopedNoDenormals noDenormals;
    ChainRig rig (allEffectsOn);
    rig.set ({ { "crushEnable", 0.0f } }); // the crusher's dither would keep silence busy
    const double sr = 44100.0;
    rig.chain.prepare (sr);

    // A quarter-second burst, as a short note would give, then 20 s of silence.
    juce::AudioBuffer<float> b (2, (int) sr * 20);
    b.clear();
    fillNoise (b, 0, (int) sr / 4, 2);
    rig.run (b);

    const auto l = channel (b, 0);
    EXPECT_EQ (countNonFinite (l), 0);
    // This window covers the second second, from sample 44100 to 88199.
    EXPECT_GT (rms (channel (b, 0, (int) sr, (int) sr)), 1.0e-3f) << "a second after the burst the tails still ring";
    EXPECT_GT (rms (channel (b, 1, (int) sr, (int) sr)), 1.0e-3f);
    // Only the last second, from 19 s on, must be near silence.
    EXPECT_LT (peak (channel (b, 0, (int) sr * 19)), 1.0e-5f) << "and they die away";
    EXPECT_EQ (countSubnormal (l), 0);
    EXPECT_EQ (countSubnormal (channel (b, 1)), 0);
}

TEST (EffectsChain, OneChannelBufferGivesTheLeftOutputOfADuplicatedStereoInput)
{
    juce::ScopedNoDenormals noDenormals;
    ChainRig mono (allEffectsOn), stereo (allEffectsOn);
    mono.chain.prepare (48000.0);
    stereo.chain.prepare (48000.0);

    juce::AudioBuffer<float> m (1, 48000), s (2, 48000);
    m.clear();
    fillNoise (m, 0, 12000, 3);
    // The stereo rig gets the mono noise on both channels, so its left output is the reference for
    // the one-channel buffer.
    s.copyFrom (0, 0, m, 0, 0, 48000);
    s.copyFrom (1, 0, m, 0, 0, 48000);
    mono.run (m);
    stereo.run (s);

    for (int i = 0; i < 48000; ++i)
        ASSERT_EQ (m.getSample (0, i), s.getSample (0, i)) << i;
    // Without this, two silent outputs would pass the equality check.
    EXPECT_GT (rms (channel (m, 0, 24000)), 1.0e-3f);
}

TEST (EffectsChain, EmptyBuffersAreLeftAlone)
{
    ChainRig rig (allEffectsOn);
    rig.chain.prepare (48000.0);
    rig.chain.updateParameters();
    // Three degenerate shapes: no channels and no samples, channels but no samples, samples but no
    // channels; the test passes if none of them crashes.
    juce::AudioBuffer<float> none (0, 0), noSamples (2, 0), noChannels (0, 64);
    rig.chain.process (none);
    rig.chain.process (noSamples);
    rig.chain.process (noChannels);
    SUCCEED();
}

TEST (EffectsChain, ParametersReachTheEffectsInTheirUnits)
{
    juce::ScopedNoDenormals noDenormals;

    // Delay time in ms becomes an echo that many samples later, up to 1.5 s.
    struct DelayCase { double sampleRate; float ms; int samples; };
    // Expected samples are ms × rate / 1000: 1500 × 44.1 = 66150, 250 × 48 = 12000 and 1 × 48 =
    // 48.
    for (const auto& c : { DelayCase { 44100.0, 1500.0f, 66150 }, DelayCase { 48000.0, 250.0f, 12000 }, DelayCase { 48000.0, 1.0f, 48 } })
    {
        ChainRig rig ({ { "delayEnable", 1.0f }, { "delayTimeMs", c.ms }, { "delayMix", 1.0f }, { "delayFeedback", 0.0f } });
        rig.chain.prepare (c.sampleRate);
        juce::AudioBuffer<float> b (2, c.samples + 1000);
        b.clear();
        b.setSample (0, 0, 1.0f);
        rig.run (b);
        // At mix 1 the dry impulse is gone, so the first sample above the threshold is the echo.
        EXPECT_EQ (firstSampleAbove (channel (b, 0), 1.0e-6f), c.samples) << c.ms << " ms at " << c.sampleRate;
    }

    // Reverb pre-delay in ms becomes whole samples of extra onset.
    auto reverbOnset = [] (float preDelayMs)
    {
        ChainRig rig ({ { "reverbEnable", 1.0f }, { "reverbPredelayMs", preDelayMs }, { "reverbMix", 1.0f } });
        rig.chain.prepare (48000.0);
        juce::AudioBuffer<float> b (2, 12000);
        b.clear();
        b.setSample (0, 0, 1.0f);
        rig.run (b);
        return firstSampleAbove (channel (b, 0), 0.0f);
    };
    // Subtracting the onset at 0 ms removes the reverb's own onset, leaving pre-delay alone: 10 ms
    // × 48 = 480 samples, 200 ms = 9600.
    const int base = reverbOnset (0.0f);
    EXPECT_EQ (reverbOnset (10.0f) - base, 480);
    EXPECT_EQ (reverbOnset (200.0f) - base, 9600);

    // Crusher bits: 4 bits at full rate leaves only multiples of 0.125.
    ChainRig rig ({ { "crushEnable", 1.0f }, { "crushBits", 4.0f }, { "crushRateHz", 96000.0f }, { "crushMix", 1.0f } });
    rig.chain.prepare (48000.0);
    juce::AudioBuffer<float> b (2, 4800);
    for (int i = 0; i < 4800; ++i)
        b.setSample (0, i, 0.9f * (float) std::sin (2.0 * pi * 441.0 * i / 48000.0)), b.setSample (1, i, b.getSample (0, i));
    rig.run (b);
    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (b.getSample (0, i) * 8.0f, std::round (b.getSample (0, i) * 8.0f)) << i;
}

TEST (EffectsChain, SampleRateZeroPreparesEverythingAt44100)
{
    juce::ScopedNoDenormals noDenormals;
    ChainRig rig ({ { "crushEnable", 1.0f }, { "crushBits", 16.0f }, { "crushRateHz", 22050.0f }, { "crushMix", 1.0f } });
    // The getters below show that a rate of 0 prepares all three rate-dependent effects at 44100.
    rig.chain.prepare (0.0);
    EXPECT_EQ (rig.chain.getCrusher().getSampleRate(), 44100.0);
    EXPECT_EQ (rig.chain.getDelay().getSampleRate(), 44100.0);
    EXPECT_EQ (rig.chain.getReverb().getSampleRate(), 44100.0);

    juce::AudioBuffer<float> b (2, 1024);
    for (int i = 0; i < 1024; ++i)
        b.setSample (0, i, 0.5f * (float) std::sin (i * 0.1)), b.setSample (1, i, 0.0f);
    rig.run (b);
    // Every value, once the first hold moment has passed, stands for exactly two samples.
    int lastChange = 0, runs = 0;
    for (int i = 1; i < 1024; ++i)
    {
        if (b.getSample (0, i) == b.getSample (0, i - 1))
            continue;
        // The first change is not measured, since the first hold may start part way through.
        if (lastChange > 0)
        {
            EXPECT_EQ (i - lastChange, 2) << "22050 Hz at 44100 holds two samples, at " << i;
        }
        lastChange = i;
        ++runs;
    }
    // With 1024 samples and two-sample holds, more than 500 changes shows the holds persist across
    // the buffer.
    EXPECT_GT (runs, 500);
}

TEST (EffectsChain, ExtremeParameterValuesNeverProduceNaN)
{
    juce::ScopedNoDenormals noDenormals;
    juce::Random random (11);
    for (int trial = 0; trial < 12; ++trial)
    {
        ChainRig rig;
        // Each parameter becomes 0, 1 or a random normalised value, so about half the settings sit
        // at a range end.
        for (const char* id : EffectsChain::parameterIds)
            if (auto* p = rig.processor->getParameterTree().getParameter (id))
                p->setValueNotifyingHost (random.nextBool() ? (random.nextBool() ? 0.0f : 1.0f) : random.nextFloat());

        // trial % 4 cycles through these rates, rate 0 included, three times over 12 trials.
        const double rates[] = { 0.0, 22050.0, 44100.0, 192000.0 };
        rig.chain.prepare (rates[trial % 4]);
        juce::AudioBuffer<float> b (2, 20000);
        b.clear();
        fillNoise (b, 0, 5000, trial);
        b.setSample (0, 100, 4.0f); // hotter than full scale
        // Blocks of 333 samples split the buffer unevenly, with a short block at the end.
        rig.run (b, 333);
        EXPECT_EQ (countNonFinite (channel (b, 0)), 0) << trial;
        EXPECT_EQ (countNonFinite (channel (b, 1)), 0) << trial;
    }
}

//==============================================================================
// Through the processor

TEST (EffectsChainInProcessor, MonoOutputAndSampleRateZeroRenderCleanly)
{
    struct Case { const char* name; double sampleRate; int channels; };
    for (const auto& c : { Case { "mono at 48 kHz", 48000.0, 1 }, Case { "stereo at rate 0", 0.0, 2 }, Case { "mono at rate 0", 0.0, 1 } })
    {
        auto processor = makeProcessor();
        for (const auto& [id, value] : allEffectsOn)
            setParameter (*processor, id, value);

        RenderSpec spec;
        spec.sampleRate = c.sampleRate;
        spec.numChannels = c.channels;
        spec.numSamples = 24000;
        spec.midi = heldNote (60, 0.8f, 100, 4000);
        // With all effects on, the render must stay finite for mono output and for a rate of 0 in
        // both layouts.
        const auto out = render (*processor, spec);
        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_EQ (countNonFinite (channel (out, ch)), 0) << c.name;
    }
}

TEST (EffectsChainInProcessor, ShortNoteEchoesAfter250MillisecondsPlusTheOversamplerLatency)
{
    const double sr = 48000.0;
    auto dry = makeProcessor();
    RenderSpec spec;
    spec.sampleRate = sr;
    spec.numSamples = 30000;
    spec.midi = heldNote (69, 1.0f, 0, 2400);

    const auto plain = render (*dry, spec);
    // An engine that renders silence gives no onset to compare, so the test skips.
    if (peak (channel (plain, 0)) == 0.0f)
        GTEST_SKIP() << "the engine renders silence: nothing to echo yet";

    auto wet = makeProcessor();
    setParameter (*wet, "delayEnable", 1.0f);
    setParameter (*wet, "delayTimeMs", 250.0f);
    setParameter (*wet, "delayMix", 1.0f);
    setParameter (*wet, "delayFeedback", 0.0f);
    const auto echoed = render (*wet, spec);

    // The note itself comes out after the oversampler's latency (3 samples); the echo
    // exactly 250 ms after that, and nothing of the dry note remains at mix 1.
    const int dryOnset = firstSampleAbove (channel (plain, 0), 1.0e-4f);
    const int onset = firstSampleAbove (channel (echoed, 0), 1.0e-4f);
    // 250 ms at 48 kHz is 12000 samples; measuring from the dry onset cancels the oversampler
    // latency and the fade-in.
    EXPECT_EQ (onset - dryOnset, 12000);
    EXPECT_EQ (dry->getLatencySamples(), 3);
    // The note fades in over 3 ms from silence, so its first sample above the threshold
    // comes a few samples after the latency.
    EXPECT_GE (onset, 12000 + 3) << "the first audible sample of the echo";
    EXPECT_LE (onset, 12000 + 3 + 16) << "the first audible sample of the echo";
}

TEST (EffectsChainInProcessor, ProcessingAllocatesNothingWithEveryEffectOn)
{
    {
        // The counter must see an allocation, or a zero below would prove nothing.
        AllocationCounter::reset();
        {
            ScopedAllocationCheck counting;
            auto* v = new std::vector<float> (1000, 1.0f);
            // The volatile read gives the vector a use, so the new and delete stay in the counted
            // scope.
            volatile float sink = (*v)[999];
            (void) sink;
            delete v;
        }
        ASSERT_GE (AllocationCounter::count(), 1u);
    }

    auto processor = makeProcessor();
    for (const auto& [id, value] : allEffectsOn)
        setParameter (*processor, id, value);
    setParameter (*processor, "modFxMode", 2.0f); // phaser: the most work per sample

    for (double sr : { 44100.0, 192000.0 })
    {
        // The rate and block size are set before prepareToPlay so both sample rates are prepared
        // with 512-sample blocks.
        processor->setRateAndBufferSizeDetails (sr, 512);
        processor->prepareToPlay (sr, 512);

        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        // Reserving room for events up front means the addEvent calls inside the count need not
        // grow the MIDI buffer.
        midi.ensureSize (64);
        processor->processBlock (block, midi); // first block: let any lazy set-up happen outside the count

        std::size_t allocations = 0;
        AllocationCounter::reset();
        {
            ScopedAllocationCheck counting;
            // 200 blocks with a note on at block 3 and off at block 50 cover the attack, the held
            // note, the release and the effect tails.
            for (int i = 0; i < 200; ++i)
            {
                // Clearing each block keeps an event from being replayed in later blocks.
                midi.clear();
                if (i == 3)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 17);
                if (i == 50)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 300);
                processor->processBlock (block, midi);
            }
        }
        allocations = AllocationCounter::count();
        EXPECT_EQ (allocations, 0u) << sr << " Hz";
    }
}
