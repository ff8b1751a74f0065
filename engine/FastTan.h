#pragma once

#include <cmath>

// tan(x) for |x| < pi/2 as the [7/6] Pade approximant of tan on |x| <= pi/4 (the
// truncated continued fraction), reflected through tan(x) = 1 / tan(pi/2 - x) above
// pi/4. It replaces the library tan in coefficient updates that run every host sample
// (filter cutoff, phase cascade, phaser sweep), where the double tan was the largest
// single cost of a swept phase filter.
// Maximum relative error against std::tan: 2e-13 over |x| <= 1.5 (FastTanTest holds
// 5e-13), which covers every cutoff up to 0.45 of the rate (x = 1.414). Closer to the
// pole the rounding of pi/2 - x itself grows the error (6e-13 at x = 1.5707). The results are rounded to float coefficients, whose own step is 6e-8, so the
// filters' frequencies are unchanged to within a float step. NaN stays NaN.
inline double tanWithinQuarterTurn (double r) noexcept
{
    // The [7/6] Pade approximant itself: |r| <= pi/4, no branch, so loops over it
    // vectorise.
    const double z = r * r;
    const double n = r * (135135.0 + z * (-17325.0 + z * (378.0 - z)));
    const double d = 135135.0 + z * (-62370.0 + z * (3150.0 - 28.0 * z));
    return n / d;
}

inline double fastTan (double x) noexcept
{
    constexpr double quarterPi = 0.78539816339744830962;
    constexpr double halfPi = 1.57079632679489661923;
    const double a = std::abs (x);
    const bool reflected = a > quarterPi;
    const double r = reflected ? halfPi - a : a;
    const double z = r * r;
    const double n = r * (135135.0 + z * (-17325.0 + z * (378.0 - z)));
    const double d = 135135.0 + z * (-62370.0 + z * (3150.0 - 28.0 * z));
    const double t = reflected ? d / n : n / d;
    return x < 0.0 ? -t : t;
}

// The coefficient (1 - t) / (1 + t), t = tan(w), of a first-order allpass whose phase
// passes -90 degrees at w = pi f / sr (0 .. pi/2). It equals tan(pi/4 - w), whose
// argument stays within +-pi/4, so no reflection and no cancellation near the pole.
// Maximum absolute error: 2e-13 (FastTanTest).
inline double allpassCoefficientAt (double w) noexcept
{
    return tanWithinQuarterTurn (0.78539816339744830962 - w);
}
