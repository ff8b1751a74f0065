#include <gtest/gtest.h>

#include "engine/fx/BitCrusher.h"
#include "engine/math/FloatBits.h"
#include "support/Analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace brennix::engine;

namespace
{
constexpr double pi = 3.141592653589793;

BitCrusher makeCrusher (double sampleRate, float bits, float rate, float mix, float jitter = 0.0f, bool dither = false)
{
    BitCrusher c;
    c.prepare (sampleRate);
    c.enabled = true;
    c.bits = bits;
    c.rate = rate;
    c.mix = mix;
    c.jitter = jitter;
    c.dither = dither;
    return c;
}

std::vector<float> sine (double sampleRate, double hz, float amplitude, int n)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = amplitude * (float) std::sin (2.0 * pi * hz * i / sampleRate);
    return v;
}

// Runs the same signal on both sides; returns the left output.
std::vector<float> run (BitCrusher& c, const std::vector<float>& input)
{
    std::vector<float> out (input.size());
    for (size_t i = 0; i < input.size(); ++i)
    {
        float l = input[i], r = input[i];
        c.process (l, r);
        out[i] = l;
    }
    return out;
}
} // namespace

TEST (BitCrusher, FourBitsAtFullRateGivesMultiplesOfAnEighth)
{
    juce::ScopedNoDenormals noDenormals;
    struct Case { double sampleRate; float rate; };
    for (const auto& c : { Case { 44100.0, 44100.0f }, Case { 48000.0, 96000.0f }, Case { 96000.0, 96000.0f } })
    {
        auto crusher = makeCrusher (c.sampleRate, 4.0f, c.rate, 1.0f);
        const auto input = sine (c.sampleRate, 437.0, 0.9f, 4000);
        const auto out = run (crusher, input);

        int distinct = 0;
        for (size_t i = 0; i < out.size(); ++i)
        {
            const float steps = out[i] / 0.125f;
            ASSERT_EQ (steps, std::round (steps)) << c.sampleRate << " Hz, sample " << i << " = " << out[i];
            ASSERT_LE (std::abs (out[i] - input[i]), 0.0625f + 1.0e-6f) << "every sample is requantised";
            distinct += (i > 0 && out[i] != out[i - 1]) ? 1 : 0;
        }
        EXPECT_GT (distinct, 50);
    }
}

TEST (BitCrusher, QuantisesHalfStepsAwayFromZero)
{
    auto c = makeCrusher (44100.0, 4.0f, 44100.0f, 1.0f);
    struct Case { float in, out; };
    for (const auto& k : { Case { 0.3f, 0.25f }, Case { 0.07f, 0.125f }, Case { -0.07f, -0.125f }, Case { 0.0625f, 0.125f },
                           Case { -0.0625f, -0.125f }, Case { 0.05f, 0.0f }, Case { 1.5f, 1.0f }, Case { -3.0f, -1.0f } })
    {
        float state = 0.0f;
        EXPECT_EQ (c.quantise (k.in, state), k.out) << k.in;
    }
}

// The rounding runs without the library call; it must round as std::round does, sign of
// zero included, at every word length (whole or not), at and beside the half steps, and far
// beyond full scale.
TEST (BitCrusher, QuantiseRoundsAsTheLibraryDoesBitForBit)
{
    for (float bits : { 4.0f, 6.0f, 10.0f, 12.5f, 16.0f })
    {
        auto c = makeCrusher (44100.0, bits, 44100.0f, 1.0f);
        const float step = 1.0f / std::exp2 (bits - 1.0f);
        std::vector<float> inputs { 0.0f, -0.0f, 1.0e-30f, -1.0e-30f, 3.0e7f, -3.0e7f, 1.0e30f, -1.0e30f };
        for (double x = -1.3; x <= 1.3; x += 0.0000377)
            inputs.push_back ((float) x);
        for (int k = -40; k <= 40; ++k)
            for (float half : { (k + 0.5f) * step, -(k + 0.5f) * step })
                for (float v : { half, std::nextafter (half, 0.0f), std::nextafter (half, 2.0f * half) })
                    inputs.push_back (v);

        for (float x : inputs)
        {
            float state = 0.0f;
            const float expected = std::clamp (std::round (x / step) * step, -1.0f, 1.0f);
            ASSERT_EQ (floatBits (c.quantise (x, state)), floatBits (expected)) << bits << " bits, " << x;
        }
    }
}

