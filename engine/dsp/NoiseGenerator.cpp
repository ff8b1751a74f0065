#include "engine/dsp/NoiseGenerator.h"

#include "engine/math/Simd.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace brennix::engine
{

using simd::Float4;
using simd::Int4;

NoiseGenerator& NoiseGenerator::operator= (const NoiseGenerator& other) noexcept
{
    if (this == &other)
        return *this;

    separatePink();
    float own[8];
    other.ownPink (own);
    sampleRate = other.sampleRate;
    state = other.state;
    colour = other.colour;
    std::copy (std::begin (own), std::end (own), std::begin (pink));
    brown = other.brown;
    brownCoefficient = other.brownCoefficient;
    return *this;
}

void NoiseGenerator::ownPink (float (&out)[8]) const noexcept
{
    if (pairedRight == nullptr && pairedLeft == nullptr)
    {
        std::copy (std::begin (pink), std::end (pink), std::begin (out));
        return;
    }

    const bool isLeft = pairedRight != nullptr;
    const NoiseGenerator& left = isLeft ? *this : *pairedLeft;
    const NoiseGenerator& right = isLeft ? *pairedRight : *this;
    const int lane = isLeft ? 0 : 1;

    for (int k = 0; k < 4; ++k)
        out[k] = left.pink[2 * k + lane];

    out[4] = right.pink[lane];
    out[5] = right.pink[2 + lane];
    // b6 as the single draw keeps it: the same float product of the last white value.
    out[7] = right.pink[4 + lane];
    out[6] = 0.115926f * out[7];
}

void NoiseGenerator::separatePink() noexcept
{
    if (pairedRight == nullptr && pairedLeft == nullptr)
        return;

    NoiseGenerator& partner = pairedRight != nullptr ? *pairedRight : *pairedLeft;
    float mine[8], theirs[8];
    ownPink (mine);
    partner.ownPink (theirs);
    std::copy (std::begin (mine), std::end (mine), std::begin (pink));
    std::copy (std::begin (theirs), std::end (theirs), std::begin (partner.pink));
    pairedRight = pairedLeft = partner.pairedRight = partner.pairedLeft = nullptr;
}

void NoiseGenerator::prepare (double rate, std::uint32_t seed)
{
    separatePink();
    sampleRate = rate;
    // xorshift never leaves the all-zero state.
    state = seed != 0 ? seed : 0xa1b2c3d4u;
    std::fill (std::begin (pink), std::end (pink), 0.0f);
    brown = 0.0f;
    brownCoefficient = (float) std::min (std::max (6.283185307179586 * 16.0 / std::max (rate, 1.0), 0.0), 1.0);
}

// Out of line, and reached by a tail call: the pair keeps its lane layout from one
// draw to the next, so this runs once, at the first pink draw after anything else
// touched the states, and the draws themselves save no registers for a call.
[[gnu::noinline]] void NoiseGenerator::pairPinkAndDraw (NoiseGenerator& left, NoiseGenerator& right, float* leftOut, float* rightOut, int n) noexcept
{
    left.separatePink();
    right.separatePink();
    float l[8], r[8];
    left.ownPink (l);
    right.ownPink (r);

    for (int k = 0; k < 4; ++k)
    {
        left.pink[2 * k] = l[k];
        left.pink[2 * k + 1] = r[k];
    }

    right.pink[0] = l[4];
    right.pink[1] = r[4];
    right.pink[2] = l[5];
    right.pink[3] = r[5];
    right.pink[4] = l[7];
    right.pink[5] = r[7];
    right.pink[6] = right.pink[7] = 0.0f;
    left.pairedRight = &right;
    right.pairedLeft = &left;
    nextSamples (left, right, leftOut, rightOut, n);
}

namespace
{
// Pink noise in drawLanes' lanes. Two filter terms of both sides per vector: {b0 L,
// b0 R, b1 L, b1 R}, {b2, b3}, {b4, b5}, and {b6, 0.5362 w} as the fourth pair, one
// product of the previous and the current white values with their factors (b6 is
// 0.115926 times the previous one, the same float nextSample keeps). b5's
// "- 0.016898 w" is the sum with (-0.016898) w, the same float. The lanes add the terms
// in nextSample's grouping: {b0 + b2} + {b4 + b6} in the lower pair, {b1 + b3} +
// {b5 + 0.5362 w} in the upper, then the upper pair onto the lower. leftPink and
// rightPink hold the states in the pair's lane layout (NoiseGenerator.h); nextSamples
// puts them there first.
template <typename NextWhite, typename Store>
[[gnu::always_inline]] inline void pinkLanes (float* leftPink, float* rightPink, NextWhite& nextWhite, Store& store, int count) noexcept
{
    Float4 b01 = Float4::loadUnaligned (leftPink);
    Float4 b23 = Float4::loadUnaligned (leftPink + 4);
    Float4 b45 = Float4::loadUnaligned (rightPink);
    // {w L, w R, 0, 0} of the last draw.
    Float4 previousWhite = Float4::loadUnaligned (rightPink + 4);

    const Float4 pole01 = Float4::lanes (0.99886f, 0.99886f, 0.99332f, 0.99332f);
    const Float4 gain01 = Float4::lanes (0.0555179f, 0.0555179f, 0.0750759f, 0.0750759f);
    const Float4 pole23 = Float4::lanes (0.969f, 0.969f, 0.8665f, 0.8665f);
    const Float4 gain23 = Float4::lanes (0.153852f, 0.153852f, 0.3104856f, 0.3104856f);
    const Float4 pole45 = Float4::lanes (0.55f, 0.55f, -0.7616f, -0.7616f);
    const Float4 gain45 = Float4::lanes (0.5329522f, 0.5329522f, -0.016898f, -0.016898f);
    const Float4 gainsLast = Float4::lanes (0.115926f, 0.115926f, 0.5362f, 0.5362f);
    const Float4 scaleOut = Float4 (0.11f);

    for (int i = 0; i < count; ++i)
    {
        const Float4 w = nextWhite();
        const Float4 ww = lowHalves (w, w);
        b01 = pole01 * b01 + gain01 * ww;
        b23 = pole23 * b23 + gain23 * ww;
        b45 = pole45 * b45 + gain45 * ww;
        const Float4 last = gainsLast * lowHalves (previousWhite, w);
        previousWhite = w;
        const Float4 halves = b01 + b23 + (b45 + last);
        const Float4 sum = (halves + highHalvesOf (halves, halves)) * scaleOut;
        store (i, sum);
    }

    storeUnaligned (leftPink, b01);
    storeUnaligned (leftPink + 4, b23);
    storeUnaligned (rightPink, b45);
    // The white values' upper lanes are 0: their generator lanes hold 0, which xorshift
    // keeps.
    storeUnaligned (rightPink + 4, previousWhite);
}

// Brown noise in drawLanes' lanes: each side's leaky integral of its white values,
// held within -1 and 1.
template <typename NextWhite, typename Store>
[[gnu::always_inline]] inline void brownLanes (float& leftBrown, float& rightBrown, float leftCoefficient, float rightCoefficient,
                                               NextWhite& nextWhite, Store& store, int count) noexcept
{
    Float4 brown = Float4::lanes (leftBrown, rightBrown, 0.0f, 0.0f);
    const Float4 coefficient = Float4::lanes (leftCoefficient, rightCoefficient, 0.0f, 0.0f);
    const Float4 lowest = Float4 (-1.0f), highest = Float4 (1.0f), share = Float4 (0.02f);

    for (int i = 0; i < count; ++i)
    {
        const Float4 w = nextWhite();
        brown = brown + ((w - brown) * coefficient + share * w);
        // Operands in this order, the min and max pick as std::min (std::max (x, -1), 1)
        // does, a NaN included.
        brown = min (highest, max (lowest, brown));
        store (i, brown);
    }

    alignas (16) float lanes[4];
    simd::store (lanes, brown);
    leftBrown = lanes[0];
    rightBrown = lanes[1];
}
} // namespace

// Lane 0 is the left generator, lane 1 the right; lanes 2 and 3 idle. Every lane
// takes the same float operations in the same order as nextSample, so the values
// are the same bit for bit (no fused multiply-add on this target). Both generators
// have colour 0, 1 or 2. A fixed count (the voice's three draws per host step) lets
// the compiler lay the draws out without a loop.
template <int fixedCount>
void NoiseGenerator::drawLanes (NoiseGenerator& left, NoiseGenerator& right, float* leftOut, float* rightOut, int n) noexcept
{
    const int count = fixedCount > 0 ? fixedCount : n;
    const int colour = left.colour;

    // With three draws the first two are stored as pairs: {L0, L1, R0, R1} takes one
    // unpack and two half stores where two single draws take two stores and a shuffle
    // each.
    Float4 heldDraw = Float4::zero();
    const auto store = [leftOut, rightOut, &heldDraw] (int i, Float4 v)
    {
        if (fixedCount == 3 && i == 0)
        {
            heldDraw = v;
            return;
        }

        if (fixedCount == 3 && i == 1)
        {
            const Float4 both = interleaveLow (heldDraw, v);
            storeLowPair (leftOut, both);
            storeHighPair (rightOut, both);
            return;
        }

        storeFirst (leftOut + i, v);
        storeFirst (rightOut + i, simd::shuffle<1, 1, 1, 1> (v, v));
    };

    Int4 state = Int4::lanes ((int) left.state, (int) right.state, 0, 0);
    const Float4 scale = Float4 (4.656613e-10f);

    const auto nextWhite = [&state, scale]
    {
        state = state ^ state << 13;
        state = state ^ shiftRightLogical (state, 17);
        state = state ^ state << 5;
        return toFloat4 (state) * scale;
    };

    if (colour == 0)
    {
        for (int i = 0; i < count; ++i)
            store (i, nextWhite());
    }
    else if (colour == 1)
    {
        pinkLanes (left.pink, right.pink, nextWhite, store, count);
    }
    else
    {
        brownLanes (left.brown, right.brown, left.brownCoefficient, right.brownCoefficient, nextWhite, store, count);
    }

    alignas (16) std::uint32_t states[4];
    simd::store (states, state);
    left.state = states[0];
    right.state = states[1];
}

void NoiseGenerator::nextSamples (NoiseGenerator& left, NoiseGenerator& right, float* leftOut, float* rightOut, int n)
{
    const int colour = left.colour;

    if (colour == right.colour && (colour == 0 || colour == 1 || colour == 2))
    {
        // Paired generators name each other, so one compare tells that the pink
        // states are in this pair's lanes.
        if (colour == 1 && left.pairedRight != &right)
            return pairPinkAndDraw (left, right, leftOut, rightOut, n);

        if (n == 3)
            drawLanes<3> (left, right, leftOut, rightOut, n);
        else
            drawLanes<0> (left, right, leftOut, rightOut, n);

        return;
    }

    drawSingly (left, right, leftOut, rightOut, n);
}

// Out of line, and reached by a tail call: its calls (a pink draw may take the pair's
// states apart) would otherwise make every two-generator draw save registers.
[[gnu::noinline]] void NoiseGenerator::drawSingly (NoiseGenerator& left, NoiseGenerator& right, float* leftOut, float* rightOut, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        leftOut[i] = left.nextSample();
        rightOut[i] = right.nextSample();
    }
}

} // namespace brennix::engine
