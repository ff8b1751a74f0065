#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/OnePoleHighpass.h"
#include "support/Analysis.h"
#include "support/FilterMeasure.h"

#include <cmath>
#include <limits>
#include <vector>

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
            EXPECT_EQ (peak ({ right.data(), n }), 0.0f) << c.name;
    }
}

// The pair call stands in for the per-sample calls on the output path, so it
// must give the same samples and leave the same state, block after block.
TEST (OnePoleHighpass, PairGivesTheSamplesOfOneCallPerSample)
{
    juce::Random random (3);
    std::vector<float> left (5000), right (5000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = random.nextFloat() * 2.0f - 1.0f + 0.3f;
        right[i] = random.nextFloat() * 0.2f - 0.5f;
    }

    OnePoleHighpass oneL, oneR, pairL, pairR;
    for (auto* f : { &oneL, &pairL })
        f->prepare (48000.0, 10.0f);
    for (auto* f : { &oneR, &pairR })
        f->prepare (48000.0, 120.0f);

    auto byPairL = left, byPairR = right;
    const int sizes[] = { 1, 3, 256, 17, 0, 1000 };
    size_t start = 0;
    for (int k = 0; start < left.size(); ++k)
    {
        const auto count = std::min ((size_t) sizes[k % 6], left.size() - start);
        for (size_t i = start; i < start + count; ++i)
        {
            left[i] = oneL.process (left[i]);
            right[i] = oneR.process (right[i]);
        }
        OnePoleHighpass::processPair (pairL, pairR, byPairL.data() + start, byPairR.data() + start, (int) count);
        start += count;
    }

    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_EQ (byPairL[i], left[i]) << "sample " << i;
        ASSERT_EQ (byPairR[i], right[i]) << "sample " << i;
    }
    EXPECT_EQ (pairL.previousOutput, oneL.previousOutput);
    EXPECT_EQ (pairR.previousInput, oneR.previousInput);
    EXPECT_LT (std::abs (left.back()), 1.5f) << "the offset is being removed";
}

// The split's block call, for an output stage that runs it over a chunk: the samples and
// state of one call per sample, with the on/off value moving within the block.
TEST (MonoLowSplit, BlockGivesTheSamplesOfOneCallPerSample)
{
    juce::Random random (8);
    std::vector<float> left (3000), right (3000), enabled (3000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = random.nextFloat() * 2.0f - 1.0f;
        right[i] = random.nextFloat() * 2.0f - 1.0f;
        enabled[i] = std::min (1.0f, (float) i / 1500.0f);
    }

    MonoLowSplit one, block;
    one.prepare (48000.0);
    block.prepare (48000.0);
    auto blockLeft = left, blockRight = right;

    const int sizes[] = { 1, 256, 7, 0, 900 };
    size_t start = 0;
    for (int k = 0; start < left.size(); ++k)
    {
        const auto count = std::min ((size_t) sizes[k % 5], left.size() - start);
        for (size_t i = start; i < start + count; ++i)
            one.process (left[i], right[i], enabled[i]);
        block.processBlock (blockLeft.data() + start, blockRight.data() + start, enabled.data() + start, (int) count);
        start += count;
    }

    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_EQ (blockLeft[i], left[i]) << "sample " << i;
        ASSERT_EQ (blockRight[i], right[i]) << "sample " << i;
    }
    EXPECT_EQ (block.sideFilter.previousOutput, one.sideFilter.previousOutput);
}
