#pragma once

#include <functional>
#include <vector>

// Measurements on single-channel DSP classes driven sample by sample.
namespace brennix::test
{
using SampleProcessor = std::function<float (float)>;

std::vector<float> sineWave (int numSamples, double hz, double sampleRate, float amplitude);

// Feeds the signal through the processor and returns the output.
std::vector<float> runThrough (const SampleProcessor& process, const std::vector<float>& input);

// Steady-state gain at one frequency, in dB: a sine of the given amplitude is fed for
// `seconds` and the level of that frequency is read from the second half.
double toneGainDb (const SampleProcessor& process, double hz, double sampleRate,
                   float amplitude = 0.01f, double seconds = 0.5);

// Magnitude at a frequency, in dB, of a (long enough, decayed) impulse response.
double impulseResponseDb (const std::vector<float>& impulseResponse, double hz, double sampleRate);

// Largest sample-to-sample change over [start, end).
float largestStep (const std::vector<float>& signal, int start, int end);
} // namespace brennix::test
