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
