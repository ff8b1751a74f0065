#pragma once

#include "engine/math/FastSine.h"
#include "engine/math/Simd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <utility>

namespace brennix::engine
{

// The ten waveform items, in the order of the waveform choice list.
constexpr int pdWaveCount = 10;
constexpr int pdWavePwm = 8;

// The phase-distortion wave function shared by the voice and the wave displays.
// phase is 0 .. 1 and is not wrapped; dcw is clamped to 0 .. 1; ratio is the
// resonance ratio of the resonant waves (5, 6, 7, 9). Waves outside 0 .. 9 are 0.
// Pure: safe on any thread.
float pdWaveSample (int wave, float phase, float dcw, float ratio);

// The part of pdWaveSample that depends on the wave, DCW and ratio only. The
// oscillators run one shape for thousands of samples (the DCW envelope holds its
// sustain), so they keep it and pay only for the phase-dependent part per sample.
// pdWaveValue (makePdWaveShape (w, d, r), p) is pdWaveSample (w, p, d, r) bit for bit.
struct PdWaveShape
{
    int wave = 0;
    // Saw and sinepulse: the bend's two slopes. Square and pulse: c / (1 - c) in
    // slope. Halfsine: the knee in knee. Resonant waves: the ratio in windows.
    float slope = 0.0f;
    float slope2 = 0.0f;
    float knee = 0.5f;
    float windows = 1.0f;
};

// The same fields in four lanes: an oscillator's two samples of one host step, or two
// oscillators' pairs, run in the lanes of one vector.
struct PdWaveShapeLanes
{
    simd::Float4 slope, slope2, knee, windows;

    static PdWaveShapeLanes broadcast (const PdWaveShape& s)
    {
        return { simd::Float4 (s.slope), simd::Float4 (s.slope2), simd::Float4 (s.knee), simd::Float4 (s.windows) };
    }

    // The fields a wave uses, first and second, as a four-lane oscillator pair keeps
    // them: each field of one oscillator twice in a row, so that one 8-byte load gives
    // its two lanes.
    using FieldPairs = float[2][2];

    // Two 8-byte pairs, x's in lanes 0 and 1, y's in lanes 2 and 3.
    static simd::Float4 loadPairs (const float* x, const float* y)
    {
        const simd::Float4 low = simd::Float4::loadLowPair (x);
        return loadHighPair (low, y);
    }

    // Calls visit (lane field, scalar field, k) for each field the wave uses, k its row
    // in FieldPairs.
    template <int wave, typename Visit>
    static void forFieldsOf (Visit&& visit)
    {
        if constexpr (wave == 0 || wave == 3)
        {
            visit (&PdWaveShapeLanes::slope, &PdWaveShape::slope, 0);
            visit (&PdWaveShapeLanes::slope2, &PdWaveShape::slope2, 1);
        }
        else if constexpr (wave == 1 || wave == 2)
            visit (&PdWaveShapeLanes::slope, &PdWaveShape::slope, 0);
        else if constexpr (wave == 4)
            visit (&PdWaveShapeLanes::knee, &PdWaveShape::knee, 0);
        else if constexpr (wave != pdWavePwm)
            visit (&PdWaveShapeLanes::windows, &PdWaveShape::windows, 0);
    }

    // One oscillator's fields in lanes 0 and 1 (lanes 2 and 3 zero), from its field pairs.
    template <int wave>
    static PdWaveShapeLanes fromFieldPair (const FieldPairs& a)
    {
        PdWaveShapeLanes s { simd::Float4::zero(), simd::Float4::zero(), simd::Float4::zero(), simd::Float4::zero() };
        forFieldsOf<wave> ([&] (auto lanes, auto, int k) { s.*lanes = simd::Float4::loadLowPair (a[k]); });
        return s;
    }

