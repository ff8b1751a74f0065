/*
 * Checks the plate reverb's timing, mixing, decay, damping, on/off behaviour and numeric hygiene
 * by running stereo signals through it pair by pair. It confirms that processBlock gives exactly
 * the samples of process at many rates, settings and block sizes. It also checks that the tank's
 * cubic sweep stays close to the true sines. Each reverb is built by makeReverb: prepare must come
 * first, then the knobs are set. Most tests hold denormals off for the duration; the subnormal
 * test checks both ways.
 */
#include <gtest/gtest.h>

#include "engine/fx/PlateReverb.h"
#include "support/Analysis.h"
#include "support/StereoSignal.h"

#include <cmath>
#include <vector>

using namespace brennix::engine;

using namespace brennix::test;

namespace
{
// Feeds every sample pair through process in place, so the buffers end up holding the reverb's
// output.
void run (PlateReverb& reverb, Stereo& s)
{
    for (size_t i = 0; i < s.left.size(); ++i)
        reverb.process (s.left[i], s.right[i]);
}

// Bandwidth is fixed at 0.7; a test that needs another value sets it afterwards.
PlateReverb makeReverb (double sampleRate, float mix, float decay = 0.6f, int preDelay = 0, float damping = 0.4f)
{
    PlateReverb reverb;
    reverb.prepare (sampleRate);
    reverb.enabled = true;
    reverb.mix = mix;
    reverb.setDecay (decay);
    reverb.setDamping (damping);
    reverb.setBandwidth (0.7f);
    reverb.setPreDelaySamples (preDelay);
    return reverb;
}

// Half a second of a loud noise burst, then silence.
Stereo burstThenSilence (double sampleRate, double seconds)
{
    // Sample values are drawn uniformly from -0.8 to 0.8 for the first half second, with a fixed
    // seed so every run is the same.
    Stereo s ((size_t) (sampleRate * seconds));
    juce::Random random (7);
    for (int i = 0; i < (int) (sampleRate / 2); ++i)
    {
        s.left[(size_t) i] = random.nextFloat() * 1.6f - 0.8f;
        s.right[(size_t) i] = random.nextFloat() * 1.6f - 0.8f;
    }
    return s;
}
} // namespace

TEST (PlateReverb, ImpulseFirstReachesLeftAt393AndRightAt522At44100)
{
    juce::ScopedNoDenormals noDenormals;
    auto reverb = makeReverb (44100.0, 1.0f);
    Stereo s (2000);
    s.left[0] = s.right[0] = 1.0f;
    run (reverb, s);

    // With a 1 at sample 0 and mix 1 the dry part is gone, so these are the first reverb arrivals:
    // 393 for left and 522 for right.
    EXPECT_EQ (firstSampleAbove (s.l(), 0.0f), 393);
    EXPECT_EQ (firstSampleAbove (s.r(), 0.0f), 522);
}

TEST (PlateReverb, OnsetScalesWithTheSampleRate)
{
    juce::ScopedNoDenormals noDenormals;
    // The first left tap sits 266 reference samples into the right tank's first delay.
    for (double sr : { 48000.0, 96000.0, 192000.0 })
    {
        auto reverb = makeReverb (sr, 1.0f);
        Stereo s ((size_t) sr / 10);
        s.left[0] = s.right[0] = 1.0f;
        run (reverb, s);
        // At 48000 Hz: 266 · 48000 / 29761 ≈ 429.02, which rounds to 429, minus 1 gives 428. The
        // same formula at 44100 Hz gives 394 - 1 = 393, matching the test above.
        EXPECT_EQ (firstSampleAbove (s.l(), 0.0f), (int) std::lround (266 * sr / 29761.0) - 1) << sr;
    }
}

TEST (PlateReverb, PureSideInputDoesNotReverberate)
{
    juce::ScopedNoDenormals noDenormals;
    auto reverb = makeReverb (44100.0, 0.4f);
    Stereo s (44100);
    juce::Random random (3);
    std::vector<float> dry (s.left.size());
    for (size_t i = 0; i < dry.size(); ++i)
    {
        dry[i] = random.nextFloat() - 0.5f;
        s.left[i] = dry[i];
        // Opposite channels make a pure side signal; only the dry part, scaled by 1 - mix = 0.6,
        // may reach the output.
        s.right[i] = -dry[i];
    }
    run (reverb, s);

    float worst = 0.0f;
    for (size_t i = 0; i < dry.size(); ++i)
        worst = std::max ({ worst, std::abs (s.left[i] - 0.6f * dry[i]), std::abs (s.right[i] + 0.6f * dry[i]) });
    EXPECT_LT (worst, 1.0e-6f);
}

