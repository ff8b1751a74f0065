#include "engine/PlateReverb.h"

#include "engine/FastSine.h"

#include <algorithm>
#include <cmath>

namespace
{
// The tank decays towards zero; keep its states out of the subnormal range even when
// the host does not flush denormals.
inline float flushTiny (float v) noexcept { return std::abs (v) < 1.0e-30f ? 0.0f : v; }

int powerOfTwoAtLeast (int n)
{
    int length = 1;
    while (length < n)
        length <<= 1;
    return length;
}

void sizeRing (std::vector<float>& ring, int& mask, int minimumLength)
{
    ring.assign ((size_t) powerOfTwoAtLeast (minimumLength), 0.0f);
    mask = (int) ring.size() - 1;
}
} // namespace

float PlateReverb::Allpass::process (float x) noexcept
{
    const float t = ring[(size_t) ((index - length) & mask)];
    const float v = flushTiny (x - coefficient * t);
    ring[(size_t) index] = v;
    index = (index + 1) & mask;
    return coefficient * v + t;
}

float PlateReverb::Delay::process (float x) noexcept
{
    ring[(size_t) index] = flushTiny (x);
    index = (index + 1) & mask;
    return ring[(size_t) ((index - length) & mask)];
}

float PlateReverb::ModulatedAllpass::process (float x, float modulation) noexcept
{
    const float position = (float) index - ((float) length + modulation);
    // The position lies within one ring of the write index, so truncation corrected by
    // one step is floor, without the library call.
    int i = (int) position;
    if ((float) i > position)
        --i;
    const auto whole = (float) i;
    const float a = ring[(size_t) (i & mask)];
    const float t = a + (ring[(size_t) ((i + 1) & mask)] - a) * (position - whole);
    const float v = flushTiny (x - coefficient * t);
    ring[(size_t) index] = v;
    index = (index + 1) & mask;
    return coefficient * v + t;
}

void PlateReverb::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    scale = sampleRate / referenceRate;

    auto scaled = [this] (int length) { return std::max ((int) std::lround (length * scale), 1); };

    sizeRing (preDelayRing, preDelayMask, 4 + (int) (maximumPreDelaySeconds * sampleRate));
    preDelay = std::min (preDelay, (int) preDelayRing.size() - 2);

    static constexpr int diffuserLengths[] = { 142, 107, 379, 277 };
    static constexpr float diffuserCoefficients[] = { 0.75f, 0.75f, 0.625f, 0.625f };
    for (int i = 0; i < 4; ++i)
    {
        auto& d = diffusers[i];
        d.length = scaled (diffuserLengths[i]);
        sizeRing (d.ring, d.mask, d.length + 4);
        d.coefficient = diffuserCoefficients[i];
    }

    auto sizeHalf = [&] (TankHalf& half, int allpass, int delay1, int modulated, int delay2)
    {
        half.firstAllpass.length = scaled (allpass);
        sizeRing (half.firstAllpass.ring, half.firstAllpass.mask, half.firstAllpass.length + 4);
        half.delay1.length = scaled (delay1);
        sizeRing (half.delay1.ring, half.delay1.mask, half.delay1.length + 4);
        // Room for the modulation excursion beyond the base length.
        half.modulatedAllpass.length = scaled (modulated);
        sizeRing (half.modulatedAllpass.ring, half.modulatedAllpass.mask, half.modulatedAllpass.length + 32);
        half.delay2.length = scaled (delay2);
        sizeRing (half.delay2.ring, half.delay2.mask, half.delay2.length + 4);
    };
    sizeHalf (tankLeft, 672, 4453, 1800, 3720);
    sizeHalf (tankRight, 908, 4217, 2656, 3163);

    static constexpr int leftTapPositions[] = { 266, 2974, 1913, 1996, 1990, 187, 1066 };
    static constexpr int rightTapPositions[] = { 353, 3627, 1228, 2673, 2111, 335, 121 };
    for (int i = 0; i < 7; ++i)
    {
        tapsLeft[i] = std::max ((int) std::lround (leftTapPositions[i] * scale), 1);
        tapsRight[i] = std::max ((int) std::lround (rightTapPositions[i] * scale), 1);
    }

    setBandwidth (bandwidth);
    setDamping (damping);
    clear();
}

