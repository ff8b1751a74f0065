/*
 * Checks the LFO's shapes, the accuracy of its sine, its phase offset, its sample-and-hold draws
 * and its tempo-synced rate, and that the within-turn sine matches the general one bit for bit.
 * Each Lfo is prepared with a rate, given its settings and then updateIncrement before next is
 * called. next returns the value at the current phase and then advances.
 */
#include "engine/math/FloatBits.h"
#include "engine/dsp/Lfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace brennix::engine;

namespace
{
Lfo makeLfo (int shape)
{
    Lfo lfo;
    // At a rate of 4, a 1 Hz cycle advances 0.25 of a turn per step, so next lands on the phases
    // 0, 0.25, 0.5 and 0.75.
    lfo.prepare (4.0); // four steps per cycle at 1 Hz
    lfo.setFreeRate (1.0f);
    lfo.setShape (shape);
    lfo.updateIncrement();
    return lfo;
}
} // namespace

TEST (Lfo, ShapesOverOneCycle)
{
    struct Case { const char* name; int shape; float values[4]; };
    const Case cases[] = {
        { "sine", Lfo::sine, { 0.0f, 1.0f, 0.0f, -1.0f } },
        { "triangle", Lfo::triangle, { -1.0f, 0.0f, 1.0f, 0.0f } },
        { "square", Lfo::square, { 1.0f, 1.0f, -1.0f, -1.0f } },
    };

    for (const auto& c : cases)
    {
        auto lfo = makeLfo (c.shape);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR (lfo.next(), c.values[i], 1.0e-6f) << c.name << " step " << i;
    }
}

TEST (Lfo, SineStaysWithinItsBoundOverManyCycles)
{
    Lfo lfo;
    lfo.prepare (48000.0);
    lfo.setFreeRate (3.7f);
    lfo.setShape (Lfo::sine);
    lfo.updateIncrement();

    // The reference phase is kept in double, advanced by the LFO's own increment and wrapped the
    // same way, so only the sine's error is measured.
    double phase = 0.0, worst = 0.0;

    for (int i = 0; i < 200000; ++i)
    {
        const double exact = std::sin (juce::MathConstants<double>::twoPi * phase);
        worst = std::max (worst, std::abs ((double) lfo.next() - exact));
        phase += lfo.getIncrement();
        phase -= std::floor (phase);
    }

    EXPECT_LT (worst, 6.0e-7);
}

TEST (Lfo, PhaseOffsetShiftsTheCycle)
{
    auto lfo = makeLfo (Lfo::square);
    lfo.setPhaseOffset (0.5f);
    // An offset of half a turn starts the square in its second half, at -1.
    EXPECT_EQ (lfo.next(), -1.0f);
}

TEST (Lfo, SampleAndHoldDrawsOnSwitchAndAtEachWrap)
{
    auto lfo = makeLfo (Lfo::sine);
    // Switching to sample-and-hold draws a value at once. With four steps per cycle that value
    // holds for four calls, and the fifth, after the wrap, draws a new one in -1..1.
    lfo.setShape (Lfo::sampleAndHold);
    const float first = lfo.next();
    EXPECT_NE (first, 0.0f);
    EXPECT_EQ (lfo.next(), first);
    EXPECT_EQ (lfo.next(), first);
    EXPECT_EQ (lfo.next(), first);
    const float second = lfo.next();
    EXPECT_NE (second, first);
    EXPECT_GE (second, -1.0f);
    EXPECT_LE (second, 1.0f);
}

TEST (Lfo, SyncedIncrementFollowsTempoAndBeats)
{
    Lfo lfo;
    lfo.prepare (1000.0);
    lfo.setSynced (true);
    lfo.setTempo (120.0);
    // Half a beat at 120 BPM lasts 0.25 s, which is 4 Hz; at a rate of 1000 that is 0.004 of a
    // turn per step.
    lfo.setSyncBeats (0.5); // "1/8": 4 Hz at 120 BPM
    lfo.updateIncrement();
    EXPECT_NEAR (lfo.getIncrement(), 4.0 / 1000.0, 1.0e-9);
}

// The within-turn sine (the LFO's and the sub's) stands in for fastSin2Pi: it must give
// the same bits for every float from 0 to 1 (every 32nd bit pattern, and every one
// around the half turn and the full turn, where the fold changes).
TEST (Lfo, SineWithinATurnEqualsTheGeneralSineBitForBit)
{
    const auto check = [&] (std::uint32_t pattern)
    {
        float x;
        std::memcpy (&x, &pattern, sizeof x);
        return floatBits (fastSin2PiWithinTurn (x)) == floatBits (fastSin2Pi (x));
    };

    // Non-negative floats order like their bit patterns, so stepping the patterns from 0 up to
    // that of 1.0 walks from 0 to 1 in order.
    const std::uint32_t one = floatBits (1.0f), half = floatBits (0.5f), quarter = floatBits (0.25f);
    int mismatches = 0;

    for (std::uint32_t b = 0; b <= one; b += 32)
        mismatches += check (b) ? 0 : 1;

    // Dense runs of the 100000 patterns just below 0.25, 0.5 and 1.0, each ending on the value
    // itself.
    for (const auto centre : { quarter, half, one })
        for (std::uint32_t b = centre - 100000; b <= centre; ++b)
            mismatches += check (b) ? 0 : 1;

    EXPECT_EQ (mismatches, 0);
    EXPECT_EQ (floatBits (fastSin2PiWithinTurn (1.0f)), floatBits (fastSin2Pi (1.0f)));
}
