#include "engine/fx/PlateReverb.h"

#include "engine/math/FastSine.h"
#include "engine/math/FlushTiny.h"
#include "engine/fx/ModFx.h"
#include "engine/math/Simd.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cmath>
#include <type_traits>

namespace brennix::engine
{

using simd::Float4;

namespace
{
int powerOfTwoAtLeast (int n)
{
    int length = 1;
    while (length < n)
        length <<= 1;
    return length;
}

void sizeRing (std::vector<float>& ring, int& mask, int minimumLength)
{
    ring.assign ((size_t) powerOfTwoAtLeast (minimumLength), 0.0f);
    mask = (int) ring.size() - 1;
}
} // namespace

void PlateReverb::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    scale = sampleRate / referenceRate;

    auto scaled = [this] (int length) { return std::max ((int) std::lround (length * scale), 1); };

    sizeRing (preDelayRing, preDelayMask, 4 + (int) (maximumPreDelaySeconds * sampleRate));
    preDelay = std::min (preDelay, (int) preDelayRing.size() - 2);

    static constexpr int diffuserLengths[] = { 142, 107, 379, 277 };
    static constexpr float diffuserCoefficients[] = { 0.75f, 0.75f, 0.625f, 0.625f };
    for (int i = 0; i < 4; ++i)
    {
        auto& d = diffusers[i];
        d.length = scaled (diffuserLengths[i]);
        // A stretch's room past the length keeps the read and write runs of a stretch apart
        // on both sides of the ring, so the diffusers can run in one loop.
        sizeRing (d.ring, d.mask, d.length + 4 + maximumStageStretch);
        d.coefficient = diffuserCoefficients[i];
    }

    auto sizeHalf = [&] (TankHalf& half, int allpass, int delay1, int modulated, int delay2)
    {
        half.firstAllpass.length = scaled (allpass);
        sizeRing (half.firstAllpass.ring, half.firstAllpass.mask, half.firstAllpass.length + 4);
        half.delay1.length = scaled (delay1);
        sizeRing (half.delay1.ring, half.delay1.mask, half.delay1.length + 4);
        // Room for the modulation excursion beyond the base length.
        half.modulatedAllpass.length = scaled (modulated);
        sizeRing (half.modulatedAllpass.ring, half.modulatedAllpass.mask, half.modulatedAllpass.length + 32);
        half.delay2.length = scaled (delay2);
        sizeRing (half.delay2.ring, half.delay2.mask, half.delay2.length + 4);
    };
    sizeHalf (tankLeft, 672, 4453, 1800, 3720);
    sizeHalf (tankRight, 908, 4217, 2656, 3163);

    static constexpr int leftTapPositions[] = { 266, 2974, 1913, 1996, 1990, 187, 1066 };
    static constexpr int rightTapPositions[] = { 353, 3627, 1228, 2673, 2111, 335, 121 };
    for (int i = 0; i < 7; ++i)
    {
        tapsLeft[i] = std::max ((int) std::lround (leftTapPositions[i] * scale), 1);
        tapsRight[i] = std::max ((int) std::lround (rightTapPositions[i] * scale), 1);
    }

    // Stage by stage, the tank's second delays are read for the whole stretch before any
    // of it is written, so the stretch stays shorter than they are; and the output taps
    // read after the whole stretch is written, so no later write of the stretch may reach
    // the slot a tap reads.
    int stretch = maximumStageStretch;
    for (auto* half : { &tankLeft, &tankRight })
        stretch = std::min (stretch, half->delay2.length - 1);
    auto tapLimit = [&stretch] (const Line& line, int offset)
    {
        const int ringLength = line.mask + 1;
        stretch = std::min (stretch, ringLength - (offset - 1) % ringLength);
    };
    for (auto* taps : { tapsLeft, tapsRight })
    {
        const bool left = taps == tapsLeft;
        const TankHalf& other = left ? tankRight : tankLeft;
        const TankHalf& own = left ? tankLeft : tankRight;
        tapLimit (other.delay1, taps[0]);
        tapLimit (other.delay1, taps[1]);
        tapLimit (other.modulatedAllpass, taps[2]);
        tapLimit (other.delay2, taps[3]);
        tapLimit (own.delay1, taps[4]);
        tapLimit (own.modulatedAllpass, taps[5]);
        tapLimit (own.delay2, taps[6]);
    }
    stageStretch = stretch;

    setBandwidth (bandwidth);
    setDamping (damping);
    clear();
}

void PlateReverb::clear()
{
    auto zero = [] (Line& line) { std::fill (line.ring.begin(), line.ring.end(), 0.0f); };

    std::fill (preDelayRing.begin(), preDelayRing.end(), 0.0f);
    for (auto& d : diffusers)
        zero (d);

    for (auto* half : { &tankLeft, &tankRight })
    {
        zero (half->firstAllpass);
        zero (half->delay1);
        zero (half->modulatedAllpass);
        zero (half->delay2);
        half->dampingState = 0.0f;
    }

    position = 0;
    bandwidthState = 0.0f;
    lfoPhase = 0.0f;
    sweepCubic = sweepCubicAbout (0.0f, (float) (8.0 * scale));
    carriedLeft = carriedRight = 0.0f;
}

void PlateReverb::setBandwidth (float b) noexcept
{
    bandwidth = b;
    bandwidthCoefficient = 0.995f * b + 0.005f;
}

