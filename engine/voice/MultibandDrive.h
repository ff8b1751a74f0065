#pragma once

#include "engine/dsp/LastValueCache.h"
#include "engine/voice/DriveShaper.h"


namespace brennix::engine
{

// A fourth-order Linkwitz-Riley band split: two identical second-order Butterworth
// sections in series for each side, so that low + high is an allpass.
class LinkwitzRileyCrossover
{
public:
    // Sets the rate (44100 when not above 0), clears the state and computes the
    // coefficients.
    void prepare (double sampleRate);

    // Cutoff clamped to 20 .. 0.45 x the rate; ignored when it moved by less than 0.01 Hz.
    void setCutoff (float hz);

    void updateCoefficients();
    void reset();

    void split (float x, float& low, float& high);

    // The phase of low + high on its own (the second-order allpass that the two bands
    // add up to), for a band that does not pass through this split but is summed with
    // its outputs.
    float allpass (float x);

    struct Biquad
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

    double sampleRate = 44100.0;
    float cutoff = 1000.0f;
    float lowB0 = 0.0f, lowB1 = 0.0f, lowB2 = 0.0f;
    float highB0 = 0.0f, highB1 = 0.0f, highB2 = 0.0f;
    float a1 = 0.0f, a2 = 0.0f;
    Biquad lowStages[2], highStages[2], allpassStage;
};

// The three-band drive after the voice's feedback tap: the signal is split at two
// crossovers, each band passes its own shaper, and the bands are summed again.
//
// The low band also passes the high crossover's allpass, so that with every band at
// 0 dB the three bands add up to an allpass of flat magnitude (without it they do not,
// and close crossovers cut a notch of about 10 dB). The dry/wet mix blends with that
// same allpass-shifted sum rather than with the raw input, for the same reason: a raw
// dry signal against a phase-shifted wet one cancels where the shift reaches 180
// degrees.
class MultibandDrive
{
public:
    enum Band
    {
        low = 0,
        mid = 1,
        high = 2
    };

    void prepare (double sampleRate);

    // Clears the crossovers and the shapers' memory; keeps settings and modes.
    void reset();

    void setCrossovers (float lowHz, float highHz);

    // Linear gains of the three shapers (1 = the band passes untouched).
    void setBandGains (float lowGain, float midGain, float highGain);

    // Shaper modes (0 soft, 1 diode, 2 fold); a changed mode blends over 5 ms.
    void setBandModes (int lowMode, int midMode, int highMode);

    float process (float x);

    double sampleRate = 44100.0;
    bool enabled = false;
    float mix = 1.0f;
    LinkwitzRileyCrossover lowCrossover, highCrossover;
    DriveShaper shapers[3]; // low, mid, high
    // The last crossover request: the owner sets the crossovers every host sample, and
    // repeating a request leaves the crossovers as they are.
    LastInput<float> requestedLowHz, requestedHighHz;
};

// The shaper mode of a band from its choice ("follow", "soft", "diode", "fold") and the
// voice drive's current mode.
int bandShaperMode (int bandChoice, int mainDriveMode);

} // namespace brennix::engine
