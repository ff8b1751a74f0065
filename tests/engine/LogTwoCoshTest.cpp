#include "engine/math/LogTwoCosh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brennix::engine;

namespace
{
// ln (2 cosh v) from the library, in the form that cannot overflow.
double referenceLogTwoCosh (double v)
{
    const double a = std::abs (v);
    return a + std::log1p (std::exp (-2.0 * a));
}
} // namespace

// The soft drive's ln (2 cosh): its stated error bound over a dense sweep that crosses
// every table segment many times, the table's end and well beyond.
TEST (LogTwoCosh, StaysWithinItsStatedErrorOverTheWholeRange)
{
    double worst = 0.0;
    for (double v = -20.0; v <= 20.0; v += 0.0000137)
        worst = std::max (worst, std::abs (logTwoCosh (v) - referenceLogTwoCosh (v)));
    EXPECT_LT (worst, 1.0e-10);
}

TEST (LogTwoCosh, HoldsItsBoundAtEverySegmentEdge)
{
    // Both sides of each joint, where one polynomial hands over to the next, and the
    // table's end.
    using namespace logtwocosh_detail;
    double worst = 0.0;
    for (int i = 0; i <= numSegments; ++i)
        for (double v : { (double) i / segmentsPerUnit, std::nextafter ((double) i / segmentsPerUnit, 0.0),
                          std::nextafter ((double) i / segmentsPerUnit, 100.0) })
        {
            worst = std::max (worst, std::abs (logTwoCosh (v) - referenceLogTwoCosh (v)));
            worst = std::max (worst, std::abs (logTwoCosh (-v) - referenceLogTwoCosh (v)));
        }
    EXPECT_LT (worst, 1.0e-10);
}

TEST (LogTwoCosh, IsEvenAndHandlesNonFiniteInput)
{
    for (double v : { 0.0, 0.3, 2.71, 11.99, 12.0, 1.0e6 })
        EXPECT_EQ (logTwoCosh (-v), logTwoCosh (v)) << v;
    // Past the table the value is |v| itself, not a polynomial's value near it.
    for (double v : { 12.0, std::nextafter (12.0, 100.0), 12.03125, 37.5, 1.0e6 })
        EXPECT_EQ (logTwoCosh (-v), v) << v;
    EXPECT_EQ (logTwoCosh (1.0e300), 1.0e300);
    EXPECT_EQ (logTwoCosh (-std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    EXPECT_TRUE (std::isnan (logTwoCosh (std::numeric_limits<double>::quiet_NaN())));
}

// The soft drive keeps its arguments in sixteenths; its difference quotients equal the
// unscaled ones only while the scaled values are exactly 16 times the unscaled ones.
TEST (LogTwoCosh, SixteenfoldIsExactlySixteenTimesTheUnscaledValue)
{
    for (double v = -14.0; v <= 14.0; v += 0.0000371)
        ASSERT_EQ (logTwoCoshSixteenfold (16.0 * v), 16.0 * logTwoCosh (v)) << v;
    for (double v : { 12.0, std::nextafter (12.0, 0.0), 1.0e6, -1.0e30 })
        EXPECT_EQ (logTwoCoshSixteenfold (16.0 * v), 16.0 * logTwoCosh (v)) << v;
    EXPECT_TRUE (std::isnan (logTwoCoshSixteenfold (std::numeric_limits<double>::quiet_NaN())));
}
