#pragma once

#include "engine/math/Simd.h"

#include <algorithm>
#include <cmath>

namespace brennix::engine
{

// tanh as a 9/6 odd rational function, clamped where float tanh is 1, for the filters'
// feedback paths (one per filter side per 2x sample) and the effects' saturation. Its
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
    const simd::Float4 limit = simd::Float4 (7.90531110763549805f), minusLimit = simd::Float4 (-7.90531110763549805f);
    auto k = [] (float c) { return simd::Float4 (c); };

    for (; i + 4 <= count; i += 4)
    {
        const simd::Float4 v = simd::Float4::loadUnaligned (x + i);
        // maxps and minps return their second operand where either is NaN, so NaN passes
        // the clamp as it does std::clamp.
        const simd::Float4 c = min (limit, max (minusLimit, v));
        const simd::Float4 x2 = c * c;
        const simd::Float4 x4 = x2 * x2;
        const simd::Float4 p01 = k (1.0f) + k (0.1271979408670262f) * x2;
        const simd::Float4 p23 = k (0.0027040435948505427f) + k (7.22049957607225e-06f) * x2;
        const simd::Float4 p = (p01 + p23 * x4 + k (-6.248347954821173e-09f) * (x4 * x4)) * c;
        const simd::Float4 q01 = k (1.0f) + k (0.460529893211623f) * x2;
        const simd::Float4 q23 = k (0.022882721220175994f) + k (0.00019773056423960132f) * x2;
        const simd::Float4 q = q01 + q23 * x4;
        storeUnaligned (out + i, p / q);
    }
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
namespace fasttanh_detail
{
// The clamp's bounds in four lanes each, defined in FastTanh.cpp: where the compiler sees
// a uniform vector constant it builds it with a load and a shuffle, where it sees only
// memory it takes the one load.
struct alignas (16) ClampLanes
{
    float high[4], low[4];
};
extern const ClampLanes clampLanes;
} // namespace fasttanh_detail

struct ScaledTanh
{
    // The four first-degree pairs of the rational in x^2, lane by lane: the numerator's
    // p0 + p1 x^2 and p2 + p3 x^2, the denominator's q0 + q1 x^2 and q2 + 1 x^2 (times one
    // is exact, so the lane is the sum q2 + x^2 itself). The numerator's coefficients are
    // divided by the denominator's leading one and multiplied by k.
    alignas (16) float slope[4] = { 0.0f, 0.0f, 2329.0779297710033f, 1.0f };      // p1, p3, q1, 1
    alignas (16) float offset[4] = { 0.0f, 0.0f, 5057.387075415631f, 115.72677854925708f }; // p0, p2, q0, q2
    // The numerator's x^8 coefficient in lane 0 (the other lanes are not read): a
    // vector the product takes as its memory operand, where a scalar would first be
    // loaded into a register of its own. The struct keeps its size (its 16-byte
    // alignment padded the scalar to the same 48 bytes).
    alignas (16) float p4[4] = {};

    void setGain (float k) noexcept
    {
        constexpr double a[5] = { 1.0, 0.1271979408670262, 0.0027040435948505427, 7.22049957607225e-06, -6.248347954821173e-09 };
        constexpr double lead = 0.00019773056423960132;
        float p[5];
        for (int i = 0; i < 5; ++i)
            p[i] = (float) ((double) k * a[i] / lead);
        offset[0] = p[0];
        slope[0] = p[1];
        offset[1] = p[2];
        slope[1] = p[3];
        p4[0] = p[4];
    }

    float operator() (float x) const noexcept
    {
        return (*this) (simd::Float4 (x));
    }

    // The same for lanes 0 and 2 of x, which must hold the same value (lanes 1 and 3 are
    // ignored), for a caller that holds its argument broadcast in a vector already.
    // The four pairs go in one vector's lanes and the two x^4 terms in one product, with
    // each lane's operations those of evaluateScalar, so the result is the same to the
    // bit (FastTanhTest holds it) in fewer instructions than the scalar chain.
    float operator() (simd::Float4 x) const noexcept
    {
        // maxps and minps return their second operand where either is NaN, so NaN passes
        // the clamp as it does std::clamp, and without the two branches the compiler
        // makes of that.
        const auto& bounds = fasttanh_detail::clampLanes;
        const simd::Float4 c = min (simd::Float4::load (bounds.high), max (simd::Float4::load (bounds.low), x));
        const simd::Float4 x2 = c * c;
        const simd::Float4 x4 = x2 * x2;
        // p01, p23, q01, q23
        const simd::Float4 pairs = x2 * simd::Float4::load (slope) + simd::Float4::load (offset);
        // Lane 0: p01 + p23 x^4, lane 2: q01 + q23 x^4, the denominator. (A sum or a
        // product in the other operand order is the same float.)
        const simd::Float4 sums = pairs + simd::permute<1, 0, 3, 2> (pairs) * x4;
        const simd::Float4 highTerm = mulFirst (x4, x4) * simd::Float4::load (p4);
        const simd::Float4 num = mulFirst (addFirst (highTerm, sums), c);
        return first (divFirst (num, highHalvesOf (sums, sums)));
    }

    // The rational in plain float operations, one by one in the order the vector path
    // takes them lane by lane.
    float evaluateScalar (float x) const noexcept
    {
        const float c = std::clamp (x, -limit, limit);
        const float x2 = c * c;
        const float x4 = x2 * x2;
        const float p01 = offset[0] + slope[0] * x2;
        const float p23 = offset[1] + slope[1] * x2;
        const float num = ((p01 + p23 * x4) + p4[0] * (x4 * x4)) * c;
        const float q01 = offset[2] + slope[2] * x2;
        const float q23 = offset[3] + x2;
        return num / (q01 + q23 * x4);
    }

private:
    static constexpr float limit = 7.90531110763549805f;
};

} // namespace brennix::engine
