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

namespace pdwave_detail
{
inline float clampf (float x, float lo, float hi) { return std::min (std::max (x, lo), hi); }

// The correctly rounded square root, as std::sqrt gives it; on SSE2 without the
// library's test for a negative argument (which only sets errno), because a
// square's moving DCW takes two per sample.
inline double squareRoot (double x)
{
    return first (sqrtFirst (simd::Double2::lowOnly (x), simd::Double2::lowOnly (x)));
}
} // namespace pdwave_detail

// One wave's shape and value with the wave known at compile time: an oscillator
// whose DCW envelope moves rebuilds its shape every sample, and with the wave fixed
// the three switches on it (shape, phase, value) fold into the one that picks the
// wave. The run-time versions below call these, so both give the same bits.
//
// setPdWaveShapeDcw writes only the fields its wave uses, so a shape already built
// for that wave (by makePdWaveShapeFor or makePdWaveShape) follows a new DCW with
// one or two stores.
//
// dcwWithinUnit: the caller guarantees 0 <= dcw <= 1 (an oscillator's effective DCW,
// already clamped and limited). The clamps that only a DCW outside it could reach
// are then left out; the bounds they keep are exact identities inside it, so the
// shape is the same bit for bit.
template <int wave, bool dcwWithinUnit = false>
inline void setPdWaveShapeDcw (PdWaveShape& s, float dcw, float ratio)
{
    using pdwave_detail::clampf;
    const float d = dcwWithinUnit ? dcw : clampf (dcw, 0.0f, 1.0f);
    // 0.5 - a d for 0 < a <= 0.5 stays within 0 .. 0.5 for d within 0 .. 1, so only
    // its lower bound can bite.
    const auto knee = [d] (float a) { return dcwWithinUnit ? std::max (0.5f - a * d, 0.01f) : clampf (0.5f - a * d, 0.01f, 0.5f); };

    // The saw and sinepulse share a two-segment phase bend whose knee sits at k.
    const auto bend = [&s] (float k)
    {
        s.slope = (0.5f - k) / (1.0f - k);
        s.slope2 = (0.5f - k) / k;
    };

    if constexpr (wave == 0)
    {
        bend (knee (0.5f));
    }
    else if constexpr (wave == 1)
    {
        // The fourth root, correctly rounded: in double two square roots cost a
        // fraction of powf, which an envelope moving the DCW pays every sample.
        const float r = (float) pdwave_detail::squareRoot (pdwave_detail::squareRoot ((double) d));
        const float c = dcwWithinUnit ? std::min (r, 0.999f) : clampf (r, 0.0f, 0.999f);
        s.slope = c / (1.0f - c);
    }
    else if constexpr (wave == 2)
    {
        const float c = dcwWithinUnit ? std::min (d, 0.99f) : clampf (d, 0.0f, 0.99f);
        s.slope = c / (1.0f - c);
    }
    else if constexpr (wave == 3)
    {
        bend (knee (0.49f));
    }
    else if constexpr (wave == 4)
    {
        s.knee = knee (0.5f);
    }
    else if constexpr (wave == 5 || wave == 6 || wave == 7 || wave == 9)
    {
        s.windows = std::max ((ratio - 1.0f) * d + 1.0f, 1.0f);
    }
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
// value is the same bit for bit.
template <int wave, bool phaseWithinTurn = false>
inline float pdWaveValueFor (const PdWaveShape& s, float p)
{
    // Bent phases within 0 .. 1 and non-negative arguments.
    const auto cosWithinTurn = [] (float x) { return phaseWithinTurn ? fastCos2PiWithinTurn (x) : fastCos2Pi (x); };
    const auto cosNonNegative = [] (float x) { return phaseWithinTurn ? fastCos2PiNonNegative (x) : fastCos2Pi (x); };

    if constexpr (wave == 0) // saw
    {
        return cosWithinTurn (p + std::min (s.slope * (1.0f - p), s.slope2 * p));
    }
    else if constexpr (wave == 1) // square
    {
        // Within a turn 2p + 1 lies within 1 .. 3, where truncation is floor (and costs
        // one conversion each way where floor without SSE4.1 is a branchy sequence).
        const float x = 2.0f * p + 1.0f;
        const float u = x - (phaseWithinTurn ? (float) (int) x : std::floor (x));
        const float h = p >= 0.5f ? 1.0f : 0.0f;
        return cosWithinTurn (0.5f * (u - std::min (s.slope * (1.0f - u), u) + h));
    }
    else if constexpr (wave == 2) // pulse
    {
        return cosWithinTurn (p - std::min (s.slope * (1.0f - p), p));
    }
    else if constexpr (wave == 3) // sinepulse
    {
        return cosNonNegative (2.0f * (p + std::min (s.slope * (1.0f - p), s.slope2 * p)));
    }
    else if constexpr (wave == 4) // halfsine
    {
        return cosWithinTurn (p < 0.5f ? p : std::min ((p - 0.5f) * 0.5f / s.knee + 0.5f, 1.0f));
    }
    else if constexpr (wave == 5) // ressaw
    {
        const float c = cosNonNegative (s.windows * p);
        return 1.0f - (1.0f - c) * (1.0f - p);
    }
    else if constexpr (wave == 6) // restriangle
    {
        const float c = cosNonNegative (s.windows * p);
        const float w = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
        return 2.0f * w * (0.5f * c + 0.5f) - 1.0f;
    }
    else if constexpr (wave == 7) // restrapezoid
    {
        return fastSin2Pi (s.windows * p) * std::min (2.0f * (1.0f - p), 1.0f);
    }
    else if constexpr (wave == 8) // pwm; the oscillator draws its own band-limited pulse
    {
        return p < 0.5f ? 1.0f : -1.0f;
    }
    else if constexpr (wave == 9) // respulse
    {
        const float c = cosNonNegative (s.windows * p);
        const float w = p < 0.5f ? 1.0f - 2.0f * p : 2.0f * p - 1.0f;
        return c * w;
    }
    else
    {
        return 0.0f;
    }
}

// setPdWaveShapeDcw<wave, true> and pdWaveValueFor<wave, true> on four DCWs and phases
// at once in SSE2 lanes, each lane equal to the scalar call bit for bit (the same
// operations in the same order; FastSine.h's lane notes say how the branches and
// min / max keep their choices). An oscillator's two samples of one host step run in
// two of the lanes. The phases lie within 0 .. 1 and the DCWs within 0 .. 1, as for
// the scalar calls with their flags set; pwm has no lane form (the oscillator draws its
// own pulse).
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

    // a's fields in lanes 0 and 1, b's in lanes 2 and 3, from their field pairs.
    template <int wave>
    static PdWaveShapeLanes fromFieldPairs (const FieldPairs& a, const FieldPairs& b)
    {
        const auto pair = loadPairs;
        PdWaveShapeLanes s { simd::Float4::zero(), simd::Float4::zero(), simd::Float4::zero(), simd::Float4::zero() };
        if constexpr (wave == 0 || wave == 3)
        {
            s.slope = pair (a[0], b[0]);
            s.slope2 = pair (a[1], b[1]);
        }
        else if constexpr (wave == 1 || wave == 2)
            s.slope = pair (a[0], b[0]);
        else if constexpr (wave == 4)
            s.knee = pair (a[0], b[0]);
        else if constexpr (wave == 5 || wave == 6 || wave == 7 || wave == 9)
            s.windows = pair (a[0], b[0]);
        return s;
    }

    // Lane 1's fields into a's field pairs and lane 3's into b's.
    template <int wave>
    void storeFieldPairs (FieldPairs& a, FieldPairs& b) const
    {
        const auto store = [] (simd::Float4 x, float* toA, float* toB)
        {
            const simd::Float4 y = simd::shuffle<1, 1, 3, 3> (x, x);
            storeLowPair (toA, y);
            storeHighPair (toB, y);
        };
        if constexpr (wave == 0 || wave == 3)
        {
            store (slope, a[0], b[0]);
            store (slope2, a[1], b[1]);
        }
        else if constexpr (wave == 1 || wave == 2)
            store (slope, a[0], b[0]);
        else if constexpr (wave == 4)
            store (knee, a[0], b[0]);
        else if constexpr (wave == 5 || wave == 6 || wave == 7 || wave == 9)
            store (windows, a[0], b[0]);
    }

    // Writes the given lane's fields that the wave uses into s.
    template <int wave, int lane>
    void storeLane (PdWaveShape& s) const
    {
        const auto laneValue = [] (simd::Float4 x) { return fastsine_lanes::laneValue<lane> (x); };
        if constexpr (wave == 0 || wave == 3)
        {
            s.slope = laneValue (slope);
            s.slope2 = laneValue (slope2);
        }
        else if constexpr (wave == 1 || wave == 2)
            s.slope = laneValue (slope);
        else if constexpr (wave == 4)
            s.knee = laneValue (knee);
        else if constexpr (wave == 5 || wave == 6 || wave == 7 || wave == 9)
            s.windows = laneValue (windows);
    }
};

