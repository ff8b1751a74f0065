#pragma once

#include "engine/math/Simd.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace brennix::engine
{

// Bounded-error sines and cosines for the audio paths, each with its stated maximum
// error, held by FastSineTest: of a phase in turns (oscillators, LFO), of an angle in
// radians (effect sweeps) and in double precision (the fold drive).

// Sine and cosine of a phase in cycles (x = 1 is a full turn) as an odd degree-9
// minimax polynomial on a quarter turn, for the oscillators' wave function, the sub's
// sine and the LFO: one or two calls per oscillator per 2x sample, inline and
// without a library call.
//
// Maximum error against double-precision sin / cos of 2 pi x: 3e-7 absolute for
// every float x (the polynomial itself is within 3.4e-9; the rest is float
// rounding). That is about 2.5 float steps at 1, 130 dB below a full-scale wave,
// far under the oscillators' own aliasing; FastSineTest holds the bound. The phase
// reduction is exact, so a wave's pitch and period are untouched. Infinity and NaN
// give NaN.
namespace fastsine_detail
{
// The quarter-turn polynomial's coefficients, highest power first, signs alternating
// (+, -, +, -, +): sin (2 pi y) = y (c0 z^4 - c1 z^3 + c2 z^2 - c3 z + c4), z = y^2.
inline constexpr float quarterTurnSine[5] = { 39.536706066018203f, 76.549782293634767f, 81.601004073263481f,
                                              41.341655031416305f, 6.2831851600894775f };

// Beyond 2^23 every float is a whole number of turns, and the integer conversion
// below would overflow further out.
constexpr float wholeTurns = 8388608.0f;
} // namespace fastsine_detail

// The constants of the phase sines and of the oscillators' wave shapes by name, as one
// float each (for the scalar forms) and in four lanes read from memory (FastSine.cpp),
// so that a vector use is one load.
namespace fastsine_lanes
{
enum Constant
{
    sine9, sine7, sine5, sine3, sine1, one, two, quarter, half, minusHalf, wholeTurns, signBit,
    kneeFloor, sinepulseKneeSlope, squareCap, pulseCap, constantCount
};
inline constexpr float scalarConstants[constantCount] = {
    fastsine_detail::quarterTurnSine[0], fastsine_detail::quarterTurnSine[1], fastsine_detail::quarterTurnSine[2],
    fastsine_detail::quarterTurnSine[3], fastsine_detail::quarterTurnSine[4],
    1.0f, 2.0f, 0.25f, 0.5f, -0.5f, fastsine_detail::wholeTurns, -0.0f,
    0.01f, 0.49f, 0.999f, 0.99f
};
alignas (16) extern const float constants[constantCount][4];

inline simd::Float4 splat (Constant c) noexcept
{
    return simd::Float4::load (constants[c]);
}
} // namespace fastsine_lanes

// The phase sines are written once for float and for simd::Float4 (four phases at once,
// each lane equal to the float call bit for bit: the same operations in the same order,
// simd::min and simd::max choosing as minps and maxps do, the float form's branches as
// selects where the lanes cannot branch).
namespace fastsine_detail
{
template <typename T>
inline T constant (fastsine_lanes::Constant c) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return fastsine_lanes::scalarConstants[c];
    else
        return fastsine_lanes::splat (c);
}

// The fraction of x with its whole turns removed toward zero, as (float) (int) x; for
// |x| below 2^23 (the scalar conversion is undefined beyond, the lanes' gives
// 0x80000000).
inline float wholeTurnsRemoved (float x) noexcept { return x - (float) (int) x; }
inline simd::Float4 wholeTurnsRemoved (simd::Float4 x) noexcept { return x - toFloat4 (truncateToInt4 (x)); }

// sin (2 pi y) for y in -0.25 .. 0.25.
template <typename T>
inline T quarterSine (T y) noexcept
{
    using namespace fastsine_lanes;
    const T z = y * y;
    T s = constant<T> (sine9);
    s = s * z - constant<T> (sine7);
    s = s * z + constant<T> (sine5);
    s = s * z - constant<T> (sine3);
    s = s * z + constant<T> (sine1);
    return s * y;
}

// sin (2 pi t) for t in -0.5 .. 0.5: the outer quarters folded onto the inner one
// (sin (pi - a) = sin (a)), both reflections exact.
template <typename T>
inline T halfTurnSine (T t) noexcept
{
    using namespace fastsine_lanes;
    const T y = simd::min (constant<T> (half) - t, t);
    return quarterSine (simd::max (constant<T> (minusHalf) - y, y));
}

// cos (2 pi x) for 0 <= x <= 1: cos is even and symmetric about half a turn, and
// 1 - x is exact for x >= 0.5.
template <typename T>
inline T cos2PiWithinTurn (T x) noexcept
{
    using namespace fastsine_lanes;
    return quarterSine (constant<T> (quarter) - simd::min (constant<T> (one) - x, x));
}

// sin (2 pi x) for 0 <= x < 1: into -0.5 .. 0.5, then the half-turn sine.
template <typename T>
inline T sin2PiWithinTurn (T x) noexcept
{
    using namespace fastsine_lanes;
    return halfTurnSine (simd::select (x > constant<T> (half), x - constant<T> (one), x));
}

// cos (2 pi x) for x >= 0 or NaN: a non-negative x leaves a non-negative fraction, so
// the fold needs no absolute value. Whole turns (x at or beyond 2^23) give 1, infinity
// and NaN give NaN: the float form branches around the reduction there, the lanes
// select.
template <typename T>
inline T cos2PiNonNegative (T x) noexcept
{
    using namespace fastsine_lanes;
    if constexpr (std::is_same_v<T, float>)
        if (! (x < fastsine_detail::wholeTurns))
            return x - x + 1.0f;
    const T t = wholeTurnsRemoved (x);
    const T c = quarterSine (constant<T> (quarter) - simd::min (constant<T> (one) - t, t));
    if constexpr (std::is_same_v<T, float>)
        return c;
    else
        return simd::select (x < constant<T> (fastsine_lanes::wholeTurns), c, x - x + constant<T> (one));
}

// sin (2 pi x): the whole turns removed, the fraction into -0.5 .. 0.5, then the
// half-turn sine. Whole turns give 0, infinity and NaN give NaN, as in cos2PiNonNegative.
template <typename T>
inline T sin2Pi (T x) noexcept
{
    using namespace fastsine_lanes;
    if constexpr (std::is_same_v<T, float>)
        if (! (std::abs (x) < fastsine_detail::wholeTurns))
            return x - x;
    T t = wholeTurnsRemoved (x);
    t = simd::select (t > constant<T> (half), t - constant<T> (one),
                      simd::select (t < constant<T> (minusHalf), t + constant<T> (one), t));
    const T s = halfTurnSine (t);
    if constexpr (std::is_same_v<T, float>)
        return s;
    else
        return simd::select (andNot (constant<T> (signBit), x) < constant<T> (fastsine_lanes::wholeTurns), s, x - x);
}
} // namespace fastsine_detail

