#pragma once

#if defined(__SSE2__)
 #include <emmintrin.h>

// Calls step (pair, i) for i = 0 .. count - 1 in order, with left[i] and right[i] in
// the two low lanes of pair (the upper lanes hold copies the caller never stores): two
// recursions, one per side, then run in two lanes of one vector.
template <typename Step>
inline void forEachLanePair (const float* left, const float* right, int count, Step&& step) noexcept
{
    int i = 0;

    for (; i + 4 <= count; i += 4)
    {
        const __m128 a = _mm_loadu_ps (left + i), b = _mm_loadu_ps (right + i);
        const __m128 low = _mm_unpacklo_ps (a, b), high = _mm_unpackhi_ps (a, b);
        step (low, i);
        step (_mm_movehl_ps (low, low), i + 1);
        step (high, i + 2);
        step (_mm_movehl_ps (high, high), i + 3);
    }

    for (; i < count; ++i)
        step (_mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i)), i);
}
#endif
