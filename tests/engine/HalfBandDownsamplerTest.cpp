#include "engine/dsp/HalfBandDownsampler.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

using namespace brennix::engine;

// The voice's decimator must sound like the framework's 2x oversampler it stands in for
// (the same filter, to rounding), and a side carried on from the other's state must
// continue as if it had run itself.
namespace
{
std::vector<float> noise (int n, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<float> v ((size_t) n);

    for (auto& x : v)
        x = 2.0f * random.nextFloat() - 1.0f;

    return v;
}
} // namespace

// Full-scale noise, which drives every stage hard: within 3e-7 of the framework's output
// (some -130 dB), and the pair call gives the per-side calls' samples bit for bit.
TEST (HalfBandDownsampler, MatchesTheFrameworksOversamplerToRounding)
{
    constexpr int block = 256;
    juce::dsp::Oversampling<float> reference (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    reference.initProcessing (block);
    HalfBandDownsampler ours, other;

    juce::AudioBuffer<float> host (2, block), mine (2, block), others (2, block);
    double largest = 0.0;

    for (int b = 0; b < 20; ++b)
    {
        const auto left = noise (2 * block, 10 + b);
        // Quiet stretches let the framework's snap-to-zero act on decaying states.
        auto right = noise (2 * block, 100 + b);

        if (b % 4 == 3)
            std::fill (right.begin(), right.end(), 0.0f);

        juce::dsp::AudioBlock<float> hostBlock (host);
        auto up = reference.processSamplesUp (hostBlock);
        std::copy (left.begin(), left.end(), up.getChannelPointer (0));
        std::copy (right.begin(), right.end(), up.getChannelPointer (1));
        reference.processSamplesDown (hostBlock);

        // Even blocks side by side, odd ones a side at a time, and the other way round in
        // the second decimator: both ways are the same.
        const auto bySides = [&] (HalfBandDownsampler& d, juce::AudioBuffer<float>& out)
        {
            d.process (0, left.data(), out.getWritePointer (0), block);
            d.process (1, right.data(), out.getWritePointer (1), block);
        };
        const auto byPair = [&] (HalfBandDownsampler& d, juce::AudioBuffer<float>& out)
        { d.processPair (left.data(), right.data(), out.getWritePointer (0), out.getWritePointer (1), block); };

        if (b % 2 == 0)
        {
            byPair (ours, mine);
            bySides (other, others);
        }
        else
        {
            bySides (ours, mine);
            byPair (other, others);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
            {
                ASSERT_EQ (mine.getSample (ch, i), others.getSample (ch, i)) << "block " << b << " side " << ch << " sample " << i;
                largest = std::max (largest, (double) std::abs (host.getSample (ch, i) - mine.getSample (ch, i)));
            }
    }

    EXPECT_LT (largest, 3.0e-7);
}

TEST (HalfBandDownsampler, ASideCarriedOnFromTheOthersStateContinuesLikeIt)
{
    constexpr int n = 300;
    const auto first = noise (2 * n, 1);
    const auto second = noise (2 * n, 2);
    HalfBandDownsampler a, b;
    std::vector<float> outA ((size_t) n), outB ((size_t) n), unused ((size_t) n);

    a.process (0, first.data(), outA.data(), n);
    b.process (0, first.data(), unused.data(), n);
    b.copyState (0, 1);

    a.process (0, second.data(), outA.data(), n);
    b.process (1, second.data(), outB.data(), n);

    EXPECT_EQ (outA, outB);
}

// A stream split into blocks of any length, some shorter than the four samples a round
// takes, comes out as it does in one block, by the side calls and by the pair call.
TEST (HalfBandDownsampler, AnySplitIntoBlocksGivesTheSamplesOfOneBlock)
{
    constexpr int n = 700;
    const auto left = noise (2 * n, 3);
    const auto right = noise (2 * n, 4);

    HalfBandDownsampler whole;
    std::vector<float> wholeLeft ((size_t) n), wholeRight ((size_t) n);
    whole.processPair (left.data(), right.data(), wholeLeft.data(), wholeRight.data(), n);

    for (const bool pair : { false, true })
    {
        HalfBandDownsampler split;
        std::vector<float> outLeft ((size_t) n), outRight ((size_t) n);
        const int sizes[] = { 1, 2, 3, 5, 7, 4, 13, 64, 9, 256 };
        for (int start = 0, k = 0; start < n; ++k)
        {
            const int count = std::min (sizes[k % 10], n - start);
            if (pair)
                split.processPair (left.data() + 2 * start, right.data() + 2 * start, outLeft.data() + start,
                                   outRight.data() + start, count);
            else
            {
                split.process (0, left.data() + 2 * start, outLeft.data() + start, count);
                split.process (1, right.data() + 2 * start, outRight.data() + start, count);
            }
            start += count;
        }

        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ (outLeft[(size_t) i], wholeLeft[(size_t) i]) << (pair ? "pair" : "sides") << ", sample " << i;
            ASSERT_EQ (outRight[(size_t) i], wholeRight[(size_t) i]) << (pair ? "pair" : "sides") << ", sample " << i;
        }
    }
}