// cos (2 pi x).
inline float fastCos2Pi (float x) noexcept
{
    using namespace fastsine_detail;
    if (! (std::abs (x) < wholeTurns))
        return x - x + 1.0f; // 1 for whole turns, NaN for infinity and NaN
    // Exact: the whole turns are removed, the fraction keeps every bit.
    const float t = std::abs (wholeTurnsRemoved (x));
    // cos is even and symmetric about half a turn; 1 - t is exact for t >= 0.5.
    const float b = std::min (t, 1.0f - t);
    return quarterSine (0.25f - b);
}

// The forms below take a float or four lanes (simd::Float4), each lane equal to the float
// call bit for bit.

// fastCos2Pi for an x known to lie within 0 .. 1 (the oscillators' bent phases): there
// the whole-turn removal is the identity (and maps 1 to 0, whose fold is the same), so
// the fold alone gives fastCos2Pi's value bit for bit. Outside 0 .. 1 the result is
// meaningless; NaN stays NaN.
inline float fastCos2PiWithinTurn (float x) noexcept { return fastsine_detail::cos2PiWithinTurn (x); }
inline simd::Float4 fastCos2PiWithinTurn (simd::Float4 x) noexcept { return fastsine_detail::cos2PiWithinTurn (x); }

// fastSin2Pi for a phase known to lie in 0 .. 1 (the LFO's, the sub's), bit for bit:
// the whole-turn removal and the lower half-turn test have nothing to do there.
inline float fastSin2PiWithinTurn (float x) noexcept { return fastsine_detail::sin2PiWithinTurn (x); }
inline simd::Float4 fastSin2PiWithinTurn (simd::Float4 x) noexcept { return fastsine_detail::sin2PiWithinTurn (x); }

