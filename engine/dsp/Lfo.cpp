#include "engine/dsp/Lfo.h"

#include "engine/math/FastSine.h"

#include <cmath>

namespace brennix::engine
{

const std::array<LfoSyncDivision, 10> lfoSyncDivisions { {
    { "1/1", 4.0 },
    { "1/2", 2.0 },
    { "1/3", 4.0 / 3.0 },
    { "1/4", 1.0 },
    { "1/6", 2.0 / 3.0 },
    { "1/8", 0.5 },
    { "1/12", 1.0 / 3.0 },
    { "1/16", 0.25 },
    { "1/24", 1.0 / 6.0 },
    { "1/32", 0.125 },
} };

int lfoSyncDivisionIndex (float normalisedPosition) noexcept
{
    // NaN fails every comparison and so lands on the slowest row.
    const double n = normalisedPosition > 0.0f ? std::min ((double) normalisedPosition, 1.0) : 0.0;
    const double scaled = 9.0 * n;
    // A float position carries about 1e-7 of error; the tolerance is far below the
    // spacing of the rows (1/9) and far above that error.
    const int index = (int) std::floor (scaled + 0.5 + 1.0e-4);
    return juce::jlimit (0, 9, index);
}

void Lfo::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    inverseRate = newSampleRate > 0.0 ? (float) (1.0 / newSampleRate) : 0.0f;
    phase = 0.0;
    held = 0.0f;
    random.setSeed (0x10f010f);
    updateIncrement();
}

void Lfo::setShape (int newShape) noexcept
{
    if (newShape != shape && newShape == sampleAndHold)
        held = drawHeld();

    shape = newShape;
}

void Lfo::updateIncrement() noexcept
{
    if (synced)
        increment = syncBeats > 0.0 ? (tempo / 60.0) / syncBeats * (double) inverseRate : 0.0;
    else
        increment = (double) freeRate * (double) inverseRate;
}

void Lfo::retrigger() noexcept
{
    phase = 0.0;
    held = 0.0f;

    if (shape == sampleAndHold)
        held = drawHeld();
}

float Lfo::shapeAt (double p) noexcept
{
    // The offset is at most half a cycle either way, so the sum is mostly within one
    // cycle already (where floor would take away exactly 0).
    if (! (p >= 0.0 && p < 1.0))
        p -= std::floor (p);

    switch (shape)
    {
        case sine:          return fastSin2Pi ((float) p);
        case triangle:      return p < 0.5 ? (float) (4.0 * p - 1.0) : (float) (3.0 - 4.0 * p);
        case square:        return p < 0.5 ? 1.0f : -1.0f;
        case sampleAndHold: return held;
        default:            return 0.0f;
    }
}

void Lfo::wrap() noexcept
{
    phase -= std::floor (phase);

    if (shape == sampleAndHold)
        held = drawHeld();
}

} // namespace brennix::engine