TEST (PlateReverb, MixOneRemovesTheDrySignal)
{
    juce::ScopedNoDenormals noDenormals;
    auto reverb = makeReverb (44100.0, 1.0f);
    Stereo s (400);
    for (auto& v : s.left)
        v = 0.5f;
    run (reverb, s);
    // Before sample 393 no wet sound can arrive, so with mix 1 the output there must be exactly
    // zero.
    EXPECT_EQ (peak (s.l (0, 393)), 0.0f);
}

TEST (PlateReverb, LongerDecayGivesALongerTail)
{
    juce::ScopedNoDenormals noDenormals;
    const double sr = 44100.0;
    double tailLevel[3] {};
    const float decays[] = { 0.3f, 0.6f, 0.9f };
    for (int k = 0; k < 3; ++k)
    {
        auto reverb = makeReverb (sr, 1.0f, decays[k]);
        auto s = burstThenSilence (sr, 3.0);
        run (reverb, s);
        EXPECT_EQ (countNonFinite (s.l()), 0);
        // The tail is measured from 1.5 s for half a second, one second after the burst ends, and
        // each step in decay must at least triple it.
        tailLevel[k] = rms (s.l ((int) (sr * 1.5), (int) (sr * 0.5)));
    }
    EXPECT_GT (tailLevel[1], tailLevel[0] * 3.0);
    EXPECT_GT (tailLevel[2], tailLevel[1] * 3.0);
    EXPECT_GT (tailLevel[2], 0.01) << "decay 0.9 still rings a second after the burst";
}

TEST (PlateReverb, DampingDarkensTheTail)
{
    juce::ScopedNoDenormals noDenormals;
    const double sr = 44100.0;
    auto brightness = [&] (float damping)
    {
        auto reverb = makeReverb (sr, 1.0f, 0.8f, 0, damping);
        auto s = burstThenSilence (sr, 2.0);
        run (reverb, s);
        const Span tail = s.l ((int) sr, (int) sr / 2);
        // Tail brightness is the amplitude at 6 kHz divided by the amplitude at 300 Hz, measured
        // from 1 s for half a second.
        return amplitudeAt (tail, sr, 6000.0) / amplitudeAt (tail, sr, 300.0);
    };
    EXPECT_LT (brightness (1.0f), brightness (0.0f) * 0.3);
}

TEST (PlateReverb, ThirtySecondTailHasNoSubnormalSample)
{
    const double sr = 44100.0;
    for (bool flush : { true, false })
    {
        // With and without the processor's denormal flushing: the tank flushes its own
        // decaying states, so hosts that leave denormals on are safe too.
        std::unique_ptr<juce::ScopedNoDenormals> noDenormals;
        if (flush)
            noDenormals = std::make_unique<juce::ScopedNoDenormals>();

        // Decay 0 is included, where the states fall fastest into the subnormal range.
        for (float decay : { 0.0f, 0.3f, 0.6f })
        {
            auto reverb = makeReverb (sr, 1.0f, decay);
            auto s = burstThenSilence (sr, 30.5);
            run (reverb, s);
            EXPECT_EQ (countSubnormal (s.l()), 0) << "decay " << decay << (flush ? "" : " without flushing");
            EXPECT_EQ (countSubnormal (s.r()), 0) << "decay " << decay << (flush ? "" : " without flushing");
            EXPECT_EQ (countNonFinite (s.l()), 0);
        }
    }
}

TEST (PlateReverb, OffFreezesTheTankAndItResumes)
{
    juce::ScopedNoDenormals noDenormals;
    const double sr = 44100.0;
    auto a = makeReverb (sr, 1.0f, 0.7f);
    auto b = makeReverb (sr, 1.0f, 0.7f);
    auto s1 = burstThenSilence (sr, 0.6);
    auto s2 = s1;
    run (a, s1);
    run (b, s2);

    // While disabled, the input passes unchanged: the 0.9 on the left stays, and the silent right
    // stays silent.
    b.enabled = false;
    Stereo off (10000);
    off.left[5] = 0.9f;
    run (b, off);
    EXPECT_EQ (off.left[5], 0.9f);
    EXPECT_EQ (peak (off.r()), 0.0f);

    b.enabled = true;
    Stereo ta (4000), tb (4000);
    run (a, ta);
    run (b, tb);
    // Reverb a never saw the off stretch, so equal output after re-enabling shows the tank neither
    // ran nor took input while off.
    for (size_t i = 0; i < ta.left.size(); ++i)
        ASSERT_EQ (ta.left[i], tb.left[i]) << i;
}