// fastCos2Pi for x >= 0 or NaN, bit for bit.
inline float fastCos2PiNonNegative (float x) noexcept { return fastsine_detail::cos2PiNonNegative (x); }
inline simd::Float4 fastCos2PiNonNegative (simd::Float4 x) noexcept { return fastsine_detail::cos2PiNonNegative (x); }

// sin (2 pi x).
inline float fastSin2Pi (float x) noexcept { return fastsine_detail::sin2Pi (x); }
inline simd::Float4 fastSin2Pi (simd::Float4 x) noexcept { return fastsine_detail::sin2Pi (x); }

// sin for the effects' LFOs (the modulation effects' sweep, the plate reverb's tank
// modulation), whose phases lie within 0 .. 3 pi: reduction to -pi .. pi in double, a
// reflection to -pi/2 .. pi/2 and an odd degree-11 polynomial (least-squares Chebyshev
// fit, error 3e-11), two to four calls per host sample.
// Maximum error against double-precision sin of the same float argument: 1e-7 absolute
// for |x| <= 1000 (the float rounding of the result dominates; FastSineTest holds it).
// A sweep value off by 1e-7 moves a modulated delay by under 1e-5 samples. NaN stays
// NaN.
namespace fastsin_sweep_detail
{
constexpr double twoPi = 6.28318530717958647693;
constexpr double inverseTwoPi = 0.15915494309189533577;
constexpr double pi = 3.14159265358979323846;
constexpr double halfPi = 1.57079632679489661923;
// Adding and removing 1.5 x 2^52 rounds to the nearest whole turn without a call
// and without an integer conversion (which a NaN would make undefined).
constexpr double roundingShift = 6755399441055744.0;
// Highest power first.
constexpr double coefficients[] = { -2.3889217773452805805e-8, 2.7525269812298849002e-6, -0.000198408611793195517,
                                    0.0083333309742075828373, -0.16666666616815566616, 0.99999999998291910728 };
} // namespace fastsin_sweep_detail

inline float fastSin (float x) noexcept
{
    using namespace fastsin_sweep_detail;
    const double turns = ((double) x * inverseTwoPi + roundingShift) - roundingShift;
    double r = (double) x - turns * twoPi;
    if (r > halfPi)
        r = pi - r;
    else if (r < -halfPi)
        r = -pi - r;

    const double z = r * r;
    double p = coefficients[0];
    for (int k = 1; k < 6; ++k)
        p = p * z + coefficients[k];
    return (float) (p * r);
}

// fastSin of count angles, equal to it bit for bit: the same operations two angles at a
// time in double lanes, the reflection as a select in place of the branch. For the
// effects, which compute their sweeps a stretch ahead. out may be x.
inline void fastSinRun (const float* x, float* out, int count) noexcept
{
    int i = 0;
    using namespace fastsin_sweep_detail;
    const simd::Double2 twoPiV = simd::Double2 (twoPi), inverseTwoPiV = simd::Double2 (inverseTwoPi);
    const simd::Double2 piV = simd::Double2 (pi), minusPiV = simd::Double2 (-pi), halfPiV = simd::Double2 (halfPi);
    const simd::Double2 shiftV = simd::Double2 (roundingShift), signBit = simd::Double2 (-0.0);

    for (; i + 2 <= count; i += 2)
    {
        const simd::Double2 v = lowToDouble2 (simd::Float4::loadLowPair (x + i));
        const simd::Double2 turns = v * inverseTwoPiV + shiftV - shiftV;
        const simd::Double2 r0 = v - turns * twoPiV;
        const simd::Double2 positive = r0 > simd::Double2::zero();
        const simd::Double2 reflected = ((positive & piV) | andNot (positive, minusPiV)) - r0;
        const simd::Double2 outer = andNot (signBit, r0) > halfPiV;
        const simd::Double2 r = (outer & reflected) | andNot (outer, r0);

        const simd::Double2 z = r * r;
        simd::Double2 p = simd::Double2 (coefficients[0]);
        for (int k = 1; k < 6; ++k)
            p = p * z + simd::Double2 (coefficients[k]);
        storeLowPair (out + i, toFloat4 (p * r));
    }
    for (; i < count; ++i)
        out[i] = fastSin (x[i]);
}

