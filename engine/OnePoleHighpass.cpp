/*
 * Runs first-order high-pass filters four samples at a time with SSE, for a stereo pair of
 * filters, for the mono-low side filter, and for the two blockers and the side filter fused into
 * one pass. updateCoefficient stores c, c squared and c to c^4, which FourSteps loads as whole
 * vectors. Each block first finishes a group of four left partly done by an earlier block, one
 * sample at a time with processGrouped. It then runs whole groups through FourSteps, writes the
 * last input and output back into the filters, and handles the remaining samples one at a time.
 * The filters must be prepared before any block is processed, so that their coefficients exist.
 */
#include "engine/OnePoleHighpass.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

void OnePoleHighpass::prepare (double newSampleRate, float cutoffHz)
{
    sampleRate = newSampleRate;
    // The clamped cutoff is never negative, so setCutoff cannot skip the recompute; the
    // coefficient is rebuilt for the new rate even when the cutoff is unchanged.
    cutoff = -1.0f;
    setCutoff (cutoffHz);
    reset();
}

void OnePoleHighpass::setCutoff (float hz)
{
    // The cap is 0.45 times the rate; at 48000 Hz that is 21600 Hz.
    const float top = sampleRate > 0.0 ? (float) (0.45 * sampleRate) : 20000.0f;
    // A negative or zero cutoff gives 0, and so does NaN, because NaN fails hz > 0; cutoff 0
    // yields coefficient exp(0) = 1.
    const float c = hz > 0.0f ? std::min (hz, top) : 0.0f; // NaN lands on 0
    if (c == cutoff)
        return;
    cutoff = c;
    updateCoefficient();
}

void OnePoleHighpass::updateCoefficient()
{
    // For example, 120 Hz at 48000 Hz gives exp(-0.015708), which is about 0.98442.
    coefficient = sampleRate > 0.0
                      ? (float) std::exp (-2.0 * 3.14159265358979323846 * std::max (cutoff, 0.0f) / sampleRate)
                      : 0.0f;
    // Each power is formed in double and rounded once, so c^4 does not pile up the rounding of
    // repeated float products.
    const double k = coefficient;
    coefficientSquared = (float) (k * k);
    coefficientPowers[0] = coefficient;
    coefficientPowers[1] = (float) (k * k);
    coefficientPowers[2] = (float) (k * k * k);
    coefficientPowers[3] = (float) (k * k * k * k);
    endGroup();
}

void MonoLowSplit::prepare (double hostSampleRate)
{
    sideFilter.prepare (hostSampleRate, 120.0f);
}

#include <emmintrin.h>

namespace
{
// Four steps of y = c (y + x - x') at once: with d the input's differences, y[k] =
// c d[k] + c y[k - 1] is a running sum whose terms are found in two shifted adds, and
// the state from before the four adds c^(k + 1) y[-1].
struct FourSteps
{
    // Every lane holds c or c squared; lane k of powers holds c^(k + 1), taken from
    // coefficientPowers.
    __m128 c, cSquared, powers;

    explicit FourSteps (const OnePoleHighpass& f) noexcept
        : c (_mm_set1_ps (f.coefficient)),
          cSquared (_mm_set1_ps (f.coefficientSquared)),
          powers (_mm_loadu_ps (f.coefficientPowers))
    {
    }