void PlateReverb::setDamping (float p) noexcept
{
    damping = p;
    dampingCoefficient = 1.0f - 0.95f * p;
}

void PlateReverb::setDecay (float d) noexcept
{
    decay = d;
    const float modulated = std::clamp (0.5f * d + 0.25f, 0.25f, 0.5f);
    for (auto* half : { &tankLeft, &tankRight })
    {
        half->firstAllpass.coefficient = -0.7f;
        half->modulatedAllpass.coefficient = modulated;
    }
}

void PlateReverb::setPreDelaySamples (int samples) noexcept
{
    preDelay = std::clamp (samples, 0, std::max ((int) preDelayRing.size() - 2, 0));
}

namespace
{
// A line's ring as the block loop sees it: the storage, the mask and the length.
struct LineView
{
    float* ring;
    unsigned int mask;
    unsigned int length;
    float coefficient;

    explicit LineView (PlateReverb::Line& line) noexcept
        : ring (line.ring.data()), mask ((unsigned int) line.mask), length ((unsigned int) line.length),
          coefficient (line.coefficient)
    {
    }

    // An allpass writing at position n.
    float allpass (unsigned int n, float x) const noexcept
    {
        const float t = ring[(n - length) & mask];
        const float v = flushTiny (x - coefficient * t);
        ring[n & mask] = v;
        return coefficient * v + t;
    }

    // A delay writing at position n; a length of 1 returns x itself.
    float delay (unsigned int n, float x) const noexcept
    {
        ring[n & mask] = flushTiny (x);
        return ring[(n + 1 - length) & mask];
    }

    // An allpass writing at position n whose read point lies modulation samples beyond its
    // length, linearly interpolated.
    float modulatedAllpass (unsigned int n, float x, float modulation) const noexcept
    {
        const unsigned int index = n & mask;
        const float readPosition = (float) index - ((float) length + modulation);
        // The position lies within one ring of the write index, so truncation corrected by
        // one step is floor, without the library call.
        int i = (int) readPosition;
        if ((float) i > readPosition)
            --i;
        const auto whole = (float) i;
        const float a = ring[(unsigned int) i & mask];
        const float t = a + (ring[(unsigned int) (i + 1) & mask] - a) * (readPosition - whole);
        const float v = flushTiny (x - coefficient * t);
        ring[index] = v;
        return coefficient * v + t;
    }

