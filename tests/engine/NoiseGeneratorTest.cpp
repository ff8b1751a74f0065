/*
 * Tests a seeded noise generator whose colours 0, 1 and 2 are white, pink and brown. It checks
 * that the first white sample follows from the seed and that prepare replays the same noise. It
 * also checks that the two seeds give uncorrelated channels, that levels stay bounded, that
 * spectral slopes match, and that unknown colours give silence. The remaining tests check that the
 * two-generator block draw gives bit-identical samples to single draws, even after copies,
 * re-prepares or colour changes between draws. Spectral slopes come from an averaged Hann-windowed
 * FFT, with the mean density taken over bin ranges.
 */
#include <gtest/gtest.h>

#include "engine/dsp/NoiseGenerator.h"
#include "support/Analysis.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace brennix::engine;

namespace
{
using namespace brennix::test;

// bandDb turns bins into hertz with this rate, so every spectrum it reads must come from a
// generator prepared at 48 kHz.
constexpr double hostRate = 48000.0;
// Each channel gets its own seed; the first test checks the first sample each one gives.
constexpr std::uint32_t leftSeed = 0xa1b2c3d4u;
constexpr std::uint32_t rightSeed = 0xd4c3b2a1u;

// Draws one sample per element through nextSample, the per-sample path the block draw is compared
// against.
std::vector<float> render (NoiseGenerator& noise, int count)
{
    std::vector<float> out ((size_t) count);
    for (auto& v : out)
        v = noise.nextSample();
    return out;
}

// Prepares the generator before setting its colour; the seed and rate default to the left channel
// at the host rate.
NoiseGenerator makeNoise (int colour, std::uint32_t seed = leftSeed, double rate = hostRate)
{
    NoiseGenerator noise;
    noise.prepare (rate, seed);
    noise.setColour (colour);
    return noise;
}

// Averaged power spectral density (Hann-windowed 4096-point frames), per bin.
std::vector<double> averagedSpectrum (const std::vector<float>& x)
{
    // Order 12 gives 4096-point frames. The buffer holds twice that many floats because the
    // frequency-only transform works in place over 2·size floats.
    constexpr int order = 12, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<double> sum ((size_t) size / 2, 0.0);
    std::vector<float> frame ((size_t) size * 2);
    int frames = 0;
    // Frames do not overlap, and any trailing partial frame is dropped.
    for (size_t start = 0; start + size <= x.size(); start += size)
    {
        // The transform leaves scratch data in the upper half, so each frame is cleared before
        // windowing.
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            frame[(size_t) i] = x[start + (size_t) i] * (float) (0.5 - 0.5 * std::cos (6.283185307179586 * i / size));
        fft.performFrequencyOnlyForwardTransform (frame.data());
        // Only the first size/2 bins, up to Nyquist, are kept as power.
        for (int i = 0; i < size / 2; ++i)
            sum[(size_t) i] += (double) frame[(size_t) i] * frame[(size_t) i];
        ++frames;
    }
    // Dividing by at least one keeps input shorter than one frame from dividing by zero; such
    // input gives all-zero density.
    for (auto& s : sum)
        s /= std::max (frames, 1);
    return sum;
}

// Mean density between two frequencies, in dB.
double bandDb (const std::vector<double>& psd, double fromHz, double toHz)
{
    // Each bin spans 48000 / 4096 = 11.71875 Hz. For 250–500 Hz the loop runs from bin ceil(21.33)
    // = 22 to floor(42.67) = 42, which is 21 bins; 4–8 kHz covers bins 342 to 682.
    const double binHz = hostRate / (double) (psd.size() * 2);
    double sum = 0.0;
    int n = 0;
    for (int i = (int) std::ceil (fromHz / binHz); i <= (int) std::floor (toHz / binHz); ++i, ++n)
        sum += psd[(size_t) i];
    // The power is averaged linearly before the logarithm; an empty range gives log10(0), negative
    // infinity.
    return 10.0 * std::log10 (sum / std::max (n, 1));
}
} // namespace

TEST (NoiseGenerator, FirstWhiteSampleFollowsFromTheSeed)
{
    // One xorshift (13, 17, 5) step: 0xa1b2c3d4 -> 0xc0cfd930, 0xd4c3b2a1 -> 0xf06fbeaa,
    // read as signed 32-bit integers and scaled by 2^-31.
    auto left = makeNoise (0, leftSeed);
    // The first white sample depends only on the seed, so both expected values are fixed.
    auto right = makeNoise (0, rightSeed);
    EXPECT_NEAR (left.nextSample(), -1060120272.0 / 2147483648.0, 1.0e-7);
    EXPECT_NEAR (right.nextSample(), -261112150.0 / 2147483648.0, 1.0e-7);
}

