#pragma once

#include <algorithm>
#include <cmath>

// tanh as a 13/6 odd rational function, clamped where float tanh is 1. It replaces the
// library call in the filters' feedback paths (one per filter side per 2x sample),
// where tanhf with its expm1f took about 6% of a whole render's instructions.
// Maximum error against double-precision tanh: 5e-7 absolute over all inputs (about
// 4 float steps near +-1; FastTanhTest holds this); NaN stays NaN.
inline float fastTanh (float x) noexcept
{
    // Beyond this, float tanh rounds to +-1 and the polynomial would lose accuracy.
    constexpr float limit = 7.90531110763549805f;
    if (std::abs (x) < 0.0004f)
        return x;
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