template <int wave>
inline void setPdWaveShapeDcwLanes (PdWaveShapeLanes& s, simd::Float4 d, float ratio)
{
    static_assert (wave >= 0 && wave <= 9 && wave != pdWavePwm, "no lane form");
    using fastsine_lanes::splat;
    const simd::Float4 half = splat (fastsine_lanes::half), one = splat (fastsine_lanes::one);
    // The knee's slope a is 0.5 or 0.49.
    const auto knee = [d, half] (fastsine_lanes::Constant a)
    { return max (splat (fastsine_lanes::kneeFloor), half - splat (a) * d); };
    const auto bend = [&s, half, one] (simd::Float4 k)
    {
        const simd::Float4 rise = half - k;
        s.slope = rise / (one - k);
        s.slope2 = rise / k;
    };

    if constexpr (wave == 0)
    {
        bend (knee (fastsine_lanes::half));
    }
    else if constexpr (wave == 1)
    {
        const simd::Double2 low = sqrt (sqrt (lowToDouble2 (d)));
        const simd::Double2 high = sqrt (sqrt (lowToDouble2 (highHalvesOf (d, d))));
        const simd::Float4 r = lowHalves (toFloat4 (low), toFloat4 (high));
        const simd::Float4 c = min (splat (fastsine_lanes::squareCap), r);
        s.slope = c / (one - c);
    }
    else if constexpr (wave == 2)
    {
        const simd::Float4 c = min (splat (fastsine_lanes::pulseCap), d);
        s.slope = c / (one - c);
    }
    else if constexpr (wave == 3)
    {
        bend (knee (fastsine_lanes::sinepulseKneeSlope));
    }
    else if constexpr (wave == 4)
    {
        s.knee = knee (fastsine_lanes::half);
    }
    else
    {
        s.windows = max (one, simd::Float4 (ratio - 1.0f) * d + one);
    }
}

