#include "engine/FastTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The filters' tanh: its stated error bound, held over a dense sweep of the inputs the
// feedback paths see and far beyond.
TEST (FastTanh, StaysWithinItsStatedErrorOfTanh)
{
    double worst = 0.0;
    for (double x = -12.0; x <= 12.0; x += 0.0000731)
        worst = std::max (worst, std::abs ((double) fastTanh ((float) x) - std::tanh ((double) (float) x)));
    EXPECT_LT (worst, 5.0e-7);
}

TEST (FastTanh, SaturatesAndKeepsItsSymmetryAtTheExtremes)
{
    for (float x : { 8.0f, 50.0f, 1.0e30f, std::numeric_limits<float>::infinity() })
    {
        // tanh (8) itself is 2.3e-7 below 1; the clamped value holds the stated bound.
        EXPECT_NEAR (fastTanh (x), 1.0f, 5.0e-7f) << x;
        EXPECT_EQ (fastTanh (-x), -fastTanh (x)) << x;
        EXPECT_LE (std::abs (fastTanh (x)), 1.0f) << x;
    }
    EXPECT_TRUE (std::isnan (fastTanh (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ (fastTanh (0.0f), 0.0f);
}
