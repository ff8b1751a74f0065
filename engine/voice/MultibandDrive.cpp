/*
 * Splits each sample into three bands with two Linkwitz-Riley crossovers, drives every band
 * through its own shaper and sums them again. Each crossover derives one Butterworth denominator
 * shared by its low-pass and high-pass numerators. split runs two identical sections per side, and
 * allpass reuses that denominator for a band that bypasses the split. setCrossovers forwards only
 * changed requests, and process blends the shaped sum with the unshaped sum of the same bands.
 */
#include "engine/voice/MultibandDrive.h"

#include <algorithm>
#include <cmath>

namespace brennix::engine
{

namespace
{
// Direct form I: x1 and x2 hold past inputs, y1 and y2 past outputs; a1 and a2 are subtracted, so
// they keep the denominator's own signs.
inline float runBiquad (LinkwitzRileyCrossover::Biquad& s, float x, float b0, float b1, float b2, float a1, float a2)
{
    const float y = b0 * x + b1 * s.x1 + b2 * s.x2 - a1 * s.y1 - a2 * s.y2;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}
} // namespace

void LinkwitzRileyCrossover::prepare (double newSampleRate)
{
    // The cutoff is clamped again because a cutoff kept from a higher rate may lie above 0.45 of
    // the new one.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    cutoff = std::clamp (cutoff, 20.0f, (float) (0.45 * sampleRate));
    reset();
    updateCoefficients();
}

void LinkwitzRileyCrossover::setCutoff (float hz)
{
    const float top = (float) (0.45 * sampleRate);
    const float c = hz > 20.0f ? std::min (hz, top) : 20.0f; // NaN lands on 20 Hz
    // A move under 0.01 Hz, such as 1000.005 after 1000, keeps the old coefficients.
    if (std::abs (c - cutoff) < 0.01f)
        return;
    cutoff = c;
    updateCoefficients();
}

void LinkwitzRileyCrossover::updateCoefficients()
{
    const double w = 2.0 * 3.14159265358979323846 * cutoff / sampleRate;
    const double cw = std::cos (w);
    // Butterworth Q of 1 / sqrt 2 gives alpha = sin w / (2 Q) = sin w / sqrt 2; at 1000 Hz and
    // 44100, w is about 0.1425.
    const double alpha = std::sin (w) / std::sqrt (2.0);
    // k normalises a0 = 1 + alpha to 1 for every coefficient, so runBiquad needs no division.
    const double k = 1.0 / (1.0 + alpha);
    lowB0 = lowB2 = (float) ((1.0 - cw) * 0.5 * k);
    lowB1 = (float) ((1.0 - cw) * k);
    highB0 = highB2 = (float) ((1.0 + cw) * 0.5 * k);
    highB1 = (float) (-(1.0 + cw) * k);
    a1 = (float) (-2.0 * cw * k);
    a2 = (float) ((1.0 - alpha) * k);
}

void LinkwitzRileyCrossover::reset()
{
    for (auto* s : { &lowStages[0], &lowStages[1], &highStages[0], &highStages[1], &allpassStage })
        *s = {};
}

void LinkwitzRileyCrossover::split (float x, float& lowOut, float& highOut)
{
    // Running the same section twice squares the Butterworth response, so each side sits 6 dB down
    // at the cutoff.
    lowOut = runBiquad (lowStages[1], runBiquad (lowStages[0], x, lowB0, lowB1, lowB2, a1, a2), lowB0, lowB1, lowB2, a1, a2);
    highOut = runBiquad (highStages[1], runBiquad (highStages[0], x, highB0, highB1, highB2, a1, a2), highB0, highB1, highB2, a1, a2);
}

float LinkwitzRileyCrossover::allpass (float x)
{
    // Low-pass squared plus high-pass squared of the bilinear Butterworth pair is the
    // second-order allpass over the same denominator.
    return runBiquad (allpassStage, x, a2, a1, 1.0f, a1, a2);
}

void MultibandDrive::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    requestedLowHz.forget();
    requestedHighHz.forget();
    lowCrossover.prepare (sampleRate);
    highCrossover.prepare (sampleRate);
    for (auto& s : shapers)
        s.prepare (sampleRate);
    reset();
}

void MultibandDrive::reset()
{
    lowCrossover.reset();
    highCrossover.reset();
    for (auto& s : shapers)
        s.reset();
}

void MultibandDrive::setCrossovers (float lowHz, float highHz)
{
    // Both are taken as the new ones before either is tested.
    const bool lowMoved = requestedLowHz.moved (lowHz), highMoved = requestedHighHz.moved (highHz);
    if (! lowMoved && ! highMoved)
        return;
    // Both crossovers are set even when only one moved; each setCutoff skips an unchanged cutoff
    // itself.
    lowCrossover.setCutoff (lowHz);
    highCrossover.setCutoff (highHz);
}

void MultibandDrive::setBandGains (float lowGain, float midGain, float highGain)
{
    shapers[low].setGain (lowGain);
    shapers[mid].setGain (midGain);
    shapers[high].setGain (highGain);
}

void MultibandDrive::setBandModes (int lowMode, int midMode, int highMode)
{
    shapers[low].setMode (lowMode);
    shapers[mid].setMode (midMode);
    shapers[high].setMode (highMode);
}

float MultibandDrive::process (float x)
{
    if (! enabled)
        return x;
    // Mix 0 still yields the allpass-shifted sum, not the raw input: switching between
    // the two as the mix reaches 0 would jump.

    float lowBand, rest, midBand, highBand;
    lowCrossover.split (x, lowBand, rest);
    highCrossover.split (rest, midBand, highBand);
    // The mid and high bands carry the high split's phase shift, so the low band takes the same
    // shift before they are summed.
    lowBand = highCrossover.allpass (lowBand);

    const float dry = lowBand + midBand + highBand;
    const float wet = shapers[low].process (lowBand) + shapers[mid].process (midBand) + shapers[high].process (highBand);
    // Mix 1 returns the shaped bands alone, and mix 0 returns the band sum.
    return dry + mix * (wet - dry);
}

int bandShaperMode (int bandChoice, int mainDriveMode)
{
    switch (bandChoice)
    {
        case 1:  return DriveShaper::soft;
        case 2:  return DriveShaper::diode;
        case 3:  return DriveShaper::fold;
        // Choice 0 and any value outside 1 to 3 follow the main drive's mode.
        default: return mainDriveMode;
    }
}

} // namespace brennix::engine
