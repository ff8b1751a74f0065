#include "engine/BitCrusher.h"

#include <algorithm>
#include <cmath>

namespace
{
// std::round (v), halves away from zero, without the library call: below 2^23 the integer
// conversion truncates the magnitude, the remainder is exact, and the sign goes back on
// (a zero's too); at and above 2^23 (and for infinity and NaN) v is its own rounding. The
// step up is a select, not a branch: on a signal it goes either way at random.
inline float roundHalfAway (float v) noexcept
{
    const float magnitude = std::abs (v);
    if (! (magnitude < 8388608.0f))
        return v;
    const auto t = (float) (int) magnitude;
    const float up = magnitude - t >= 0.5f ? 1.0f : 0.0f;
    return std::copysign (t + up, v);
}
} // namespace

void BitCrusher::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    heldLeft = heldRight = 0.0f;
    phase = 0.0f;
    ditherLeft = ditherRight = 0.0f;
    noiseState = 0xc0ffee;
}

float BitCrusher::nextNoise() noexcept
{
    auto s = noiseState;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    noiseState = s;
    return (float) (s & 0xffffffu) * (1.0f / 16777216.0f);
}

void BitCrusher::updateLevels() noexcept
{
    // The word length changes at most once a block; hold moments come up to every sample.
    if (! (bits == levelsBits))
    {
        levelsBits = bits;
        levels = std::exp2 (bits - 1.0f);
    }
}

float BitCrusher::quantiseAtLevels (float x, float& ditherState) noexcept
{
    if (! (levels >= 1.0f))
        return 0.0f;

    const float step = 1.0f / levels;

    if (dither)
    {
        const float u1 = nextNoise();
        const float u2 = nextNoise();
        const float t = (u1 + u2 - 1.0f) * step * 0.5f;
        x = x + t - ditherState;
        ditherState = t;
    }

    // A non-finite input would otherwise be held until the next hold moment and beyond.
    if (! std::isfinite (x))
        return 0.0f;

    return std::clamp (roundHalfAway (x / step) * step, -1.0f, 1.0f);
}

float BitCrusher::quantise (float x, float& ditherState) noexcept
{
    updateLevels();
    return quantiseAtLevels (x, ditherState);
}

void BitCrusher::processBlock (float* left, float* right, int numSamples) noexcept
{
    if (passesThrough() || numSamples <= 0)
        return;

    const auto increment = (float) (rate / sampleRate);
    const float spread = jitter, wet = mix, dry = 1.0f - mix;
    float clock = phase, holdLeft = heldLeft, holdRight = heldRight;

    // The word length holds over the block.
    updateLevels();

    for (int i = 0; i < numSamples; ++i)
    {
        const float j = spread > 0.0f ? (nextNoise() - 0.5f) * 1.5f * spread + 1.0f : 1.0f;

        clock += j * increment;
        if (clock >= 1.0f)
        {
            // The clock is at least 1 here, so truncation is floor.
            clock -= clock < 2147483648.0f ? (float) (int) clock : std::floor (clock);
            holdLeft = quantiseAtLevels (left[i], ditherLeft);
            holdRight = quantiseAtLevels (right[i], ditherRight);
        }

        // Weighted this way, mix 1 gives exactly the held value (still a whole number of
        // steps) rather than one rounded through the difference.
        left[i] = holdLeft * wet + left[i] * dry;
        right[i] = holdRight * wet + right[i] * dry;
    }

    phase = clock;
    heldLeft = holdLeft;
    heldRight = holdRight;
}
