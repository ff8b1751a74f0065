#include "engine/fx/StereoDelay.h"

#include "engine/math/FastTanh.h"
#include "engine/math/FlushTiny.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace brennix::engine
{

namespace
{
// The block path's longest run of one pass before the next.
constexpr int maximumStretch = 128;

// The interpolated sample delay samples before the write index of a ring of n samples.
inline float readRing (const float* ring, int n, int mask, int writeIndex, double delay) noexcept
{
    // In double: with up to half a million samples a float position keeps too few
    // fraction bits for a clean interpolation.
    const double position = (double) writeIndex - delay;
    int k;
    float frac;
    if (position > -1.0e9 && position < 1.0e9)
    {
        // Truncation corrected by one step is floor here, and the power-of-two mask wraps
        // a negative index as the modulo would.
        int whole = (int) position;
        if ((double) whole > position)
            --whole;
        frac = (float) (position - (double) whole);
        k = whole & mask;
    }
    else
    {
        const double whole = std::floor (position);
        frac = (float) (position - whole);
        k = (((int) std::fmod (whole, (double) n)) + n) & mask;
    }
    const float a = ring[k];
    const float b = ring[(k + 1) & mask];
    return a + (b - a) * frac;
}
// readRing's whole index and fraction for count samples from write index w, the times
// of sample i at 2 i (left) and 2 i + 1 (right), with readRing's operations; every
// position must lie in its plain range.
void readPositions (const double* times, int w, int mask, int* whole, float* frac, int count) noexcept
{
    using simd::Double2;
    const Double2 one (1.0);
    for (int i = 0; i < count; ++i)
    {
        const Double2 position = Double2 ((double) ((w + i) & mask)) - Double2::loadUnaligned (times + 2 * i);
        Double2 floor = lowToDouble2 (truncateToInt4 (position));
        floor = floor - ((floor > position) & one);
        storeLowPair (whole + 2 * i, truncateToInt4 (floor));
        storeLowPair (frac + 2 * i, toFloat4 (position - floor));
    }
}
// One side's interpolated reads for a stretch, flushed (interpolating between a tiny sample
// and its neighbour can cancel to a subnormal), its whole indexes and fractions at 2 i + side.
// A held time keeps the whole index stepping with the write index, and the reads are then
// one run of memory (unless it wraps), which the loop takes four at a time.
void readSide (const float* ring, int mask, const int* whole, const float* frac, int side, float* out, int count) noexcept
{
    const int first = whole[side];
    int drift = 0;
    for (int i = 0; i < count; ++i)
        drift |= whole[2 * i + side] - i - first;

    const int start = first & mask;
    if (drift == 0 && start + count <= mask)
    {
        float f[maximumStretch];
        for (int i = 0; i < count; ++i)
            f[i] = frac[2 * i + side];
        const float* const run = ring + start;
        for (int i = 0; i < count; ++i)
        {
            const float a = run[i];
            out[i] = flushTiny (a + (run[i + 1] - a) * f[i]);
        }
        return;
    }

    for (int i = 0; i < count; ++i)
    {
        const int k = whole[2 * i + side] & mask;
        const float a = ring[k];
        out[i] = flushTiny (a + (ring[(k + 1) & mask] - a) * frac[2 * i + side]);
    }
}

// readSide for a time held over the stretch: positions w + i - time, each exact in double
// (a held time is a float's value, and both it and the index lie far below 2^24), step by
// exactly one, so every read has the first one's fraction and the whole index one on from
// the one before. Equal to readPositions and readSide bit for bit; it saves about 51
// instructions per host sample (5 %) on a sound whose delay holds its time.
void readSideHeld (const float* ring, int mask, int w, double time, float* out, int count) noexcept
{
    const double position = (double) (w & mask) - time;
    int whole = (int) position;
    if ((double) whole > position)
        --whole;
    const auto frac = (float) (position - (double) whole);
    const int start = whole & mask;
    if (start + count <= mask)
    {
        const float* const run = ring + start;
        for (int i = 0; i < count; ++i)
        {
            const float a = run[i];
            out[i] = flushTiny (a + (run[i + 1] - a) * frac);
        }
        return;
    }

    for (int i = 0; i < count; ++i)
    {
        const int k = (start + i) & mask;
        const float a = ring[k];
        out[i] = flushTiny (a + (ring[(k + 1) & mask] - a) * frac);
    }
}
// The feedback filters (tone low-pass, then the high-pass) of both sides over a stretch
// without the flush, sample i's outputs into f at 2 i (left) and 2 i + 1 (right); false,
// with the states as they were, when a state came out tiny and the stretch must go again
// with the flush. The two sides' recursions run in two lanes of one vector, each lane
// with the scalar operations in their order, so the samples are the same bit for bit.
bool feedbackFilters (const float* dL, const float* dR, float* f, int count, float toneC, float highPassC, float& toneL,
                      float& toneR, float& inL, float& inR, float& outL, float& outR) noexcept
{
    // Lanes 2 and 3 carry copies along that are never stored. Four samples' states leave
    // the recursion as vectors of (left, right) pairs, checked for tiny values (see
    // hasTinyNonZero) in registers; only the outputs are stored.
    using simd::Float4;
    Float4 tone = Float4::lanes (toneL, toneR, 0.0f, 0.0f), in = Float4::lanes (inL, inR, 0.0f, 0.0f),
           out = Float4::lanes (outL, outR, 0.0f, 0.0f);
    const Float4 tc (toneC), hc (highPassC);
    const Float4 zero = Float4::zero();
    const auto step = [&] (Float4 d)
    {
        tone = tone + (d - tone) * tc;
        const Float4 h = hc * (out + tone - in);
        in = tone;
        out = h;
    };
    Float4 tiny = zero;
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const Float4 a = Float4::loadUnaligned (dL + i), b = Float4::loadUnaligned (dR + i);
        const Float4 low = interleaveLow (a, b), high = interleaveHigh (a, b);
        step (low);
        const Float4 t0 = tone, h0 = out;
        step (highHalvesOf (low, low));
        const Float4 tonesLow = lowHalves (t0, tone), outsLow = lowHalves (h0, out);
        step (high);
        const Float4 t2 = tone, h2 = out;
        step (highHalvesOf (high, high));
        const Float4 tonesHigh = lowHalves (t2, tone), outsHigh = lowHalves (h2, out);
        tiny = tiny | ((tinyNonZeroLanes (tonesLow) | tinyNonZeroLanes (tonesHigh))
                       | (tinyNonZeroLanes (outsLow) | tinyNonZeroLanes (outsHigh)));
        storeUnaligned (f + 2 * i, outsLow);
        storeUnaligned (f + 2 * i + 4, outsHigh);
    }
    for (; i < count; ++i)
    {
        step (interleaveLow (Float4::loadLow (dL + i), Float4::loadLow (dR + i)));
        tiny = tiny | lowHalves (tinyNonZeroLanes (tone) | tinyNonZeroLanes (out), zero);
        storeLowPair (f + 2 * i, out);
    }
    if (signBits (tiny) != 0)
        return false;
    alignas (16) float lanes[3][4];
    store (lanes[0], tone);
    store (lanes[1], in);
    store (lanes[2], out);
    toneL = lanes[0][0];
    toneR = lanes[0][1];
    inL = lanes[1][0];
    inR = lanes[1][1];
    outL = lanes[2][0];
    outR = lanes[2][1];
    return true;
}

// The feedback writes and the wet mix for a run of samples that does not wrap the rings:
// f the saturated feedback at 2 i (left) and 2 i + 1 (right), d the echoes, l and r the
// dry input, replaced by the mix. Ping-pong writes each side's feedback into the other
// side's ring with the other side's dry input.
void writeAndMix (const float* f, float* l, float* r, const float* dL, const float* dR, float* writeL, float* writeR,
                  int count, float gain, float wet, bool crossed) noexcept
{
    using simd::Float4;
    int i = 0;
    const Float4 g (gain), w (wet);
    const Float4 signBit (-0.0f), limit (1.0e-30f);
    // flushTiny's test and choice, lane by lane.
    const auto flush = [&] (Float4 v) { return andNot (andNot (signBit, v) < limit, v); };
    for (; i + 4 <= count; i += 4)
    {
        const Float4 p = Float4::loadUnaligned (f + 2 * i), q = Float4::loadUnaligned (f + 2 * i + 4);
        Float4 fl = simd::shuffle<0, 2, 0, 2> (p, q), fr = simd::shuffle<1, 3, 1, 3> (p, q);
        const Float4 lv = Float4::loadUnaligned (l + i), rv = Float4::loadUnaligned (r + i);
        Float4 dryL = lv, dryR = rv;
        if (crossed)
        {
            std::swap (fl, fr);
            std::swap (dryL, dryR);
        }
        storeUnaligned (writeL + i, flush (g * fl + dryL));
        storeUnaligned (writeR + i, flush (g * fr + dryR));
        storeUnaligned (l + i, lv + (Float4::loadUnaligned (dL + i) - lv) * w);
        storeUnaligned (r + i, rv + (Float4::loadUnaligned (dR + i) - rv) * w);
    }
    for (; i < count; ++i)
    {
        const float dryL = l[i], dryR = r[i];
        const float intoL = crossed ? f[2 * i + 1] : f[2 * i];
        const float intoR = crossed ? f[2 * i] : f[2 * i + 1];
        writeL[i] = flushTiny (gain * intoL + (crossed ? dryR : dryL));
        writeR[i] = flushTiny (gain * intoR + (crossed ? dryL : dryR));
        l[i] = dryL + (dL[i] - dryL) * wet;
        r[i] = dryR + (dR[i] - dryR) * wet;
    }
}
// The delay as one processBlock call holds it: its rings and settings, read once, and
// what runs on from pair to pair. Locals throughout: a store into a ring (floats) may
// alias any float member, which would then have to be read again after every store.
struct DelayRun
{
    float* ringL;
    float* ringR;
    int n, m, w;
    float toneC, highPassC, gain, wet;
    bool crossed;
    float toneL, toneR, inL, outL, inR, outR;
};

// One side's feedback filters: the tone low-pass, then the 120 Hz high-pass.
inline float feedbackFilter (float d, float& tone, float& in, float& out, float toneC, float highPassC) noexcept
{
    tone = flushTiny (tone + (d - tone) * toneC);
    const float h = flushTiny (highPassC * (out + tone - in));
    in = tone;
    out = h;
    return h;
}

// The delay's algorithm, one pair: both echoes read at their times, filtered and
// saturated into the feedback, written back with the input (each side into the other's
// ring in ping-pong), and mixed with the dry pair.
inline void delaySample (DelayRun& s, float& left, float& right, double timeL, double timeR) noexcept
{
    const float dL = flushTiny (readRing (s.ringL, s.n, s.m, s.w, timeL));
    const float dR = flushTiny (readRing (s.ringR, s.n, s.m, s.w, timeR));
    const float fL = fastTanh (feedbackFilter (dL, s.toneL, s.inL, s.outL, s.toneC, s.highPassC));
    const float fR = fastTanh (feedbackFilter (dR, s.toneR, s.inR, s.outR, s.toneC, s.highPassC));

    const float dryL = left, dryR = right;
    if (s.crossed)
    {
        s.ringL[s.w] = flushTiny (s.gain * fR + dryR);
        s.ringR[s.w] = flushTiny (s.gain * fL + dryL);
    }
    else
    {
        s.ringL[s.w] = flushTiny (s.gain * fL + dryL);
        s.ringR[s.w] = flushTiny (s.gain * fR + dryR);
    }
    s.w = (s.w + 1) & s.m;

    left = dryL + (dL - dryL) * s.wet;
    right = dryR + (dR - dryR) * s.wet;
}

} // namespace