    // The sample written offset - 1 positions before position n.
    float tap (unsigned int n, unsigned int offset) const noexcept { return ring[(n + 1 - offset) & mask]; }
};

// Calls body (i, a, b, count) over i = 0 .. total - 1 in pieces within which neither ring
// index (first + i, second + i, both under the mask) wraps, so that each piece is a plain
// loop over two runs of memory that the compiler can vectorise. Within a piece, element
// j of either run is sample i + j, in order, so overlapping runs read what earlier
// samples wrote just as one sample at a time would.
template <typename Body>
inline void inPieces (unsigned int first, unsigned int second, unsigned int mask, int total, Body&& body) noexcept
{
    for (int i = 0; i < total;)
    {
        const unsigned int a = (first + (unsigned int) i) & mask;
        const unsigned int b = (second + (unsigned int) i) & mask;
        const int count = std::min ({ total - i, (int) (mask + 1 - a), (int) (mask + 1 - b) });
        body (i, a, b, count);
        i += count;
    }
}

// The allpass over a stretch in place, starting at position n.
void allpassStretch (const LineView& line, unsigned int n, float* x, int count) noexcept
{
    const float c = line.coefficient;
    inPieces (n - line.length, n, line.mask, count, [&] (int i, unsigned int a, unsigned int b, int pieceLength)
              {
                  const float* const read = line.ring + a;
                  float* const write = line.ring + b;
                  float* const io = x + i;
                  for (int j = 0; j < pieceLength; ++j)
                  {
                      const float t = read[j];
                      const float v = flushTiny (io[j] - c * t);
                      write[j] = v;
                      io[j] = c * v + t;
                  }
              });
}

// The allpass on line and then the delay on delay (which writes its input at position n
// and returns what it wrote length - 1 positions before) over a stretch in place from
// position n, in one loop over pieces within which none of the four runs wraps its ring.
// The two rings are apart, and each sample passes the allpass and then the delay, so
// every read finds what a pass of the allpass over the stretch and then one of the delay
// would.
void allpassThenDelayStretch (const LineView& line, const LineView& delay, unsigned int n, float* x, int count) noexcept
{
    const float c = line.coefficient;
    for (int i = 0; i < count;)
    {
        const unsigned int at = n + (unsigned int) i;
        const unsigned int ar = (at - line.length) & line.mask, aw = at & line.mask;
        const unsigned int dw = at & delay.mask, dr = (at + 1 - delay.length) & delay.mask;
        const int piece = std::min ({ count - i, (int) (line.mask + 1 - ar), (int) (line.mask + 1 - aw), (int) (delay.mask + 1 - dw),
                                      (int) (delay.mask + 1 - dr) });
        const float* const readA = line.ring + ar;
        float* const writeA = line.ring + aw;
        float* const writeD = delay.ring + dw;
        const float* const readD = delay.ring + dr;
        float* const io = x + i;
        for (int j = 0; j < piece; ++j)
        {
            const float t = readA[j];
            const float v = flushTiny (io[j] - c * t);
            writeA[j] = v;
            writeD[j] = flushTiny (c * v + t);
            io[j] = readD[j];
        }
        i += piece;
    }
}

// A tank half's output for a stretch from position n: its second delay's reads, scaled by
// the decay. They were all written before the stretch (see stageStretch).
void handOverStretch (const LineView& line, unsigned int n, float decay, float* out, int count) noexcept
{
    inPieces (n + 1 - line.length, 0, line.mask, count, [&] (int i, unsigned int a, unsigned int, int pieceLength)
              {
                  const float* const read = line.ring + a;
                  float* const o = out + i;
                  for (int j = 0; j < pieceLength; ++j)
                      o[j] = flushTiny (read[j] * decay);
              });
}

// The modulated allpass over a stretch from position n, its input x scaled by gain (the
// scaling is part of the input's own sum, so doing it here changes no value), its output
// written on into the second delay. Where each sample reads (whole index and fraction) depends on nothing but
// the sweep, so it is worked out first in a loop the compiler vectorises, with the same
// operations as LineView::modulatedAllpass.
void modulatedAllpassStretch (const LineView& line, const LineView& next, unsigned int n, const float* x, float gain,
                              const float* modulation, int count) noexcept
{
    int readIndex[PlateReverb::maximumStageStretch];
    float fraction[PlateReverb::maximumStageStretch];
    const auto length = (float) line.length;
    // Whether every whole index steps by one from the first: the offsets whole - i are all
    // alike exactly when every bit is set in all of them or in none, that is, when their
    // or equals their and.
    int offsetsOr = 0, offsetsAnd = -1;
    for (int i = 0; i < count; ++i)
    {
        // The write index is below 2^31, so as a signed int it converts to the same float.
        const auto index = (int) ((n + (unsigned int) i) & line.mask);
        const float readPosition = (float) index - (length + modulation[i]);
        // Truncation corrected by one step is floor (see modulatedAllpass).
        int whole = (int) readPosition;
        whole -= (float) whole > readPosition ? 1 : 0;
        readIndex[i] = whole;
        fraction[i] = readPosition - (float) whole;
        offsetsOr |= whole - i;
        offsetsAnd &= whole - i;
    }

    const float c = line.coefficient;

    // The sweep moves the read point by a few thousandths of a sample per sample, so over
    // most stretches the whole index steps by one with the write index, and over the rest
    // it does so in two or three pieces. Within such a piece the reads are two runs of
    // memory, and with the write runs unwrapped and clear of them (the line is longer than
    // a stretch at any usual rate) the loop vectorises.
    const auto piece = [&] (int from, int to)
    {
        const auto size = (unsigned int) (to - from);
        const unsigned int r = (unsigned int) readIndex[from] & line.mask, w = (n + (unsigned int) from) & line.mask,
                           wn = (n + (unsigned int) from) & next.mask;
        if (r + size <= line.mask && w + size <= line.mask + 1 && wn + size <= next.mask + 1 && (w + size <= r || r + size < w))
        {
            const float* __restrict const read = line.ring + r;
            float* __restrict const write = line.ring + w;
            float* __restrict const hand = next.ring + wn;
            const float* __restrict const in = x + from;
            const float* __restrict const f = fraction + from;
            for (int i = 0; i < (int) size; ++i)
            {
                const float a = read[i];
                const float t = a + (read[i + 1] - a) * f[i];
                const float v = flushTiny (in[i] * gain - c * t);
                write[i] = v;
                hand[i] = flushTiny (c * v + t);
            }
            return;
        }

        for (int i = from; i < to; ++i)
        {
            const unsigned int k = n + (unsigned int) i;
            const auto whole = (unsigned int) readIndex[i];
            const float a = line.ring[whole & line.mask];
            const float t = a + (line.ring[(whole + 1) & line.mask] - a) * fraction[i];
            const float v = flushTiny (x[i] * gain - c * t);
            line.ring[k & line.mask] = v;
            next.ring[k & next.mask] = flushTiny (c * v + t);
        }
    };

    if (offsetsOr == offsetsAnd)
    {
        piece (0, count);
        return;
    }
    for (int i = 0; i < count;)
    {
        const int end = steadyRunEnd (readIndex, i, count);
        piece (i, end);
        i = end;
    }
}

enum class TapSign { first, plus, minus };

// Adds (or subtracts, or starts with) a tap's samples for a stretch from position n.
template <TapSign sign>
void tapStretch (const LineView& line, unsigned int offset, unsigned int n, float* sum, int count) noexcept
{
    const unsigned int first = n + 1 - offset;
    inPieces (first, first, line.mask, count, [&] (int i, unsigned int a, unsigned int, int pieceLength)
              {
                  const float* const read = line.ring + a;
                  float* const s = sum + i;
                  for (int j = 0; j < pieceLength; ++j)
                  {
                      if constexpr (sign == TapSign::first)
                          s[j] = read[j];
                      else if constexpr (sign == TapSign::plus)
                          s[j] += read[j];
                      else
                          s[j] -= read[j];
                  }
              });
}
// Four allpasses in a row over count samples in place, each reading and writing its own
// runs, which overlap neither each other nor x.
void fourAllpasses (float* __restrict x, const float* __restrict read0, float* __restrict write0,
                    const float* __restrict read1, float* __restrict write1, const float* __restrict read2,
                    float* __restrict write2, const float* __restrict read3, float* __restrict write3,
                    const float (&c)[4], int count) noexcept
{
    const float c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3];
    for (int j = 0; j < count; ++j)
    {
        float y = x[j];
        float t = read0[j];
        float v = flushTiny (y - c0 * t);
        write0[j] = v;
        y = c0 * v + t;
        t = read1[j];
        v = flushTiny (y - c1 * t);
        write1[j] = v;
        y = c1 * v + t;
        t = read2[j];
        v = flushTiny (y - c2 * t);
        write2[j] = v;
        y = c2 * v + t;
        t = read3[j];
        v = flushTiny (y - c3 * t);
        write3[j] = v;
        x[j] = c3 * v + t;
    }
}