    // a's fields in lanes 0 and 1, b's in lanes 2 and 3, from their field pairs.
    template <int wave>
    static PdWaveShapeLanes fromFieldPairs (const FieldPairs& a, const FieldPairs& b)
    {
        PdWaveShapeLanes s { simd::Float4::zero(), simd::Float4::zero(), simd::Float4::zero(), simd::Float4::zero() };
        forFieldsOf<wave> ([&] (auto lanes, auto, int k) { s.*lanes = loadPairs (a[k], b[k]); });
        return s;
    }

    // Lane 1's fields into a's field pairs.
    template <int wave>
    void storeFieldPair (FieldPairs& a) const
    {
        forFieldsOf<wave> ([&] (auto lanes, auto, int k)
                           { storeLowPair (a[k], simd::shuffle<1, 1, 1, 1> (this->*lanes, this->*lanes)); });
    }

    // Lane 1's fields into a's field pairs and lane 3's into b's.
    template <int wave>
    void storeFieldPairs (FieldPairs& a, FieldPairs& b) const
    {
        forFieldsOf<wave> ([&] (auto lanes, auto, int k)
        {
            const simd::Float4 y = simd::shuffle<1, 1, 3, 3> (this->*lanes, this->*lanes);
            storeLowPair (a[k], y);
            storeHighPair (b[k], y);
        });
    }

