#include "engine/FastSine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