// The input diffusers over a stretch from position n in one loop (a few pieces, split where
// a run wraps its ring), each sample passing the four in turn with allpassStretch's
// operations; false, with nothing done, where a line is shorter than the stretch. Prepare
// leaves a stretch's room beyond every diffuser's length, so within a piece a line's read
// and write runs never meet.
bool diffuseInOneLoop (const LineView& d0, const LineView& d1, const LineView& d2, const LineView& d3, unsigned int n,
                       float* x, int count) noexcept
{
    const LineView* const lines[4] = { &d0, &d1, &d2, &d3 };
    float c[4];
    for (int k = 0; k < 4; ++k)
    {
        if (lines[k]->length < (unsigned int) count || lines[k]->mask + 1 - lines[k]->length < (unsigned int) count)
            return false;
        c[k] = lines[k]->coefficient;
    }

    for (int i = 0; i < count;)
    {
        const float* read[4];
        float* write[4];
        int piece = count - i;
        for (int k = 0; k < 4; ++k)
        {
            const LineView& line = *lines[k];
            const unsigned int at = n + (unsigned int) i;
            const unsigned int a = (at - line.length) & line.mask, b = at & line.mask;
            piece = std::min ({ piece, (int) (line.mask + 1 - a), (int) (line.mask + 1 - b) });
            read[k] = line.ring + a;
            write[k] = line.ring + b;
        }
        fourAllpasses (x + i, read[0], write[0], read[1], write[1], read[2], write[2], read[3], write[3], c, piece);
        i += piece;
    }
    return true;
}

// One output's seven taps for a stretch from position n, summed as tapStretch sums them
// (the first, plus the second, minus the third, plus the fourth, minus the rest), scaled by
// 0.6 and mixed into out at wet, in one loop when no tap's run wraps its ring; false, with
// nothing written, when one does.
bool mixTapsUnwrapped (std::initializer_list<const LineView*> lines, const unsigned int* offsets, unsigned int n,
                       float* out, float wet, int count) noexcept
{
    const float* run[7];
    int k = 0;
    for (const auto* line : lines)
    {
        const unsigned int first = (n + 1 - offsets[k]) & line->mask;
        if (first + (unsigned int) count > line->mask + 1)
            return false;
        run[k++] = line->ring + first;
    }

    const float *const r0 = run[0], *const r1 = run[1], *const r2 = run[2], *const r3 = run[3];
    const float *const r4 = run[4], *const r5 = run[5], *const r6 = run[6];
    for (int i = 0; i < count; ++i)
    {
        float s = r0[i];
        s += r1[i];
        s -= r2[i];
        s += r3[i];
        s -= r4[i];
        s -= r5[i];
        s -= r6[i];
        // The taps are summed with signs, so a dying tail can cancel to a subnormal.
        out[i] += (flushTiny (0.6f * s) - out[i]) * wet;
    }
    return true;
}
// Both halves' damping recursions over a stretch without the flush, the states into
// statesL and statesR; false, with the two states as they were, when one came out tiny
// (see hasTinyNonZero) and the stretch must go again with the flush. The two recursions
// run in two lanes of one vector, each lane with the scalar operations, so the states
// are the same bit for bit.
bool dampingPair (const float* xL, const float* xR, float* statesL, float* statesR, int count, float c, float& left,
                  float& right) noexcept
{
    // Four samples' states leave the recursion as two vectors of (left, right) pairs,
    // which are checked for tiny values and split into the two sides in registers.
    Float4 state = Float4::lanes (left, right, 0.0f, 0.0f);
    const Float4 coefficient = Float4 (c);
    const Float4 zero = Float4::zero();
    const auto step = [&] (Float4 x) { state = state + (x - state) * coefficient; };
    Float4 tiny = zero;
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const Float4 a = Float4::loadUnaligned (xL + i), b = Float4::loadUnaligned (xR + i);
        const Float4 low = interleaveLow (a, b), high = interleaveHigh (a, b);
        step (low);
        const Float4 s0 = state;
        step (highHalvesOf (low, low));
        const Float4 p = lowHalves (s0, state);
        step (high);
        const Float4 s2 = state;
        step (highHalvesOf (high, high));
        const Float4 q = lowHalves (s2, state);
        tiny = tiny | (tinyNonZeroLanes (p) | tinyNonZeroLanes (q));
        storeUnaligned (statesL + i, simd::shuffle<0, 2, 0, 2> (p, q));
        storeUnaligned (statesR + i, simd::shuffle<1, 3, 1, 3> (p, q));
    }
    for (; i < count; ++i)
    {
        step (interleaveLow (Float4::loadLow (xL + i), Float4::loadLow (xR + i)));
        // Only the two low lanes are states.
        tiny = tiny | lowHalves (tinyNonZeroLanes (state), zero);
        statesL[i] = first (state);
        statesR[i] = simd::laneValue<1> (state);
    }
    if (signBits (tiny) != 0)
        return false;

    left = first (state);
    right = simd::laneValue<1> (state);
    return true;
}
} // namespace

