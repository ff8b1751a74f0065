#include "engine/HalfBandDownsampler.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

// The voice's decimator must sound exactly like the framework's 2x oversampler it
// stands in for (same latency report, same filter), and a side carried on from the
// other's state must continue as if it had run itself.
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

TEST (HalfBandDownsampler, MatchesTheFrameworksOversamplerBitForBit)
{
    constexpr int block = 256;
    juce::dsp::Oversampling<float> reference (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    reference.initProcessing (block);
    HalfBandDownsampler ours;

    juce::AudioBuffer<float> host (2, block), mine (2, block);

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

        // Even blocks side by side, odd ones a side at a time: both ways are the same.
        if (b % 2 == 0)
        {
            ours.processPair (left.data(), right.data(), mine.getWritePointer (0), mine.getWritePointer (1), block);
        }
        else
        {
            ours.process (0, left.data(), mine.getWritePointer (0), block);
            ours.process (1, right.data(), mine.getWritePointer (1), block);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                ASSERT_EQ (host.getSample (ch, i), mine.getSample (ch, i)) << "block " << b << " side " << ch << " sample " << i;
    }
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
