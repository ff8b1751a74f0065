#pragma once

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// tanh as a 13/6 odd rational function, clamped where float tanh is 1. It replaces the
// library call in the filters' feedback paths (one per filter side per 2x sample),
// where tanhf with its expm1f took about 6% of a whole render's instructions.
// Maximum error against double-precision tanh: 5e-7 absolute over all inputs (about
// 4 float steps near +-1; FastTanhTest holds this); NaN stays NaN.
inline float fastTanh (float x) noexcept
{
    // Beyond this, float tanh rounds to +-1 and the polynomial would lose accuracy.
    constexpr float limit = 7.90531110763549805f;
    // Small inputs need no path of their own: there the rational is x (1 - 1.3e-7),
    // within 3e-7 of tanh (x) relative (about two float steps; FastTanhTest holds it).
    const float c = std::clamp (x, -limit, limit);
    const float x2 = c * c;

    // Estrin's scheme (pairs, then squares) rather than one Horner chain: the ladder
    // filters wait on this value at every sample, and the shorter dependency chain
    // roughly halves its latency.
    const float x4 = x2 * x2;
    const float p01 = 4.89352455891786e-03f + 6.37261928875436e-04f * x2;
    const float p23 = 1.48572235717979e-05f + 5.12229709037114e-08f * x2;
    const float p45 = -8.60467152213735e-11f + 2.00018790482477e-13f * x2;
    const float p46 = p45 + -2.76076847742355e-16f * x4;
    const float p = ((p01 + p23 * x4) + p46 * (x4 * x4)) * c;

    const float q01 = 4.89352518554385e-03f + 2.26843463243900e-03f * x2;
    const float q23 = 1.18534705686654e-04f + 1.19825839466702e-06f * x2;
    const float q = q01 + q23 * x4;

    return p / q;
}

// fastTanh over count values, four at a time where SSE2 serves, equal to one fastTanh
// call per value bit for bit (FastTanhTest holds this). out may be x.
inline void fastTanhRun (const float* x, float* out, int count) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    const __m128 limit = _mm_set1_ps (7.90531110763549805f), minusLimit = _mm_set1_ps (-7.90531110763549805f);
    auto k = [] (float c) { return _mm_set1_ps (c); };

    for (; i + 4 <= count; i += 4)
    {
        const __m128 v = _mm_loadu_ps (x + i);
        // maxps and minps return their second operand where either is NaN, so NaN passes
        // the clamp as it does std::clamp.
        const __m128 c = _mm_min_ps (limit, _mm_max_ps (minusLimit, v));
        const __m128 x2 = _mm_mul_ps (c, c);
        const __m128 x4 = _mm_mul_ps (x2, x2);
        const __m128 p01 = _mm_add_ps (k (4.89352455891786e-03f), _mm_mul_ps (k (6.37261928875436e-04f), x2));
        const __m128 p23 = _mm_add_ps (k (1.48572235717979e-05f), _mm_mul_ps (k (5.12229709037114e-08f), x2));
        const __m128 p45 = _mm_add_ps (k (-8.60467152213735e-11f), _mm_mul_ps (k (2.00018790482477e-13f), x2));
        const __m128 p46 = _mm_add_ps (p45, _mm_mul_ps (k (-2.76076847742355e-16f), x4));
        const __m128 p = _mm_mul_ps (_mm_add_ps (_mm_add_ps (p01, _mm_mul_ps (p23, x4)), _mm_mul_ps (p46, _mm_mul_ps (x4, x4))), c);
        const __m128 q01 = _mm_add_ps (k (4.89352518554385e-03f), _mm_mul_ps (k (2.26843463243900e-03f), x2));
        const __m128 q23 = _mm_add_ps (k (1.18534705686654e-04f), _mm_mul_ps (k (1.19825839466702e-06f), x2));
        const __m128 q = _mm_add_ps (q01, _mm_mul_ps (q23, x4));
        _mm_storeu_ps (out + i, _mm_div_ps (p, q));
    }
#endif
    for (; i < count; ++i)
        out[i] = fastTanh (x[i]);
}