PlateReverb::SweepCubic PlateReverb::sweepCubicAbout (float start, float excursion) noexcept
{
    // sin (a + d) = S + d (C + d (-S/2 - d C/6)) leaves out d^4 S / 24 and less, under
    // 7e-9 within the span; S and C in double.
    const double e = excursion;
    const double a = start, b = (double) start + (double) 2.094f;
    const double sa = e * fastSinDouble (a), ca = e * fastCosDouble (a);
    const double sb = e * fastSinDouble (b), cb = e * fastCosDouble (b);
    SweepCubic cubic;
    cubic.start = start;
    const double first[4] = { sa, ca, -0.5 * sa, -ca / 6.0 }, second[4] = { sb, cb, -0.5 * sb, -cb / 6.0 };
    for (int k = 0; k < 4; ++k)
    {
        cubic.first[k] = (float) first[k];
        cubic.second[k] = (float) second[k];
    }
    return cubic;
}

void PlateReverb::tankSweep (const SweepCubic& cubic, const float* phases, float* first, float* second, int count) noexcept
{
    const float start = cubic.start;
    const float s0 = cubic.first[0], c0 = cubic.first[1], h0 = cubic.first[2], t0 = cubic.first[3];
    const float s1 = cubic.second[0], c1 = cubic.second[1], h1 = cubic.second[2], t1 = cubic.second[3];
    for (int i = 0; i < count; ++i)
    {
        const float d = phases[i] - start;
        first[i] = s0 + d * (c0 + d * (h0 + d * t0));
        second[i] = s1 + d * (c1 + d * (h1 + d * t1));
    }
}


//==============================================================================
// The plate as one call sees it: its lines and settings, read once per call into locals
// (the rings hold floats, so a store into one would otherwise make the compiler load
// every float member again).
struct PlateReverb::View
{
    struct Half
    {
        LineView allpass, delay1, modulated, delay2;

        explicit Half (TankHalf& half) noexcept
            : allpass (half.firstAllpass), delay1 (half.delay1), modulated (half.modulatedAllpass), delay2 (half.delay2)
        {
        }
    };

    float* pre;
    unsigned int preMask, preDelay;
    float bandwidthC, dampingC, g, wet;
    LineView d0, d1, d2, d3;
    Half left, right;
    unsigned int tl[7], tr[7];

    explicit View (PlateReverb& plate) noexcept
        : pre (plate.preDelayRing.data()), preMask ((unsigned int) plate.preDelayMask), preDelay ((unsigned int) plate.preDelay),
          bandwidthC (plate.bandwidthCoefficient), dampingC (plate.dampingCoefficient), g (plate.decay), wet (plate.mix),
          d0 (plate.diffusers[0]), d1 (plate.diffusers[1]), d2 (plate.diffusers[2]), d3 (plate.diffusers[3]),
          left (plate.tankLeft), right (plate.tankRight)
    {
        for (int k = 0; k < 7; ++k)
        {
            tl[k] = (unsigned int) plate.tapsLeft[k];
            tr[k] = (unsigned int) plate.tapsRight[k];
        }
    }
};

PlateReverb::Run PlateReverb::running() const noexcept
{
    return { position, bandwidthState, tankLeft.dampingState, tankRight.dampingState, carriedLeft, carriedRight, lfoPhase };
}

void PlateReverb::keep (const Run& run) noexcept
{
    position = run.n;
    bandwidthState = run.bandwidth;
    tankLeft.dampingState = run.dampingLeft;
    tankRight.dampingState = run.dampingRight;
    carriedLeft = run.carriedLeft;
    carriedRight = run.carriedRight;
    lfoPhase = run.phase;
}

