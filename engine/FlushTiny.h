#pragma once

#include <cmath>

#include <emmintrin.h>

// Recirculating states (feedback loops, reverb tanks, one-pole recursions) decay
// towards zero; without the flush they would crawl through the subnormal range
// whenever the host leaves denormals unflushed.
inline float flushTiny (float v) noexcept { return std::abs (v) < 1.0e-30f ? 0.0f : v; }

// The lanes of v that flushTiny would change (all bits set): nonzero and below 1e-30
// in magnitude. In three operations: a magnitude's bits plus 0x7fffffff put 0 at the top
// of the signed range and the nonzero magnitudes below 1e-30's bits at its bottom, so one
// signed comparison finds them (and never an infinity or a NaN, which lie above).
inline __m128 tinyNonZeroLanes (__m128 v) noexcept
{
    const __m128i magnitude = _mm_castps_si128 (_mm_andnot_ps (_mm_set1_ps (-0.0f), v));
    const int limitBits = _mm_cvtsi128_si32 (_mm_castps_si128 (_mm_set_ss (1.0e-30f)));
    const __m128i shifted = _mm_add_epi32 (magnitude, _mm_set1_epi32 (0x7fffffff));
    return _mm_castsi128_ps (_mm_cmplt_epi32 (shifted, _mm_set1_epi32 ((int) (0x80000000u + (unsigned) (limitBits - 1)))));
}

// Whether any of v is nonzero and below 1e-30 in magnitude, that is, whether flushTiny
// would change any of them. A recursion run without the flush equals the flushed one
// while none of its states comes out so: +0 stays +0, and -0 cannot arise from +0 or a
// normal state.
inline bool hasTinyNonZero (const float* v, int count) noexcept
{
    int i = 0;
    bool found = false;
    __m128 any = _mm_setzero_ps();
    for (; i + 4 <= count; i += 4)
        any = _mm_or_ps (any, tinyNonZeroLanes (_mm_loadu_ps (v + i)));
    found = _mm_movemask_ps (any) != 0;
    for (; i < count; ++i)
        found = found || (std::abs (v[i]) < 1.0e-30f && v[i] != 0.0f);
    return found;
}
