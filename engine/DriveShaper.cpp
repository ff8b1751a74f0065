#include "engine/DriveShaper.h"

#include "engine/FastExp.h"
#include "engine/FastSine.h"
#include "engine/FastTanh.h"
#include "engine/LogTwoCosh.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double halfPi = 1.57079632679489661923;
} // namespace

void DriveShaper::prepare (double sampleRate)
{
    crossfadeLength = std::max ((int) std::lround (0.005 * sampleRate), 1);
    reset();
}

void DriveShaper::reset()
{
    previousInput = 0.0f;
    previousMode = mode;
    crossfadeCountdown = 0;
    softCacheValid = foldCacheValid = false;
}

void DriveShaper::snapMode (int newMode)
{
    mode = previousMode = newMode;
    crossfadeCountdown = 0;
}

float DriveShaper::shapeSoft (float x, float previous)
{
    const double g = gain;
    const double u = g * x;
    const double w = g * previous;

    // Too close for the difference quotient: the curve itself, whose float tanh is
    // within 5e-7 (FastTanh.h), divided by g > 1.
    if (std::abs (u - w) < 0.001)
    {
        softCacheValid = false;
        return fastTanh ((float) u) / gain;
    }

    // The antiderivative of tanh is ln cosh; ln (2 cosh) differs from it by a constant
    // that cancels, and its error bound (LogTwoCosh.h) covers the division below.
    const double lw = (softCacheValid && softCachedArg == w) ? softCachedValue : logTwoCosh (w);
    const double lu = logTwoCosh (u);
    softCachedArg = u;
    softCachedValue = lu;
    softCacheValid = true;
    return (float) ((lu - lw) / (g * (u - w)));
}

float DriveShaper::shapeFold (float x, float previous)
{
    const double G = ((double) gain - 1.0) * 6.0 + 1.0;
    const double u = G * x;
    const double w = G * previous;

    if (std::abs (u - w) < 0.0001)
    {
        foldCacheValid = false;
        return (float) (0.7 * fastSinDouble (u));
    }

    const double cw = (foldCacheValid && foldCachedArg == w) ? foldCachedValue : fastCosDouble (w);
    const double cu = fastCosDouble (u);
    foldCachedArg = u;
    foldCachedValue = cu;
    foldCacheValid = true;
    return (float) (0.7 * (cw - cu) / (u - w));
}

float DriveShaper::shape (int modeToUse, float x, float w)
{
    if (gain <= bypassGain)
        return x;

    switch (modeToUse)
    {
        case soft:  return shapeSoft (x, w);
        case diode: return driveDiodeCurve (x, gain);
        case fold:  return shapeFold (x, w);
        default:    return x;
    }
}

// Out of line, so that its frame (it calls cos and sin) stays off the common path.
[[gnu::noinline]] float DriveShaper::processBlend (float x)
{
    const double theta = (1.0 - (double) crossfadeCountdown / crossfadeLength) * halfPi;
    --crossfadeCountdown;
    const float w = previousInput;
    previousInput = x;
    // Both curves are the identity at unity gain; blending two equal signals with
    // equal-power weights would lift the level by up to 3 dB.
    if (gain <= bypassGain)
        return x;

    const float a = shape (mode, x, w);
    const float b = shape (previousMode, x, w);
    return (float) (std::cos (theta) * b + std::sin (theta) * a);
}

float DriveShaper::process (float x)
{
    // Outside the blend every path ends in a tail call: no frame, no register saves.
    if (crossfadeCountdown > 0)
        return processBlend (x);

    const float w = previousInput;
    previousInput = x;
    return shape (mode, x, w);
}

float driveSoftCurve (float x, float gain)
{
    if (gain <= DriveShaper::bypassGain)
        return x;
    return (float) (std::tanh ((double) gain * x) / gain);
}

float driveDiodeCurve (float x, float gain)
{
    // A diode pair with a 0.7 imbalance, solved by two Newton steps from the linear
    // guess. Two steps do not converge for large inputs; the sound relies on that.
    const float u = 0.5f * gain * x;
    float y = u;
    for (int step = 0; step < 2; ++step)
    {
        // The exp is within 0.55 float steps of the library's (FastExp.h).
        const float e = fastExpWithin80 (std::clamp (38.461536f * y, -30.0f, 30.0f));
        y = y - (0.1f * (e - 0.7f / e) + (y - u)) / (3.8461537f * (e + 0.7f / e) + 1.0f);
    }
    return 0.9f * 2.0f / std::max (gain, 1.0f) * y;
}

float driveFoldCurve (float x, float gain)
{
    if (gain <= DriveShaper::bypassGain)
        return x;
    const double G = ((double) gain - 1.0) * 6.0 + 1.0;
    return (float) (0.7 * std::sin (G * x));
}

float driveCurve (int mode, float x, float gain)
{
    if (gain <= DriveShaper::bypassGain)
        return x;
    switch (mode)
    {
        case DriveShaper::soft:  return driveSoftCurve (x, gain);
        case DriveShaper::diode: return driveDiodeCurve (x, gain);
        case DriveShaper::fold:  return driveFoldCurve (x, gain);
        default:                 return x;
    }
}

float driveDisplayCurve (int mode, float x, float gain)
{
    const float g = std::max (gain, 1.0f);
    float y;
    switch (std::clamp (mode, 0, 2))
    {
        case DriveShaper::soft:
            y = g <= 1.00000095f ? x : (float) (std::tanh ((double) x * g) / std::tanh ((double) g));
            break;
        case DriveShaper::diode:
            y = driveDiodeCurve (x, g);
            break;
        default:
            y = (float) (std::sin ((((double) g - 1.0) * 6.0 + 1.0) * x) * 0.7);
            break;
    }
    return std::clamp (y, -1.0f, 1.0f);
}

float driveMakeupGain (int mode, float driveDb)
{
    if (! (driveDb > 0.01f))
        return 1.0f;
    float q;
    switch (mode)
    {
        case DriveShaper::soft:  q = 0.5f; break;
        case DriveShaper::diode: q = 0.55f; break;
        case DriveShaper::fold:  q = 0.4f; break;
        default:                 return 1.0f;
    }
    return std::pow (10.0f, q * driveDb / 20.0f);
}