template <int wave>
inline simd::Float4 pdWaveValueLanes (const PdWaveShapeLanes& s, simd::Float4 p)
{
    static_assert (wave >= 0 && wave <= 9 && wave != pdWavePwm, "no lane form");
    using fastsine_lanes::cos2PiNonNegative;
    using fastsine_lanes::cos2PiWithinTurn;
    using fastsine_lanes::select;
    using fastsine_lanes::sin2Pi;
    using fastsine_lanes::splat;
    const simd::Float4 half = splat (fastsine_lanes::half), one = splat (fastsine_lanes::one), two = splat (fastsine_lanes::two);
    const simd::Float4 oneMinusP = one - p;
    const simd::Float4 firstHalf = p < half;

    if constexpr (wave == 0)
    {
        return cos2PiWithinTurn (p + min (s.slope2 * p, s.slope * oneMinusP));
    }
    else if constexpr (wave == 1)
    {
        // 2p + 1 lies within 1 .. 3, where truncation is floor.
        const simd::Float4 x = two * p + one;
        const simd::Float4 u = x - toFloat4 (truncateToInt4 (x));
        const simd::Float4 h = andNot (firstHalf, one);
        const simd::Float4 bent = u - min (u, s.slope * (one - u));
        return cos2PiWithinTurn (half * (bent + h));
    }
    else if constexpr (wave == 2)
    {
        return cos2PiWithinTurn (p - min (p, s.slope * oneMinusP));
    }
    else if constexpr (wave == 3)
    {
        return cos2PiNonNegative (two * (p + min (s.slope2 * p, s.slope * oneMinusP)));
    }
    else if constexpr (wave == 4)
    {
        const simd::Float4 late = min (one, (p - half) * half / s.knee + half);
        return cos2PiWithinTurn (select (firstHalf, p, late));
    }
    else if constexpr (wave == 5)
    {
        const simd::Float4 c = cos2PiNonNegative (s.windows * p);
        return one - (one - c) * oneMinusP;
    }
    else if constexpr (wave == 6)
    {
        const simd::Float4 c = cos2PiNonNegative (s.windows * p);
        const simd::Float4 w = select (firstHalf, two * p, two - two * p);
        return two * w * (half * c + half) - one;
    }
    else if constexpr (wave == 7)
    {
        return sin2Pi (s.windows * p) * min (one, two * oneMinusP);
    }
    else
    {
        const simd::Float4 c = cos2PiNonNegative (s.windows * p);
        const simd::Float4 w = select (firstHalf, one - two * p, two * p - one);
        return c * w;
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