TEST (BitCrusher, HalfRateHoldsEachValueForTwoSamples)
{
    juce::ScopedNoDenormals noDenormals;
    // Also at a sample rate of 0, which must behave as 44100 Hz.
    for (double sr : { 44100.0, 0.0 })
    {
        auto c = makeCrusher (sr, 16.0f, 22050.0f, 1.0f);
        const auto input = sine (44100.0, 1000.0, 0.8f, 2000);
        const auto out = run (c, input);

        EXPECT_EQ (out[0], 0.0f) << sr;
        for (size_t i = 1; i + 1 < out.size(); i += 2)
        {
            ASSERT_EQ (out[i], out[i + 1]) << sr << " Hz, pair at " << i;
            ASSERT_NEAR (out[i], input[i], 1.0e-4f) << sr;
        }
        EXPECT_EQ (c.getSampleRate(), 44100.0);
    }
}

TEST (BitCrusher, JitterVariesTheHoldTimeAroundItsNominalLength)
{
    juce::ScopedNoDenormals noDenormals;
    // 4410 Hz at 44.1 kHz holds for 10 samples; full jitter moves each step of the clock
    // by up to 75 % either way.
    auto c = makeCrusher (44100.0, 16.0f, 4410.0f, 1.0f, 1.0f);
    const auto out = run (c, sine (44100.0, 31.0, 0.9f, 44100));

    std::vector<int> intervals;
    int last = -1;
    for (int i = 1; i < (int) out.size(); ++i)
        if (out[(size_t) i] != out[(size_t) i - 1])
        {
            if (last >= 0)
                intervals.push_back (i - last);
            last = i;
        }

    ASSERT_GT (intervals.size(), 3000u);
    const auto [lo, hi] = std::minmax_element (intervals.begin(), intervals.end());
    double mean = 0.0;
    for (int v : intervals)
        mean += v;
    mean /= (double) intervals.size();
    EXPECT_NEAR (mean, 10.0, 0.5);
    EXPECT_LT (*lo, 10);
    EXPECT_GT (*hi, 10);
    EXPECT_GE (*lo, 6) << "at most 1.75 steps of 0.1 per sample";
    EXPECT_LE (*hi, 40) << "at least 0.25 steps of 0.1 per sample";

    // prepare restarts the noise, so the same input gives the same output again.
    c.prepare (44100.0);
    const auto again = run (c, sine (44100.0, 31.0, 0.9f, 44100));
    EXPECT_EQ (again, out);
}

TEST (BitCrusher, DitherVariesAConstantButStaysWithinOneAndAHalfSteps)
{
    juce::ScopedNoDenormals noDenormals;
    auto c = makeCrusher (44100.0, 6.0f, 44100.0f, 1.0f, 0.0f, true);
    const float step = 1.0f / 32.0f;
    const std::vector<float> input (10000, 0.2f);
    const auto out = run (c, input);

    int changes = 0;
    double sum = 0.0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        ASSERT_LT (std::abs (out[i] - 0.2f), 1.5f * step) << i;
        changes += (i > 0 && out[i] != out[i - 1]) ? 1 : 0;
        sum += out[i];
    }
    EXPECT_GT (changes, 1000);
    EXPECT_NEAR (sum / (double) out.size(), 0.2, 0.002) << "dither keeps the average level";
}