TEST (PlateReverb, PreDelayShiftsTheOnsetByWholeSamples)
{
    juce::ScopedNoDenormals noDenormals;
    for (int preDelay : { 0, 480, 9600 })
    {
        auto reverb = makeReverb (48000.0, 1.0f, 0.6f, preDelay);
        Stereo s (20000);
        s.left[0] = s.right[0] = 1.0f;
        run (reverb, s);
        // 480 and 9600 samples are 10 ms and 200 ms at 48000 Hz, added to the 428-sample onset
        // found above.
        EXPECT_EQ (firstSampleAbove (s.l(), 0.0f), preDelay + (int) std::lround (266 * 48000.0 / 29761.0) - 1) << preDelay;
    }
}

TEST (PlateReverb, UnpreparedReverbPassesTheSignal)
{
    PlateReverb reverb;
    reverb.enabled = true;
    reverb.mix = 1.0f;
    float l = 0.3f, r = -0.2f;
    // Without prepare, process must leave both samples untouched even though the reverb is enabled
    // with mix 1.
    reverb.process (l, r);
    EXPECT_EQ (l, 0.3f);
    EXPECT_EQ (r, -0.2f);
}

// The fast form (processBlock) against the algorithm one pair at a time (process), over
// a table of rates and settings.
TEST (PlateReverb, BlocksOfAnySizeGiveTheSamplesOfOnePairAtATime)
{
    juce::ScopedNoDenormals noDenormals;
    struct Row
    {
        double sr;
        float mix, decay;
        int preDelay;
        float damping, bandwidth;
    };
    // At 1 Hz the lines are a sample or two long and the block runs sample by sample.
    // At 1000 Hz the tank's lines are shorter than the block path's longest stretch.
    // Then every knob at its ends and between, with short and long pre-delays.
    const Row rows[] = { { 44100.0, 0.8f, 0.9f, 37, 0.2f, 0.7f },   { 48000.0, 0.8f, 0.9f, 37, 0.2f, 0.7f },
                         { 96000.0, 0.8f, 0.9f, 37, 0.2f, 0.7f },   { 16000.0, 0.8f, 0.9f, 37, 0.2f, 0.7f },
                         { 8000.0, 0.8f, 0.9f, 37, 0.2f, 0.7f },    { 1000.0, 0.8f, 0.9f, 37, 0.2f, 0.7f },
                         { 100.0, 0.8f, 0.9f, 37, 0.2f, 0.7f },     { 1.0, 0.8f, 0.9f, 37, 0.2f, 0.7f },
                         { 48000.0, 1.0f, 1.0f, 0, 0.0f, 1.0f },    { 48000.0, 0.05f, 0.0f, 1, 1.0f, 0.0f },
                         { 96000.0, 0.5f, 0.95f, 9600, 0.1f, 0.3f }, { 44100.0, 0.35f, 0.45f, 127, 0.9f, 0.05f } };
    for (const auto& row : rows)
    {
        const double sr = row.sr;
        auto bySample = makeReverb (sr, row.mix, row.decay, row.preDelay, row.damping);
        auto byBlock = makeReverb (sr, row.mix, row.decay, row.preDelay, row.damping);
        bySample.setBandwidth (row.bandwidth);
        byBlock.setBandwidth (row.bandwidth);
        Stereo a (30000);
        juce::Random random (11);
        for (size_t i = 0; i < 6000; ++i)
        {
            a.left[i] = random.nextFloat() * 1.6f - 0.8f;
            a.right[i] = random.nextFloat() * 1.6f - 0.8f;
        }
        auto b = a;

        // Uneven blocks around the reverb's internal stretch, with a setting moving midway.
        const int sizes[] = { 1, 7, 64, 129, 300, 1000, 3 };
        size_t start = 0;
        for (int k = 0; start < a.left.size(); ++k)
        {
            // Block 5 starts after 1 + 7 + 64 + 129 + 300 = 501 samples, and both reverbs change
            // at that same sample.
            if (k == 5)
                for (auto* r : { &bySample, &byBlock })
                {
                    r->setDecay (0.5f);
                    r->setPreDelaySamples (0);
                }
            // Block 30 starts at sample 4 · 1504 + 1 + 7 = 6024, just after the noise ends.
            if (k == 30) // the longest pre-delay the ring holds (later writes then reach earlier reads)
                for (auto* r : { &bySample, &byBlock })
                    r->setPreDelaySamples (1 << 30);
            const auto count = std::min ((size_t) sizes[k % 7], a.left.size() - start);
            for (size_t i = start; i < start + count; ++i)
                bySample.process (a.left[i], a.right[i]);
            byBlock.processBlock (b.left.data() + start, b.right.data() + start, (int) count);
            start += count;
        }

        for (size_t i = 0; i < a.left.size(); ++i)
        {
            ASSERT_EQ (a.left[i], b.left[i]) << sr << " Hz, sample " << i;
            ASSERT_EQ (a.right[i], b.right[i]) << sr << " Hz, sample " << i;
        }
        if (row.decay == 0.9f)
        {
            // Only rows that start with decay 0.9 are held to this, because the rest may be near
            // silent once the noise stops at 6000.
            EXPECT_GT (rms (b.l (6000, 3000)), 1.0e-3) << sr << " Hz: the tail rings in the compared stretch";
        }
    }
}

