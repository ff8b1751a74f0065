#pragma once

#include "support/Analysis.h"

#include <cmath>
#include <vector>

// Measurements the voice tests need beyond the shared analysis helpers.
namespace brennix::test
{
// Frequency of a clean periodic signal from its upward zero crossings (linearly
// interpolated): far finer than autocorrelation over the same span.
inline double frequencyByCrossings (Span s, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int cycles = -1;

    for (int i = 1; i < s.size; ++i)
    {
        const float a = s.data[i - 1], b = s.data[i];

        if (a < 0.0f && b >= 0.0f)
        {
            const double t = (i - 1) + (double) a / ((double) a - (double) b);

            if (first < 0.0)
                first = t;

            last = t;
            ++cycles;
        }
    }

    return cycles > 0 ? sampleRate * cycles / (last - first) : 0.0;
}

inline double semitonesFrom69 (double hz) { return 69.0 + 12.0 * std::log2 (hz / 440.0); }

// Peak level in consecutive windows: a coarse amplitude envelope.
inline std::vector<float> windowPeaks (Span s, int window)
{
    std::vector<float> out;

    for (int start = 0; start + window <= s.size; start += window)
        out.push_back (peak ({ s.data + start, window }));

    return out;
}
} // namespace brennix::test
