#pragma once

#include "engine/math/Simd.h"

#include <cmath>

namespace brennix::engine
{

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

// The same allpass coefficient in float, for the phase cascade's six stages, which are
// recomputed at every host sample and whose coefficients are floats anyway.
// h = tan (w / 2) is the [5/4] Pade approximant N / D (w / 2 <= 0.707 for w up to 0.45
// of the rate's half turn, so no reflection and no pole; 4.4e-9 relative there), and
// tan w = 2h / (1 - h^2) turns the coefficient into 1 - 4ND / (D^2 + 2ND - N^2): one
// division, a denominator of at least D^2, and the 1 - q form keeps a near 1 (the low
// stages) to the rounding of its last subtraction.
// Error bound (FastTanTest, every stage frequency from 20 Hz to 0.45 of the rate at
// 22.05 .. 384 kHz): the coefficient is within half a float step of the exact one plus
// 1e-6 w (1 + a^2), that is, the frequency it stands for is within 1e-6 relative of the
// requested one beyond what the float coefficient itself can resolve (the rounding of
// the double path allowed the same half step). For w in 0 .. 1.42 only.
namespace fasttan_detail
{
struct AllpassFloatConstants
{
    static constexpr float n0 = 945.0f, n1 = -105.0f;
    static constexpr float d0 = 945.0f, d1 = -420.0f, d2 = 15.0f;
};

// The same constants in four lanes each, defined in FastTan.cpp: where the compiler sees
// a uniform vector constant it builds it with a load and a shuffle, where it sees only
// memory it takes the one load (or an operand).
struct alignas (16) AllpassLaneConstants
{
    float n0[4], n1[4], d0[4], d1[4], d2[4], four[4], one[4];
};
extern const AllpassLaneConstants allpassLanes;
} // namespace fasttan_detail

// halfW is w / 2.
inline float allpassCoefficientFromHalfAngle (float halfW) noexcept
{
    using C = fasttan_detail::AllpassFloatConstants;
    const float x = halfW, z = x * x;
    const float n = x * (C::n0 + z * (C::n1 + z));
    const float d = C::d0 + z * (C::d1 + C::d2 * z);
    const float nd = n * d;
    return 1.0f - (4.0f * nd) / (d * d + (nd + nd) - n * n);
}

// Four lanes of allpassCoefficientFromHalfAngle, the same operations lane by lane.
inline simd::Float4 allpassCoefficientsFromHalfAngles (simd::Float4 halfW) noexcept
{
    const auto& c = fasttan_detail::allpassLanes;
    const simd::Float4 x = halfW, z = x * x;
    const simd::Float4 n = x * (simd::Float4::load (c.n0) + z * (simd::Float4::load (c.n1) + z));
    const simd::Float4 d = simd::Float4::load (c.d0) + z * (simd::Float4::load (c.d1) + simd::Float4::load (c.d2) * z);
    const simd::Float4 nd = n * d;
    const simd::Float4 den = d * d + (nd + nd) - n * n;
    return simd::Float4::load (c.one) - simd::Float4::load (c.four) * nd / den;
}

} // namespace brennix::engine