    // x the four inputs; lane 3 of xBefore the previous input; yBefore the output before
    // the group in every lane. The same operations as OnePoleHighpass::processGrouped.
    __m128 run (__m128 x, __m128 xBefore, __m128 yBefore) const noexcept
    {
        // (x'3, x0, x1, x2): the input one sample back
        const __m128 t = _mm_shuffle_ps (xBefore, x, _MM_SHUFFLE (0, 0, 3, 3));
        // The first shuffle gives (x'3, x'3, x0, x0), and the second picks lanes 0 and 2 of that,
        // then x1 and x2.
        const __m128 back = _mm_shuffle_ps (t, x, _MM_SHUFFLE (2, 1, 2, 0));

        const __m128 e = _mm_mul_ps (c, _mm_sub_ps (x, back));
        // Shifting by four bytes moves each lane up by one and puts zero in lane 0, so s1[k] =
        // e[k] + c e[k - 1].
        const __m128 s1 = _mm_add_ps (e, _mm_mul_ps (c, _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (e), 4))));
        // Shifting by eight bytes adds c squared times s1 two lanes back, so s2[3] = e3 + c e2 +
        // c^2 e1 + c^3 e0. With c = 0.5, a unit step in lane 0 and zero state, s2 = (0.5, 0.25,
        // 0.125, 0.0625), the same values the scalar recursion produces.
        const __m128 s2 = _mm_add_ps (s1, _mm_mul_ps (cSquared, _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (s1), 8))));
        return _mm_add_ps (s2, _mm_mul_ps (powers, yBefore));
    }
};

// Copies lane 3 into all four lanes, because the next group needs the last output in every lane as
// its yBefore.
inline __m128 broadcastLast (__m128 v) noexcept
{
    return _mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 3, 3));
}

} // namespace

void OnePoleHighpass::processPair (OnePoleHighpass& left, OnePoleHighpass& right, float* l, float* r, int numSamples) noexcept
{
    int i = 0;

    // A group begun in an earlier block is finished first; the two filters take their
    // samples together, so they are always in the same lane.
    for (; i < numSamples && left.groupLane != 0; ++i)
    {
        l[i] = left.processGrouped (l[i]);
        r[i] = right.processGrouped (r[i]);
    }

    // The group path runs only if the right filter's lane is also 0; otherwise every remaining
    // sample goes through the per-sample loop below.
    if (i + 4 <= numSamples && right.groupLane == 0)
    {
        const FourSteps stepsL (left), stepsR (right);
        __m128 xBeforeL = _mm_set1_ps (left.previousInput), yBeforeL = _mm_set1_ps (left.groupStartOutput);
        __m128 xBeforeR = _mm_set1_ps (right.previousInput), yBeforeR = _mm_set1_ps (right.groupStartOutput);

        for (; i + 4 <= numSamples; i += 4)
        {
            const __m128 a = _mm_loadu_ps (l + i), b = _mm_loadu_ps (r + i);
            const __m128 yL = stepsL.run (a, xBeforeL, yBeforeL);
            const __m128 yR = stepsR.run (b, xBeforeR, yBeforeR);
            _mm_storeu_ps (l + i, yL);
            _mm_storeu_ps (r + i, yR);
            xBeforeL = a;
            xBeforeR = b;
            yBeforeL = broadcastLast (yL);
            yBeforeR = broadcastLast (yR);
        }

        // previousOutput and groupStartOutput both take the last output, so the per-sample path
        // continues from the end of the last whole group.
        left.previousInput = _mm_cvtss_f32 (broadcastLast (xBeforeL));
        right.previousInput = _mm_cvtss_f32 (broadcastLast (xBeforeR));
        left.previousOutput = left.groupStartOutput = _mm_cvtss_f32 (yBeforeL);
        right.previousOutput = right.groupStartOutput = _mm_cvtss_f32 (yBeforeR);
    }

    // Handles the fewer than four samples left over, or the whole rest of the block when the two
    // lanes differed.
    for (; i < numSamples; ++i)
    {
        l[i] = left.processGrouped (l[i]);
        r[i] = right.processGrouped (r[i]);
    }
}

