#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// ln cosh v in double, as |v| + ln(1 + e) - ln 2 with e = exp(-2|v|): e from a
// degree-12 polynomial on a half-octave after splitting off a power of two, ln(1 + e)
// from the series 2 atanh(s), s = e / (2 + e) <= 1/3, to s^25. It replaces two library
// calls (exp, log) in the soft drive's anti-aliasing, which divides differences of this
// function by input steps down to 0.001, so it must stay accurate to double precision,
// not float: a 1e-14 error becomes at most 2e-11 at the shaper's output.
// Maximum absolute error against ln cosh: 2e-14 for all v (FastLogCoshTest); NaN stays
// NaN, infinities give +inf.
inline double fastLogCosh (double v) noexcept
{
    constexpr double ln2 = 0.69314718055994530942;
    const double a = std::abs (v);
    // Beyond 40, exp(-2|v|) is below 2e-35 and ln cosh v is |v| - ln 2 in double.
    if (! (a < 40.0))
        return a - ln2;

    // exp(-2a) = 2^k exp(r), |r| <= ln2 / 2; ln2 split so that k x ln2High is exact.
    constexpr double log2e = 1.44269504088896340736;
    constexpr double ln2High = 0.693147180369123816490;
    constexpr double ln2Low = 1.90821492927058770002e-10;
    constexpr double roundingShift = 6755399441055744.0; // 1.5 x 2^52
    const double t = -2.0 * a;
    const double k = (t * log2e + roundingShift) - roundingShift;
    const double r = (t - k * ln2High) - k * ln2Low;

    double p = 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;

    // k lies within -116 .. 0 here, so 2^k is a normal double.
    const auto bits = (std::uint64_t) ((std::int64_t) k + 1023) << 52;
    double scale;
    std::memcpy (&scale, &bits, sizeof scale);
    const double e = p * scale;

    const double s = e / (2.0 + e);
    const double z = s * s;
    double q = 1.0 / 25.0;
    q = q * z + 1.0 / 23.0;
    q = q * z + 1.0 / 21.0;
    q = q * z + 1.0 / 19.0;
    q = q * z + 1.0 / 17.0;
    q = q * z + 1.0 / 15.0;
    q = q * z + 1.0 / 13.0;
    q = q * z + 1.0 / 11.0;
    q = q * z + 1.0 / 9.0;
    q = q * z + 1.0 / 7.0;
    q = q * z + 1.0 / 5.0;
    q = q * z + 1.0 / 3.0;
    q = q * z + 1.0;
    return a + (2.0 * s * q - ln2);
}
