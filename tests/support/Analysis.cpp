/*
 * Measures spans of rendered samples: peak, RMS and DC level, non-finite and subnormal counts, the
 * first loud sample, the fundamental frequency and the strength of one chosen frequency. channel
 * turns a region of a buffer into a Span trimmed to the buffer's end. The other functions read
 * only that pointer and size, so an empty span gives 0, or -1 from firstSampleAbove.
 * estimateFrequency uses dcOffset to centre the signal before it autocorrelates it.
 */
#include "support/Analysis.h"

#include <cmath>
#include <vector>

namespace brennix::test
{
Span channel (const juce::AudioBuffer<float>& buffer, int ch, int start, int count)
{
    // A negative count means up to the end, and a count past the end is cut short. A start past
    // the end gives size 0 through the max below. For example, 512 samples with start 500 and
    // count 100 gives 12.
    const int available = buffer.getNumSamples() - start;
    const int n = count < 0 ? available : std::min (count, available);
    return { buffer.getReadPointer (ch) + start, std::max (0, n) };
}

float peak (Span s)
{
    float p = 0.0f;
    for (int i = 0; i < s.size; ++i)
        p = std::max (p, std::abs (s.data[i]));
    return p;
}

float rms (Span s)
{
    // An empty span returns early instead of dividing by zero.
    if (s.size == 0)
        return 0.0f;
    double sum = 0.0;
    for (int i = 0; i < s.size; ++i)
        sum += (double) s.data[i] * s.data[i];
    return (float) std::sqrt (sum / s.size);
}

float toDb (float gain)
{
    // 20 * log10(1e-10) is exactly -200, so the floor joins the curve where it cuts in. It also
    // catches zero and negative input, which log10 cannot take.
    return gain > 1.0e-10f ? 20.0f * std::log10 (gain) : -200.0f;
}

double dcOffset (Span s)
{
    if (s.size == 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < s.size; ++i)
        sum += s.data[i];
    return sum / s.size;
}

int countNonFinite (Span s)
{
    int n = 0;
    for (int i = 0; i < s.size; ++i)
        n += std::isfinite (s.data[i]) ? 0 : 1;
    return n;
}

int countSubnormal (Span s)
{
    int n = 0;
    for (int i = 0; i < s.size; ++i)
        n += std::fpclassify (s.data[i]) == FP_SUBNORMAL ? 1 : 0;
    return n;
}

int firstSampleAbove (Span s, float threshold)
{
    for (int i = 0; i < s.size; ++i)
        if (std::abs (s.data[i]) > threshold)
            return i;
    return -1;
}

double estimateFrequency (Span s, double sampleRate, double minHz, double maxHz)
{
    // At 48 kHz, maxHz 5000 gives minLag 9 and minHz 20 gives 2400 samples. The upper lag is
    // capped at half the span, so that enough samples overlap at every lag.
    const int minLag = std::max (2, (int) std::floor (sampleRate / maxHz));
    const int maxLag = std::min (s.size / 2, (int) std::ceil (sampleRate / minHz));
    // The lag range needs room for at least one candidate plus its two neighbours. Too short a
    // span yields 0.
    if (maxLag <= minLag + 2)
        return 0.0;

    const double mean = dcOffset (s);
    std::vector<double> x ((size_t) s.size);
    for (int i = 0; i < s.size; ++i)
        x[(size_t) i] = s.data[i] - mean;

    // This shortens the window so that i + lag stays inside x even at lag maxLag + 1.
    const int window = s.size - maxLag - 1; // lags run to maxLag + 1
    std::vector<double> r ((size_t) maxLag + 2, 0.0);
    // Lags are computed from minLag - 1 through maxLag + 1, so that every tested lag has both
    // neighbours for the peak test and the parabola.
    for (int lag = minLag - 1; lag <= maxLag + 1 && lag < (int) r.size(); ++lag)
    {
        double acc = 0.0, e0 = 0.0, e1 = 0.0;
        for (int i = 0; i < window; ++i)
        {
            acc += x[(size_t) i] * x[(size_t) (i + lag)];
            e0 += x[(size_t) i] * x[(size_t) i];
            e1 += x[(size_t) (i + lag)] * x[(size_t) (i + lag)];
        }
        // The result is normalised by both segments' energies, which keeps it within -1..1
        // whatever the level. The 1e-30 floor stops silence from dividing by zero.
        r[(size_t) lag] = acc / std::sqrt (std::max (1.0e-30, e0 * e1));
    }

    // The first peak that comes close to the strongest one is the period; later
    // peaks at multiples of it are as strong and must not win.
    double best = -1.0;
    for (int lag = minLag; lag < maxLag; ++lag)
        best = std::max (best, r[(size_t) lag]);

    for (int lag = minLag; lag < maxLag; ++lag)
    {
        const double v = r[(size_t) lag];
        // A lag qualifies only if it is a local maximum within 90% of the strongest value.
        if (v >= 0.9 * best && v >= r[(size_t) lag - 1] && v >= r[(size_t) lag + 1])
        {
            const double a = r[(size_t) lag - 1], b = v, c = r[(size_t) lag + 1];
            const double denom = a - 2.0 * b + c;
            // This is the vertex of the parabola through the three points. For example, a = 0.8, b
            // = 1 and c = 0.9 give denom -0.3 and a shift of 0.167 toward the larger neighbour.
            const double shift = std::abs (denom) > 1.0e-12 ? 0.5 * (a - c) / denom : 0.0;
            return sampleRate / (lag + shift);
        }
    }

    // This is reached when no lag in the range is a qualifying local maximum, for example when the
    // strongest value sits at the range's edge.
    return 0.0;
}

double amplitudeAt (Span s, double sampleRate, double hz)
{
    if (s.size < 2)
        return 0.0;
    // The target frequency, in radians per sample.
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / sampleRate;
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (int i = 0; i < s.size; ++i)
    {
        // A Hann window across the whole span. Dividing by its sum and doubling turns the
        // one-sided correlation into an amplitude.
        const double hann = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (s.size - 1));
        re += s.data[i] * hann * std::cos (w * i);
        im -= s.data[i] * hann * std::sin (w * i);
        windowSum += hann;
    }
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}
} // namespace brennix::test
