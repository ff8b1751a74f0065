#include "engine/dsp/DelayLine.h"

#include "engine/math/Simd.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace brennix::engine
{

using simd::Float4;
using simd::Int4;

void DelayLine::prepare (double newSampleRate, int minimumLength)
{
    sampleRate = newSampleRate;

    int length = 1;
    while (length < minimumLength)
        length <<= 1;

    ring.assign ((size_t) length, 0.0f);
    mask = length - 1;
    writeIndex = 0;
}

void DelayLine::clear()
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = 0;
}

namespace
{
// Interpolating between a tiny sample and its neighbour can cancel to a subnormal.
inline float flushedRead (float y) noexcept { return std::abs (y) < 1.0e-30f ? 0.0f : y; }
} // namespace

bool DelayLine::readFractionalAhead (const float* delays, float* out, int count) const noexcept
{
    if (ring.empty() || count <= 0 || count > maximumRun)
        return false;

    // A full run's length as a constant lets its loops go without a test per group.
    if (count == maximumRun ? readSteadyAhead (delays, out, std::integral_constant<int, maximumRun>())
                            : readSteadyAhead (delays, out, count))
        return true;

    // Where each read falls depends on nothing but its delay and the write index, so the
    // positions go first, with readFractional's operations in the same order; only the
    // reads themselves are a gather.
    int whole[maximumRun];
    float frac[maximumRun];
    const double longest = (double) ((int) ring.size() - 1);
    double nearest = longest;
    int i = 0;
    // Four at a time in float. A read taken here has its clamped delay d above count, so
    // above 1 (shorter ones send the caller sample by sample): then the double position
    // w - d is exact, its floor is w - ceil (d), and the fraction ceil (d) - d is exact in
    // float, which makes these the very values of the double operations. The ring's length
    // is far below 2^24, so its last index is a float too.
    if (ring.size() <= ((size_t) 1 << 24))
    {
        const Float4 zero = Float4::zero(), upper = Float4 ((float) longest), largest = Float4 (FLT_MAX);
        const Float4 absMask = asFloat4 (Int4 (0x7fffffff)), one = Float4 (1.0f);
        const Int4 lanes = Int4::lanes (0, 1, 2, 3), maskV = Int4 (mask);
        Float4 nearestV = upper;
        for (; i + 4 <= count; i += 4)
        {
            const Float4 v = Float4::loadUnaligned (delays + i);
            // NaN compares false.
            const Float4 finite = (v & absMask) <= largest;
            // maxps and minps keep their second operand on a tie, as std::clamp keeps the value.
            const Float4 d = finite & min (upper, max (zero, v));
            nearestV = min (nearestV, d);
            const Int4 truncated = truncateToInt4 (d);
            const Float4 below = toFloat4 (truncated);
            const Float4 up = (below < d) & one;
            const Float4 ceiling = below + up;
            const Int4 w = (Int4 (writeIndex + i) + lanes) & maskV;
            storeUnaligned (reinterpret_cast<Int4*> (whole + i), w - truncateToInt4 (ceiling));
            storeUnaligned (frac + i, ceiling - d);
        }
        float lowest[4];
        storeUnaligned (lowest, nearestV);
        nearest = (double) std::min (std::min (lowest[0], lowest[1]), std::min (lowest[2], lowest[3]));
    }
    for (; i < count; ++i)
    {
        const float delay = delays[i];
        const double d = std::isfinite (delay) ? std::clamp ((double) delay, 0.0, longest) : 0.0;
        nearest = std::min (nearest, d);
        const double position = (double) ((writeIndex + i) & mask) - d;
        int w = (int) position;
        if ((double) w > position)
            --w;
        whole[i] = w;
        frac[i] = (float) (position - (double) w);
    }

    // Read i (after i pushes) takes the slots at and after floor (its write index - d),
    // the later one at most d - 1 before that index, which is i slots on from the first
    // push's: with every d above count both lie before the run's pushes (and, d being
    // under the ring's length, not after them either).
    if (! (nearest > (double) count))
        return false;

    // A slow sweep moves the whole index by one step with the write index for runs of
    // samples at a time: each such run (unless it wraps the ring) reads two runs of memory,
    // which the inner loop takes four at a time.
    const float* const data = ring.data();
    for (int j = 0; j < count;)
    {
        const int end = steadyRunEnd (whole, j, count);

        const int start = whole[j] & mask;
        if (start + (end - j) <= mask)
        {
            const float* const run = data + start - j;
            for (int r = j; r < end; ++r)
            {
                const float a = run[r];
                out[r] = flushedRead (a + (run[r + 1] - a) * frac[r]);
            }
        }
        else
        {
            for (int r = j; r < end; ++r)
            {
                const int k = whole[r] & mask;
                const float a = data[k];
                out[r] = flushedRead (a + (data[(k + 1) & mask] - a) * frac[r]);
            }
        }
        j = end;
    }
    return true;
}

