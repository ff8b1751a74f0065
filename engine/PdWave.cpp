#include "engine/PdWave.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float twoPi = 6.283185307179586f;
constexpr float pi = 3.141592653589793f;

float clampf (float x, float lo, float hi) { return std::min (std::max (x, lo), hi); }
float frac (float x) { return x - std::floor (x); }

// The saw and sinepulse share a two-segment phase bend whose knee sits at k.
float bentPhase (float p, float k)
{
    const float a = (0.5f - k) / (1.0f - k);
    const float b = (0.5f - k) / k;
    return p + std::min (a * (1.0f - p), b * p);
}

constexpr int gainTablePoints = 4096;

std::array<float, pdWaveCount> buildGainTable()
{
    // The reference is the saw at full DCW, written out with its float knee
    // constants so that gain[0] comes out as 1.
    double refSum = 0.0;
    for (int n = 0; n < gainTablePoints; ++n)
    {
        const float x = (float) n / (float) gainTablePoints;
        const float v = std::cos (twoPi * (x + std::min ((1.0f - x) * 0.4949495f, 49.000004f * x)));
        refSum += (double) v * v;
    }
    const double reference = std::sqrt (refSum / gainTablePoints);

    std::array<float, pdWaveCount> gains {};
    for (int w = 0; w < pdWaveCount; ++w)
    {
        double sum = 0.0;
        for (int n = 0; n < gainTablePoints; ++n)
        {
            const float v = pdWaveSample (w, (float) n / (float) gainTablePoints, 1.0f, 16.0f);
            sum += (double) v * v;
        }
        const double rms = std::sqrt (sum / gainTablePoints);
        gains[(size_t) w] = rms > 0.000001 ? (float) (reference / rms) : 1.0f;
    }
    return gains;
}
} // namespace

float pdWaveSample (int wave, float p, float dcw, float ratio)
{
    const float d = clampf (dcw, 0.0f, 1.0f);
    const float m = std::max ((ratio - 1.0f) * d + 1.0f, 1.0f);

    switch (wave)
    {
        case 0: // saw
            return std::cos (twoPi * bentPhase (p, clampf (0.5f - 0.5f * d, 0.01f, 0.5f)));

        case 1: // square
        {
            const float c = clampf (std::pow (d, 0.25f), 0.0f, 0.999f);
            const float x = frac (2.0f * p + 1.0f);
            const float h = p >= 0.5f ? 1.0f : 0.0f;
            return std::cos (pi * (x - std::min (c / (1.0f - c) * (1.0f - x), x) + h));
        }

        case 2: // pulse
        {
            const float c = clampf (d, 0.0f, 0.99f);
            return std::cos (twoPi * (p - std::min (c / (1.0f - c) * (1.0f - p), p)));
        }

        case 3: // sinepulse
            return std::cos (2.0f * twoPi * bentPhase (p, clampf (0.5f - 0.49f * d, 0.01f, 0.5f)));

        case 4: // halfsine
        {
            const float k = clampf (0.5f - 0.5f * d, 0.01f, 0.5f);
            const float q = p < 0.5f ? p : std::min ((p - 0.5f) * 0.5f / k + 0.5f, 1.0f);
            return std::cos (twoPi * q);
        }

        case 5: // ressaw
            return 1.0f - (1.0f - std::cos (twoPi * frac (m * p))) * (1.0f - p);

        case 6: // restriangle
        {
            const float w = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
            return 2.0f * w * (0.5f * std::cos (twoPi * frac (m * p)) + 0.5f) - 1.0f;
        }

        case 7: // restrapezoid
            return std::sin (twoPi * frac (m * p)) * std::min (2.0f * (1.0f - p), 1.0f);

        case 8: // pwm; the oscillator draws its own band-limited pulse
            return p < 0.5f ? 1.0f : -1.0f;

        case 9: // respulse
        {
            const float w = p < 0.5f ? 1.0f - 2.0f * p : 2.0f * p - 1.0f;
            return std::cos (twoPi * frac (m * p)) * w;
        }

        default:
            return 0.0f;
    }
}

const std::array<float, pdWaveCount>& getWaveGainTable()
{
    static const std::array<float, pdWaveCount> table = buildGainTable();
    return table;
}

float getWaveGain (int wave)
{
    return wave >= 0 && wave < pdWaveCount ? getWaveGainTable()[(size_t) wave] : 1.0f;
}
