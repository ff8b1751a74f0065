#include <gtest/gtest.h>

#include "engine/math/FloatBits.h"

#include <cmath>
#include <limits>

using namespace brennix::engine;

namespace
{
// The bit test for "within one turn" must agree with 0 <= x < 1 at its edges and for
// the values a negative offset, a wrap or a NaN rate give (-0 aside, which no phase is).
template <typename T>
void expectWithinTurnAgreesWithTheComparisons()
{
    using limits = std::numeric_limits<T>;
    const T values[] = { T (0), limits::denorm_min(), limits::min(), T (0.25), T (0.5),
                         std::nextafter (T (1), T (0)), T (1), std::nextafter (T (1), T (2)), T (1.5),
                         limits::max(), limits::infinity(), -limits::denorm_min(), T (-0.25), T (-0.5),
                         T (-1), -limits::infinity(), limits::quiet_NaN(), -limits::quiet_NaN() };

    for (T x : values)
        EXPECT_EQ (isWithinTurn (x), x >= T (0) && x < T (1)) << x;
}
} // namespace

TEST (FloatBits, WithinTurnAgreesWithTheComparisonsAtTheEdges)
{
    expectWithinTurnAgreesWithTheComparisons<float>();
    expectWithinTurnAgreesWithTheComparisons<double>();
}