// Re-preparing with the same seed must reset the filter memories too, or the pink and brown runs
// would differ from their first 5000 samples.
TEST (NoiseGenerator, PrepareReplaysTheSameNoise)
{
    for (int colour : { 0, 1, 2 })
    {
        auto noise = makeNoise (colour);
        const auto first = render (noise, 5000);
        noise.prepare (hostRate, leftSeed);
        const auto second = render (noise, 5000);
        EXPECT_EQ (first, second) << "colour " << colour;
    }
}

// The normalized correlation over 200000 samples must stay under 0.02 for white and pink noise.
TEST (NoiseGenerator, LeftAndRightAreUncorrelated)
{
    for (int colour : { 0, 1 })
    {
        auto left = makeNoise (colour, leftSeed);
        auto right = makeNoise (colour, rightSeed);
        const auto l = render (left, 200000);
        const auto r = render (right, 200000);
        double lr = 0.0, ll = 0.0, rr = 0.0;
        for (size_t i = 0; i < l.size(); ++i)
        {
            lr += (double) l[i] * r[i];
            ll += (double) l[i] * l[i];
            rr += (double) r[i] * r[i];
        }
        EXPECT_LT (std::abs (lr / std::sqrt (ll * rr)), 0.02) << "colour " << colour;
    }
}

// The three rates give 661500, 1440000 and 5760000 draws. The RMS floor keeps a generator that
// decays to silence from passing the peak bound.
TEST (NoiseGenerator, BrownStaysWithinOneForTenSeconds)
{
    for (double rate : { 22050.0, 48000.0, 192000.0 })
    {
        auto noise = makeNoise (2, leftSeed, rate);
        // The voice draws three samples per host sample.
        const auto out = render (noise, (int) (rate * 10.0) * 3);
        const Span s { out.data(), (int) out.size() };
        EXPECT_LE (peak (s), 1.0f) << rate << " Hz";
        EXPECT_EQ (countNonFinite (s), 0);
        EXPECT_GT (rms (s), 0.01f) << "brown noise went quiet at " << rate << " Hz";
    }
}

// The test renders 4096·400 samples, about 34 s at 48 kHz, and averages 400 frames. Pink at -3 dB
// per octave gives -12 dB over four octaves; brown at -6 dB per octave gives -24 dB.
TEST (NoiseGenerator, ColoursHaveTheirSlopes)
{
    // Density change over the four octaves from 250 .. 500 Hz to 4 .. 8 kHz.
    struct Case { const char* name; int colour; double fourOctavesDb; double tolerance; };
    const Case cases[] = {
        { "white is flat", 0, 0.0, 1.0 },
        { "pink falls 3 dB per octave", 1, -12.0, 1.5 },
        { "brown falls 6 dB per octave", 2, -24.0, 2.0 },
    };
    for (const auto& c : cases)
    {
        auto noise = makeNoise (c.colour);
        const auto psd = averagedSpectrum (render (noise, 4096 * 400));
        const double change = bandDb (psd, 4000.0, 8000.0) - bandDb (psd, 250.0, 500.0);
        EXPECT_NEAR (change, c.fourOctavesDb, c.tolerance) << c.name;
    }
}

// Each colour renders 480000 samples, 10 s at 48 kHz. White noise must reach 0.5 RMS, while the
// coloured noises need only 0.05.
TEST (NoiseGenerator, LevelsStayBoundedAndUnknownColoursAreSilent)
{
    // Pink and brown noise wander slowly, so their means over 10 s stray further from 0.
    struct Case { int colour; float maxPeak; float minRms; double dcTolerance; };
    for (const Case c : { Case { 0, 1.0f, 0.5f, 0.005 }, Case { 1, 1.0f, 0.05f, 0.03 }, Case { 2, 1.0f, 0.05f, 0.06 } })
    {
        auto noise = makeNoise (c.colour);
        const auto out = render (noise, 480000);
        const Span s { out.data(), (int) out.size() };
        EXPECT_LE (peak (s), c.maxPeak) << "colour " << c.colour;
        EXPECT_GT (rms (s), c.minRms) << "colour " << c.colour;
        EXPECT_NEAR (dcOffset (s), 0.0, c.dcTolerance) << "colour " << c.colour;
    }
    // Colours outside 0–2 must give an all-zero output.
    for (int colour : { -1, 3, 99 })
    {
        auto noise = makeNoise (colour);
        const auto out = render (noise, 1000);
        EXPECT_EQ (peak ({ out.data(), (int) out.size() }), 0.0f) << "colour " << colour;
    }
}

