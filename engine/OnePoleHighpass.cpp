#include "engine/OnePoleHighpass.h"

#include <algorithm>
#include <cmath>

void OnePoleHighpass::prepare (double newSampleRate, float cutoffHz)
{
    sampleRate = newSampleRate;
    cutoff = -1.0f;
    setCutoff (cutoffHz);
    reset();
}

void OnePoleHighpass::setCutoff (float hz)
{
    const float top = sampleRate > 0.0 ? (float) (0.45 * sampleRate) : 20000.0f;
    const float c = hz > 0.0f ? std::min (hz, top) : 0.0f; // NaN lands on 0
    if (c == cutoff)
        return;
    cutoff = c;
    updateCoefficient();
}

void OnePoleHighpass::updateCoefficient()
{
    coefficient = sampleRate > 0.0
                      ? (float) std::exp (-2.0 * 3.14159265358979323846 * std::max (cutoff, 0.0f) / sampleRate)
                      : 0.0f;
}

void MonoLowSplit::prepare (double hostSampleRate)
{
    sideFilter.prepare (hostSampleRate, 120.0f);
}