TEST (BitCrusher, SixteenBitsAtHalfMixStaysWithinHalfAStepTimesTheMix)
{
    juce::ScopedNoDenormals noDenormals;
    auto c = makeCrusher (48000.0, 16.0f, 96000.0f, 0.5f);
    const auto input = sine (48000.0, 997.0, 0.7f, 8000);
    const auto out = run (c, input);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_LE (std::abs (out[i] - input[i]), 0.5f / 32768.0f * 0.5f + 1.0e-7f) << i;
}

TEST (BitCrusher, OffOrMixZeroStopsTheClockAndKeepsTheHeldValue)
{
    // 11025 Hz at 44.1 kHz: the clock moves a quarter of a hold per sample.
    auto c = makeCrusher (44100.0, 8.0f, 11025.0f, 1.0f);
    const auto first = run (c, std::vector<float> (25, 0.5f));
    const float held = first.back();
    EXPECT_NEAR (held, 0.5f, 1.0f / 128.0f);

    c.enabled = false;
    EXPECT_EQ (run (c, std::vector<float> (100, -0.3f)).back(), -0.3f);
    c.enabled = true;
    c.mix = 0.0f;
    EXPECT_EQ (run (c, std::vector<float> (100, -0.3f)).back(), -0.3f);
    c.mix = 1.0f;

    // 25 samples left the clock a quarter into a hold; it resumes from there.
    const auto after = run (c, std::vector<float> (4, -0.3f));
    EXPECT_EQ (after[0], held);
    EXPECT_EQ (after[1], held);
    EXPECT_NEAR (after[2], -0.3f, 1.0f / 128.0f);
}

TEST (BitCrusher, BlocksGiveTheSamplesOfOnePairAtATime)
{
    const double sr = 48000.0;
    const auto input = sine (sr, 330.0, 0.9f, 6000);
    auto bySample = makeCrusher (sr, 6.0f, 7000.0f, 0.8f, 0.6f, true);
    auto byBlock = makeCrusher (sr, 6.0f, 7000.0f, 0.8f, 0.6f, true);

    std::vector<float> aL = input, aR (input.size()), bL = input, bR (input.size());
    for (size_t i = 0; i < input.size(); ++i)
        aR[i] = bR[i] = -0.5f * input[i];

    const int sizes[] = { 1, 256, 5, 999 };
    size_t start = 0;
    for (int k = 0; start < input.size(); ++k)
    {
        if (k == 4)
            bySample.bits = byBlock.bits = 9.0f;
        const auto count = std::min ((size_t) sizes[k % 4], input.size() - start);
        for (size_t i = start; i < start + count; ++i)
            bySample.process (aL[i], aR[i]);
        byBlock.processBlock (bL.data() + start, bR.data() + start, (int) count);
        start += count;
    }

    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_EQ (aL[i], bL[i]) << i;
        ASSERT_EQ (aR[i], bR[i]) << i;
    }
}

