#include "engine/math/FastSine.h"
#include "engine/math/FloatBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace brennix::engine;

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double statedBound = 3.0e-7;

struct Worst
{
    double cosError = 0.0;
    double sinError = 0.0;

    void add (float x)
    {
        cosError = std::max (cosError, std::abs ((double) fastCos2Pi (x) - std::cos (twoPi * (double) x)));
        sinError = std::max (sinError, std::abs ((double) fastSin2Pi (x) - std::sin (twoPi * (double) x)));
    }
};
} // namespace

// The oscillators' phases run 0 .. 1, the sinepulse's twice that and the resonant
// waves' windows up to 16 turns; the sweep covers those densely and negative turns too.
TEST (FastSine, StaysWithinItsStatedErrorOverTheOscillatorsPhases)
{
    Worst worst;
    for (double x = -17.0; x <= 17.0; x += 0.0000031)
        worst.add ((float) x);
    EXPECT_LT (worst.cosError, statedBound);
    EXPECT_LT (worst.sinError, statedBound);
}

// Every float next to the quarter, half and whole turns where the folds meet, and
// phases down to the smallest floats, positive and negative.
TEST (FastSine, StaysWithinItsStatedErrorAtTheFoldsAndTinyPhases)
{
    Worst worst;
    for (float centre : { 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f })
    {
        const float end = centre + 0.001f;
        for (float x = centre - 0.001f; x < end; x = std::nextafter (x, end))
        {
            worst.add (x);
            worst.add (-x);
        }
    }
    for (float x = 0.01f; x > 1.0e-37f; x *= 0.93f)
    {
        worst.add (x);
        worst.add (-x);
    }
    EXPECT_LT (worst.cosError, statedBound);
    EXPECT_LT (worst.sinError, statedBound);
}

TEST (FastSine, HitsTheQuarterTurnsAndSymmetries)
{
    EXPECT_NEAR (fastCos2Pi (0.0f), 1.0f, 2.0e-7f);
    EXPECT_NEAR (fastCos2Pi (0.5f), -1.0f, 2.0e-7f);
    EXPECT_EQ (fastCos2Pi (0.25f), 0.0f);
    EXPECT_EQ (fastSin2Pi (0.0f), 0.0f);
    EXPECT_EQ (fastSin2Pi (0.5f), 0.0f);
    EXPECT_NEAR (fastSin2Pi (0.25f), 1.0f, 2.0e-7f);
    for (float x : { 0.013f, 0.2f, 0.37f, 0.61f, 0.9f, 3.3f })
    {
        EXPECT_EQ (fastCos2Pi (-x), fastCos2Pi (x)) << x;
        EXPECT_EQ (fastSin2Pi (-x), -fastSin2Pi (x)) << x;
        EXPECT_LE (std::abs (fastCos2Pi (x)), 1.0f) << x;
    }
}

TEST (FastSine, HugeWholeTurnsAndNonFiniteInputs)
{
    for (float x : { 8388608.0f, 1.0e9f, -3.0e20f, std::numeric_limits<float>::max() })
    {
        EXPECT_EQ (fastCos2Pi (x), 1.0f) << x;
        EXPECT_EQ (fastSin2Pi (x), 0.0f) << x;
    }
    for (float x : { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::quiet_NaN() })
    {
        EXPECT_TRUE (std::isnan (fastCos2Pi (x))) << x;
        EXPECT_TRUE (std::isnan (fastSin2Pi (x))) << x;
    }
}

namespace
{
float floatFromBits (std::uint32_t b)
{
    float x;
    std::memcpy (&x, &b, sizeof x);
    return x;
}
} // namespace