namespace
{
constexpr float twoPi = 6.283185307179586f;

// The input: the mono sum through the pre-delay, the bandwidth low-pass and the four
// input diffusers.
inline float diffuseInput (const PlateReverb::View& v, PlateReverb::Run& s, float left, float right) noexcept
{
    const unsigned int n = s.n;
    v.pre[n & v.preMask] = (left + right) * 0.5f;
    const float p = v.pre[(n - v.preDelay) & v.preMask];
    s.bandwidth = flushTiny (s.bandwidth + (p - s.bandwidth) * v.bandwidthC);
    return v.d3.allpass (n, v.d2.allpass (n, v.d1.allpass (n, v.d0.allpass (n, s.bandwidth))));
}

// One tank half: allpass, delay, damping low-pass, swept allpass, delay. Returns its
// output scaled by the decay, which the other half hears at the next sample.
inline float tankHalf (const PlateReverb::View::Half& h, const PlateReverb::View& v, unsigned int n, float x, float& damping,
                       float sweep) noexcept
{
    const float a = h.allpass.allpass (n, x);
    const float d = h.delay1.delay (n, a);
    damping = flushTiny (damping + (d - damping) * v.dampingC);
    const float m = h.modulated.modulatedAllpass (n, damping * v.g, sweep);
    return flushTiny (h.delay2.delay (n, m) * v.g);
}

// One output: seven taps, four off the other half's lines and three off its own, with
// their signs, scaled by 0.6.
inline float taps (const PlateReverb::View::Half& other, const PlateReverb::View::Half& own, const unsigned int (&t)[7],
                   unsigned int n) noexcept
{
    return 0.6f * (other.delay1.tap (n, t[0]) + other.delay1.tap (n, t[1]) - other.modulated.tap (n, t[2]) + other.delay2.tap (n, t[3])
                   - own.delay1.tap (n, t[4]) - own.modulated.tap (n, t[5]) - own.delay2.tap (n, t[6]));
}

// The input stage over a stretch from position n into u, as diffuseInput gives it one
// sample at a time.
[[gnu::always_inline]] inline void diffuseInputStretch (const PlateReverb::View& v, unsigned int n, const float* l, const float* r, float* u, int count,
                                                        float& bandwidthS) noexcept
{
    float* const pre = v.pre;
    const unsigned int preMask = v.preMask, preDelayLength = v.preDelay;
    const float bandwidthC = v.bandwidthC;
    const unsigned int preWrite = n & preMask, preRead = (n - preDelayLength) & preMask;
    const auto size = (unsigned int) count;
    // With neither run wrapping and no later write of the stretch reaching an earlier
    // read (the pre-delay at least a stretch short of the ring), the writes can all go
    // first: a read then finds what the sample-by-sample order would.
    if (preWrite + size <= preMask + 1 && preRead + size <= preMask + 1 && preDelayLength + size <= preMask + 1)
    {
        float* const write = pre + preWrite;
        for (int i = 0; i < count; ++i)
            write[i] = (l[i] + r[i]) * 0.5f;
        const float* const read = pre + preRead;
        // The recursion without the flush, and again with it only when a state came
        // out tiny (see hasTinyNonZero).
        // The state in a local of the loop's own: one behind the reference would be
        // stored back at every sample.
        const float startState = bandwidthS;
        float state = startState;
#pragma GCC unroll 4
        for (int i = 0; i < count; ++i)
        {
            state = state + (read[i] - state) * bandwidthC;
            u[i] = state;
        }
        bandwidthS = state;
        if (hasTinyNonZero (u, count))
        {
            bandwidthS = startState;
            for (int i = 0; i < count; ++i)
            {
                bandwidthS = flushTiny (bandwidthS + (read[i] - bandwidthS) * bandwidthC);
                u[i] = bandwidthS;
            }
        }
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            const unsigned int k = n + (unsigned int) i;
            pre[k & preMask] = (l[i] + r[i]) * 0.5f;
            const float p = pre[(k - preDelayLength) & preMask];
            bandwidthS = flushTiny (bandwidthS + (p - bandwidthS) * bandwidthC);
            u[i] = bandwidthS;
        }
    }
    if (! diffuseInOneLoop (v.d0, v.d1, v.d2, v.d3, n, u, count))
        for (const auto* d : { &v.d0, &v.d1, &v.d2, &v.d3 })
            allpassStretch (*d, n, u, count);
}
} // namespace

// The plate's algorithm, one sample: the input diffusers, the two tank halves (each
// hearing the other's output of the sample before), the taps and the mix.
void PlateReverb::sampleStep (const View& v, Run& s, float& left, float& right, float sweepLeft, float sweepRight) noexcept
{
    const float u = diffuseInput (v, s, left, right);

    const float previousLeft = s.carriedLeft;
    s.carriedLeft = tankHalf (v.left, v, s.n, u + v.g * s.carriedRight, s.dampingLeft, sweepLeft);
    s.carriedRight = tankHalf (v.right, v, s.n, u + v.g * previousLeft, s.dampingRight, sweepRight);

    const float yL = taps (v.right, v.left, v.tl, s.n);
    const float yR = taps (v.left, v.right, v.tr, s.n);

    // The taps are summed with signs, so a dying tail can cancel to a subnormal.
    left += (flushTiny (yL) - left) * v.wet;
    right += (flushTiny (yR) - right) * v.wet;
    ++s.n;
}

// The tank's two sweeps at the sample at run.n, its phase advanced: from the cubic about
// the phase before the last position that is a multiple of 64, or from the float sweep
// sine where the phase falls outside the cubic's span (a wrap, or a rate below 20 kHz),
// within 0 .. 2 pi + 2.094, where that sine is within 2e-7 of sin (held by ModFxTest).
void PlateReverb::sweepAt (Run& s, float& sweepLeft, float& sweepRight) noexcept
{
    const float previous = s.phase;
    s.phase += twoPi / (float) sampleRate;
    if (s.phase >= twoPi)
        s.phase -= twoPi;

    const auto excursion = (float) (8.0 * scale);
    if ((s.n & 63u) == 0)
        sweepCubic = sweepCubicAbout (previous, excursion);

    if (s.phase >= sweepCubic.start && s.phase - sweepCubic.start <= maximumSweepSpan)
    {
        tankSweep (sweepCubic, &s.phase, &sweepLeft, &sweepRight, 1);
        return;
    }
    sweepLeft = ModFx::sweepSine (s.phase) * excursion;
    sweepRight = ModFx::sweepSine (s.phase + 2.094f) * excursion;
}