// fastSin worked in float, for angles within -2 pi .. 4 pi (an LFO phase in 0 .. 2 pi
// plus an offset of at most 2 pi either way): reduction by whole turns in two parts
// (exact there), reflection about +-pi/2 with pi in two parts, and fastSin's odd
// degree-11 polynomial with its coefficients rounded to float. Maximum error against
// the double sine of the same float angle: 2e-7 absolute (ModFxTest), which moves the
// deepest chorus sweep (8 ms x depth) by under 1e-4 samples.
inline float fastSinInFloat (float angle) noexcept
{
    using namespace fastsin_sweep_detail;
    constexpr float inverseTwoPiF = 0.159154943091895335768883763372514362f;
    // 2 pi = wholeTurnHigh + wholeTurnLow, the first with few enough bits that k times it
    // and the subtraction from an angle within two turns are exact.
    constexpr float wholeTurnHigh = 6.28125f;
    constexpr float wholeTurnLow = 0.00193530717958647692528676655900576839f;
    constexpr float halfPiF = 1.57079632679489661923f;
    constexpr float piHigh = 3.14159274101257324219f; // pi rounded to float
    constexpr float piLow = -8.74227800037248566443e-08f; // pi - piHigh
    // Round to nearest, as a vector conversion does.
    const auto k = (float) roundFirstToInt (simd::Float4::lowOnly (angle * inverseTwoPiF));
    float r = (angle - k * wholeTurnHigh) - k * wholeTurnLow;
    if (r > halfPiF)
        r = (piHigh - r) + piLow;
    else if (r < -halfPiF)
        r = (-piHigh - r) + (-piLow);
    const float z = r * r;
    float p = (float) coefficients[0];
    for (int i = 1; i < 6; ++i)
        p = p * z + (float) coefficients[i];
    return p * r;
}

// sin and cos in double for the fold drive's anti-aliasing, which divides differences of
// cos by input steps down to 0.0001 and so needs double precision, not float. Reduction
// by pi/2 in three parts (exact products for |x| below 2^19), then least-squares
// Chebyshev polynomials on -pi/4 .. pi/4 (errors 3e-18 and 5e-17).
// Maximum absolute error against std::sin / std::cos: 4e-16 for |x| <= 1e5
// (FastSineTest); beyond that, and for NaN and infinities, the library is used.
namespace fastsin_detail
{
inline double sinKernel (double r, double z) noexcept
{
    double p = 1.589473665184909525931e-10;
    p = p * z + -2.505071697410274502784e-8;
    p = p * z + 0.000002755731337640012912821;
    p = p * z + -0.0001984126982865030001306;
    p = p * z + 0.008333333333320362456719;
    p = p * z + -0.166666666666666166658;
    return r + r * z * p;
}

inline double cosKernel (double z) noexcept
{
    double p = 2.063045437966229287955e-9;
    p = p * z + -2.755523388484741860106e-7;
    p = p * z + 0.0000248015785385629863358;
    p = p * z + -0.001388888886997865882374;
    p = p * z + 0.04166666666647230579527;
    p = p * z + -0.4999999999999925077867;
    return 1.0 + z * p;
}

// x = q pi/2 + r, |r| <= pi/4; returns the quadrant q mod 4.
inline int reduceQuarterTurns (double x, double& r) noexcept
{
    constexpr double twoOverPi = 0.63661977236758134308;
    constexpr double roundingShift = 6755399441055744.0; // 1.5 x 2^52
    // pi/2 as a 33-bit head, a 33-bit middle and a tail.
    constexpr double pio2Head = 1.57079632673412561417e+00;
    constexpr double pio2Middle = 6.07710050630396597660e-11;
    constexpr double pio2Tail = 2.02226624879595063154e-21;
    const double q = (x * twoOverPi + roundingShift) - roundingShift;
    r = ((x - q * pio2Head) - q * pio2Middle) - q * pio2Tail;
    return (int) ((long long) q & 3);
}

// sin (x + shift quarter turns) from the reduction and the two kernels.
inline double shiftedSine (double x, int shift) noexcept
{
    double r;
    const int quadrant = (reduceQuarterTurns (x, r) + shift) & 3;
    const double z = r * r;
    switch (quadrant)
    {
        case 0:  return sinKernel (r, z);
        case 1:  return cosKernel (z);
        case 2:  return -sinKernel (r, z);
        default: return -cosKernel (z);
    }
}
} // namespace fastsin_detail

inline double fastCosDouble (double x) noexcept
{
    return std::abs (x) <= 1.0e5 ? fastsin_detail::shiftedSine (x, 1) : std::cos (x);
}

inline double fastSinDouble (double x) noexcept
{
    return std::abs (x) <= 1.0e5 ? fastsin_detail::shiftedSine (x, 0) : std::sin (x);
}

} // namespace brennix::engine
