#include "engine/FastLogCosh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
long double referenceLogCosh (double v)
{
    const long double a = std::fabs ((long double) v);
    return a + std::log1p (std::exp (-2.0L * a)) - std::log (2.0L);
}
} // namespace

// The soft drive's ln cosh: its stated absolute bound over a dense sweep of every
// argument the shaper can produce (gain up to 16 on inputs well beyond full scale),
// across the switch to the asymptote at 40.
TEST (FastLogCosh, StaysWithinItsStatedErrorOfLnCosh)
{
    long double worst = 0.0L;
    for (double v = -60.0; v <= 60.0; v += 0.000173)
        worst = std::max (worst, std::fabs ((long double) fastLogCosh (v) - referenceLogCosh (v)));
    for (double v = -0.01; v <= 0.01; v += 1.3e-7)
        worst = std::max (worst, std::fabs ((long double) fastLogCosh (v) - referenceLogCosh (v)));
    EXPECT_LT ((double) worst, 2.0e-14);
}

TEST (FastLogCosh, DifferenceQuotientOverTheSmallestStepStaysAccurate)
{
    // The shaper divides differences by steps down to 0.001; the quotient (the mean of
    // tanh over the step) must stay within the stated 2e-14 x 2 / 0.001.
    for (double w = -30.0; w <= 30.0; w += 0.00731)
    {
        const double u = w + 0.001;
        const double quotient = (fastLogCosh (u) - fastLogCosh (w)) / (u - w);
        const auto reference = (referenceLogCosh (u) - referenceLogCosh (w)) / (long double) (u - w);
        ASSERT_NEAR (quotient, (double) reference, 4.0e-11) << w;
    }
}

TEST (FastLogCosh, HandlesZeroInfinityAndNaN)
{
    EXPECT_NEAR (fastLogCosh (0.0), 0.0, 2.0e-14);
    EXPECT_EQ (fastLogCosh (std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    EXPECT_TRUE (std::isnan (fastLogCosh (std::numeric_limits<double>::quiet_NaN())));
}