void PlateReverb::process (float& left, float& right) noexcept
{
    if (passesThrough())
        return;

    const View v (*this);
    Run s = running();
    float sweepLeft, sweepRight;
    sweepAt (s, sweepLeft, sweepRight);
    sampleStep (v, s, left, right, sweepLeft, sweepRight);
    keep (s);
}

//==============================================================================
// The fast form. The sweeps of a stretch of count samples, as sweepAt gives them one at a
// time: the phases first, then each run between multiples of 64 from one cubic in a loop
// the compiler vectorises.
template <typename Count>
void PlateReverb::sweepStretch (Run& s, float* modulationLeft, float* modulationRight, Count countValue) noexcept
{
    constexpr int chunk = maximumStageStretch;
    const int count = countValue;
    const float phaseStep = twoPi / (float) sampleRate;
    const auto excursion = (float) (8.0 * scale);
    const unsigned int n = s.n;
    float phase = s.phase;

    float phases[chunk];
    // The step is positive and never lowers the phase, so when the stretch's last phase
    // stays below 2 pi no wrap fell within it: the stretch goes without the test, and
    // again with it in the one stretch a second that wraps. Unrolled: the serial loops'
    // own counting was a third of their work.
    const float startPhase = phase;
#pragma GCC unroll 4
    for (int i = 0; i < count; ++i)
    {
        phase += phaseStep;
        phases[i] = phase;
    }
    bool wrapped = false;
    if (! (phase < twoPi))
    {
        wrapped = true;
        phase = startPhase;
#pragma GCC unroll 4
        for (int i = 0; i < count; ++i)
        {
            phase += phaseStep;
            if (phase >= twoPi)
                phase -= twoPi;
            phases[i] = phase;
        }
    }
    // Each run between positions that are multiples of 64 from the cubic about the
    // phase before the run; a sample whose phase falls outside the cubic's span (a wrap,
    // or a rate below 20 kHz) from the float sweep sine.
    for (int i = 0; i < count;)
    {
        const unsigned int at = n + (unsigned int) i;
        if ((at & 63u) == 0)
            sweepCubic = sweepCubicAbout (i == 0 ? startPhase : phases[i - 1], excursion);
        const int end = std::min (count, i + (int) (64u - (at & 63u)));
        const float lowest = sweepCubic.start;
        // Without a wrap the phases rise, so the run's first and last phase tell.
        if (! wrapped && phases[i] >= lowest && phases[end - 1] - lowest <= maximumSweepSpan)
            tankSweep (sweepCubic, phases + i, modulationLeft + i, modulationRight + i, end - i);
        else
            for (int k = i; k < end; ++k)
            {
                if (phases[k] >= lowest && phases[k] - lowest <= maximumSweepSpan)
                {
                    tankSweep (sweepCubic, phases + k, modulationLeft + k, modulationRight + k, 1);
                    continue;
                }
                // Within 0 .. 2 pi + 2.094, where the float sweep sine is within 2e-7
                // of sin (held by ModFxTest).
                modulationLeft[k] = ModFx::sweepSine (phases[k]) * excursion;
                modulationRight[k] = ModFx::sweepSine (phases[k] + 2.094f) * excursion;
            }
        i = end;
    }
    s.phase = phase;
}