void PlateReverb::clear()
{
    auto zero = [] (std::vector<float>& ring, int& index)
    {
        std::fill (ring.begin(), ring.end(), 0.0f);
        index = 0;
    };

    zero (preDelayRing, preDelayIndex);
    for (auto& d : diffusers)
        zero (d.ring, d.index);

    for (auto* half : { &tankLeft, &tankRight })
    {
        zero (half->firstAllpass.ring, half->firstAllpass.index);
        zero (half->delay1.ring, half->delay1.index);
        zero (half->modulatedAllpass.ring, half->modulatedAllpass.index);
        zero (half->delay2.ring, half->delay2.index);
        half->dampingState = 0.0f;
    }

    bandwidthState = 0.0f;
    lfoPhase = 0.0f;
    carriedLeft = carriedRight = 0.0f;
}

void PlateReverb::setBandwidth (float b) noexcept
{
    bandwidth = b;
    bandwidthCoefficient = 0.995f * b + 0.005f;
}

void PlateReverb::setDamping (float p) noexcept
{
    damping = p;
    dampingCoefficient = 1.0f - 0.95f * p;
}

void PlateReverb::setDecay (float d) noexcept
{
    decay = d;
    const float modulated = std::clamp (0.5f * d + 0.25f, 0.25f, 0.5f);
    for (auto* half : { &tankLeft, &tankRight })
    {
        half->firstAllpass.coefficient = -0.7f;
        half->modulatedAllpass.coefficient = modulated;
    }
}

void PlateReverb::setPreDelaySamples (int samples) noexcept
{
    preDelay = std::clamp (samples, 0, std::max ((int) preDelayRing.size() - 2, 0));
}

void PlateReverb::process (float& left, float& right) noexcept
{
    if (passesThrough())
        return;

    preDelayRing[(size_t) preDelayIndex] = (left + right) * 0.5f;
    const float p = preDelayRing[(size_t) ((preDelayIndex - preDelay) & preDelayMask)];
    preDelayIndex = (preDelayIndex + 1) & preDelayMask;

    bandwidthState = flushTiny (bandwidthState + (p - bandwidthState) * bandwidthCoefficient);

    float u = bandwidthState;
    for (auto& d : diffusers)
        u = d.process (u);

    constexpr float twoPi = 6.283185307179586f;
    lfoPhase += twoPi / (float) sampleRate;
    if (lfoPhase >= twoPi)
        lfoPhase -= twoPi;
    const auto excursion = (float) (8.0 * scale);
    const float m1 = fastSin (lfoPhase) * excursion;
    const float m2 = fastSin (lfoPhase + 2.094f) * excursion;

    auto runHalf = [this] (TankHalf& half, float input, float modulation)
    {
        const float a = half.firstAllpass.process (input);
        const float d1 = half.delay1.process (a);
        half.dampingState = flushTiny (half.dampingState + (d1 - half.dampingState) * dampingCoefficient);
        const float m = half.modulatedAllpass.process (half.dampingState * decay, modulation);
        return flushTiny (half.delay2.process (m) * decay);
    };

    // Each half hears the other's output of the previous sample.
    const float previousLeft = carriedLeft;
    carriedLeft = runHalf (tankLeft, u + decay * carriedRight, m1);
    carriedRight = runHalf (tankRight, u + decay * previousLeft, m2);

    const auto& L = tankLeft;
    const auto& R = tankRight;
    const float yL = 0.6f * (R.delay1.tap (tapsLeft[0]) + R.delay1.tap (tapsLeft[1]) - R.modulatedAllpass.tap (tapsLeft[2])
                             + R.delay2.tap (tapsLeft[3]) - L.delay1.tap (tapsLeft[4]) - L.modulatedAllpass.tap (tapsLeft[5])
                             - L.delay2.tap (tapsLeft[6]));
    const float yR = 0.6f * (L.delay1.tap (tapsRight[0]) + L.delay1.tap (tapsRight[1]) - L.modulatedAllpass.tap (tapsRight[2])
                             + L.delay2.tap (tapsRight[3]) - R.delay1.tap (tapsRight[4]) - R.modulatedAllpass.tap (tapsRight[5])
                             - R.delay2.tap (tapsRight[6]));

    // The taps are summed with signs, so a dying tail can cancel to a subnormal.
    left += (flushTiny (yL) - left) * mix;
    right += (flushTiny (yR) - right) * mix;
}