// Blocks through the end of a dying tail, where the bandwidth and damping states pass the
// range the tank flushes to zero: the block path must leave the samples one pair at a
// time leaves, until both are silent.
TEST (PlateReverb, BlocksMatchOnePairAtATimeThroughTheTailsEnd)
{
    juce::ScopedNoDenormals noDenormals;
    const double sr = 48000.0;
    // Decay 0.1 and damping 0.9 make the tail die well within the 10 s, while pre-delay 5 keeps
    // the onset offset.
    auto bySample = makeReverb (sr, 0.7f, 0.1f, 5, 0.9f);
    auto byBlock = makeReverb (sr, 0.7f, 0.1f, 5, 0.9f);
    Stereo a ((size_t) sr * 10);
    juce::Random random (5);
    for (size_t i = 0; i < 2400; ++i)
    {
        a.left[i] = random.nextFloat() * 1.6f - 0.8f;
        a.right[i] = random.nextFloat() * 1.6f - 0.8f;
    }
    auto b = a;
    run (bySample, a);
    // 480000 samples split evenly into 1875 blocks of 256.
    for (size_t start = 0; start < b.left.size(); start += 256)
        byBlock.processBlock (b.left.data() + start, b.right.data() + start, (int) std::min ((size_t) 256, b.left.size() - start));

    for (size_t i = 0; i < a.left.size(); ++i)
    {
        ASSERT_EQ (a.left[i], b.left[i]) << "sample " << i;
        ASSERT_EQ (a.right[i], b.right[i]) << "sample " << i;
    }
    EXPECT_EQ (peak (b.l ((size_t) sr * 9)), 0.0f) << "the tail has ended within the compared stretch";
    EXPECT_EQ (peak (b.r ((size_t) sr * 9)), 0.0f) << "the tail has ended within the compared stretch";
}

// The tank's sweeps come from a cubic about each stretch's start: over every start in the
// cycle and the stretches the 1 Hz sweep takes at the usual rates (64 float phase steps,
// no wrap), both stay within their stated error of the double sines times the excursion.
TEST (PlateReverb, TankSweepStaysWithinItsStatedErrorOfTheSines)
{
    constexpr double twoPi = 6.283185307179586;
    double worst = 0.0;
    for (double sr : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        // One phase step per sample for a 1 Hz sweep at this rate.
        const float step = (float) twoPi / (float) sr;
        const auto excursion = (float) (8.0 * sr / PlateReverb::referenceRate);
        for (int k = 0; k < 20000; ++k)
        {
            const auto start = (float) (twoPi * k / 20000.0);
            float phases[64], first[64], second[64];
            float phase = start;
            for (auto& p : phases)
                p = (phase += step);
            // Starts whose 64 steps would reach 2π are skipped, so no stretch wraps.
            if (! (phase < (float) twoPi))
                continue;
            ASSERT_LE (phase - start, PlateReverb::maximumSweepSpan) << sr;
            PlateReverb::tankSweep (PlateReverb::sweepCubicAbout (start, excursion), phases, first, second, 64);
            for (int i = 0; i < 64; ++i)
            {
                const double a = phases[i];
                // Errors are divided by the excursion, so the 2.5e-7 bound is relative to the
                // sweep's depth at each rate.
                worst = std::max (worst, std::abs (first[i] - excursion * std::sin (a)) / excursion);
                worst = std::max (worst, std::abs (second[i] - excursion * std::sin (a + (double) 2.094f)) / excursion);
            }
        }
    }
    EXPECT_LT (worst, 2.5e-7);
}

