#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/dsp/OnePoleHighpass.h"
#include "support/Analysis.h"
#include "support/FilterMeasure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace brennix::engine;

using namespace brennix::test;

TEST (OnePoleHighpass, DcBlockerRemovesDcAndPassesAudio)
{
    juce::ScopedNoDenormals noDenormals;
    constexpr double rate = 88200.0;
    OnePoleHighpass hp;
    hp.prepare (rate, 15.0f);

    float y = 0.0f;
    for (int i = 0; i < (int) rate; ++i)
        y = hp.process (0.5f);
    EXPECT_LT (std::abs (y), 1.0e-4f) << "a constant input is gone after a second";

    auto gain = [&] (double hz) {
        OnePoleHighpass f;
        f.prepare (rate, 15.0f);
        return toneGainDb ([&f] (float x) { return f.process (x); }, hz, rate, 0.5f, 2.0);
    };
    EXPECT_NEAR (gain (1000.0), 0.0, 0.02);
    EXPECT_NEAR (gain (15.0), -3.0, 0.3);
    EXPECT_LT (gain (2.0), -15.0);
}

TEST (OnePoleHighpass, CutoffIsHeldBelowTheNyquistLimit)
{
    OnePoleHighpass hp;
    hp.prepare (44100.0, 10.0f);
    hp.setCutoff (1.0e9f);
    EXPECT_FLOAT_EQ (hp.cutoff, 0.45f * 44100.0f);
    hp.setCutoff (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (hp.cutoff, 0.0f);
    EXPECT_TRUE (std::isfinite (hp.coefficient));
}

TEST (OnePoleHighpass, ZeroRateGivesSilenceNotAFault)
{
    OnePoleHighpass hp;
    hp.prepare (0.0, 15.0f);
    for (float x : { 1.0f, -0.5f, 0.25f })
        EXPECT_EQ (hp.process (x), 0.0f);
}

TEST (OnePoleHighpass, ResetClearsANonFiniteState)
{
    OnePoleHighpass hp;
    hp.prepare (44100.0, 10.0f);
    hp.process (std::numeric_limits<float>::infinity());
    EXPECT_FALSE (std::isfinite (hp.process (0.0f)));
    hp.reset();
    EXPECT_TRUE (std::isfinite (hp.process (0.3f)));
}

TEST (MonoLowSplit, BassBecomesMonoWhileHighsKeepTheirSide)
{
    juce::ScopedNoDenormals noDenormals;
    constexpr double rate = 48000.0;
    struct Case { const char* name; double hz; float enabled; double lowRatio; double highRatio; };
    const Case cases[] = {
        { "30 Hz on, both sides nearly equal", 30.0, 1.0f, 0.98, 1.0 },
        { "5 kHz on, stays on its side", 5000.0, 1.0f, 0.0, 0.05 },
        { "30 Hz off, right carries none", 30.0, 0.0f, 0.0, 0.0 },
        { "5 kHz off, right carries none", 5000.0, 0.0f, 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        MonoLowSplit split;
        split.prepare (rate);
        split.setCutoff (300.0f);
        const int n = (int) rate * 2;
        const auto in = sineWave (n, c.hz, rate, 0.5f);
        std::vector<float> left ((size_t) n), right ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            float l = in[(size_t) i], r = 0.0f;
            split.process (l, r, c.enabled);
            left[(size_t) i] = l;
            right[(size_t) i] = r;
        }
        const double l = amplitudeAt ({ left.data() + n / 2, n / 2 }, rate, c.hz);
        const double r = amplitudeAt ({ right.data() + n / 2, n / 2 }, rate, c.hz);
        const double ratio = r / l;
        EXPECT_GE (ratio, c.lowRatio) << c.name;
        EXPECT_LE (ratio, c.highRatio) << c.name;
        if (c.enabled == 0.0f)
        {
            EXPECT_EQ (peak ({ right.data(), n }), 0.0f) << c.name;
        }
    }
}

// The recursion in double precision with the filter's own coefficient: the reference the
// block calls' rounding is measured against.
struct ReferenceHighpass
{
    double c, x = 0.0, y = 0.0;
    double process (double in)
    {
        y = c * (y + in - x);
        x = in;
        return y;
    }
};

// The pair call stands in for the per-sample calls on the output path: block after block
// (sizes that split the four-sample groups anywhere) its samples stay within 3e-6 of the
// exact recursion on a unit-level signal with a DC offset (one call per sample comes
// within 2e-6), and the state it leaves carries on.
TEST (OnePoleHighpass, PairStaysWithinRoundingOfTheExactRecursion)
{
    juce::Random random (3);
    const size_t n = 48000;
    std::vector<float> left (n), right (n);
    for (size_t i = 0; i < n; ++i)
    {
        left[i] = random.nextFloat() * 1.4f - 1.0f + 0.3f * (float) std::sin (0.001 * (double) i);
        right[i] = random.nextFloat() * 0.2f - 0.5f;
    }

    OnePoleHighpass oneL, oneR, pairL, pairR;
    for (auto* f : { &oneL, &pairL })
        f->prepare (48000.0, 10.0f);
    for (auto* f : { &oneR, &pairR })
        f->prepare (48000.0, 120.0f);
    ReferenceHighpass exactL { (double) oneL.coefficient }, exactR { (double) oneR.coefficient };

    auto byPairL = left, byPairR = right;
    const int sizes[] = { 1, 3, 256, 17, 0, 1000, 6, 64 };
    size_t start = 0;
    double pairError = 0.0, oneError = 0.0;
    for (int k = 0; start < n; ++k)
    {
        const auto count = std::min ((size_t) sizes[k % 8], n - start);
        OnePoleHighpass::processPair (pairL, pairR, byPairL.data() + start, byPairR.data() + start, (int) count);
        for (size_t i = start; i < start + count; ++i)
        {
            const double wantL = exactL.process (left[i]), wantR = exactR.process (right[i]);
            pairError = std::max ({ pairError, std::abs (byPairL[i] - wantL), std::abs (byPairR[i] - wantR) });
            oneError = std::max ({ oneError, std::abs (oneL.process (left[i]) - wantL), std::abs (oneR.process (right[i]) - wantR) });
        }
        start += count;
    }

    EXPECT_LT (pairError, 3.0e-6) << "one call per sample: " << oneError;
    EXPECT_LT (oneError, 2.0e-6);
    EXPECT_NEAR (pairL.previousOutput, oneL.previousOutput, 4.0e-6);
    EXPECT_EQ (pairR.previousInput, oneR.previousInput);
    EXPECT_LT (std::abs (byPairL.back()), 1.5f) << "the offset is being removed";
}

// The split's block call, for an output stage that runs it over a chunk: within 2e-6 of
// the exact split, with the on/off value moving within the block, and its state carries on.
TEST (MonoLowSplit, BlockStaysWithinRoundingOfTheExactSplit)
{
    juce::Random random (8);
    const size_t n = 30000;
    std::vector<float> left (n), right (n), enabled (n);
    for (size_t i = 0; i < n; ++i)
    {
        left[i] = random.nextFloat() * 2.0f - 1.0f;
        right[i] = random.nextFloat() * 2.0f - 1.0f;
        enabled[i] = std::min (1.0f, (float) i / 15000.0f);
    }

    MonoLowSplit block;
    block.prepare (48000.0);
    ReferenceHighpass exact { (double) block.sideFilter.coefficient };
    auto blockLeft = left, blockRight = right;

    const int sizes[] = { 1, 256, 7, 0, 900, 5, 64 };
    size_t start = 0;
    double error = 0.0;
    for (int k = 0; start < n; ++k)
    {
        const auto count = std::min ((size_t) sizes[k % 7], n - start);
        block.processBlock (blockLeft.data() + start, blockRight.data() + start, enabled.data() + start, (int) count);
        for (size_t i = start; i < start + count; ++i)
        {
            const double mid = ((double) left[i] + right[i]) * 0.5;
            double side = ((double) left[i] - right[i]) * 0.5;
            side = side + enabled[i] * (exact.process (side) - side);
            error = std::max ({ error, std::abs (blockLeft[i] - (mid + side)), std::abs (blockRight[i] - (mid - side)) });
        }
        start += count;
    }

    EXPECT_LT (error, 2.0e-6);
    EXPECT_NEAR (block.sideFilter.previousOutput, exact.y, 2.0e-6);
}

// The output stage splits a stream at events and block ends wherever they fall: however
// it is split, the grouped calls give the same samples bit for bit, the split's per-sample
// call included.
TEST (OnePoleHighpass, GroupedCallsGiveTheSameSamplesHoweverTheStreamIsSplit)
{
    juce::Random random (11);
    const size_t n = 4000;
    std::vector<float> left (n), right (n), enabled (n);
    for (size_t i = 0; i < n; ++i)
    {
        left[i] = random.nextFloat() * 2.0f - 0.8f;
        right[i] = random.nextFloat() * 2.0f - 1.1f;
        enabled[i] = i < 1000 ? 1.0f : std::max (0.0f, 1.0f - (float) (i - 1000) / 700.0f);
    }

    const auto run = [&] (std::vector<int> sizes, bool perSampleSplit)
    {
        OnePoleHighpass dcL, dcR;
        dcL.prepare (48000.0, 10.0f);
        dcR.prepare (48000.0, 10.0f);
        MonoLowSplit split;
        split.prepare (48000.0);
        auto l = left, r = right;
        size_t start = 0;
        for (size_t k = 0; start < n; ++k)
        {
            const auto count = std::min ((size_t) sizes[k % sizes.size()], n - start);
            OnePoleHighpass::processPair (dcL, dcR, l.data() + start, r.data() + start, (int) count);
            if (perSampleSplit && k % 2 == 1)
                for (size_t i = start; i < start + count; ++i)
                    split.process (l[i], r[i], enabled[i]);
            else
                split.processBlock (l.data() + start, r.data() + start, enabled.data() + start, (int) count);
            start += count;
        }
        l.insert (l.end(), r.begin(), r.end());
        return l;
    };

    const auto whole = run ({ (int) n }, false);
    for (const auto& [sizes, perSample] : { std::pair { std::vector<int> { 1, 3, 256, 17, 0, 9 }, false },
                                            std::pair { std::vector<int> { 64, 5, 2, 130 }, true },
                                            std::pair { std::vector<int> { 7 }, true } })
    {
        const auto split = run (sizes, perSample);
        for (size_t i = 0; i < whole.size(); ++i)
            ASSERT_EQ (split[i], whole[i]) << "sample " << i << " of the first split of " << sizes[0];
    }
}

// A cutoff that moves every sample, as in a mono-low frequency ramp: every sample starts a
// fresh group, so the split still follows the exact filter with the moving coefficient.
TEST (MonoLowSplit, MovingCutoffStaysWithinRoundingOfTheExactSplit)
{
    juce::Random random (5);
    MonoLowSplit split;
    split.prepare (48000.0);
    ReferenceHighpass exact { 0.0 };
    double error = 0.0;
    for (int i = 0; i < 4800; ++i)
    {
        split.setCutoff (80.0f + 120.0f * (float) i / 4800.0f);
        exact.c = split.sideFilter.coefficient;
        float l = random.nextFloat() * 2.0f - 1.0f, r = random.nextFloat() * 2.0f - 1.0f;
        const double side = ((double) l - r) * 0.5, mid = ((double) l + r) * 0.5;
        const double y = exact.process (side);
        split.process (l, r, 1.0f);
        error = std::max ({ error, std::abs (l - (mid + y)), std::abs (r - (mid - y)) });
    }
    EXPECT_LT (error, 2.0e-6);
}

// The output stage's tail as one pass: the gains, the two blockers and the split give the
// samples of the three passes bit for bit, however the stream is split into blocks,
// including blocks that start or end within a group and a side filter reset on its own.
TEST (MonoLowSplit, OnePassAfterTheBlockersGivesTheSamplesOfTheThreePasses)
{
    juce::Random random (23);
    const size_t n = 5000;
    std::vector<float> left (n), right (n), gains (n);
    for (size_t i = 0; i < n; ++i)
    {
        left[i] = random.nextFloat() * 2.0f - 0.7f;
        right[i] = random.nextFloat() * 2.0f - 1.2f;
        gains[i] = 0.5f + 0.5f * std::sin ((float) i * 0.01f);
    }

    struct Stage
    {
        OnePoleHighpass dcL, dcR;
        MonoLowSplit split;

        Stage()
        {
            dcL.prepare (48000.0, 10.0f);
            dcR.prepare (48000.0, 10.0f);
            split.prepare (48000.0);
        }
    };

    const auto run = [&] (const std::vector<int>& sizes, bool onePass, bool withGains)
    {
        Stage s;
        auto l = left, r = right;
        size_t start = 0;
        for (size_t k = 0; start < n; ++k)
        {
            const auto count = (int) std::min ((size_t) sizes[k % sizes.size()], n - start);
            const float on = k % 3 == 0 ? 1.0f : (k % 3 == 1 ? 0.0f : 0.37f);
            // A side filter reset within a group leaves it out of step with the blockers.
            if (k == 5)
                s.split.reset();
            float* const gl = withGains ? gains.data() + start : nullptr;
            if (onePass)
                EXPECT_TRUE (s.split.processBlockAfterBlockersProbed (s.dcL, s.dcR, gl, l.data() + start, r.data() + start, on, count));
            else
            {
                if (gl != nullptr)
                    for (int i = 0; i < count; ++i)
                    {
                        l[start + (size_t) i] *= gl[i];
                        r[start + (size_t) i] *= gl[i];
                    }
                OnePoleHighpass::processPair (s.dcL, s.dcR, l.data() + start, r.data() + start, count);
                const std::vector<float> onValues ((size_t) std::max (count, 1), on);
                s.split.processBlock (l.data() + start, r.data() + start, onValues.data(), count);
            }
            start += (size_t) count;
        }
        l.insert (l.end(), r.begin(), r.end());
        l.push_back (s.dcL.previousOutput);
        l.push_back (s.split.sideFilter.previousOutput);
        return l;
    };

    for (const bool withGains : { true, false })
        for (const auto& sizes : { std::vector<int> { 64 }, std::vector<int> { 1, 3, 256, 17, 0, 9 }, std::vector<int> { 6, 5, 130, 2 } })
        {
            const auto expected = run (sizes, false, withGains);
            const auto actual = run (sizes, true, withGains);
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ (actual[i], expected[i]) << "value " << i << ", blocks from " << sizes[0] << (withGains ? ", with gains" : "");
        }
}

// The one pass reports whether everything it wrote is finite, wherever in the block a
// NaN or an infinity arrives (the vector groups or the samples before and after them).
TEST (MonoLowSplit, OnePassAfterTheBlockersReportsANonFiniteSample)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const int at : { -1, 0, 1, 2, 5, 37, 62, 63 })
        for (const float bad : { nan, inf, -inf })
            for (const int lead : { 0, 3 })
            {
                OnePoleHighpass dcL, dcR;
                dcL.prepare (48000.0, 10.0f);
                dcR.prepare (48000.0, 10.0f);
                MonoLowSplit split;
                split.prepare (48000.0);
                // A lead-in block leaves the filters part way through a group.
                std::vector<float> l (64, 0.25f), r (64, -0.5f);
                if (lead > 0)
                {
                    ASSERT_TRUE (split.processBlockAfterBlockersProbed (dcL, dcR, nullptr, l.data(), r.data(), 1.0f, lead));
                }
                if (at >= 0)
                    (at % 2 == 0 ? l : r)[(size_t) at] = bad;
                const bool finite = split.processBlockAfterBlockersProbed (dcL, dcR, nullptr, l.data(), r.data(), 1.0f, 64);
                EXPECT_EQ (finite, at < 0) << "bad sample at " << at << ", lead-in " << lead << ", value " << bad;
            }
}
