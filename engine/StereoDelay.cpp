#include "engine/StereoDelay.h"

#include "engine/FastTanh.h"
#include "engine/FlushTiny.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// The block path's longest run of one pass before the next.
constexpr int maximumStretch = 64;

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
    int i = 0;
#if defined(__SSE2__)
    const __m128d one = _mm_set1_pd (1.0);
    for (; i < count; ++i)
    {
        const __m128d position = _mm_sub_pd (_mm_set1_pd ((double) ((w + i) & mask)), _mm_loadu_pd (times + 2 * i));
        __m128d floor = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (position));
        floor = _mm_sub_pd (floor, _mm_and_pd (_mm_cmpgt_pd (floor, position), one));
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (whole + 2 * i), _mm_cvttpd_epi32 (floor));
        _mm_storel_pi (reinterpret_cast<__m64*> (frac + 2 * i), _mm_cvtpd_ps (_mm_sub_pd (position, floor)));
    }
#endif
    for (; i < count; ++i)
        for (int side = 0; side < 2; ++side)
        {
            const double position = (double) ((w + i) & mask) - times[2 * i + side];
            int k = (int) position;
            if ((double) k > position)
                --k;
            whole[2 * i + side] = k;
            frac[2 * i + side] = (float) (position - (double) k);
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
// the one before. Equal to readPositions and readSide bit for bit.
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
    if (tone == coefficientsTone && sampleRate == coefficientsRate)
        return;
    coefficientsTone = tone;
    coefficientsRate = sampleRate;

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

void StereoDelay::processBlock (float* left, float* right, int numSamples) noexcept
{
    if (passesThrough() || numSamples <= 0)
        return;

    // Locals: the rings hold floats, so a store into one would otherwise make the
    // compiler load every float member again.
    float* const ringL = leftRing.data();
    float* const ringR = rightRing.data();
    const int n = (int) leftRing.size();
    const int m = mask;
    int w = writeIndex;
    const double goalL = targetLeft, goalR = targetRight, glide = timeCoefficient;
    double tL = timeLeft, tR = timeRight;
    const float toneC = toneCoefficient, highPassC = highPassCoefficient, gain = feedback, wet = mix;
    float toneL = toneLeft, toneR = toneRight;
    float inL = highPassInLeft, outL = highPassOutLeft, inR = highPassInRight, outR = highPassOutRight;
    const bool crossed = pingPong;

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
            // a state came out tiny (see hasTinyNonZero).
            float fL[stretch], fR[stretch];
            {
                float tonesL[stretch], tonesR[stretch];
                const float startToneL = toneL, startInL = inL, startOutL = outL;
                const float startToneR = toneR, startInR = inR, startOutR = outR;
                for (int i = 0; i < count; ++i)
                {
                    toneL = toneL + (dL[i] - toneL) * toneC;
                    const float hL = highPassC * (outL + toneL - inL);
                    inL = toneL;
                    outL = hL;
                    tonesL[i] = toneL;
                    fL[i] = hL;

                    toneR = toneR + (dR[i] - toneR) * toneC;
                    const float hR = highPassC * (outR + toneR - inR);
                    inR = toneR;
                    outR = hR;
                    tonesR[i] = toneR;
                    fR[i] = hR;
                }
                if (hasTinyNonZero (tonesL, count) || hasTinyNonZero (fL, count) || hasTinyNonZero (tonesR, count)
                    || hasTinyNonZero (fR, count))
                {
                    toneL = startToneL;
                    inL = startInL;
                    outL = startOutL;
                    toneR = startToneR;
                    inR = startInR;
                    outR = startOutR;
                    for (int i = 0; i < count; ++i)
                    {
                        toneL = flushTiny (toneL + (dL[i] - toneL) * toneC);
                        const float hL = flushTiny (highPassC * (outL + toneL - inL));
                        inL = toneL;
                        outL = hL;
                        fL[i] = hL;

                        toneR = flushTiny (toneR + (dR[i] - toneR) * toneC);
                        const float hR = flushTiny (highPassC * (outR + toneR - inR));
                        inR = toneR;
                        outR = hR;
                        fR[i] = hR;
                    }
                }
            }
            fastTanhRun (fL, fL, count);
            fastTanhRun (fR, fR, count);

            const float* const intoL = crossed ? fR : fL;
            const float* const intoR = crossed ? fL : fR;
            const float* const dryL = crossed ? r : l;
            const float* const dryR = crossed ? l : r;
            for (int done = 0; done < count;)
            {
                const int piece = std::min (count - done, n - w);
                float* const writeL = ringL + w;
                float* const writeR = ringR + w;
                for (int j = 0; j < piece; ++j)
                {
                    writeL[j] = flushTiny (gain * intoL[done + j] + dryL[done + j]);
                    writeR[j] = flushTiny (gain * intoR[done + j] + dryR[done + j]);
                }
                w = (w + piece) & m;
                done += piece;
            }

            for (int i = 0; i < count; ++i)
            {
                l[i] = l[i] + (dL[i] - l[i]) * wet;
                r[i] = r[i] + (dR[i] - r[i]) * wet;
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
        {
            const float dL = flushTiny (readRing (ringL, n, m, w, times[2 * i]));
            const float dR = flushTiny (readRing (ringR, n, m, w, times[2 * i + 1]));

            toneL = flushTiny (toneL + (dL - toneL) * toneC);
            const float hL = flushTiny (highPassC * (outL + toneL - inL));
            inL = toneL;
            outL = hL;

            toneR = flushTiny (toneR + (dR - toneR) * toneC);
            const float hR = flushTiny (highPassC * (outR + toneR - inR));
            inR = toneR;
            outR = hR;

            const float fL = fastTanh (hL);
            const float fR = fastTanh (hR);

            const float dryL = l[i], dryR = r[i];
            if (crossed)
            {
                ringL[w] = flushTiny (gain * fR + dryR);
                ringR[w] = flushTiny (gain * fL + dryL);
            }
            else
            {
                ringL[w] = flushTiny (gain * fL + dryL);
                ringR[w] = flushTiny (gain * fR + dryR);
            }
            w = (w + 1) & m;

            l[i] = dryL + (dL - dryL) * wet;
            r[i] = dryR + (dR - dryR) * wet;
        }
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
