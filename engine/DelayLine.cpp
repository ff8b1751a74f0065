#include "engine/DelayLine.h"

#include <algorithm>
#include <cmath>

void DelayLine::prepare (double newSampleRate, int minimumLength)
{
    sampleRate = newSampleRate;

    int length = 1;
    while (length < minimumLength)
        length <<= 1;

    ring.assign ((size_t) length, 0.0f);
    mask = length - 1;
    writeIndex = 0;
}

void DelayLine::clear()
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = 0;
}

float DelayLine::readFractional (float delay) const noexcept
{
    if (ring.empty())
        return 0.0f;

    const int n = (int) ring.size();
    // A NaN delay would survive the clamp and index nowhere.
    const double d = std::isfinite (delay) ? std::clamp ((double) delay, 0.0, (double) (n - 1)) : 0.0;

    // In double: a float position loses the fraction once the index grows large. The
    // position is above -n, so truncation corrects to floor with one step, and the
    // power-of-two mask wraps a negative index as the modulo would.
    const double position = (double) writeIndex - d;
    int whole = (int) position;
    if ((double) whole > position)
        --whole;
    const auto frac = (float) (position - (double) whole);
    const int k = whole & mask;
    const float a = ring[(size_t) k];
    const float b = ring[(size_t) ((k + 1) & mask)];
    const float y = a + (b - a) * frac;
    // Interpolating between a tiny sample and its neighbour can cancel to a subnormal.
    return std::abs (y) < 1.0e-30f ? 0.0f : y;
}
