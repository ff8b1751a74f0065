#include "engine/StereoDelay.h"

#include "engine/FastTanh.h"

#include <cmath>

namespace
{
// The feedback loop decays towards zero; keep its states out of the subnormal range even
// when the host does not flush denormals.
inline float flushTiny (float v) noexcept { return std::abs (v) < 1.0e-30f ? 0.0f : v; }
} // namespace

void StereoDelay::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;

    const int minimumLength = (int) std::ceil (maximumSeconds * sampleRate) + 4;
    int length = 1;
    while (length < minimumLength)
        length <<= 1;

    leftRing.assign ((size_t) length, 0.0f);
    rightRing.assign ((size_t) length, 0.0f);
    mask = length - 1;
    writeIndex = 0;

    updateCoefficients();
    toneLeft = toneRight = 0.0f;
    highPassInLeft = highPassOutLeft = highPassInRight = highPassOutRight = 0.0f;
    snapTimesToTargets();
}

void StereoDelay::reset() noexcept
{
    std::fill (leftRing.begin(), leftRing.end(), 0.0f);
    std::fill (rightRing.begin(), rightRing.end(), 0.0f);
    writeIndex = 0;
    toneLeft = toneRight = 0.0f;
    highPassInLeft = highPassOutLeft = highPassInRight = highPassOutRight = 0.0f;
    snapTimesToTargets();
}

void StereoDelay::updateCoefficients()
{
    if (! (sampleRate > 0.0))
    {
        timeCoefficient = 0.001;
        highPassCoefficient = 0.99f;
        toneCoefficient = 0.5f;
        return;
    }

    const double twoPi = 6.283185307179586;
    timeCoefficient = 1.0 - std::exp (-1.0 / (0.03 * sampleRate));
    highPassCoefficient = (float) std::exp (-twoPi * 120.0 / sampleRate);
    toneCoefficient = (float) (1.0 - std::exp (-twoPi * (double) tone / sampleRate));
}

void StereoDelay::snapTimesToTargets() noexcept
{
    timeLeft = targetLeft;
    timeRight = targetRight;
}

float StereoDelay::readDelayed (const std::vector<float>& ring, double delay) const noexcept
{
    if (ring.empty())
        return 0.0f;

    const int n = (int) ring.size();
    // In double: with up to half a million samples a float position keeps too few
    // fraction bits for a clean interpolation.
    const double position = (double) writeIndex - delay;
    int k;
    float frac;
    if (position > -1.0e9 && position < 1.0e9)
    {
        // Truncation corrected by one step is floor here, and the power-of-two mask wraps
        // a negative index as the modulo would.
        int whole = (int) position;
        if ((double) whole > position)
            --whole;
        frac = (float) (position - (double) whole);
        k = whole & mask;
    }
    else
    {
        const double whole = std::floor (position);
        frac = (float) (position - whole);
        k = (((int) std::fmod (whole, (double) n)) + n) & mask;
    }
    const float a = ring[(size_t) k];
    const float b = ring[(size_t) ((k + 1) & mask)];
    return a + (b - a) * frac;
}

void StereoDelay::process (float& left, float& right) noexcept
{
    if (passesThrough())
        return;

    timeLeft += ((double) targetLeft - timeLeft) * timeCoefficient;
    timeRight += ((double) targetRight - timeRight) * timeCoefficient;

    // Interpolating between a tiny sample and its neighbour can cancel to a subnormal.
    const float dL = flushTiny (readDelayed (leftRing, timeLeft));
    const float dR = flushTiny (readDelayed (rightRing, timeRight));

    toneLeft = flushTiny (toneLeft + (dL - toneLeft) * toneCoefficient);
    const float hL = flushTiny (highPassCoefficient * (highPassOutLeft + toneLeft - highPassInLeft));
    highPassInLeft = toneLeft;
    highPassOutLeft = hL;

    toneRight = flushTiny (toneRight + (dR - toneRight) * toneCoefficient);
    const float hR = flushTiny (highPassCoefficient * (highPassOutRight + toneRight - highPassInRight));
    highPassInRight = toneRight;
    highPassOutRight = hR;

    const float fL = fastTanh (hL);
    const float fR = fastTanh (hR);

    if (pingPong)
    {
        leftRing[(size_t) writeIndex] = flushTiny (feedback * fR + right);
        rightRing[(size_t) writeIndex] = flushTiny (feedback * fL + left);
    }
    else
    {
        leftRing[(size_t) writeIndex] = flushTiny (feedback * fL + left);
        rightRing[(size_t) writeIndex] = flushTiny (feedback * fR + right);
    }
    writeIndex = (writeIndex + 1) & mask;

    left += (dL - left) * mix;
    right += (dR - right) * mix;
}