// The block path without dither quantises a stretch's samples in lanes, all of them when
// holds are dense and only the held ones, packed, when they are sparse: at mix 1 each output
// must be quantise's value of its hold moment's input bit for bit, sign of zero, half
// steps, values far beyond full scale and non-finite input included.
TEST (BitCrusher, BlockQuantisesAsQuantiseDoesBitForBit)
{
    struct Case { const char* name; float rate; size_t period; };
    const Case cases[] = {
        { "a hold every sample", 96000.0f, 1 },
        { "a hold every fourth sample", 12000.0f, 4 },
        { "a hold every sixteenth sample", 3000.0f, 16 },
    };

    for (const auto& hold : cases)
        for (float bits : { 4.0f, 10.0f, 12.5f, 16.0f })
        {
            const float step = 1.0f / std::exp2 (bits - 1.0f);
            std::vector<float> inputs { 0.0f, -0.0f, 1.0e-30f, -1.0e-30f, 3.0e7f, -3.0e7f, 1.0e30f, -1.0e30f, 3.0e38f,
                                        -3.0e38f, INFINITY, -INFINITY, NAN, 0.3f };
            for (double x = -1.3; x <= 1.3; x += 0.000377)
                inputs.push_back ((float) x);
            for (int k = -40; k <= 40; ++k)
                for (float half : { (k + 0.5f) * step, -(k + 0.5f) * step })
                    for (float v : { half, std::nextafter (half, 0.0f), std::nextafter (half, 2.0f * half) })
                        inputs.push_back (v);
            // With sparse holds every input must land on one: each repeated over a period.
            std::vector<float> held;
            for (float v : inputs)
                held.insert (held.end(), hold.period, v);

            auto c = makeCrusher (48000.0, bits, hold.rate, 1.0f);
            auto reference = makeCrusher (48000.0, bits, hold.rate, 1.0f);
            std::vector<float> left = held, right (held.rbegin(), held.rend());
            c.processBlock (left.data(), right.data(), (int) held.size());

            // The clock reaches a hold moment on the last sample of each period; before the
            // first one the held value is 0. Mix 1 adds the dry input times 0, which turns an
            // infinite input into NaN.
            float state = 0.0f;
            auto expected = [&] (const std::vector<float>& x, size_t i)
            {
                const float h = i + 1 < hold.period ? 0.0f : reference.quantise (x[(i + 1) / hold.period * hold.period - 1], state);
                return h * 1.0f + x[i] * 0.0f;
            };
            const std::vector<float> reversed (held.rbegin(), held.rend());
            for (size_t i = 0; i < held.size(); ++i)
            {
                ASSERT_EQ (floatBits (left[i]), floatBits (expected (held, i))) << hold.name << ", " << bits << " bits, " << held[i];
                ASSERT_EQ (floatBits (right[i]), floatBits (expected (reversed, i)))
                    << hold.name << ", " << bits << " bits, " << reversed[i];
            }
        }
}

// Without dither, at hold rates from sparse to every sample, with and without jitter, the
// block path must give the samples of one pair at a time.
TEST (BitCrusher, BlocksWithoutDitherGiveTheSamplesOfOnePairAtATime)
{
    const double sr = 48000.0;
    const auto input = sine (sr, 330.0, 0.9f, 6000);
    // Word lengths at the ends and between, each with its own mix.
    const struct
    {
        float bits, mix;
    } words[] = { { 8.0f, 0.8f }, { 4.0f, 1.0f }, { 16.0f, 0.3f } };
    for (const auto& word : words)
    for (float rate : { 100.0f, 3000.0f, 16000.0f, 22050.0f, 47000.0f, 96000.0f })
        for (float jitter : { 0.0f, 0.4f, 1.0f })
        {
            auto bySample = makeCrusher (sr, word.bits, rate, word.mix, jitter);
            auto byBlock = makeCrusher (sr, word.bits, rate, word.mix, jitter);

            std::vector<float> aL = input, aR (input.size()), bL = input, bR (input.size());
            for (size_t i = 0; i < input.size(); ++i)
                aR[i] = bR[i] = -0.5f * input[i];

            const int sizes[] = { 1, 256, 5, 999, 64, 65, 8 };
            size_t start = 0;
            for (int k = 0; start < input.size(); ++k)
            {
                if (k == 4)
                    bySample.bits = byBlock.bits = 11.5f;
                const auto count = std::min ((size_t) sizes[k % 7], input.size() - start);
                for (size_t i = start; i < start + count; ++i)
                    bySample.process (aL[i], aR[i]);
                byBlock.processBlock (bL.data() + start, bR.data() + start, (int) count);
                start += count;
            }

            for (size_t i = 0; i < input.size(); ++i)
            {
                ASSERT_EQ (aL[i], bL[i]) << word.bits << " bits, " << rate << " Hz, jitter " << jitter << ", sample " << i;
                ASSERT_EQ (aR[i], bR[i]) << word.bits << " bits, " << rate << " Hz, jitter " << jitter << ", sample " << i;
            }
        }
}