template <typename Count>
bool DelayLine::readSteadyAhead (const float* delays, float* out, Count countValue) const noexcept
{
    const int count = countValue;
    // Every delay finite, above count and within the ring, a whole number of groups of
    // four, and the ring's length a float: then the clamp changes nothing, and the
    // positions are those of the general path (see there) with fewer operations.
    if ((count & 3) != 0 || ring.size() > ((size_t) 1 << 24) || ring.size() <= (size_t) count + 1)
        return false;

    const float* const data = ring.data();
    // Locals: the stores into out may not move them, but the compiler cannot know that of
    // members.
    const int write = writeIndex, wrap = mask;
    const Float4 lower = Float4 ((float) count), upper = Float4 ((float) (ring.size() - 1)), one = Float4 (1.0f);
    const Float4 absMask = asFloat4 (Int4 (0x7fffffff)), tiny = Float4 (1.0e-30f);
    // A ceiling c stands for a delay within range (count < d <= the last index) exactly
    // when count < c <= the last index, both ends being whole numbers; an out-of-range or
    // NaN delay truncates to INT_MIN (plus at most one), which fails the same test. The
    // test is one unsigned comparison: c - (count + 1) <= the last index - (count + 1).
    const auto firstValid = (unsigned) count + 1u, validSpan = (unsigned) (ring.size() - 1) - firstValid;
    // One group at a time, from its delays to its reads: a slow sweep keeps one ceiling
    // over most groups, whose four reads then lie side by side in two runs of memory (unless
    // they wrap the ring). A group out of range ends the run before anything of it is read;
    // what earlier groups wrote into out is then of no account.
    for (int i = 0; i < count; i += 4)
    {
        const Float4 d = Float4::loadUnaligned (delays + i);
        const Int4 truncated = truncateToInt4 (d);
        const Float4 below = toFloat4 (truncated);
        const Float4 up = below < d;
        const Float4 frac = below + (up & one) - d;
        // How far behind its write index each read starts: the ceiling (the mask is -1
        // where it is one above the truncation).
        const Int4 back = truncated - asInt4 (up);
        const int firstBack = first (back);
        const int start = (write + i - firstBack) & wrap;
        // Four equal ceilings within range stand for four delays within range.
        if (signBits (asFloat4 (back == Int4 (firstBack))) == 0xf
            && (unsigned) firstBack - firstValid <= validSpan && start + 4 <= wrap)
        {
            const Float4 a = Float4::loadUnaligned (data + start);
            const Float4 y = a + (Float4::loadUnaligned (data + start + 1) - a) * frac;
            // The flush keeps a NaN as the scalar comparison does.
            storeUnaligned (out + i, notLess (y & absMask, tiny) & y);
            continue;
        }

        // NaN compares false.
        if (signBits ((d > lower) & (d <= upper)) != 0xf)
            return false;

        alignas (16) int backs[4];
        alignas (16) float fracs[4];
        store (reinterpret_cast<Int4*> (backs), back);
        store (fracs, frac);
        for (int r = 0; r < 4; ++r)
        {
            const int k = (write + i + r - backs[r]) & wrap;
            const float a = data[k];
            out[i + r] = flushedRead (a + (data[(k + 1) & wrap] - a) * fracs[r]);
        }
    }
    return true;
}

void DelayLine::pushRun (const float* x, int count) noexcept
{
    if (ring.empty())
        return;

    const int length = (int) ring.size();
    while (count > 0)
    {
        const int piece = std::min (count, length - writeIndex);
        std::memcpy (ring.data() + writeIndex, x, (size_t) piece * sizeof (float));
        writeIndex = (writeIndex + piece) & mask;
        x += piece;
        count -= piece;
    }
}

} // namespace brennix::engine
