#pragma once

#include <algorithm>
#include <cmath>

// Sine and cosine of a phase in cycles (x = 1 is a full turn) as an odd degree-9
// minimax polynomial on a quarter turn. They replace cosf and sinf in the
// oscillators' wave function and the sub's sine, one or two calls per oscillator
// per 2x sample, where the library calls and the spills around them cost more than
// the rest of the oscillator.
//
// Maximum error against double-precision sin / cos of 2 pi x: 3e-7 absolute for
// every float x (the polynomial itself is within 3.4e-9; the rest is float
// rounding). That is about 2.5 float steps at 1, 130 dB below a full-scale wave,
// far under the oscillators' own aliasing; FastSineTest holds the bound. The phase
// reduction is exact, so a wave's pitch and period are untouched. Infinity and NaN
// give NaN.
namespace fastsine_detail
{
// sin (2 pi y) for y in -0.25 .. 0.25.
inline float quarterSine (float y) noexcept
{
    const float z = y * y;
    float s = 39.536706066018203f;
    s = s * z - 76.549782293634767f;
    s = s * z + 81.601004073263481f;
    s = s * z - 41.341655031416305f;
    s = s * z + 6.2831851600894775f;
    return s * y;
}

// Beyond 2^23 every float is a whole number of turns, and the integer conversion
// below would overflow further out.
constexpr float wholeTurns = 8388608.0f;
} // namespace fastsine_detail

// cos (2 pi x).
inline float fastCos2Pi (float x) noexcept
{
    using namespace fastsine_detail;
    if (! (std::abs (x) < wholeTurns))
        return x - x + 1.0f; // 1 for whole turns, NaN for infinity and NaN
    // Exact: the whole turns are removed, the fraction keeps every bit.
    const float t = std::abs (x - (float) (int) x);
    // cos is even and symmetric about half a turn; 1 - t is exact for t >= 0.5.
    const float b = std::min (t, 1.0f - t);
    return quarterSine (0.25f - b);
}

// sin (2 pi x).
inline float fastSin2Pi (float x) noexcept
{
    using namespace fastsine_detail;
    if (! (std::abs (x) < wholeTurns))
        return x - x; // 0 for whole turns, NaN for infinity and NaN
    float t = x - (float) (int) x;
    t = t > 0.5f ? t - 1.0f : (t < -0.5f ? t + 1.0f : t);
    // Fold the outer quarters onto the inner one: sin (pi - a) = sin (a). Exact.
    const float y = std::min (t, 0.5f - t);
    return quarterSine (std::max (y, -0.5f - y));
}
