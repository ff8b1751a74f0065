#pragma once

#include "engine/math/Simd.h"

#include <cmath>

namespace brennix::engine
{

// Recirculating states (feedback loops, reverb tanks, one-pole recursions) decay
// towards zero; without the flush they would crawl through the subnormal range
// whenever the host leaves denormals unflushed.
inline float flushTiny (float v) noexcept { return std::abs (v) < 1.0e-30f ? 0.0f : v; }

// The lanes of v that flushTiny would change (all bits set): nonzero and below 1e-30
// in magnitude. In three operations: a magnitude's bits plus 0x7fffffff put 0 at the top
// of the signed range and the nonzero magnitudes below 1e-30's bits at its bottom, so one
// signed comparison finds them (and never an infinity or a NaN, which lie above).
inline simd::Float4 tinyNonZeroLanes (simd::Float4 v) noexcept
{
    const simd::Int4 magnitude = asInt4 (andNot (simd::Float4 (-0.0f), v));
    const int limitBits = first (asInt4 (simd::Float4::lowOnly (1.0e-30f)));
    const simd::Int4 shifted = magnitude + simd::Int4 (0x7fffffff);
    return asFloat4 (shifted < simd::Int4 ((int) (0x80000000u + (unsigned) (limitBits - 1))));
}

// Whether any of v is nonzero and below 1e-30 in magnitude, that is, whether flushTiny
// would change any of them. A recursion run without the flush equals the flushed one
// while none of its states comes out so: +0 stays +0, and -0 cannot arise from +0 or a
// normal state.
inline bool hasTinyNonZero (const float* v, int count) noexcept
{
    int i = 0;
    bool found = false;
    simd::Float4 any = simd::Float4::zero();
    for (; i + 4 <= count; i += 4)
        any = any | tinyNonZeroLanes (simd::Float4::loadUnaligned (v + i));
    found = signBits (any) != 0;
    for (; i < count; ++i)
        found = found || (std::abs (v[i]) < 1.0e-30f && v[i] != 0.0f);
    return found;
}

} // namespace brennix::engine
