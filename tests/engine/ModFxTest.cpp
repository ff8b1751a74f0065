#include <gtest/gtest.h>

#include "engine/fx/ModFx.h"
#include "support/Analysis.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace brennix::engine;

using namespace brennix::test;

namespace
{
constexpr double pi = 3.141592653589793;

ModFx makeUnit (double sampleRate, int mode, float depth, float mix, float feedback = 0.0f, float rate = 1.0f)
{
    ModFx fx;
    fx.prepare (sampleRate);
    fx.enabled = true;
    fx.mode = mode;
    fx.depth = depth;
    fx.mix = mix;
    fx.feedback = feedback;
    fx.rate = rate;
    return fx;
}

std::vector<float> run (ModFx& fx, const std::vector<float>& input)
{
    std::vector<float> out (input.size());
    for (size_t i = 0; i < input.size(); ++i)
        out[i] = fx.processSample (input[i]);
    return out;
}

Span span (const std::vector<float>& v) { return { v.data(), (int) v.size() }; }

// The flanger with no feedback and mix 1 outputs its interpolated tap alone; on a ramp
// x[n] = n that tap reads exactly n - delay, so the delay can be measured per sample.
std::vector<double> measureFlangerDelayMs (ModFx& fx, double sampleRate, int numSamples)
{
    std::vector<double> delays ((size_t) numSamples);
    for (int n = 0; n < numSamples; ++n)
    {
        const float x = (float) n;
        delays[(size_t) n] = ((double) x - (double) fx.processSample (x)) * 1000.0 / sampleRate;
    }
    return delays;
}
} // namespace

TEST (ModFx, ChorusAtDepthZeroDelaysByExactly18Milliseconds)
{
    juce::ScopedNoDenormals noDenormals;

    for (double sampleRate : { 48000.0, 96000.0, 192000.0 })
    {
        auto fx = makeUnit (sampleRate, ModFx::chorus, 0.0f, 1.0f);
        std::vector<float> input ((size_t) sampleRate / 10, 0.0f);
        input[0] = 1.0f;
        const auto out = run (fx, input);

        const int expected = (int) std::lround (0.018 * sampleRate);
        EXPECT_EQ (firstSampleAbove (span (out), 1.0e-9f), expected) << sampleRate << " Hz";
        EXPECT_GT (peak (span (out)), 0.05f) << sampleRate << " Hz";
    }
}

