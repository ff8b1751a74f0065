#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Measurements on rendered audio, as a musician's ear or a meter would take them.
namespace brennix::test
{
struct Span
{
    const float* data;
    int size;
};

Span channel (const juce::AudioBuffer<float>& buffer, int ch, int start = 0, int count = -1);

float peak (Span s);
float rms (Span s);
float toDb (float gain); // floor -200 dB
double dcOffset (Span s);
int countNonFinite (Span s);
int countSubnormal (Span s);
int firstSampleAbove (Span s, float threshold); // -1 when none

// Fundamental frequency by autocorrelation with parabolic refinement, searched
// between minHz and maxHz.
double estimateFrequency (Span s, double sampleRate, double minHz = 20.0, double maxHz = 5000.0);

// Level of one frequency (Goertzel with a Hann window), as an amplitude: a full-scale
// sine at that frequency gives about 1.
double amplitudeAt (Span s, double sampleRate, double hz);
} // namespace brennix::test
