#pragma once

#include "engine/FastSine.h"

#include <algorithm>
#include <array>
#include <cmath>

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
} // namespace pdwave_detail

// Inline: an envelope moving the DCW rebuilds the shape every sample.
inline PdWaveShape makePdWaveShape (int wave, float dcw, float ratio)
{
    const float d = pdwave_detail::clampf (dcw, 0.0f, 1.0f);
    PdWaveShape s;
    s.wave = wave >= 0 && wave < pdWaveCount ? wave : -1;
    s.windows = std::max ((ratio - 1.0f) * d + 1.0f, 1.0f);

    // The saw and sinepulse share a two-segment phase bend whose knee sits at k.
    const auto bend = [&s] (float k)
    {
        s.slope = (0.5f - k) / (1.0f - k);
        s.slope2 = (0.5f - k) / k;
    };

    switch (s.wave)
    {
        case 0:
            bend (pdwave_detail::clampf (0.5f - 0.5f * d, 0.01f, 0.5f));
            break;
        case 1:
        {
            // The fourth root, correctly rounded: in double two square roots cost a
            // fraction of powf, which an envelope moving the DCW pays every sample.
            const float c = pdwave_detail::clampf ((float) std::sqrt (std::sqrt ((double) d)), 0.0f, 0.999f);
            s.slope = c / (1.0f - c);
            break;
        }
        case 2:
        {
            const float c = pdwave_detail::clampf (d, 0.0f, 0.99f);
            s.slope = c / (1.0f - c);
            break;
        }
        case 3:
            bend (pdwave_detail::clampf (0.5f - 0.49f * d, 0.01f, 0.5f));
            break;
        case 4:
            s.knee = pdwave_detail::clampf (0.5f - 0.5f * d, 0.01f, 0.5f);
            break;
        default:
            break;
    }
    return s;
}

// The cosines take their phase in turns (FastSine.h: within 3e-7 of cos and sin);
// the resonant waves' frac (m p) is part of the sine's own exact phase reduction.
inline float pdWaveValue (const PdWaveShape& s, float p)
{
    // One cosine call site for all the cosine waves keeps this small enough for
    // the oscillators to inline.
    float x = 0.0f; // the cosine's phase in turns
    switch (s.wave)
    {
        case 0: // saw
            x = p + std::min (s.slope * (1.0f - p), s.slope2 * p);
            break;

        case 1: // square
        {
            const float u = 2.0f * p + 1.0f - std::floor (2.0f * p + 1.0f);
            const float h = p >= 0.5f ? 1.0f : 0.0f;
            x = 0.5f * (u - std::min (s.slope * (1.0f - u), u) + h);
            break;
        }

        case 2: // pulse
            x = p - std::min (s.slope * (1.0f - p), p);
            break;

        case 3: // sinepulse
            x = 2.0f * (p + std::min (s.slope * (1.0f - p), s.slope2 * p));
            break;

        case 4: // halfsine
            x = p < 0.5f ? p : std::min ((p - 0.5f) * 0.5f / s.knee + 0.5f, 1.0f);
            break;

        case 5: // ressaw
        case 6: // restriangle
        case 9: // respulse
            x = s.windows * p;
            break;

        case 7: // restrapezoid
            return fastSin2Pi (s.windows * p) * std::min (2.0f * (1.0f - p), 1.0f);

        case 8: // pwm; the oscillator draws its own band-limited pulse
            return p < 0.5f ? 1.0f : -1.0f;

        default:
            return 0.0f;
    }

    const float c = fastCos2Pi (x);
    switch (s.wave)
    {
        case 5:
            return 1.0f - (1.0f - c) * (1.0f - p);

        case 6:
        {
            const float w = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
            return 2.0f * w * (0.5f * c + 0.5f) - 1.0f;
        }

        case 9:
        {
            const float w = p < 0.5f ? 1.0f - 2.0f * p : 2.0f * p - 1.0f;
            return c * w;
        }

        default:
            return c;
    }
}

// Loudness compensation per wave: the full-DCW saw's RMS over each wave's RMS at
// full DCW. Built on the first call, by whichever thread comes first; the voice
// calls it from prepare so the audio thread never pays for the build.
const std::array<float, pdWaveCount>& getWaveGainTable();

// The gain of one wave, 1 for an index outside the table.
float getWaveGain (int wave);
