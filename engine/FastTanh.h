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

    float p = -2.76076847742355e-16f;
    p = p * x2 + 2.00018790482477e-13f;
    p = p * x2 + -8.60467152213735e-11f;
    p = p * x2 + 5.12229709037114e-08f;
    p = p * x2 + 1.48572235717979e-05f;
    p = p * x2 + 6.37261928875436e-04f;
    p = p * x2 + 4.89352455891786e-03f;
    p *= c;

    float q = 1.19825839466702e-06f;
    q = q * x2 + 1.18534705686654e-04f;
    q = q * x2 + 2.26843463243900e-03f;
    q = q * x2 + 4.89352518554385e-03f;

    return p / q;
}
