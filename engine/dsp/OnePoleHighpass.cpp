/*
 * Runs one-pole highpass filters four samples per SSE step: a stereo pair of them, the side
 * channel of a mid/side split that makes the lows mono, or both in one pass with per-sample gains
 * ahead and a finiteness check after. Each filter carries previousInput, previousOutput and
 * groupStartOutput between calls. The vector paths start only at lane 0 of a four-sample group: a
 * group left open by an earlier block is finished through processGrouped first, and leftover
 * samples go through it after. FourSteps reads the coefficient and its powers that
 * updateCoefficient stores.
 */
#include "engine/dsp/OnePoleHighpass.h"

#include "engine/math/Simd.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace brennix::engine
{

using simd::Float4;

// Setting cutoff to -1 first makes setCutoff see a change for any clamped value (never negative),
// so the coefficient is recomputed for the new rate even when the cutoff is unchanged.
void OnePoleHighpass::prepare (double newSampleRate, float cutoffHz)
{
    sampleRate = newSampleRate;
    cutoff = -1.0f;
    setCutoff (cutoffHz);
    reset();
}

void OnePoleHighpass::setCutoff (float hz)
{
    // The cutoff is held to at most 0.45 of the rate: at 48 kHz a request of 30 kHz becomes 21.6
    // kHz; without a valid rate the cap is 20 kHz.
    const float top = sampleRate > 0.0 ? (float) (0.45 * sampleRate) : 20000.0f;
    const float c = hz > 0.0f ? std::min (hz, top) : 0.0f; // NaN lands on 0
    // An unchanged cutoff skips the exp and the powers.
    if (c == cutoff)
        return;
    cutoff = c;
    updateCoefficient();
}

void OnePoleHighpass::updateCoefficient()
{
    // c = exp(-2π fc / fs): at 120 Hz and 48 kHz about 0.98442. A cutoff of 0 gives c = 1, a pole
    // at 1 that takes nothing away.
    coefficient = sampleRate > 0.0
                      ? (float) std::exp (-2.0 * 3.14159265358979323846 * std::max (cutoff, 0.0f) / sampleRate)
                      : 0.0f;
    // The powers are formed in double and rounded once each, so c^4 carries one rounding rather
    // than three; coefficientSquared equals powers[1].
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
    // Side content below 120 Hz at the host rate is what the split can take away, leaving the lows
    // mono where it is enabled.
    sideFilter.prepare (hostSampleRate, 120.0f);
}

namespace
{
// Four steps of y = c (y + x - x') at once: with d the input's differences, y[k] =
// c d[k] + c y[k - 1] is a running sum whose terms are found in two shifted adds, and
// the state from before the four adds c^(k + 1) y[-1].
struct FourSteps
{
    // c and c^2 serve the two shifted adds; powers holds c, c^2, c^3, c^4 so lane k scales the
    // carried output by c^(k + 1).
    Float4 c, cSquared, powers;

    explicit FourSteps (const OnePoleHighpass& f) noexcept
        : c (Float4 (f.coefficient)),
          cSquared (Float4 (f.coefficientSquared)),
          powers (Float4::loadUnaligned (f.coefficientPowers))
    {
    }

    // x the four inputs; lane 3 of xBefore the previous input; yBefore the output before
    // the group in every lane. The same operations as OnePoleHighpass::processGrouped.
    Float4 run (Float4 x, Float4 xBefore, Float4 yBefore) const noexcept
    {
        // (x'3, x0, x1, x2): the input one sample back
        const Float4 t = simd::shuffle<3, 3, 0, 0> (xBefore, x);
        const Float4 back = simd::shuffle<0, 2, 1, 2> (t, x);

        // e[k] = c (x[k] - x[k-1]). After the shifted adds s2[k] sums c^(k-j) e[j] for j up to k,
        // e.g. s2[2] = e2 + c e1 + c^2 e0; adding c^3 y[-1] gives y[2] = c (y[1] + x2 - x1)
        // unrolled.
        const Float4 e = c * (x - back);
        const Float4 s1 = e + c * simd::shiftLanesUp<1> (e);
        const Float4 s2 = s1 + cSquared * simd::shiftLanesUp<2> (s1);
        return s2 + powers * yBefore;
    }
};

inline Float4 broadcastLast (Float4 v) noexcept
{
    return simd::shuffle<3, 3, 3, 3> (v, v);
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

    // The vector steps run only when the right filter is at lane 0 as well; otherwise both go
    // sample by sample to the end.
    if (i + 4 <= numSamples && right.groupLane == 0)
    {
        const FourSteps stepsL (left), stepsR (right);
        // Only lane 3 of xBefore and any lane of yBefore are read by run, so broadcasting the
        // scalars meets both.
        Float4 xBeforeL = Float4 (left.previousInput), yBeforeL = Float4 (left.groupStartOutput);
        Float4 xBeforeR = Float4 (right.previousInput), yBeforeR = Float4 (right.groupStartOutput);

        for (; i + 4 <= numSamples; i += 4)
        {
            const Float4 a = Float4::loadUnaligned (l + i), b = Float4::loadUnaligned (r + i);
            const Float4 yL = stepsL.run (a, xBeforeL, yBeforeL);
            const Float4 yR = stepsR.run (b, xBeforeR, yBeforeR);
            storeUnaligned (l + i, yL);
            storeUnaligned (r + i, yR);
            xBeforeL = a;
            xBeforeR = b;
            // The group's last output, in every lane, is the carried state for the next four.
            yBeforeL = broadcastLast (yL);
            yBeforeR = broadcastLast (yR);
        }

        // Written back so processGrouped continues from the last input and output; groupLane is
        // left at 0, so the next sample opens a group from groupStartOutput.
        left.previousInput = first (broadcastLast (xBeforeL));
        right.previousInput = first (broadcastLast (xBeforeR));
        left.previousOutput = left.groupStartOutput = first (yBeforeL);
        right.previousOutput = right.groupStartOutput = first (yBeforeR);
    }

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

    if (i + 4 <= numSamples)
    {
        const FourSteps steps (sideFilter);
        const Float4 half = Float4 (0.5f);
        Float4 xBefore = Float4 (sideFilter.previousInput), yBefore = Float4 (sideFilter.groupStartOutput);

        for (; i + 4 <= numSamples; i += 4)
        {
            const Float4 l = Float4::loadUnaligned (left + i), r = Float4::loadUnaligned (right + i);
            // mid + side rebuilds l and mid - side rebuilds r, up to rounding, so an untouched
            // side gives the input back.
            const Float4 mid = (l + r) * half;
            const Float4 side = (l - r) * half;
            const Float4 y = steps.run (side, xBefore, yBefore);
            // enabled crossfades per sample: 0 keeps the raw side, 1 the highpassed side; side
            // 0.2, y 0.05 and enabled 0.5 give 0.2 + 0.5 (0.05 - 0.2) = 0.125.
            const Float4 mixed = side + Float4::loadUnaligned (enabled + i) * (y - side);
            storeUnaligned (left + i, mid + mixed);
            storeUnaligned (right + i, mid - mixed);
            xBefore = side;
            yBefore = broadcastLast (y);
        }

        sideFilter.previousInput = first (broadcastLast (xBefore));
        sideFilter.previousOutput = sideFilter.groupStartOutput = first (yBefore);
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
        // A NaN once added stays in probe, so one bad sample anywhere makes the return false.
        probe += l * 0.0f + r * 0.0f;
    };

    // The three filters take every sample together, so they share a lane; should they not
    // (each was reset on its own), the passes go one after the other.
    if (blockerLeft.groupLane != blockerRight.groupLane || blockerLeft.groupLane != sideFilter.groupLane)
    {
        // Here the passes run one after the other over the whole block: gains, processPair's
        // blockers, then the split sample by sample with the same probe.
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

    // The three filters share a lane on this path, so the side filter's lane stands for all.
    for (; i < numSamples && sideFilter.groupLane != 0; ++i)
        step (i);

    if (i + 4 <= numSamples)
    {
        const FourSteps stepsL (blockerLeft), stepsR (blockerRight), stepsSide (sideFilter);
        const Float4 half = Float4 (0.5f), on = Float4 (enabled), zero = Float4::zero();
        Float4 unordered = zero;
        Float4 xBeforeL = Float4 (blockerLeft.previousInput), yBeforeL = Float4 (blockerLeft.groupStartOutput);
        Float4 xBeforeR = Float4 (blockerRight.previousInput), yBeforeR = Float4 (blockerRight.groupStartOutput);
        Float4 xBefore = Float4 (sideFilter.previousInput), yBefore = Float4 (sideFilter.groupStartOutput);

        // The gains test sits outside the loop: run is instantiated once with and once without the
        // multiply.
        const auto run = [&] (auto withGains)
        {
            for (; i + 4 <= numSamples; i += 4)
            {
                Float4 a = Float4::loadUnaligned (left + i), b = Float4::loadUnaligned (right + i);
                if constexpr (decltype (withGains)::value)
                {
                    const Float4 g = Float4::loadUnaligned (gains + i);
                    a = a * g;
                    b = b * g;
                }
                const Float4 l = stepsL.run (a, xBeforeL, yBeforeL);
                const Float4 r = stepsR.run (b, xBeforeR, yBeforeR);
                xBeforeL = a;
                xBeforeR = b;
                yBeforeL = broadcastLast (l);
                yBeforeR = broadcastLast (r);

                const Float4 mid = (l + r) * half;
                const Float4 side = (l - r) * half;
                const Float4 y = stepsSide.run (side, xBefore, yBefore);
                const Float4 mixed = side + on * (y - side);
                const Float4 outL = mid + mixed, outR = mid - mixed;
                storeUnaligned (left + i, outL);
                storeUnaligned (right + i, outR);
                // x times 0 is NaN only for an infinite or NaN x; unordered marks a lane where
                // either output is NaN, and the marks collect over the block.
                unordered = unordered | simd::unordered (outL * zero, outR * zero);
                xBefore = side;
                yBefore = broadcastLast (y);
            }
        };
        if (gains != nullptr)
            run (std::true_type());
        else
            run (std::false_type());

        blockerLeft.previousInput = first (broadcastLast (xBeforeL));
        blockerRight.previousInput = first (broadcastLast (xBeforeR));
        blockerLeft.previousOutput = blockerLeft.groupStartOutput = first (yBeforeL);
        blockerRight.previousOutput = blockerRight.groupStartOutput = first (yBeforeR);
        sideFilter.previousInput = first (broadcastLast (xBefore));
        sideFilter.previousOutput = sideFilter.groupStartOutput = first (yBefore);
        // A marked lane makes probe NaN, so the vector part and the per-sample steps feed one
        // result.
        if (signBits (unordered) != 0)
            probe = std::numeric_limits<float>::quiet_NaN();
    }

    for (; i < numSamples; ++i)
        step (i);

    // True only when every sample written in this block was finite.
    return probe == probe;
}
} // namespace

bool MonoLowSplit::processBlockAfterBlockersProbed (OnePoleHighpass& blockerLeft, OnePoleHighpass& blockerRight,
                                                    const float* gains, float* left, float* right, float enabled,
                                                    int numSamples) noexcept
{
    // gains may be null for unit gain; enabled is one value for the whole block here, where
    // processBlock reads a value per sample.
    return afterBlockers (*this, blockerLeft, blockerRight, gains, left, right, enabled, numSamples);
}

} // namespace brennix::engine
