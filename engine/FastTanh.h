#pragma once

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// tanh as a 9/6 odd rational function, clamped where float tanh is 1. It replaces the
// library call in the filters' feedback paths (one per filter side per 2x sample),
// where tanhf with its expm1f took about 6% of a whole render's instructions. Its
// coefficients are a minimax fit over the clamped range (1.9e-7 in exact arithmetic).
// Maximum error against double-precision tanh: 5e-7 absolute over all inputs (4.8e-7,
// about 8 float steps, just beyond the clamp; FastTanhTest holds this); NaN stays NaN.
inline float fastTanh (float x) noexcept
{
    // Beyond this, float tanh rounds to +-1 and the polynomial would lose accuracy.
    constexpr float limit = 7.90531110763549805f;
    // Small inputs need no path of their own: the rational starts as x (1 + 0 x^2), and
    // stays within 3e-7 of tanh (x) relative there (FastTanhTest holds it).
    const float c = std::clamp (x, -limit, limit);
    const float x2 = c * c;

    // Estrin's scheme (pairs, then squares) rather than one Horner chain: the ladder
    // filters wait on this value at every sample, and the shorter dependency chain
    // roughly halves its latency.
    const float x4 = x2 * x2;
    const float p01 = 1.0f + 0.1271979408670262f * x2;
    const float p23 = 0.0027040435948505427f + 7.22049957607225e-06f * x2;
    const float p = ((p01 + p23 * x4) + -6.248347954821173e-09f * (x4 * x4)) * c;

    const float q01 = 1.0f + 0.460529893211623f * x2;
    const float q23 = 0.022882721220175994f + 0.00019773056423960132f * x2;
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
        const __m128 p01 = _mm_add_ps (k (1.0f), _mm_mul_ps (k (0.1271979408670262f), x2));
        const __m128 p23 = _mm_add_ps (k (0.0027040435948505427f), _mm_mul_ps (k (7.22049957607225e-06f), x2));
        const __m128 p = _mm_mul_ps (_mm_add_ps (_mm_add_ps (p01, _mm_mul_ps (p23, x4)), _mm_mul_ps (k (-6.248347954821173e-09f), _mm_mul_ps (x4, x4))), c);
        const __m128 q01 = _mm_add_ps (k (1.0f), _mm_mul_ps (k (0.460529893211623f), x2));
        const __m128 q23 = _mm_add_ps (k (0.022882721220175994f), _mm_mul_ps (k (0.00019773056423960132f), x2));
        const __m128 q = _mm_add_ps (q01, _mm_mul_ps (q23, x4));
        _mm_storeu_ps (out + i, _mm_div_ps (p, q));
    }
#endif
    for (; i < count; ++i)
        out[i] = fastTanh (x[i]);
}