// The oscillators' shortcuts must give fastCos2Pi's bits wherever their callers use
// them: every 61st float of 0 .. 1 and of 1 .. 64, and every float near the folds.
TEST (FastSine, RangeShortcutsGiveTheGeneralCosineBitForBit)
{
    int withinTurnMismatches = 0;
    int nonNegativeMismatches = 0;
    const auto check = [&] (float x, bool withinTurn)
    {
        const auto general = floatBits (fastCos2Pi (x));
        nonNegativeMismatches += floatBits (fastCos2PiNonNegative (x)) != general;
        if (withinTurn)
            withinTurnMismatches += floatBits (fastCos2PiWithinTurn (x)) != general;
    };

    for (std::uint32_t b = 0; b <= floatBits (1.0f); b += 61)
        check (floatFromBits (b), true);
    for (std::uint32_t b = floatBits (1.0f); b <= floatBits (64.0f); b += 61)
        check (floatFromBits (b), false);
    for (float centre : { 0.25f, 0.5f, 0.75f, 1.0f, 2.0f, 16.0f })
    {
        float x = centre;
        for (int i = 0; i < 3000; ++i, x = std::nextafter (x, 0.0f))
            check (x, x <= 1.0f);
        x = centre;
        for (int i = 0; i < 3000; ++i, x = std::nextafter (x, 100.0f))
            check (x, x <= 1.0f);
    }
    check (0.0f, true);
    check (1.0f, true);
    EXPECT_EQ (withinTurnMismatches, 0);
    EXPECT_EQ (nonNegativeMismatches, 0);

    for (float x : { 8388608.0f, 1.0e9f, std::numeric_limits<float>::max() })
        EXPECT_EQ (fastCos2PiNonNegative (x), 1.0f) << x;
    EXPECT_TRUE (std::isnan (fastCos2PiNonNegative (std::numeric_limits<float>::infinity())));
    EXPECT_TRUE (std::isnan (fastCos2PiNonNegative (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE (std::isnan (fastCos2PiWithinTurn (std::numeric_limits<float>::quiet_NaN())));
}

// The LFO sine's stated bound over a dense sweep well beyond the phases the effects
// pass it (0 .. 3 pi), negative arguments included.
TEST (FastSin, StaysWithinItsStatedErrorOfSin)
{
    double worst = 0.0;
    for (double x = -20.0; x <= 20.0; x += 0.0000513)
        worst = std::max (worst, std::abs ((double) fastSin ((float) x) - std::sin ((double) (float) x)));
    for (double x = -1000.0; x <= 1000.0; x += 0.00131)
        worst = std::max (worst, std::abs ((double) fastSin ((float) x) - std::sin ((double) (float) x)));
    EXPECT_LT (worst, 1.0e-7);
}

TEST (FastSin, HitsTheQuadrantsAndKeepsNaN)
{
    EXPECT_EQ (fastSin (0.0f), 0.0f);
    EXPECT_NEAR (fastSin (1.5707964f), 1.0f, 1.0e-7f);
    EXPECT_NEAR (fastSin (4.712389f), -1.0f, 1.0e-7f);
    EXPECT_NEAR (fastSin (3.1415927f), 0.0f, 1.0e-7f);
    EXPECT_TRUE (std::isnan (fastSin (std::numeric_limits<float>::quiet_NaN())));
}


// The run form gives fastSin's own samples, bit for bit, over the sweep above, at the
// ends of the float range, for NaN and infinities, and for odd counts (the scalar tail).
TEST (FastSin, RunEqualsOneCallPerAngleBitForBit)
{
    std::vector<float> angles;
    for (double x = -20.0; x <= 20.0; x += 0.0000513)
        angles.push_back ((float) x);
    for (double x = -1000.0; x <= 1000.0; x += 0.00131)
        angles.push_back ((float) x);
    for (float x : { 0.0f, -0.0f, 1.5707964f, -1.5707964f, 3.1415927f, 9.424778f, 1.0e-30f, 1.0e30f, -3.0e38f,
                     std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min() })
        angles.push_back (x);

    for (int count : { (int) angles.size(), (int) angles.size() - 1, 1, 0 })
    {
        std::vector<float> run ((size_t) count + 1, 7.0f);
        fastSinRun (angles.data(), run.data(), count);
        for (int i = 0; i < count; ++i)
        {
            const float one = fastSin (angles[(size_t) i]);
            if (std::isnan (one))
                ASSERT_TRUE (std::isnan (run[(size_t) i])) << angles[(size_t) i];
            else
                ASSERT_EQ (floatBits (run[(size_t) i]), floatBits (one)) << angles[(size_t) i];
        }
        EXPECT_EQ (run[(size_t) count], 7.0f) << "writes nothing past count";
    }
}

// The fold drive's double sine and cosine: their stated bound over a dense sweep of the
// arguments the shaper produces (gain up to 96 times inputs beyond full scale), and the
// library fallback beyond it.
TEST (FastSinDouble, SineAndCosineStayWithinTheirStatedError)
{
    double worstSin = 0.0, worstCos = 0.0;
    for (double x = -400.0; x <= 400.0; x += 0.0001237)
    {
        worstSin = std::max (worstSin, std::abs (fastSinDouble (x) - std::sin (x)));
        worstCos = std::max (worstCos, std::abs (fastCosDouble (x) - std::cos (x)));
    }
    for (double x = -1.0e5; x <= 1.0e5; x += 0.0731)
    {
        worstSin = std::max (worstSin, std::abs (fastSinDouble (x) - std::sin (x)));
        worstCos = std::max (worstCos, std::abs (fastCosDouble (x) - std::cos (x)));
    }
    EXPECT_LT (worstSin, 4.0e-16);
    EXPECT_LT (worstCos, 4.0e-16);
}

TEST (FastSinDouble, FallsBackBeyondItsRangeAndKeepsNaN)
{
    EXPECT_EQ (fastCosDouble (3.0e6), std::cos (3.0e6));
    EXPECT_EQ (fastSinDouble (-3.0e6), std::sin (-3.0e6));
    EXPECT_TRUE (std::isnan (fastCosDouble (std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE (std::isnan (fastSinDouble (std::numeric_limits<double>::infinity())));
    EXPECT_EQ (fastCosDouble (0.0), 1.0);
    EXPECT_EQ (fastSinDouble (0.0), 0.0);
}

#if defined(__SSE2__)
// The lane forms must give each scalar call's bits in every lane: every 61st float of
// the ranges their callers use (0 .. 1 for the within-turn cosine, 0 .. 64 for the
// others, negative turns for the sine), the folds, whole turns and non-finite input.
TEST (FastSine, LanesGiveTheScalarCallsBitForBit)
{
    std::vector<float> xs;
    for (std::uint32_t b = 0; b <= floatBits (64.0f); b += 61)
        xs.push_back (floatFromBits (b));
    for (float centre : { 0.25f, 0.5f, 0.75f, 1.0f, 2.0f, 16.0f })
    {
        float down = centre, up = centre;
        for (int i = 0; i < 1000; ++i, down = std::nextafter (down, 0.0f), up = std::nextafter (up, 100.0f))
        {
            xs.push_back (down);
            xs.push_back (up);
        }
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (float x : { 8388608.0f, 1.0e9f, std::numeric_limits<float>::max(), inf, std::numeric_limits<float>::quiet_NaN() })
        xs.push_back (x);
    while (xs.size() % 4 != 0)
        xs.push_back (0.5f);

    const auto lane = [] (__m128 v, int i)
    {
        float f[4];
        _mm_storeu_ps (f, v);
        return f[i];
    };
    // NaN results need only stay NaN.
    const auto same = [] (float a, float b) { return floatBits (a) == floatBits (b) || (std::isnan (a) && std::isnan (b)); };

    int withinTurn = 0, nonNegative = 0, sine = 0;
    for (size_t i = 0; i < xs.size(); i += 4)
    {
        const __m128 x = _mm_loadu_ps (xs.data() + i);
        const __m128 negated = _mm_xor_ps (x, _mm_set1_ps (-0.0f));
        for (int k = 0; k < 4; ++k)
        {
            const float v = xs[i + (size_t) k];
            if (v <= 1.0f)
                withinTurn += ! same (lane (fastCos2PiWithinTurn (x), k), fastCos2PiWithinTurn (v));
            if (v < 1.0f)
                withinTurn += ! same (lane (fastSin2PiWithinTurn (x), k), fastSin2Pi (v));
            nonNegative += ! same (lane (fastCos2PiNonNegative (x), k), fastCos2PiNonNegative (v));
            sine += ! same (lane (fastSin2Pi (x), k), fastSin2Pi (v));
            sine += ! same (lane (fastSin2Pi (negated), k), fastSin2Pi (-v));
        }
    }
    EXPECT_EQ (withinTurn, 0);
    EXPECT_EQ (nonNegative, 0);
    EXPECT_EQ (sine, 0);
}
#endif