// The two-generator block draw must give exactly the samples that nextSample gives,
// for every colour pair and block length, and leave both generators where nextSample
// would have: a later single draw continues the same sequence.
TEST (NoiseGenerator, BlockDrawOfTwoMatchesSingleDrawsBitForBit)
{
    // Each case pairs a left and right colour, including mixed pairs and the unknown colour 3, so
    // the block draw must handle a pair whose colours differ.
    struct Case
    {
        int leftColour, rightColour;
    };

    const Case cases[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 0, 1 }, { 2, 1 }, { 3, 3 }, { 1, 3 } };

    for (const auto& c : cases)
    {
        for (const int blockLength : { 1, 3, 8 })
        {
            SCOPED_TRACE (testing::Message() << "colours " << c.leftColour << "/" << c.rightColour << ", blocks of " << blockLength);

            auto blockLeft = makeNoise (c.leftColour, leftSeed);
            auto blockRight = makeNoise (c.rightColour, rightSeed);
            auto singleLeft = makeNoise (c.leftColour, leftSeed);
            auto singleRight = makeNoise (c.rightColour, rightSeed);

            std::vector<float> l ((size_t) blockLength), r ((size_t) blockLength);
            int mismatches = 0;

            // With 3000 / blockLength blocks, lengths 1, 3 and 8 each draw exactly 3000 samples
            // per channel.
            for (int block = 0; block < 3000 / blockLength; ++block)
            {
                NoiseGenerator::nextSamples (blockLeft, blockRight, l.data(), r.data(), blockLength);

                for (int i = 0; i < blockLength; ++i)
                {
                    const float expectedLeft = singleLeft.nextSample();
                    const float expectedRight = singleRight.nextSample();
                    // memcmp compares bit patterns, so a sign-of-zero difference or a NaN still
                    // counts as a mismatch.
                    mismatches += std::memcmp (&expectedLeft, &l[(size_t) i], sizeof (float)) != 0;
                    mismatches += std::memcmp (&expectedRight, &r[(size_t) i], sizeof (float)) != 0;
                }
            }

            EXPECT_EQ (mismatches, 0);

            // One more single draw from each generator shows the block draw left its state where
            // the single draws would have.
            const float nextLeft = blockLeft.nextSample(), expectedNextLeft = singleLeft.nextSample();
            const float nextRight = blockRight.nextSample(), expectedNextRight = singleRight.nextSample();
            EXPECT_EQ (std::memcmp (&nextLeft, &expectedNextLeft, sizeof (float)), 0);
            EXPECT_EQ (std::memcmp (&nextRight, &expectedNextRight, sizeof (float)), 0);
        }
    }
}

// The pink output adds its eight terms in pairs, as the vector lanes do, not left to
// right: the sum may move by float rounding only. Against the same filter states
// summed in double over a long run the output stays within 3e-7.
TEST (NoiseGenerator, PinkSumStaysWithinRoundingOfTheExactSum)
{
    // The white generator on the same seed draws the pink one's white values.
    auto noise = makeNoise (1);
    // Both generators use the default seed, so each white sample equals the white value the pink
    // generator draws at the same step.
    auto white = makeNoise (0);
    float b[7] = {};
    double worst = 0.0;

    // The run lasts 30 s, 1440000 samples, long enough for rounding drift in the filter states to
    // show if it builds up.
    for (int i = 0; i < 30 * (int) hostRate; ++i)
    {
        const float w = white.nextSample();
        // This reproduces the pink recursion in float, but sums its terms in double for the
        // reference.
        b[0] = 0.99886f * b[0] + 0.0555179f * w;
        b[1] = 0.99332f * b[1] + 0.0750759f * w;
        b[2] = 0.969f * b[2] + 0.153852f * w;
        b[3] = 0.8665f * b[3] + 0.3104856f * w;
        b[4] = 0.55f * b[4] + 0.5329522f * w;
        b[5] = -0.7616f * b[5] - 0.016898f * w;
        double exact = 0.5362 * (double) w;
        for (const float term : b)
            exact += (double) term;
        exact *= 0.11;
        // b[6] is updated after the sum, so each sum uses the b[6] of the previous sample. This
        // order must match the generator's.
        b[6] = 0.115926f * w;

        worst = std::max (worst, std::abs ((double) noise.nextSample() - exact));
    }
    EXPECT_LT (worst, 3.0e-7);
}

