#include "engine/StereoDelay.h"

#include "engine/FastTanh.h"

#include <cmath>

namespace
{
// The feedback loop decays towards zero; keep its states out of the subnormal range even
// when the host does not flush denormals.
inline float flushTiny (float v) noexcept { return std::abs (v) < 1.0e-30f ? 0.0f : v; }

// The interpolated sample delay samples before the write index of a ring of n samples.
inline float readRing (const float* ring, int n, int mask, int writeIndex, double delay) noexcept
{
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
    const float a = ring[k];
    const float b = ring[(k + 1) & mask];
    return a + (b - a) * frac;
}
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
    return readRing (ring.data(), (int) ring.size(), mask, writeIndex, delay);
}

void StereoDelay::processBlock (float* left, float* right, int numSamples) noexcept
{
    if (passesThrough() || numSamples <= 0)
        return;

    // Locals: the rings hold floats, so a store into one would otherwise make the
    // compiler load every float member again.
    float* const ringL = leftRing.data();
    float* const ringR = rightRing.data();
    const int n = (int) leftRing.size();
    const int m = mask;
    int w = writeIndex;
    const double goalL = targetLeft, goalR = targetRight, glide = timeCoefficient;
    double tL = timeLeft, tR = timeRight;
    const float toneC = toneCoefficient, highPassC = highPassCoefficient, gain = feedback, wet = mix;
    float toneL = toneLeft, toneR = toneRight;
    float inL = highPassInLeft, outL = highPassOutLeft, inR = highPassInRight, outR = highPassOutRight;
    const bool crossed = pingPong;

    for (int i = 0; i < numSamples; ++i)
    {
        tL += (goalL - tL) * glide;
        tR += (goalR - tR) * glide;

        // Interpolating between a tiny sample and its neighbour can cancel to a subnormal.
        const float dL = flushTiny (readRing (ringL, n, m, w, tL));
        const float dR = flushTiny (readRing (ringR, n, m, w, tR));

        toneL = flushTiny (toneL + (dL - toneL) * toneC);
        const float hL = flushTiny (highPassC * (outL + toneL - inL));
        inL = toneL;
        outL = hL;

        toneR = flushTiny (toneR + (dR - toneR) * toneC);
        const float hR = flushTiny (highPassC * (outR + toneR - inR));
        inR = toneR;
        outR = hR;

        const float fL = fastTanh (hL);
        const float fR = fastTanh (hR);

        const float l = left[i], r = right[i];
        if (crossed)
        {
            ringL[w] = flushTiny (gain * fR + r);
            ringR[w] = flushTiny (gain * fL + l);
        }
        else
        {
            ringL[w] = flushTiny (gain * fL + l);
            ringR[w] = flushTiny (gain * fR + r);
        }
        w = (w + 1) & m;

        left[i] = l + (dL - l) * wet;
        right[i] = r + (dR - r) * wet;
    }

    writeIndex = w;
    timeLeft = tL;
    timeRight = tR;
    toneLeft = toneL;
    toneRight = toneR;
    highPassInLeft = inL;
    highPassOutLeft = outL;
    highPassInRight = inR;
    highPassOutRight = outR;
}