// The plate over a stretch of count samples (16 to stageStretch) stage by stage, each
// stage over the whole stretch before the next, in loops the compiler vectorises; the
// same samples as sampleStep gives one at a time (PlateReverbTest holds them equal).
// Against sampleStep it saves about 300 instructions per host sample, a quarter of a
// reverb sound's.
template <typename Count>
void PlateReverb::stagesStretch (const View& v, Run& s, float* l, float* r, const float* modulationLeft,
                                 const float* modulationRight, Count countValue) noexcept
{
    constexpr int chunk = maximumStageStretch;
    const int count = countValue;
    const float dampingC = v.dampingC, g = v.g, wet = v.wet;
    const LineView &lA = v.left.allpass, &lD1 = v.left.delay1, &lM = v.left.modulated, &lD2 = v.left.delay2;
    const LineView &rA = v.right.allpass, &rD1 = v.right.delay1, &rM = v.right.modulated, &rD2 = v.right.delay2;
    const unsigned int* const tl = v.tl;
    const unsigned int* const tr = v.tr;
    const unsigned int n = s.n;
    float bandwidthS = s.bandwidth, dampingL = s.dampingLeft, dampingR = s.dampingRight;
    float carriedL = s.carriedLeft, carriedR = s.carriedRight;

    // The input: pre-delay, bandwidth and the four diffusers.
    float u[chunk];
    diffuseInputStretch (v, n, l, r, u, count, bandwidthS);
    const auto size = (unsigned int) count;

    // What each half hands the other: its second delay's output, all written before
    // this stretch. xL[i] and xR[i] are the halves' inputs at sample i, each hearing
    // the other's output of the sample before.
    float xL[chunk], xR[chunk];
    xL[0] = u[0] + g * carriedR;
    xR[0] = u[0] + g * carriedL;
    const unsigned int handL = (n + 1 - lD2.length) & lD2.mask, handR = (n + 1 - rD2.length) & rD2.mask;
    if (handL + size <= lD2.mask + 1 && handR + size <= rD2.mask + 1)
    {
        // Neither run wraps: the outputs go straight into the inputs.
        const float* const readL = lD2.ring + handL;
        const float* const readR = rD2.ring + handR;
        for (int i = 1; i < count; ++i)
        {
            xL[i] = u[i] + g * flushTiny (readR[i - 1] * g);
            xR[i] = u[i] + g * flushTiny (readL[i - 1] * g);
        }
        carriedL = flushTiny (readL[count - 1] * g);
        carriedR = flushTiny (readR[count - 1] * g);
    }
    else
    {
        float outL[chunk], outR[chunk];
        handOverStretch (lD2, n, g, outL, count);
        handOverStretch (rD2, n, g, outR, count);
        for (int i = 1; i < count; ++i)
        {
            xL[i] = u[i] + g * outR[i - 1];
            xR[i] = u[i] + g * outL[i - 1];
        }
        carriedL = outL[count - 1];
        carriedR = outR[count - 1];
    }

    // The halves share nothing within a stretch; their damping recursions, each a
    // chain of dependent operations, run side by side in one loop.
    allpassThenDelayStretch (lA, lD1, n, xL, count);
    allpassThenDelayStretch (rA, rD1, n, xR, count);
    // Without the flush, and again with it only when a state came out tiny (see
    // hasTinyNonZero).
    {
        float statesL[chunk], statesR[chunk];
        const float startL = dampingL, startR = dampingR;
        if (! dampingPair (xL, xR, statesL, statesR, count, dampingC, dampingL, dampingR))
        {
            dampingL = startL;
            dampingR = startR;
            for (int i = 0; i < count; ++i)
            {
                dampingL = flushTiny (dampingL + (xL[i] - dampingL) * dampingC);
                dampingR = flushTiny (dampingR + (xR[i] - dampingR) * dampingC);
                statesL[i] = dampingL;
                statesR[i] = dampingR;
            }
        }
        modulatedAllpassStretch (lM, lD2, n, statesL, g, modulationLeft, count);
        modulatedAllpassStretch (rM, rD2, n, statesR, g, modulationRight, count);
    }

    // Each side's taps summed and mixed in one loop over its seven runs, or tap by tap
    // where one of them wraps.
    const auto mixTaps = [n, count, wet] (const std::array<const LineView*, 7>& lines, const unsigned int* taps, float* out)
    {
        if (mixTapsUnwrapped ({ lines[0], lines[1], lines[2], lines[3], lines[4], lines[5], lines[6] }, taps, n, out, wet, count))
            return;

        float y[maximumStageStretch];
        tapStretch<TapSign::first> (*lines[0], taps[0], n, y, count);
        tapStretch<TapSign::plus> (*lines[1], taps[1], n, y, count);
        tapStretch<TapSign::minus> (*lines[2], taps[2], n, y, count);
        tapStretch<TapSign::plus> (*lines[3], taps[3], n, y, count);
        tapStretch<TapSign::minus> (*lines[4], taps[4], n, y, count);
        tapStretch<TapSign::minus> (*lines[5], taps[5], n, y, count);
        tapStretch<TapSign::minus> (*lines[6], taps[6], n, y, count);
        // The taps are summed with signs, so a dying tail can cancel to a subnormal.
        for (int i = 0; i < count; ++i)
            out[i] += (flushTiny (0.6f * y[i]) - out[i]) * wet;
    };

    // Each side's output depends only on the lines, so the two go one after the other.
    mixTaps ({ &rD1, &rD1, &rM, &rD2, &lD1, &lM, &lD2 }, tl, l);
    mixTaps ({ &lD1, &lD1, &lM, &lD2, &rD1, &rM, &rD2 }, tr, r);

    s.n = n + (unsigned int) count;
    s.bandwidth = bandwidthS;
    s.dampingLeft = dampingL;
    s.dampingRight = dampingR;
    s.carriedLeft = carriedL;
    s.carriedRight = carriedR;
}

void PlateReverb::processBlock (float* left, float* right, int numSamples) noexcept
{
    if (passesThrough() || numSamples <= 0)
        return;

    const View v (*this);
    Run s = running();

    constexpr int chunk = maximumStageStretch;
    // Below this a stretch costs less sample by sample than the stages' setting up.
    constexpr int minimumStageStretch = 16;

    // One stretch from start; count is a constant for full chunks, so that their loops
    // need no test for an early end.
    const auto runStretch = [&] (int start, auto count)
    {
        // The tank's sweep depends on nothing but time: a stretch of it is computed ahead.
        float modulationLeft[chunk], modulationRight[chunk];
        sweepStretch (s, modulationLeft, modulationRight, count);

        if (count >= minimumStageStretch && count <= stageStretch)
        {
            stagesStretch (v, s, left + start, right + start, modulationLeft, modulationRight, count);
            return;
        }
        for (int i = 0; i < count; ++i)
            sampleStep (v, s, left[start + i], right[start + i], modulationLeft[i], modulationRight[i]);
    };

    // Where the lines are too short for a whole chunk stage by stage (low rates), shorter
    // stretches still go stage by stage.
    const int stretch = stageStretch >= chunk || stageStretch < minimumStageStretch ? chunk : stageStretch;
    for (int start = 0; start < numSamples; start += stretch)
    {
        if (stretch == chunk && numSamples - start >= chunk)
            runStretch (start, std::integral_constant<int, chunk>());
        else
            runStretch (start, std::min (stretch, numSamples - start));
    }

    keep (s);
}

} // namespace brennix::engine
