/*
 * Builds test signals and reads filter responses from them. sineWave makes the input and
 * runThrough pushes it sample by sample through a processor. toneGainDb compares the settled
 * output level with the input amplitude. impulseResponseDb evaluates a recorded impulse response
 * directly as a discrete Fourier sum at one frequency.
 */
#include "support/FilterMeasure.h"

#include "support/Analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace brennix::test
{
std::vector<float> sineWave (int numSamples, double hz, double sampleRate, float amplitude)
{
    std::vector<float> out ((size_t) std::max (0, numSamples));
    // Radians per sample: 1 kHz at 48 kHz gives about 0.1309.
    const double w = 2.0 * 3.14159265358979323846 * hz / sampleRate;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = amplitude * (float) std::sin (w * (double) i);
    return out;
}

std::vector<float> runThrough (const SampleProcessor& process, const std::vector<float>& input)
{
    std::vector<float> out (input.size());
    for (size_t i = 0; i < input.size(); ++i)
        out[i] = process (input[i]);
    return out;
}

double toneGainDb (const SampleProcessor& process, double hz, double sampleRate, float amplitude, double seconds)
{
    const int n = (int) (seconds * sampleRate);
    const auto out = runThrough (process, sineWave (n, hz, sampleRate, amplitude));
    // Only the second half is measured, so the processor's start-up transient is left out; 0.5 s
    // at 48 kHz measures samples 12000 to 23999.
    const Span tail { out.data() + n / 2, n - n / 2 };
    // The 1e-12 floor keeps log10 finite when the tone is removed entirely: against an amplitude
    // of 0.01 that reads as -200 dB.
    return 20.0 * std::log10 (std::max (amplitudeAt (tail, sampleRate, hz), 1.0e-12) / amplitude);
}

double impulseResponseDb (const std::vector<float>& h, double hz, double sampleRate)
{
    const double w = 2.0 * 3.14159265358979323846 * hz / sampleRate;
    // Multiplying by this unit phasor at each step yields e^(-j w i) without a sin and cos per
    // sample.
    const std::complex<double> step (std::cos (w), -std::sin (w));
    std::complex<double> phasor (1.0, 0.0), sum (0.0, 0.0);
    for (size_t i = 0; i < h.size(); ++i)
    {
        sum += (double) h[i] * phasor;
        phasor *= step;
        if ((i & 1023) == 1023)
            phasor /= std::abs (phasor); // keeps the rotation from drifting in length
    }
    return 20.0 * std::log10 (std::max (std::abs (sum), 1.0e-12));
}

float largestStep (const std::vector<float>& signal, int start, int end)
{
    float largest = 0.0f;
    // Starts no lower than 1 so that each step has a previous sample, and stops at the signal's
    // end whatever end is given.
    for (int i = std::max (start, 1); i < std::min (end, (int) signal.size()); ++i)
        largest = std::max (largest, std::abs (signal[(size_t) i] - signal[(size_t) i - 1]));
    return largest;
}
} // namespace brennix::test