void StereoDelay::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;

    const int minimumLength = (int) std::ceil (maximumSeconds * sampleRate) + 4;
    int length = 1;
    while (length < minimumLength)
        length <<= 1;

    leftRing.assign ((size_t) length, 0.0f);
    rightRing.assign ((size_t) length, 0.0f);
    mask = length - 1;
    writeIndex = 0;

    updateCoefficients();
    toneLeft = toneRight = 0.0f;
    highPassInLeft = highPassOutLeft = highPassInRight = highPassOutRight = 0.0f;
    snapTimesToTargets();
}

void StereoDelay::reset() noexcept
{
    std::fill (leftRing.begin(), leftRing.end(), 0.0f);
    std::fill (rightRing.begin(), rightRing.end(), 0.0f);
    writeIndex = 0;
    toneLeft = toneRight = 0.0f;
    highPassInLeft = highPassOutLeft = highPassInRight = highPassOutRight = 0.0f;
    snapTimesToTargets();
}

void StereoDelay::updateCoefficients()
{
    if (! (sampleRate > 0.0))
    {
        timeCoefficient = 0.001;
        highPassCoefficient = 0.99f;
        toneCoefficient = 0.5f;
        return;
    }

    // Called once per block; the tone and the rate rarely move, and the three exponentials
    // cost more than the rest of the block's settings.
    // Both are taken as the new ones before either is tested.
    const bool toneMoved = coefficientsTone.moved (tone), rateMoved = coefficientsRate.moved (sampleRate);
    if (! toneMoved && ! rateMoved)
        return;

    const double twoPi = 6.283185307179586;
    timeCoefficient = 1.0 - std::exp (-1.0 / (0.03 * sampleRate));
    highPassCoefficient = (float) std::exp (-twoPi * 120.0 / sampleRate);
    toneCoefficient = (float) (1.0 - std::exp (-twoPi * (double) tone / sampleRate));
}

