#include "engine/math/FastExp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace brennix::engine;

namespace
{
// The largest relative error of fast against the double-precision reference over a
// dense sweep of float arguments.
template <typename Fast, typename Reference>
double worstRelativeError (Fast fast, Reference reference, double from, double to, double step)
{
    double worst = 0.0;
    for (double x = from; x <= to; x += step)
    {
        const float f = (float) x;
        const double exact = reference ((double) f);
        worst = std::max (worst, std::abs ((double) fast (f) - exact) / exact);
    }
    return worst;
}
} // namespace

// The diode drive's exp: its stated error bound over a dense sweep of its whole range
// (the diode clamps to +-30) and at the exact whole-octave points where the range
// reduction hands over.
TEST (FastExp, StaysWithinItsStatedRelativeErrorOverItsRange)
{
    EXPECT_LT (worstRelativeError (fastExpWithin80, [] (double x) { return std::exp (x); }, -80.0, 80.0, 0.0000917), 7.0e-8);
}

TEST (FastExp, IsExactAtZeroAndCloseAtOctaveEdges)
{
    EXPECT_EQ (fastExpWithin80 (0.0f), 1.0f);
    for (int n = -40; n <= 40; ++n)
        for (float x : { (n + 0.5f) * 0.6931472f, std::nextafter ((n + 0.5f) * 0.6931472f, 100.0f) })
        {
            const double reference = std::exp ((double) x);
            EXPECT_LT (std::abs (fastExpWithin80 (x) - reference) / reference, 7.0e-8) << x;
        }
}

// The per-step pitch and cutoff ratios' power of two: its bound over the whole range
// it is used for, and exact powers at whole octaves (a note an octave away is exactly
// twice the frequency, as with the library).
TEST (FastExp, PowerOfTwoStaysWithinItsStatedErrorAndIsExactAtWholeOctaves)
{
    EXPECT_LT (worstRelativeError (fastExp2Within100, [] (double x) { return std::exp2 (x); }, -100.0, 100.0, 0.0000731), 7.0e-8);

    for (int n = -100; n <= 100; ++n)
        EXPECT_EQ (fastExp2Within100 ((float) n), std::ldexp (1.0f, n)) << n;
}

// The level gain's power of ten: its bound over the whole range the kernel serves,
// exactly 1 for 0 dB, and the library beyond the range and for NaN.
TEST (FastExp, DbToGainStaysWithinItsStatedErrorOverItsRange)
{
    const auto exact = [] (double db) { return std::pow (10.0, db / 20.0); };
    EXPECT_LT (worstRelativeError (fastDbToGainWithin600, exact, -600.0, 600.0, 0.000437), 7.0e-8);
    EXPECT_LT (worstRelativeError (dbToGainFactor, exact, -90.0, 90.0, 0.0000517), 7.0e-8);

    EXPECT_EQ (fastDbToGainWithin600 (0.0f), 1.0f);
    EXPECT_EQ (dbToGainFactor (0.0f), 1.0f);
    EXPECT_EQ (dbToGainFactor (700.0f), std::pow (10.0f, 700.0f / 20.0f));
    EXPECT_EQ (dbToGainFactor (-700.0f), std::pow (10.0f, -700.0f / 20.0f));
    EXPECT_TRUE (std::isnan (dbToGainFactor (std::numeric_limits<float>::quiet_NaN())));
}

// The pitch bend factor's power of two over its sixteenth of an octave: within half a float
// step (plus its 1e-11) of the exact power, so as close as a correctly rounded one;
// equal to the double power rounded once nearly everywhere; exactly 1 at 0.
TEST (FastExp, SixteenthOctavePowerIsCorrectlyRoundedAlmostEverywhere)
{
    const auto exact = [] (double x) { return std::exp2 (x); };
    EXPECT_LT (worstRelativeError (fastExp2WithinSixteenth, exact, -0.0625, 0.0625, 0.0000000731), 5.97e-8);

    int checked = 0, offByAStep = 0;
    for (double x = -0.0625; x <= 0.0625; x += 0.0000000731)
    {
        const float f = (float) x;
        const float rounded = (float) std::exp2 ((double) f);
        const float fast = fastExp2WithinSixteenth (f);
        ++checked;
        if (fast != rounded)
        {
            ++offByAStep;
            EXPECT_TRUE (fast == std::nextafter (rounded, 0.0f) || fast == std::nextafter (rounded, 2.0f)) << f;
        }
    }
    EXPECT_LT (offByAStep, checked / 10000) << checked;

    EXPECT_EQ (fastExp2WithinSixteenth (0.0f), 1.0f);
    EXPECT_EQ (fastExp2WithinSixteenth (-0.0f), 1.0f);
}
