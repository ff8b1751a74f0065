#include "engine/math/FastTan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brennix::engine;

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

namespace
{
// Half a float step at the float nearest to a: what rounding an exact coefficient to
// float may already cost.
double halfFloatStep (double a)
{
    const float r = std::abs ((float) a);
    return 0.5 * ((double) std::nextafter (r, 2.0f) - (double) r);
}
} // namespace

// The float coefficient may miss the exact one by half a float step (as a correctly
// rounded double would) plus 1e-6 w (1 + a^2): as da/dw = -(1 + a^2), that is the frequency
// it stands for within 1e-6 relative of the requested one.
TEST (FastTan, FloatAllpassCoefficientStaysWithinItsFrequencyBound)
{
    const double pi = 3.14159265358979323846;
    double worstExcess = 0.0; // beyond the half step, as a relative frequency error
    for (double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 })
    {
        for (double f = 20.0; f <= 0.45 * rate; f *= 1.00002)
        {
            const double w = pi * f / rate;
            const double t = std::tan (w);
            const double exact = (1.0 - t) / (1.0 + t);
            const double a = allpassCoefficientFromHalfAngle ((float) (0.5 * w));
            worstExcess = std::max (worstExcess, (std::abs (a - exact) - halfFloatStep (exact)) / (w * (1.0 + exact * exact)));
        }
    }
    EXPECT_LT (worstExcess, 1.0e-6);
}

#if defined(__SSE2__)
TEST (FastTan, FloatAllpassCoefficientLanesMatchTheScalarBitForBit)
{
    for (float halfW = 1.0e-5f; halfW < 0.7069f; halfW *= 1.001f)
    {
        alignas (16) float out[4];
        _mm_store_ps (out, allpassCoefficientsFromHalfAngles (_mm_setr_ps (halfW, 0.5f * halfW, 0.25f * halfW, 0.7f)));
        ASSERT_EQ (out[0], allpassCoefficientFromHalfAngle (halfW)) << halfW;
        ASSERT_EQ (out[1], allpassCoefficientFromHalfAngle (0.5f * halfW)) << halfW;
        ASSERT_EQ (out[2], allpassCoefficientFromHalfAngle (0.25f * halfW)) << halfW;
        ASSERT_EQ (out[3], allpassCoefficientFromHalfAngle (0.7f));
    }
}
#endif