void StereoDelay::snapTimesToTargets() noexcept
{
    timeLeft = targetLeft;
    timeRight = targetRight;
}

float StereoDelay::readDelayed (const std::vector<float>& ring, double delay) const noexcept
{
    if (ring.empty())
        return 0.0f;
    return readRing (ring.data(), (int) ring.size(), mask, writeIndex, delay);
}

// The fast form of delaySample over a block: where every echo of a stretch was written
// before it, the reads (two gathers after positions worked out two lanes at a time), the
// feedback filters, the saturation and the writes each run as a pass over the stretch in
// loops the compiler vectorises; other stretches go through delaySample itself.
// StereoDelayTest holds the two equal bit for bit. Against delaySample for every pair it
// saves about 159 instructions per host sample on a sound with the delay on (16 % of the
// median preset).
void StereoDelay::processBlock (float* left, float* right, int numSamples) noexcept
{
    if (passesThrough() || numSamples <= 0)
        return;

    DelayRun s { leftRing.data(), rightRing.data(), (int) leftRing.size(), mask, writeIndex,
                 toneCoefficient, highPassCoefficient, feedback, mix, pingPong,
                 toneLeft, toneRight, highPassInLeft, highPassOutLeft, highPassInRight, highPassOutRight };
    float* const ringL = s.ringL;
    float* const ringR = s.ringR;
    const int n = s.n, m = s.m;
    int& w = s.w;
    const double goalL = targetLeft, goalR = targetRight, glide = timeCoefficient;
    double tL = timeLeft, tR = timeRight;
    const float toneC = s.toneC, highPassC = s.highPassC, gain = s.gain, wet = s.wet;
    float &toneL = s.toneL, &toneR = s.toneR, &inL = s.inL, &outL = s.outL, &inR = s.inR, &outR = s.outR;
    const bool crossed = s.crossed;

    constexpr int stretch = maximumStretch;

    for (int start = 0; start < numSamples; start += stretch)
    {
        const int count = std::min (stretch, numSamples - start);
        float* const l = left + start;
        float* const r = right + start;

        // The times first: once a time has reached its target the glide adds exactly 0.
        // Left and right times side by side, as the lanes of the position pass take them.
        double times[2 * stretch];
        double shortest, longest;
        const bool held = tL == goalL && tR == goalR;
        if (held)
        {
            // The times array is filled below only if the stretch goes sample by sample.
            shortest = std::min (tL, tR);
            longest = std::max (tL, tR);
        }
        else
        {
            shortest = longest = tL;
            for (int i = 0; i < count; ++i)
            {
                tL += (goalL - tL) * glide;
                tR += (goalR - tR) * glide;
                times[2 * i] = tL;
                times[2 * i + 1] = tR;
                shortest = std::min ({ shortest, tL, tR });
                longest = std::max ({ longest, tL, tR });
            }
        }

        // An echo more than a stretch old (and less than a ring) was written before the
        // stretch: then the reads go first, two memory gathers after positions worked out
        // two lanes at a time, and the feedback filters, saturation and writes each run as
        // a pass of their own.
        if (count >= 8 && shortest > (double) count && longest < (double) (n - 1))
        {
            float dL[stretch], dR[stretch];
            if (held)
            {
                readSideHeld (ringL, m, w, tL, dL, count);
                readSideHeld (ringR, m, w, tR, dR, count);
            }
            else
            {
                // Sample i's left and right read positions, whole and fraction, at 2 i and 2 i + 1.
                int whole[2 * stretch];
                float frac[2 * stretch];
                readPositions (times, w, m, whole, frac, count);
                readSide (ringL, m, whole, frac, 0, dL, count);
                readSide (ringR, m, whole, frac, 1, dR, count);
            }

            // The feedback filters without the per-sample flush, and again with it only when
            // a state came out tiny (see hasTinyNonZero). Their outputs go to f with sample
            // i's left at 2 i and right at 2 i + 1.
            float f[2 * stretch];
            if (! feedbackFilters (dL, dR, f, count, toneC, highPassC, toneL, toneR, inL, inR, outL, outR))
            {
                for (int i = 0; i < count; ++i)
                {
                    f[2 * i] = feedbackFilter (dL[i], toneL, inL, outL, toneC, highPassC);
                    f[2 * i + 1] = feedbackFilter (dR[i], toneR, inR, outR, toneC, highPassC);
                }
            }
            fastTanhRun (f, f, 2 * count);

            for (int done = 0; done < count;)
            {
                const int piece = std::min (count - done, n - w);
                writeAndMix (f + 2 * done, l + done, r + done, dL + done, dR + done, ringL + w, ringR + w, piece, gain, wet,
                             crossed);
                w = (w + piece) & m;
                done += piece;
            }
            continue;
        }

        if (held)
            for (int i = 0; i < count; ++i)
            {
                times[2 * i] = tL;
                times[2 * i + 1] = tR;
            }
        for (int i = 0; i < count; ++i)
            delaySample (s, l[i], r[i], times[2 * i], times[2 * i + 1]);
    }

    writeIndex = w;
    timeLeft = tL;
    timeRight = tR;
    toneLeft = toneL;
    toneRight = toneR;
    highPassInLeft = inL;
    highPassOutLeft = outL;
    highPassInRight = inR;
    highPassOutRight = outR;
}

} // namespace brennix::engine