void MonoLowSplit::processBlock (float* left, float* right, const float* enabled, int numSamples) noexcept
{
    int i = 0;

    for (; i < numSamples && sideFilter.groupLane != 0; ++i)
        process (left[i], right[i], enabled[i]);

    // No lane check is needed here: the loop above stops only at lane 0 or at the end of the
    // block, and at the end of the block this test fails.
    if (i + 4 <= numSamples)
    {
        const FourSteps steps (sideFilter);
        const __m128 half = _mm_set1_ps (0.5f);
        __m128 xBefore = _mm_set1_ps (sideFilter.previousInput), yBefore = _mm_set1_ps (sideFilter.groupStartOutput);

        for (; i + 4 <= numSamples; i += 4)
        {
            const __m128 l = _mm_loadu_ps (left + i), r = _mm_loadu_ps (right + i);
            const __m128 mid = _mm_mul_ps (_mm_add_ps (l, r), half);
            const __m128 side = _mm_mul_ps (_mm_sub_ps (l, r), half);
            const __m128 y = steps.run (side, xBefore, yBefore);
            // enabled 0 leaves the dry side signal and 1 gives the filtered one; values in between
            // crossfade per sample.
            const __m128 mixed = _mm_add_ps (side, _mm_mul_ps (_mm_loadu_ps (enabled + i), _mm_sub_ps (y, side)));
            _mm_storeu_ps (left + i, _mm_add_ps (mid, mixed));
            _mm_storeu_ps (right + i, _mm_sub_ps (mid, mixed));
            // The filter's previous input is the unfiltered side signal, not the mixed one.
            xBefore = side;
            yBefore = broadcastLast (y);
        }

        sideFilter.previousInput = _mm_cvtss_f32 (broadcastLast (xBefore));
        sideFilter.previousOutput = sideFilter.groupStartOutput = _mm_cvtss_f32 (yBefore);
    }

    for (; i < numSamples; ++i)
        process (left[i], right[i], enabled[i]);
}

