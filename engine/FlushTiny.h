#pragma once

#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// Recirculating states (feedback loops, reverb tanks, one-pole recursions) decay
// towards zero; without the flush they would crawl through the subnormal range
// whenever the host leaves denormals unflushed.
inline float flushTiny (float v) noexcept { return std::abs (v) < 1.0e-30f ? 0.0f : v; }

#if defined(__SSE2__)
// The lanes of v that flushTiny would change (all bits set): nonzero and below 1e-30
// in magnitude.
inline __m128 tinyNonZeroLanes (__m128 v) noexcept
{
    const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), v);
    return _mm_and_ps (_mm_cmplt_ps (magnitude, _mm_set1_ps (1.0e-30f)), _mm_cmpneq_ps (v, _mm_setzero_ps()));
}
#endif

// Whether any of v is nonzero and below 1e-30 in magnitude, that is, whether flushTiny
// would change any of them. A recursion run without the flush equals the flushed one
// while none of its states comes out so: +0 stays +0, and -0 cannot arise from +0 or a
// normal state.
inline bool hasTinyNonZero (const float* v, int count) noexcept
{
    int i = 0;
    bool found = false;
#if defined(__SSE2__)
    __m128 any = _mm_setzero_ps();
    for (; i + 4 <= count; i += 4)
        any = _mm_or_ps (any, tinyNonZeroLanes (_mm_loadu_ps (v + i)));
    found = _mm_movemask_ps (any) != 0;
#endif
    for (; i < count; ++i)
        found = found || (std::abs (v[i]) < 1.0e-30f && v[i] != 0.0f);
    return found;
}
