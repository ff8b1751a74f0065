/*
 * Builds the per-wave loudness gains and the run-time sample call on top of the header's shape and
 * value functions. buildGainTable samples one turn at 4096 evenly spaced phases, first for a saw
 * reference, then for each wave at full DCW and ratio 16, and divides the reference RMS by each
 * wave's RMS. getWaveGainTable keeps the result in a function-local static, so only the first call
 * pays for the build.
 */
#include "engine/voice/PdWave.h"

#include <algorithm>
#include <cmath>

namespace brennix::engine
{

namespace
{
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
            // Every wave is measured at DCW 1 and ratio 16, so the gains hold only for that
            // setting.
            const float v = pdWaveSample (w, (float) n / (float) gainTablePoints, 1.0f, 16.0f);
            sum += (double) v * v;
        }
        const double rms = std::sqrt (sum / gainTablePoints);
        // A near-silent wave gets gain 1 rather than an enormous quotient from dividing by a tiny
        // RMS.
        gains[(size_t) w] = rms > 0.000001 ? (float) (reference / rms) : 1.0f;
    }
    return gains;
}
} // namespace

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

} // namespace brennix::engine
