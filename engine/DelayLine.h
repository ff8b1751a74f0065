#pragma once

#include <cstddef>
#include <vector>

// A float ring of power-of-two length with a fractional (linearly interpolated) read.
// The newest sample sits one position before the write index, so a delay of 1 returns
// it.
class DelayLine
{
public:
    // Sizes the ring to the smallest power of two not below minimumLength and clears it.
    // Allocates: call from prepare only.
    void prepare (double sampleRate, int minimumLength);
    void clear();

    // Writes x at the write index and advances it.
    void push (float x) noexcept
    {
        if (ring.empty())
            return;

        ring[(std::size_t) writeIndex] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    // Delay in samples, clamped to the ring; 0 for an unprepared ring.
    float readFractional (float delay) const noexcept;

    int getLength() const noexcept { return (int) ring.size(); }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    double sampleRate = 44100.0;
    std::vector<float> ring;
    int writeIndex = 0;
    int mask = 0;
};
