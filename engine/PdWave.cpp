#include "engine/PdWave.h"

#include <algorithm>
#include <cmath>

namespace
{
float clampf (float x, float lo, float hi) { return std::min (std::max (x, lo), hi); }

constexpr int gainTablePoints = 4096;

std::array<float, pdWaveCount> buildGainTable()
{
    // The reference is the saw at full DCW, written out with its float knee
    // constants so that gain[0] comes out as 1.
    double refSum = 0.0;
    for (int n = 0; n < gainTablePoints; ++n)
    {
        const float x = (float) n / (float) gainTablePoints;
        const float v = fastCos2Pi (x + std::min ((1.0f - x) * 0.4949495f, 49.000004f * x));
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

PdWaveShape makePdWaveShape (int wave, float dcw, float ratio)
{
    const float d = clampf (dcw, 0.0f, 1.0f);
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
            bend (clampf (0.5f - 0.5f * d, 0.01f, 0.5f));
            break;
        case 1:
        {
            // The fourth root, correctly rounded: in double two square roots cost a
            // fraction of powf, which an envelope moving the DCW pays every sample.
            const float c = clampf ((float) std::sqrt (std::sqrt ((double) d)), 0.0f, 0.999f);
            s.slope = c / (1.0f - c);
            break;
        }
        case 2:
        {
            const float c = clampf (d, 0.0f, 0.99f);
            s.slope = c / (1.0f - c);
            break;
        }
        case 3:
            bend (clampf (0.5f - 0.49f * d, 0.01f, 0.5f));
            break;
        case 4:
            s.knee = clampf (0.5f - 0.5f * d, 0.01f, 0.5f);
            break;
        default:
            break;
    }
    return s;
}

float pdWaveSample (int wave, float p, float dcw, float ratio)
{
    return pdWaveValue (makePdWaveShape (wave, dcw, ratio), p);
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
