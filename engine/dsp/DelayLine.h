#pragma once

#include "engine/math/Simd.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace brennix::engine
{

// The end of the run of read positions from index[from] on that move with the sample
// index: the first k after from where index[k] - k differs from index[from] - from, or
// count. A swept delay's runs last tens of samples, so it compares four at a time.
[[gnu::always_inline]] inline int steadyRunEnd (const int* index, int from, int count) noexcept
{
    const int step = index[from] - from;
    int end = from + 1;
    const simd::Int4 stepV = simd::Int4 (step), lanes = simd::Int4::lanes (0, 1, 2, 3);
    for (; end + 4 <= count; end += 4)
    {
        const simd::Int4 offsets = simd::Int4::loadUnaligned (reinterpret_cast<const simd::Int4*> (index + end)) - (simd::Int4 (end) + lanes);
        const int same = signBits (asFloat4 (offsets == stepV));
        if (same != 0xf)
            return end + __builtin_ctz ((unsigned int) ~same);
    }
    while (end < count && index[end] - end == step)
        ++end;
    return end;
}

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

    // Delay in samples, clamped to the ring; 0 for an unprepared ring. Inline: the
    // modulation effects read once per sample, and the call cost more than the read.
    float readFractional (float delay) const noexcept
    {
        if (ring.empty())
            return 0.0f;

        const int n = (int) ring.size();
        // A NaN delay would survive the clamp and index nowhere.
        const double d = std::isfinite (delay) ? std::clamp ((double) delay, 0.0, (double) (n - 1)) : 0.0;

        // In double: a float position loses the fraction once the index grows large. The
        // position is above -n, so truncation corrects to floor with one step, and the
        // power-of-two mask wraps a negative index as the modulo would.
        const double position = (double) writeIndex - d;
        int whole = (int) position;
        if ((double) whole > position)
            --whole;
        const auto frac = (float) (position - (double) whole);
        const int k = whole & mask;
        const float a = ring[(std::size_t) k];
        const float b = ring[(std::size_t) ((k + 1) & mask)];
        const float y = a + (b - a) * frac;
        // Interpolating between a tiny sample and its neighbour can cancel to a subnormal.
        return std::abs (y) < 1.0e-30f ? 0.0f : y;
    }

    // The longest run readFractionalAhead takes.
    static constexpr int maximumRun = 64;

    // The values readFractional would return for count (at most maximumRun) successive
    // samples with one push after each, delays[i] being read after the i-th push, worked
    // out before any of those pushes: returns true with out filled when no read reaches a
    // slot the pushes write (every clamped delay above count), else false, with out of no
    // account, for the caller to go sample by sample. Nothing moves either way.
    bool readFractionalAhead (const float* delays, float* out, int count) const noexcept;

    // count push calls in one.
    void pushRun (const float* x, int count) noexcept;

    int getLength() const noexcept { return (int) ring.size(); }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    // readFractionalAhead's path for runs whose delays all lie within the ring and above
    // count: false, with out of no account, for the general path to take the run.
    template <typename Count>
    bool readSteadyAhead (const float* delays, float* out, Count count) const noexcept;

    double sampleRate = 44100.0;
    std::vector<float> ring;
    int writeIndex = 0;
    int mask = 0;
};

} // namespace brennix::engine
