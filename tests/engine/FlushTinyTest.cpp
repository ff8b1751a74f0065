/*
 * Checks, on SSE2 builds, that tinyNonZeroLanes flags exactly the lanes flushTiny would change.
 * The values straddle its 1e-30 limit and the normal and subnormal edges, and include huge values,
 * infinities and NaN, each in both signs.
 */
#include <gtest/gtest.h>

#include "engine/math/FlushTiny.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

using namespace brennix::engine;

#if defined(__SSE2__)
// The lane test the recursions use to skip the per-sample flush must pick exactly the
// values flushTiny changes, at the edges of the range and beyond it.
TEST (FlushTiny, TinyNonZeroLanesPickWhatTheFlushChanges)
{
    const float limit = 1.0e-30f;
    std::vector<float> values { 0.0f,
                                limit,
                                std::nextafter (limit, 0.0f),
                                std::nextafter (limit, 1.0f),
                                std::numeric_limits<float>::denorm_min(),
                                FLT_MIN,
                                std::nextafter (FLT_MIN, 0.0f),
                                1.0e-31f,
                                1.0e-29f,
                                0.5f,
                                1.0f,
                                FLT_MAX,
                                std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN() };
    // The loop walks a copy, because pushing onto values while iterating over it could invalidate
    // its iterators.
    for (float v : std::vector<float> (values))
        values.push_back (-v);
    values.push_back (-std::numeric_limits<float>::quiet_NaN());

    for (float v : values)
    {
        // NaN never equals itself, so it is excluded explicitly: a NaN lane must not be flagged.
        const bool changed = ! (flushTiny (v) == v) && ! std::isnan (v);
        // Lanes 0 and 2 hold v, and lanes 1 and 3 hold 0 and 1, which are never flagged, so a
        // flagged v sets mask bits 0 and 2, that is 0x5.
        EXPECT_EQ (_mm_movemask_ps (tinyNonZeroLanes (_mm_setr_ps (v, 0.0f, v, 1.0f))), changed ? 0x5 : 0) << v;
    }
}
#endif
