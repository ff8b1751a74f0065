#include "engine/FastSin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