namespace
{
// MonoLowSplit's one pass, and whether every sample it wrote is finite.
bool afterBlockers (MonoLowSplit& split, OnePoleHighpass& blockerLeft, OnePoleHighpass& blockerRight, const float* gains,
                    float* left, float* right, float enabled, int numSamples) noexcept
{
    OnePoleHighpass& sideFilter = split.sideFilter;
    const auto process = [&split] (float& l, float& r, float on) { split.process (l, r, on); };
    int i = 0;
    // Times zero, an infinity or a NaN gives NaN, which compares unequal to itself.
    float probe = 0.0f;

    // One sample as the three passes make it.
    const auto step = [&] (int k)
    {
        float l = left[k], r = right[k];
        if (gains != nullptr)
        {
            l *= gains[k];
            r *= gains[k];
        }
        l = blockerLeft.processGrouped (l);
        r = blockerRight.processGrouped (r);
        process (l, r, enabled);
        left[k] = l;
        right[k] = r;
        // Finite samples add 0. An infinity or a NaN makes probe NaN, and NaN plus anything stays
        // NaN.
        probe += l * 0.0f + r * 0.0f;
    };

    // The three filters take every sample together, so they share a lane; should they not
    // (each was reset on its own), the passes go one after the other.
    if (blockerLeft.groupLane != blockerRight.groupLane || blockerLeft.groupLane != sideFilter.groupLane)
    {
        // The gains are applied before the blockers, in the same order step uses.
        if (gains != nullptr)
            for (int k = 0; k < numSamples; ++k)
            {
                left[k] *= gains[k];
                right[k] *= gains[k];
            }
        OnePoleHighpass::processPair (blockerLeft, blockerRight, left, right, numSamples);
        for (int k = 0; k < numSamples; ++k)
        {
            process (left[k], right[k], enabled);
            probe += left[k] * 0.0f + right[k] * 0.0f;
        }
        return probe == probe;
    }

    // The lanes were checked to be equal above, so all three filters reach lane 0 together.
    for (; i < numSamples && sideFilter.groupLane != 0; ++i)
        step (i);

    if (i + 4 <= numSamples)
    {
        const FourSteps stepsL (blockerLeft), stepsR (blockerRight), stepsSide (sideFilter);
        // Here enabled is one value for the whole block, unlike the per-sample array in
        // processBlock.
        const __m128 half = _mm_set1_ps (0.5f), on = _mm_set1_ps (enabled), zero = _mm_setzero_ps();
        __m128 unordered = zero;
        __m128 xBeforeL = _mm_set1_ps (blockerLeft.previousInput), yBeforeL = _mm_set1_ps (blockerLeft.groupStartOutput);
        __m128 xBeforeR = _mm_set1_ps (blockerRight.previousInput), yBeforeR = _mm_set1_ps (blockerRight.groupStartOutput);
        __m128 xBefore = _mm_set1_ps (sideFilter.previousInput), yBefore = _mm_set1_ps (sideFilter.groupStartOutput);

        // The gain test is decided at compile time through true_type or false_type, so the vector
        // loop carries no branch per group.
        const auto run = [&] (auto withGains)
        {
            for (; i + 4 <= numSamples; i += 4)
            {
                __m128 a = _mm_loadu_ps (left + i), b = _mm_loadu_ps (right + i);
                if constexpr (decltype (withGains)::value)
                {
                    const __m128 g = _mm_loadu_ps (gains + i);
                    a = _mm_mul_ps (a, g);
                    b = _mm_mul_ps (b, g);
                }
                const __m128 l = stepsL.run (a, xBeforeL, yBeforeL);
                const __m128 r = stepsR.run (b, xBeforeR, yBeforeR);
                xBeforeL = a;
                xBeforeR = b;
                yBeforeL = broadcastLast (l);
                yBeforeR = broadcastLast (r);

                const __m128 mid = _mm_mul_ps (_mm_add_ps (l, r), half);
                const __m128 side = _mm_mul_ps (_mm_sub_ps (l, r), half);
                const __m128 y = stepsSide.run (side, xBefore, yBefore);
                const __m128 mixed = _mm_add_ps (side, _mm_mul_ps (on, _mm_sub_ps (y, side)));
                const __m128 outL = _mm_add_ps (mid, mixed), outR = _mm_sub_ps (mid, mixed);
                _mm_storeu_ps (left + i, outL);
                _mm_storeu_ps (right + i, outR);
                // A finite value times zero is 0, while an infinity or a NaN times zero is NaN;
                // cmpunord marks any lane where either output was non-finite.
                unordered = _mm_or_ps (unordered, _mm_cmpunord_ps (_mm_mul_ps (outL, zero), _mm_mul_ps (outR, zero)));
                xBefore = side;
                yBefore = broadcastLast (y);
            }
        };
        if (gains != nullptr)
            run (std::true_type());
        else
            run (std::false_type());

        blockerLeft.previousInput = _mm_cvtss_f32 (broadcastLast (xBeforeL));
        blockerRight.previousInput = _mm_cvtss_f32 (broadcastLast (xBeforeR));
        blockerLeft.previousOutput = blockerLeft.groupStartOutput = _mm_cvtss_f32 (yBeforeL);
        blockerRight.previousOutput = blockerRight.groupStartOutput = _mm_cvtss_f32 (yBeforeR);
        sideFilter.previousInput = _mm_cvtss_f32 (broadcastLast (xBefore));
        sideFilter.previousOutput = sideFilter.groupStartOutput = _mm_cvtss_f32 (yBefore);
        // The vector result is folded into probe, so the single test at the end covers both the
        // scalar and the vector samples.
        if (_mm_movemask_ps (unordered) != 0)
            probe = std::numeric_limits<float>::quiet_NaN();
    }

    for (; i < numSamples; ++i)
        step (i);

    return probe == probe;
}
} // namespace

// Returns false if any sample written in this block was an infinity or a NaN.
bool MonoLowSplit::processBlockAfterBlockersProbed (OnePoleHighpass& blockerLeft, OnePoleHighpass& blockerRight,
                                                    const float* gains, float* left, float* right, float enabled,
                                                    int numSamples) noexcept
{
    return afterBlockers (*this, blockerLeft, blockerRight, gains, left, right, enabled, numSamples);
}
