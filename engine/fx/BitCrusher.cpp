#include "engine/fx/BitCrusher.h"

#include "engine/math/Simd.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace brennix::engine
{

using simd::Float4;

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

// The longest stretch the block path clocks ahead before it quantises and mixes.
constexpr int maximumStretch = 64;

// quantiseAtLevels without dither for count samples: out[i] for x[i], bit for bit (out may
// be x). Four at a time in SSE2 lanes with the scalar operations (a division, the
// rounding's truncation and half-step test, the sign put back, the clamp as maxps and
// minps, which keep the scalar choice for every value that is not NaN, and none is here).
void quantiseRun (const float* x, float* out, int count, float step) noexcept
{
    int i = 0;
    const Float4 signBit = Float4 (-0.0f), largest = Float4 (FLT_MAX), limit = Float4 (8388608.0f);
    const Float4 half = Float4 (0.5f), one = Float4 (1.0f), minusOne = Float4 (-1.0f);
    const Float4 stepV = Float4 (step);
    for (; i + 4 <= count; i += 4)
    {
        const Float4 v = Float4::loadUnaligned (x + i);
        // NaN compares false; infinity is beyond the largest float.
        const Float4 finite = andNot (signBit, v) <= largest;
        const Float4 scaled = v / stepV;
        const Float4 magnitude = andNot (signBit, scaled);
        const Float4 small = magnitude < limit;
        const Float4 t = toFloat4 (truncateToInt4 (magnitude));
        const Float4 up = (magnitude - t >= half) & one;
        const Float4 rounded = t + up | (scaled & signBit);
        const Float4 r = (small & rounded) | andNot (small, scaled);
        const Float4 y = min (max (r * stepV, minusOne), one);
        storeUnaligned (out + i, finite & y);
    }
    for (; i < count; ++i)
        out[i] = std::isfinite (x[i]) ? std::clamp (roundHalfAway (x[i] / step) * step, -1.0f, 1.0f) : 0.0f;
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
    if (levelsBits.moved (bits))
        levels = std::exp2 (bits - 1.0f);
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

BitCrusher::Settings BitCrusher::settings() const noexcept
{
    return { (float) (rate / sampleRate), jitter, mix, 1.0f - mix };
}

void BitCrusher::sampleStep (float& left, float& right, Run& s, const Settings& c) noexcept
{
    const float j = c.spread > 0.0f ? (nextNoise() - 0.5f) * 1.5f * c.spread + 1.0f : 1.0f;

    s.clock += j * c.increment;
    if (s.clock >= 1.0f)
    {
        // The clock is at least 1 here, so truncation is floor.
        s.clock -= s.clock < 2147483648.0f ? (float) (int) s.clock : std::floor (s.clock);
        s.holdLeft = quantiseAtLevels (left, ditherLeft);
        s.holdRight = quantiseAtLevels (right, ditherRight);
    }

    // Weighted this way, mix 1 gives exactly the held value (still a whole number of
    // steps) rather than one rounded through the difference.
    left = s.holdLeft * c.wet + left * c.dry;
    right = s.holdRight * c.wet + right * c.dry;
}

void BitCrusher::process (float& left, float& right) noexcept
{
    if (passesThrough())
        return;

    const Settings c = settings();
    Run s { phase, heldLeft, heldRight };
    updateLevels();
    sampleStep (left, right, s, c);
    phase = s.clock;
    heldLeft = s.holdLeft;
    heldRight = s.holdRight;
}

// The fast form of sampleStep: without dither, a stretch's hold moments are clocked
// first, then only its held samples quantised (in lanes), then each sample takes its
// stretch's latest held value. Against sampleStep for every pair it saves 14 to 31
// instructions per host sample on the sounds with the crusher on (1.5 to 3.2 % of the
// median preset).
void BitCrusher::processBlock (float* left, float* right, int numSamples) noexcept
{
    if (passesThrough() || numSamples <= 0)
        return;

    const Settings c = settings();
    const float increment = c.increment, spread = c.spread, wet = c.wet, dry = c.dry;
    float clock = phase, holdLeft = heldLeft, holdRight = heldRight;

    // The word length holds over the block.
    updateLevels();

    // Without dither nothing but the clock and the jitter draw on the noise, and the values
    // quantised depend on nothing but the input: a stretch's hold moments are clocked first,
    // then its samples quantised (all of them, in lanes, when holds are dense), then each
    // sample takes the value of its stretch's latest hold moment. Short blocks (the one-pair
    // call) go sample by sample.
    if (! dither && levels >= 1.0f && numSamples >= 8)
    {
        const float step = 1.0f / levels;
        for (int start = 0; start < numSamples; start += maximumStretch)
        {
            const int count = std::min (maximumStretch, numSamples - start);
            float* const l = left + start;
            float* const r = right + start;

            // source[i]: 0 for the value held from before the stretch, else 1 + the sample
            // of the latest hold moment.
            // holdAt[k] is the sample of the k-th hold moment.
            int source[maximumStretch], holdAt[maximumStretch];
            int holds = 0, latest = 0;
            for (int i = 0; i < count; ++i)
            {
                const float j = spread > 0.0f ? (nextNoise() - 0.5f) * 1.5f * spread + 1.0f : 1.0f;
                clock += j * increment;
                if (clock >= 1.0f)
                {
                    clock -= clock < 2147483648.0f ? (float) (int) clock : std::floor (clock);
                    latest = i + 1;
                    holdAt[holds++] = i;
                }
                source[i] = latest;
            }

            // Slot 0 holds the value from before the stretch.
            float quantisedLeft[maximumStretch + 1], quantisedRight[maximumStretch + 1];
            quantisedLeft[0] = holdLeft;
            quantisedRight[0] = holdRight;
            if (holds * 2 >= count)
            {
                quantiseRun (l, quantisedLeft + 1, count, step);
                quantiseRun (r, quantisedRight + 1, count, step);
            }
            else if (holds > 0)
            {
                // Sparse holds: only the held samples, both sides packed into one run (padded
                // with zeros to whole groups of four, whose results go unused) for the lanes.
                float picked[2 * maximumStretch + 4];
                for (int k = 0; k < holds; ++k)
                {
                    picked[k] = l[holdAt[k]];
                    picked[holds + k] = r[holdAt[k]];
                }
                const int packed = (2 * holds + 3) & ~3;
                for (int k = 2 * holds; k < packed; ++k)
                    picked[k] = 0.0f;
                quantiseRun (picked, picked, packed, step);
                for (int k = 0; k < holds; ++k)
                {
                    quantisedLeft[holdAt[k] + 1] = picked[k];
                    quantisedRight[holdAt[k] + 1] = picked[holds + k];
                }
            }

            float heldL[maximumStretch], heldR[maximumStretch];
            for (int i = 0; i < count; ++i)
            {
                heldL[i] = quantisedLeft[source[i]];
                heldR[i] = quantisedRight[source[i]];
            }
            for (int i = 0; i < count; ++i)
            {
                l[i] = heldL[i] * wet + l[i] * dry;
                r[i] = heldR[i] * wet + r[i] * dry;
            }
            holdLeft = quantisedLeft[latest];
            holdRight = quantisedRight[latest];
        }

        phase = clock;
        heldLeft = holdLeft;
        heldRight = holdRight;
        return;
    }

    Run s { clock, holdLeft, holdRight };
    for (int i = 0; i < numSamples; ++i)
        sampleStep (left[i], right[i], s, c);

    phase = s.clock;
    heldLeft = s.holdLeft;
    heldRight = s.holdRight;
}

} // namespace brennix::engine
