#include "engine/FastTan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The coefficient tan's stated bounds, held over a dense sweep of everything the
// filters pass it: cutoffs from 20 Hz to 0.45 of the rate, at low and high rates.
TEST (FastTan, StaysWithinItsStatedRelativeErrorOfTan)
{
    double worst = 0.0;
    for (double x = -1.5; x <= 1.5; x += 0.0000137)
        worst = std::max (worst, std::abs (fastTan (x) / std::tan (x) - 1.0));
    EXPECT_LT (worst, 5.0e-13);

    for (double x : { 1.0e-9, 1.0e-6, 0.0004, 0.785398163, 0.785398164, 1.4137, 1.5 })
        EXPECT_NEAR (fastTan (x) / std::tan (x), 1.0, 5.0e-13) << x;
}

TEST (FastTan, AllpassCoefficientMatchesTheTangentFormulaAcrossTheAudioBand)
{
    const double pi = 3.14159265358979323846;
    double worst = 0.0;
    for (double rate : { 22050.0, 44100.0, 96000.0, 384000.0 })
    {
        for (double f = 20.0; f <= 0.45 * rate; f *= 1.0001)
        {
            const double w = pi * f / rate;
            const double t = std::tan (w);
            worst = std::max (worst, std::abs (allpassCoefficientAt (w) - (1.0 - t) / (1.0 + t)));
        }
    }
    EXPECT_LT (worst, 5.0e-13);
}

TEST (FastTan, KeepsSymmetryZeroAndNaN)
{
    EXPECT_EQ (fastTan (0.0), 0.0);
    EXPECT_EQ (fastTan (-0.3), -fastTan (0.3));
    EXPECT_EQ (fastTan (-1.2), -fastTan (1.2));
    EXPECT_TRUE (std::isnan (fastTan (std::numeric_limits<double>::quiet_NaN())));
}
