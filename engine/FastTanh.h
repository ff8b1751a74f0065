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

// k tanh (x) for a gain k that changes rarely (a filter's resonance): fastTanh's
// rational with k folded into the numerator's coefficients when the gain is set, and the
// denominator scaled to a leading coefficient of one, which saves the product with k and
// one coefficient product per call. The same rational as fastTanh in exact arithmetic;
// float rounding of the scaled coefficients and the sums leaves the result within
// 7e-7 |k| of k tanh (x) for any x (5.1e-7 |k| measured; FastTanhTest holds the bound for
// gains up to 4.2): at most 3e-6 on the filters' feedback, whose gain is at most 4.2.
// NaN stays NaN.
struct ScaledTanh
{
    // The numerator's coefficients divided by the denominator's leading one, times k.
    float p[5] = {};

    void setGain (float k) noexcept
    {
        constexpr double a[5] = { 1.0, 0.1271979408670262, 0.0027040435948505427, 7.22049957607225e-06, -6.248347954821173e-09 };
        constexpr double lead = 0.00019773056423960132;
        for (int i = 0; i < 5; ++i)
            p[i] = (float) ((double) k * a[i] / lead);
    }

    float operator() (float x) const noexcept
    {
#if defined(__SSE2__)
        // Only the low lane counts; a broadcast is one instruction where a zero-extended
        // scalar takes two.
        return (*this) (_mm_set1_ps (x));
#else
        return fromClamped (std::clamp (x, -limit, limit));
#endif
    }

#if defined(__SSE2__)
    // The same for the low lane of x (the other lanes are ignored), for a caller that
    // holds its argument in a vector already.
    float operator() (__m128 x) const noexcept
    {
        // maxss and minss return their second operand where either is NaN, so NaN passes
        // the clamp as it does std::clamp, and without the two branches the compiler
        // makes of that.
        return fromClamped (_mm_cvtss_f32 (_mm_min_ss (_mm_set_ss (limit), _mm_max_ss (_mm_set_ss (-limit), x))));
    }
#endif

private:
    static constexpr float limit = 7.90531110763549805f;

    float fromClamped (float c) const noexcept
    {
        const float x2 = c * c;
        const float x4 = x2 * x2;
        const float p01 = p[0] + p[1] * x2;
        const float p23 = p[2] + p[3] * x2;
        const float num = ((p01 + p23 * x4) + p[4] * (x4 * x4)) * c;
        // 1 / lead, b1 / lead, b2 / lead of fastTanh's denominator.
        const float q01 = 5057.387075415631f + 2329.0779297710033f * x2;
        const float q23 = 115.72677854925708f + x2;
        return num / (q01 + q23 * x4);
    }
};