    // Writes the given lane's fields that the wave uses into s.
    template <int wave, int lane>
    void storeLane (PdWaveShape& s) const
    {
        forFieldsOf<wave> ([&] (auto lanes, auto scalar, int) { s.*scalar = simd::laneValue<lane> (this->*lanes); });
    }
};

namespace pdwave_detail
{
inline float clampf (float x, float lo, float hi) { return std::min (std::max (x, lo), hi); }

// The fourth root, correctly rounded: in double two square roots cost a fraction of
// powf, which an envelope moving the DCW pays every sample. The square root is
// SSE2's, without the library's test for a negative argument (which only sets errno).
inline float fourthRoot (float x)
{
    const simd::Double2 d = simd::Double2::lowOnly ((double) x);
    const simd::Double2 r = sqrtFirst (d, d);
    return (float) first (sqrtFirst (r, r));
}
inline simd::Float4 fourthRoot (simd::Float4 x)
{
    const simd::Double2 low = sqrt (sqrt (lowToDouble2 (x)));
    const simd::Double2 high = sqrt (sqrt (lowToDouble2 (highHalvesOf (x, x))));
    return lowHalves (toFloat4 (low), toFloat4 (high));
}

template <typename T>
inline T constant (fastsine_lanes::Constant c)
{
    return fastsine_detail::constant<T> (c);
}
} // namespace pdwave_detail

// One wave's shape and value with the wave known at compile time, written once for a
// float and for four lanes (simd::Float4, PdWaveShapeLanes), each lane equal to the
// float call bit for bit: the same operations in the same order, the float form's
// branches as selects. An oscillator whose DCW envelope moves rebuilds its shape every
// sample, and with the wave fixed the three switches on it (shape, phase, value) fold
// into the one that picks the wave. The run-time versions below call these, so both
// give the same bits. pwm's shape has no fields (the oscillator draws its own pulse).
//
// setPdWaveShapeDcw writes only the fields its wave uses, so a shape already built
// for that wave (by makePdWaveShapeFor or makePdWaveShape) follows a new DCW with
// one or two stores.
//
// dcwWithinUnit: the caller guarantees 0 <= dcw <= 1 (an oscillator's effective DCW,
// already clamped and limited). The clamps that only a DCW outside it could reach
// are then left out; the bounds they keep are exact identities inside it, so the
// shape is the same bit for bit. The lanes take this form only.
template <int wave, bool dcwWithinUnit = false, typename Shape, typename T>
inline void setPdWaveShapeDcw (Shape& s, T dcw, float ratio)
{
    static_assert (dcwWithinUnit || std::is_same_v<T, float>, "the lanes take DCWs within 0 .. 1");
    using pdwave_detail::clampf;
    using pdwave_detail::constant;
    using namespace fastsine_lanes;
    T d = dcw;
    if constexpr (! dcwWithinUnit)
        d = clampf (dcw, 0.0f, 1.0f);
    // 0.5 - a d for 0 < a <= 0.5 stays within 0 .. 0.5 for d within 0 .. 1, so only
    // its lower bound can bite.
    const auto knee = [d] (Constant a)
    {
        const T k = constant<T> (half) - constant<T> (a) * d;
        if constexpr (dcwWithinUnit)
            return simd::max (constant<T> (kneeFloor), k);
        else
            return clampf (k, 0.01f, 0.5f);
    };
    // The saw and sinepulse share a two-segment phase bend whose knee sits at k.
    const auto bend = [&s] (T k)
    {
        const T rise = constant<T> (half) - k;
        s.slope = rise / (constant<T> (one) - k);
        s.slope2 = rise / k;
    };
    // c / (1 - c) for the square and pulse, c capped below 1.
    const auto ratioOf = [&s] (Constant cap, T c)
    {
        if constexpr (dcwWithinUnit)
            c = simd::min (constant<T> (cap), c);
        else
            c = clampf (c, 0.0f, fastsine_lanes::scalarConstants[cap]);
        s.slope = c / (constant<T> (one) - c);
    };

    if constexpr (wave == 0)
        bend (knee (half));
    else if constexpr (wave == 1)
        ratioOf (squareCap, pdwave_detail::fourthRoot (d));
    else if constexpr (wave == 2)
        ratioOf (pulseCap, d);
    else if constexpr (wave == 3)
        bend (knee (sinepulseKneeSlope));
    else if constexpr (wave == 4)
        s.knee = knee (half);
    else if constexpr (wave == 5 || wave == 6 || wave == 7 || wave == 9)
        s.windows = simd::max (constant<T> (one), T (ratio - 1.0f) * d + constant<T> (one));
}

template <int wave>
inline PdWaveShape makePdWaveShapeFor (float dcw, float ratio)
{
    PdWaveShape s;
    s.wave = wave;
    setPdWaveShapeDcw<wave> (s, dcw, ratio);
    return s;
}

// The cosines take their phase in turns (FastSine.h: within 3e-7 of cos and sin);
// the resonant waves' frac (m p) is part of the sine's own exact phase reduction.
//
// phaseWithinTurn: the caller guarantees 0 <= p < 1 (the oscillators' own phases).
// The bent phases of the saw, square, pulse and halfsine then stay within 0 .. 1 and
// the other cosines' arguments non-negative (every slope and window is, and a float
// product or sum of non-negative values cannot round past the bound its exact value
// keeps), so the cosine may skip the reductions that only other ranges need; the
// value is the same bit for bit. The lanes take this form only.
template <int wave, bool phaseWithinTurn = false, typename Shape, typename T>
inline T pdWaveValueFor (const Shape& s, T p)
{
    static_assert (phaseWithinTurn || std::is_same_v<T, float>, "the lanes take phases within the turn");
    using pdwave_detail::constant;
    using namespace fastsine_lanes;
    const auto cosWithinTurn = [] (T x)
    {
        if constexpr (phaseWithinTurn)
            return fastsine_detail::cos2PiWithinTurn (x);
        else
            return fastCos2Pi (x);
    };
    const auto cosNonNegative = [] (T x)
    {
        if constexpr (phaseWithinTurn)
            return fastsine_detail::cos2PiNonNegative (x);
        else
            return fastCos2Pi (x);
    };
    const T h = constant<T> (half), o = constant<T> (one), t = constant<T> (two);
    const T oneMinusP = o - p;
    const auto firstHalf = p < h;

    if constexpr (wave == 0) // saw
    {
        return cosWithinTurn (p + simd::min (s.slope2 * p, s.slope * oneMinusP));
    }
    else if constexpr (wave == 1) // square
    {
        // Within a turn 2p + 1 lies within 1 .. 3, where truncation is floor (and costs
        // one conversion each way where floor without SSE4.1 is a branchy sequence).
        const T x = t * p + o;
        T u;
        if constexpr (phaseWithinTurn)
            u = fastsine_detail::wholeTurnsRemoved (x);
        else
            u = x - std::floor (x);
        const T late = simd::andNot (firstHalf, o);
        return cosWithinTurn (h * (u - simd::min (u, s.slope * (o - u)) + late));
    }
    else if constexpr (wave == 2) // pulse
    {
        return cosWithinTurn (p - simd::min (p, s.slope * oneMinusP));
    }
    else if constexpr (wave == 3) // sinepulse
    {
        return cosNonNegative (t * (p + simd::min (s.slope2 * p, s.slope * oneMinusP)));
    }
    else if constexpr (wave == 4) // halfsine
    {
        return cosWithinTurn (simd::select (firstHalf, p, simd::min (o, (p - h) * h / s.knee + h)));
    }
    else if constexpr (wave == 5) // ressaw
    {
        const T c = cosNonNegative (s.windows * p);
        return o - (o - c) * oneMinusP;
    }
    else if constexpr (wave == 6) // restriangle
    {
        const T c = cosNonNegative (s.windows * p);
        const T w = simd::select (firstHalf, t * p, t - t * p);
        return t * w * (h * c + h) - o;
    }
    else if constexpr (wave == 7) // restrapezoid
    {
        return fastsine_detail::sin2Pi (s.windows * p) * simd::min (o, t * oneMinusP);
    }
    else if constexpr (wave == 8) // pwm; the oscillator draws its own band-limited pulse
    {
        return simd::select (firstHalf, o, T (-1.0f));
    }
    else if constexpr (wave == 9) // respulse
    {
        const T c = cosNonNegative (s.windows * p);
        const T w = simd::select (firstHalf, o - t * p, t * p - o);
        return c * w;
    }
    else
    {
        return T (0.0f);
    }
}

// Calls f with a wave already known to lie within 0 .. 9 (an oscillator's, which
// setWave bounds) as a compile-time constant (std::integral_constant): no range test
// before the jump.
template <typename Function>
inline auto withKnownPdWave (int wave, Function&& f)
{
    switch (wave)
    {
        case 0: return f (std::integral_constant<int, 0> {});
        case 1: return f (std::integral_constant<int, 1> {});
        case 2: return f (std::integral_constant<int, 2> {});
        case 3: return f (std::integral_constant<int, 3> {});
        case 4: return f (std::integral_constant<int, 4> {});
        case 5: return f (std::integral_constant<int, 5> {});
        case 6: return f (std::integral_constant<int, 6> {});
        case 7: return f (std::integral_constant<int, 7> {});
        case 8: return f (std::integral_constant<int, 8> {});
        default:
#if defined(__GNUC__)
            __builtin_unreachable();
#endif
        case 9: return f (std::integral_constant<int, 9> {});
    }
}

// Calls f with the wave as a compile-time constant, or returns fallback for a wave
// outside 0 .. 9.
template <typename Result, typename Function>
inline Result withPdWave (int wave, Result fallback, Function&& f)
{
    return wave >= 0 && wave <= 9 ? withKnownPdWave (wave, std::forward<Function> (f)) : fallback;
}

inline PdWaveShape makePdWaveShape (int wave, float dcw, float ratio)
{
    PdWaveShape outside;
    outside.wave = -1;
    return withPdWave (wave, outside, [&] (auto w) { return makePdWaveShapeFor<w()> (dcw, ratio); });
}

inline float pdWaveValue (const PdWaveShape& s, float p)
{
    return withPdWave (s.wave, 0.0f, [&] (auto w) { return pdWaveValueFor<w()> (s, p); });
}

// Loudness compensation per wave: the full-DCW saw's RMS over each wave's RMS at
// full DCW. Built on the first call, by whichever thread comes first; the voice
// calls it from prepare so the audio thread never pays for the build.
const std::array<float, pdWaveCount>& getWaveGainTable();

// The gain of one wave, 1 for an index outside the table.
float getWaveGain (int wave);

} // namespace brennix::engine