TEST (ModFx, ChorusMixesTheDelayedCopyWithTheDrySignal)
{
    juce::ScopedNoDenormals noDenormals;

    // A 200 Hz sine delayed by 18 ms is 1.3 cycles late; with mix 0.5 the output is the
    // sum of two sines 0.6 cycles (216 degrees) apart, the wet one gently soft-clipped.
    const double sr = 48000.0;
    auto fx = makeUnit (sr, ModFx::chorus, 0.0f, 0.5f);
    std::vector<float> input (48000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.25f * (float) std::sin (2.0 * pi * 200.0 * (double) i / sr);
    const auto out = run (fx, input);

    const Span tail { out.data() + 24000, 24000 };
    // The 4 kHz smoother lags 200 Hz by atan(200 / 4000); tanh(a sin) has a
    // fundamental of about a - a^3 / 4.
    const double a = 1.2 * 0.25 / std::sqrt (1.0 + 0.0025);
    const double dry = 0.125, wet = 0.5 * 0.85 * (a - a * a * a / 4.0);
    const double angle = 2.0 * pi * 0.6 + std::atan (200.0 / 4000.0);
    const double expected = std::sqrt (dry * dry + wet * wet + 2.0 * dry * wet * std::cos (angle));
    EXPECT_NEAR (amplitudeAt (tail, sr, 200.0), expected, 0.004);
}

TEST (ModFx, FlangerAtFullDepthSweepsHalfToSevenAndAHalfMilliseconds)
{
    const double sr = 48000.0;
    auto fx = makeUnit (sr, ModFx::flanger, 1.0f, 1.0f, 0.0f, 2.0f);
    const auto delays = measureFlangerDelayMs (fx, sr, 48000);

    double lo = 1.0e9, hi = -1.0e9;
    for (size_t n = 1000; n < delays.size(); ++n)
    {
        lo = std::min (lo, delays[n]);
        hi = std::max (hi, delays[n]);
    }
    EXPECT_NEAR (lo, 0.5, 0.01);
    EXPECT_NEAR (hi, 7.5, 0.01);
}

TEST (ModFx, RightUnitsLfoRunsAQuarterCycleAhead)
{
    const double sr = 48000.0;
    const float rate = 2.0f; // period 24000 samples
    auto left = makeUnit (sr, ModFx::flanger, 1.0f, 1.0f, 0.0f, rate);
    auto right = makeUnit (sr, ModFx::flanger, 1.0f, 1.0f, 0.0f, rate);
    right.phaseOffset = (float) (pi / 2.0);

    const auto dl = measureFlangerDelayMs (left, sr, 60000);
    const auto dr = measureFlangerDelayMs (right, sr, 60000);

    // A whole period in (the ring is still filling at the start), the left delay is back
    // at its centre and the right one at its maximum.
    EXPECT_NEAR (dl[24000], 4.0, 0.05);
    EXPECT_NEAR (dr[24000], 7.5, 0.05);

    const int quarter = 6000;
    double worst = 0.0;
    for (int n = 1000; n < 50000; ++n)
        worst = std::max (worst, std::abs (dr[(size_t) n] - dl[(size_t) (n + quarter)]));
    EXPECT_LT (worst, 0.01) << "right(n) should equal left(n + a quarter period)";
}

TEST (ModFx, PhaserNotchesFrameTheCentreAt867Hz)
{
    juce::ScopedNoDenormals noDenormals;

    // Depth 0 holds the sweep at exp(6.765) = 867.6 Hz. Four first-order allpasses at
    // 0.5, 0.85, 1.2 and 1.6 times that shift a full 360 degrees near the centre (dry and
    // allpass add: a peak of twice the input) and 180 / 540 degrees a little below and
    // well above it, where dry and allpass cancel.
    const double sr = 48000.0;
    std::vector<double> freqs, gains;
    for (double f = 150.0; f < 4000.0; f *= 1.01)
    {
        auto fx = makeUnit (sr, ModFx::phaser, 0.0f, 1.0f);
        std::vector<float> input (24000);
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = 0.5f * (float) std::sin (2.0 * pi * f * (double) i / sr);
        const auto out = run (fx, input);
        freqs.push_back (f);
        gains.push_back (amplitudeAt ({ out.data() + 12000, 12000 }, sr, f) / 0.5);
    }

    auto minimumBetween = [&] (double a, double b)
    {
        size_t best = 0;
        double g = 1.0e9;
        for (size_t i = 0; i < freqs.size(); ++i)
            if (freqs[i] > a && freqs[i] < b && gains[i] < g)
                g = gains[i], best = i;
        return std::make_pair (freqs[best], g);
    };

    const auto lower = minimumBetween (150.0, 867.6);
    const auto upper = minimumBetween (867.6, 4000.0);
    EXPECT_LT (lower.second, 0.1) << "notch below the centre at " << lower.first;
    EXPECT_LT (upper.second, 0.1) << "notch above the centre at " << upper.first;

    // Analog-prototype prediction: sum of 2 atan(f / f_i) equals pi and 3 pi.
    EXPECT_NEAR (lower.first, 320.0, 25.0);
    EXPECT_NEAR (upper.first, 2130.0, 120.0);
    EXPECT_NEAR (std::sqrt (lower.first * upper.first), 867.6, 90.0);

    // Between the notches, near the centre, the two paths add.
    size_t centre = 0;
    for (size_t i = 0; i < freqs.size(); ++i)
        if (std::abs (freqs[i] - 867.6) < std::abs (freqs[centre] - 867.6))
            centre = i;
    EXPECT_GT (gains[centre], 1.9);
}

TEST (ModFx, OffOrMixZeroPassesUnchangedAndFreezesTheLfo)
{
    const double sr = 48000.0;
    auto fx = makeUnit (sr, ModFx::flanger, 1.0f, 1.0f, 0.0f, 2.0f);
    auto reference = makeUnit (sr, ModFx::flanger, 1.0f, 1.0f, 0.0f, 2.0f);

    // Both units see the same ramp, but one is switched off for a while in the middle.
    for (int n = 0; n < 3000; ++n)
    {
        fx.processSample ((float) n);
        reference.processSample ((float) n);
    }

    fx.enabled = false;
    for (int n = 0; n < 500; ++n)
        EXPECT_EQ (fx.processSample (0.3f), 0.3f);
    fx.enabled = true;
    fx.mix = 0.0f;
    for (int n = 0; n < 500; ++n)
        EXPECT_EQ (fx.processSample (-0.7f), -0.7f);
    fx.mix = 1.0f;

    // The ring and the LFO phase were frozen: the switched unit carries on exactly where
    // it stopped.
    for (int n = 3000; n < 4000; ++n)
        ASSERT_EQ (fx.processSample ((float) n), reference.processSample ((float) n)) << n;
}

TEST (ModFx, FlangerFeedbackRecirculatesButStaysBoundedAndDecays)
{
    const double sr = 44100.0;
    auto fx = makeUnit (sr, ModFx::flanger, 1.0f, 1.0f, 0.95f, 0.5f);

    // A second of full-scale noise, then silence: no run-away, and the tail dies away.
    juce::Random random (1);
    std::vector<float> input (44100 * 6, 0.0f);
    for (int i = 0; i < 44100; ++i)
        input[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
    const auto out = run (fx, input);

    EXPECT_EQ (countNonFinite (span (out)), 0);
    EXPECT_LT (peak (span (out)), 2.5f);
    EXPECT_GT (peak ({ out.data() + 44100 + 400, 2000 }), 0.01f) << "feedback should ring on after the input stops";
    EXPECT_LT (peak ({ out.data() + 44100 * 5, 44100 }), 1.0e-6f);
    EXPECT_EQ (countSubnormal (span (out)), 0);
}

TEST (ModFx, UnpreparedUnitReadsSilenceFromItsRing)
{
    ModFx fx;
    fx.enabled = true;
    fx.mix = 1.0f;
    for (int mode : { (int) ModFx::chorus, (int) ModFx::flanger, (int) ModFx::phaser, 7 })
    {
        fx.mode = mode;
        for (int i = 0; i < 100; ++i)
            EXPECT_TRUE (std::isfinite (fx.processSample (0.5f))) << mode;
    }
}

TEST (ModFx, BlocksGiveTheSamplesOfOneCallPerSampleInEveryMode)
{
    juce::ScopedNoDenormals noDenormals;
    juce::Random random (5);
    std::vector<float> input (24000);
    for (auto& v : input)
        v = random.nextFloat() * 1.6f - 0.8f;

    // At 4 kHz the chorus's shortest delay (10 ms) falls within one of the block path's
    // stretches, which must then go sample by sample.
    for (double sr : { 48000.0, 4000.0 })
    for (int mode : { (int) ModFx::chorus, (int) ModFx::flanger, (int) ModFx::phaser, 3 })
    {
        for (float rate : { 0.7f, 8.0f, -3.0f })
        {
            auto bySample = makeUnit (sr, mode, 0.8f, 0.6f, 0.7f, rate);
            auto byBlock = makeUnit (sr, mode, 0.8f, 0.6f, 0.7f, rate);
            bySample.phaseOffset = byBlock.phaseOffset = 1.5707964f;

            std::vector<float> a (input.size()), b = input;
            const int sizes[] = { 1, 63, 64, 65, 500, 2 };
            size_t start = 0;
            for (int k = 0; start < input.size(); ++k)
            {
                if (k == 6)
                    bySample.depth = byBlock.depth = 0.3f;
                if (k == 40) // a sweep of depth 0 reads whole samples back
                    bySample.depth = byBlock.depth = 0.0f;
                const auto count = std::min ((size_t) sizes[k % 6], input.size() - start);
                for (size_t i = start; i < start + count; ++i)
                    a[i] = bySample.processSample (input[i]);
                byBlock.processBlock (b.data() + start, (int) count);
                start += count;
            }

            for (size_t i = 0; i < a.size(); ++i)
                ASSERT_EQ (a[i], b[i]) << sr << " Hz, mode " << mode << ", rate " << rate << ", sample " << i;
        }
    }
}

// A chorus tail decaying through 1e-30, where the smoothing state is flushed to zero:
// blocks must flush at the same sample as one call per sample does. Denormals are left
// on here so that the tail passes through the tiny range rather than to zero.
TEST (ModFx, ChorusBlocksFlushADecayingTailAsSamplesDo)
{
    std::vector<float> input (9600, 0.0f);
    for (size_t i = 0; i < 1200; ++i)
        input[i] = (i % 7 < 3 ? 1.0f : -1.0f) * 2.0e-29f;

    auto bySample = makeUnit (48000.0, ModFx::chorus, 0.5f, 1.0f);
    auto byBlock = makeUnit (48000.0, ModFx::chorus, 0.5f, 1.0f);
    std::vector<float> a (input.size()), b = input;
    for (size_t i = 0; i < input.size(); ++i)
        a[i] = bySample.processSample (input[i]);
    for (size_t start = 0; start < input.size(); start += 480)
        byBlock.processBlock (b.data() + start, 480);

    bool reachedZero = false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        ASSERT_EQ (a[i], b[i]) << "sample " << i;
        reachedZero = reachedZero || (i > 2000 && a[i] == 0.0f);
    }
    EXPECT_TRUE (reachedZero);
}

// The LFO sine's stated bound, over the angles a unit gives it: its phase in 0 .. 2 pi
// plus an offset of up to 2 pi either way.
TEST (ModFx, SweepSineStaysWithinItsStatedErrorOfSine)
{
    double worst = 0.0;
    for (double x = -2.0 * pi; x < 4.0 * pi; x += 0.0000093)
    {
        const float a = (float) x;
        worst = std::max (worst, std::abs ((double) ModFx::sweepSine (a) - std::sin ((double) a)));
    }
    // Where the reduction and the reflections switch over.
    for (double edge : { -2.0 * pi, -1.5 * pi, -pi, -0.5 * pi, 0.0, 0.5 * pi, pi, 1.5 * pi, 2.0 * pi, 2.5 * pi, 3.0 * pi, 3.5 * pi })
    {
        float a = (float) edge;
        for (int i = 0; i < 64; ++i)
            a = std::nextafter (a, -100.0f);
        for (int i = 0; i < 128; ++i, a = std::nextafter (a, 100.0f))
            worst = std::max (worst, std::abs ((double) ModFx::sweepSine (a) - std::sin ((double) a)));
    }
    EXPECT_LT (worst, 2.0e-7);
}

// The anchored sweep's stated bound over rising angle sequences as a unit makes them,
// from the slowest rate's step to beyond the fastest's (8 Hz at 8 kHz), with jumps back
// by a turn where the phase wraps; and the runs (the rising one where no wrap falls in
// the run) equal to the scalar bit for bit however the sequence is split.
TEST (ModFx, AnchoredSweepStaysWithinItsStatedErrorOfSine)
{
    juce::Random random (11);
    double worst = 0.0;

    for (double step : { 6.5e-6, 1.3e-4, 1.05e-3, 6.3e-3, 0.05 })
    {
        for (float offset : { 0.0f, 1.5707964f, -6.2831855f, 6.2831855f })
        {
            ModFx scalar, runner;
            std::vector<float> angles;
            float phase = (float) (random.nextDouble() * 2.0 * pi);
            const size_t count = (size_t) std::min (400000.0, 3.0 * 2.0 * pi / step);
            for (size_t i = 0; i < count; ++i)
            {
                angles.push_back (phase + offset);
                phase += (float) step;
                if (phase >= (float) (2.0 * pi))
                    phase -= (float) (2.0 * pi);
            }

            std::vector<float> out = angles;
            for (size_t start = 0; start < out.size();)
            {
                const auto n = std::min ((size_t) random.nextInt (70) + 1, out.size() - start);
                const bool rising = std::is_sorted (out.begin() + (long) start, out.begin() + (long) (start + n));
                if (rising)
                    runner.anchoredSweepRisingRun (out.data() + start, (int) n);
                else
                    runner.anchoredSweepRun (out.data() + start, (int) n);
                start += n;
            }

            for (size_t i = 0; i < angles.size(); ++i)
            {
                const float value = scalar.anchoredSweep (angles[i]);
                ASSERT_EQ (out[i], value) << "step " << step << ", sample " << i;
                worst = std::max (worst, std::abs ((double) value - std::sin ((double) angles[i])));
            }
        }
    }
    EXPECT_LT (worst, 1.0e-7);
}