// After a pink two-generator draw the pair keeps its filter states in the draw's own
// layout until something else touches them. Whatever comes between block draws (single
// draws, a colour change and back, a copy, a prepare, a generator going away), both
// generators must go on exactly as a pair drawn one sample at a time.
TEST (NoiseGenerator, PinkPairStatesSurviveWhatComesBetweenBlockDraws)
{
    // Names the operation applied to the block pair between paired draws, while the single-draw
    // references take the matching step.
    enum class Between { nothing, singleDraws, whiteAndBack, copyOfLeft, copyOfRight, assignedOver, prepareRight, swappedPair };

    struct Case
    {
        const char* name;
        Between between;
    };

    const Case cases[] = {
        { "block draws only", Between::nothing },
        { "single draws of both", Between::singleDraws },
        { "a white block and back to pink", Between::whiteAndBack },
        { "the left replaced by its copy", Between::copyOfLeft },
        { "the right replaced by its copy", Between::copyOfRight },
        { "a paired generator assigned over another paired one", Between::assignedOver },
        { "the right prepared again", Between::prepareRight },
        { "the pair drawn the other way round", Between::swappedPair },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto blockLeft = makeNoise (1, leftSeed);
        auto blockRight = makeNoise (1, rightSeed);
        auto singleLeft = makeNoise (1, leftSeed);
        auto singleRight = makeNoise (1, rightSeed);
        int mismatches = 0;

        const auto same = [] (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; };
        // Draws three samples from a pair at once and compares each one, bit for bit, with single
        // draws from the reference generators.
        const auto blockDraw = [&] (NoiseGenerator& l, NoiseGenerator& r, NoiseGenerator& expectedL, NoiseGenerator& expectedR)
        {
            float lo[3], ro[3];
            NoiseGenerator::nextSamples (l, r, lo, ro, 3);

            for (int i = 0; i < 3; ++i)
            {
                mismatches += same (lo[i], expectedL.nextSample()) ? 0 : 1;
                mismatches += same (ro[i], expectedR.nextSample()) ? 0 : 1;
            }
        };

        // Runs 50 rounds; in each, a paired draw is followed by the case's intervening operation.
        for (int round = 0; round < 50; ++round)
        {
            blockDraw (blockLeft, blockRight, singleLeft, singleRight);

            switch (c.between)
            {
                case Between::nothing:
                    break;

                case Between::singleDraws:
                    mismatches += same (blockLeft.nextSample(), singleLeft.nextSample()) ? 0 : 1;
                    mismatches += same (blockRight.nextSample(), singleRight.nextSample()) ? 0 : 1;
                    break;

                // The reference generators change colour too, so both sides switch to white and
                // back to pink at the same point.
                case Between::whiteAndBack:
                    blockLeft.setColour (0);
                    blockRight.setColour (0);
                    singleLeft.setColour (0);
                    singleRight.setColour (0);
                    blockDraw (blockLeft, blockRight, singleLeft, singleRight);
                    blockLeft.setColour (1);
                    blockRight.setColour (1);
                    singleLeft.setColour (1);
                    singleRight.setColour (1);
                    break;

                case Between::copyOfLeft:
                {
                    // Copy-constructing and assigning back must preserve the filter state the
                    // paired draw left behind.
                    const NoiseGenerator copy (blockLeft);
                    blockLeft = copy;
                    break;
                }

                case Between::copyOfRight:
                {
                    // The heap copy sits at a different address. It is drawn paired with the left
                    // in place of blockRight, then assigned back, which brings blockRight level
                    // with singleRight.
                    auto copy = std::make_unique<NoiseGenerator> (blockRight);
                    blockDraw (blockLeft, *copy, singleLeft, singleRight);
                    blockRight = *copy;
                    break;
                }

                case Between::assignedOver:
                {
                    // This second pair is block-drawn first, so otherLeft holds paired state of
                    // its own before blockLeft's state is assigned over it.
                    auto otherLeft = makeNoise (1, 7u), otherRight = makeNoise (1, 11u);
                    float lo[3], ro[3];
                    NoiseGenerator::nextSamples (otherLeft, otherRight, lo, ro, 3);
                    otherLeft = blockLeft;
                    blockDraw (otherLeft, blockRight, singleLeft, singleRight);
                    blockLeft = otherLeft;
                    break;
                }

                case Between::prepareRight:
                    // Both right generators restart from the seed while the left ones continue, so
                    // the pair mixes fresh and advanced states.
                    blockRight.prepare (hostRate, rightSeed);
                    singleRight.prepare (hostRate, rightSeed);
                    break;

                case Between::swappedPair:
                    // Passing the right generator as the first argument checks that a pair's role
                    // in the call does not matter.
                    blockDraw (blockRight, blockLeft, singleRight, singleLeft);
                    break;
            }
        }

        EXPECT_EQ (mismatches, 0);
    }
}
