#include "engine/fx/ModFx.h"

#include "engine/math/FastSine.h"
#include "engine/math/FastTan.h"
#include "engine/math/FastTanh.h"
#include "engine/math/FlushTiny.h"
#include "engine/math/Simd.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace brennix::engine
{

using simd::Float4;

namespace
{
constexpr float twoPi = 6.283185307179586f;

// One step of a sweep phase in radians, kept within 0 .. 2 pi: a negative or absurd rate
// from modulation lands back in range, a non-finite phase starts again at 0.
inline void advanceSweepPhase (float& phase, float increment) noexcept
{
    phase += increment;
    if (phase >= twoPi)
        phase -= twoPi;
    if (! (phase >= 0.0f && phase < twoPi))
    {
        phase = std::isfinite (phase) ? std::fmod (phase, twoPi) : 0.0f;
        if (phase < 0.0f)
            phase += twoPi;
    }
}

// The block path's stretch: the chorus reads a stretch ahead in one run.
constexpr int blockStretch = 64;
static_assert (blockStretch <= DelayLine::maximumRun, "a chorus stretch is read ahead in one run");

// The stretch's sweep angles (phase plus offset, the phase advanced by increment a
// sample), true when they rise without a wrap.
template <typename Count>
[[gnu::always_inline]] inline bool sweepAngles (float& phase, float increment, float offset, float* sweep, Count countValue) noexcept
{
    const int count = countValue;
    bool rising = false;
    // From a phase within the cycle, a step in 0 .. 2 pi stays within it after the one
    // wrap (phase - 2 pi is then exact), so the range test can go.
    if (increment >= 0.0f && increment < twoPi && phase >= 0.0f && phase < twoPi)
    {
        // A non-negative step never lowers the phase, so when the stretch's last phase
        // stays below 2 pi no wrap fell within it: the stretch goes without the test,
        // and again with it in the one stretch a cycle that wraps.
        const float startPhase = phase;
        rising = true;
        {
            // The phases alone first: the chain of additions is the serial part, and
            // the offset then goes on four at a time. Left to itself the compiler packs
            // the chain's values into vectors one lane at a time, which costs more than
            // storing each: the store is written out so that it cannot.
            auto step = [&] (int i) {
                asm ("movss %1, %0" : "=m"(sweep[i]) : "x"(phase));
                phase += increment;
            };
            int i = 0;
            for (; i + 4 <= count; i += 4)
            {
                step (i);
                step (i + 1);
                step (i + 2);
                step (i + 3);
            }
            for (; i < count; ++i)
                step (i);
        }
        // A phase within 0 .. 2 pi plus a zero offset is the phase itself.
        if (phase < twoPi && offset != 0.0f)
            for (int i = 0; i < count; ++i)
                sweep[i] += offset;
        if (! (phase < twoPi))
        {
            rising = false;
            phase = startPhase;
            auto next = [&] (int i) {
                sweep[i] = phase + offset;
                phase += increment;
                if (phase >= twoPi)
                    phase -= twoPi;
            };
            int i = 0;
            for (; i + 4 <= count; i += 4) // unrolled: the loop's own count was a third of it
            {
                next (i);
                next (i + 1);
                next (i + 2);
                next (i + 3);
            }
            for (; i < count; ++i)
                next (i);
        }
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            sweep[i] = phase + offset;
            advanceSweepPhase (phase, increment);
        }
    }
    return rising;
}

// The chorus over a stretch whose reads all come before its writes (it reads at least
// 10 ms back), as processSample gives it one sample at a time: the reads, the pushes,
// the smoothing (the one serial step) and the saturation each go as a run of their own.
// False, with nothing done, when the reads cannot go ahead.
template <typename Count>
[[gnu::always_inline]] inline bool chorusRunAhead (DelayLine& delayLine, float* x, const float* delays, float& state, float smoothing,
                                                   float wetMix, Count countValue) noexcept
{
    constexpr int stretch = blockStretch;
    const int count = countValue;
    float values[stretch];
    if (! delayLine.readFractionalAhead (delays, values, count))
        return false;

    delayLine.pushRun (x, count);

    // The smoothing, the one serial step, without the flush: that changes a
    // state only when it comes out nonzero and below 1e-30 (the end of a
    // decaying tail; +0 stays +0 and -0 cannot arise from +0 or a normal
    // state), and then the stretch is smoothed again with it.
    const float startState = state;
    float smoothed[stretch];
    int i = 0;
    for (; i + 4 <= count; i += 4) // unrolled: the loop's own count was a third of it
    {
        state = state + (values[i] - state) * smoothing;
        smoothed[i] = state;
        state = state + (values[i + 1] - state) * smoothing;
        smoothed[i + 1] = state;
        state = state + (values[i + 2] - state) * smoothing;
        smoothed[i + 2] = state;
        state = state + (values[i + 3] - state) * smoothing;
        smoothed[i + 3] = state;
    }
    for (; i < count; ++i)
    {
        state = state + (values[i] - state) * smoothing;
        smoothed[i] = state;
    }
    if (hasTinyNonZero (smoothed, count))
    {
        state = startState;
        for (int j = 0; j < count; ++j)
        {
            state = flushTiny (state + (values[j] - state) * smoothing);
            smoothed[j] = state;
        }
    }
    for (int j = 0; j < count; ++j)
        values[j] = 1.2f * smoothed[j];
    fastTanhRun (values, values, count);
    for (int j = 0; j < count; ++j)
    {
        const float wet = values[j] * 0.85f;
        x[j] = x[j] + (wet - x[j]) * wetMix;
    }
    return true;
}

// The anchored sine's quartic in the offset d from the anchor, q0 + d (q1 + d (q2 + d (q3
// + d q4))): in four lanes, and one at a time in the same order, so both give the same
// samples.
struct AnchorQuartic
{
    float q[5];

    static AnchorQuartic of (const float (&coefficients)[5]) noexcept
    {
        return { { coefficients[0], coefficients[1], coefficients[2], coefficients[3], coefficients[4] } };
    }

    float at (float d) const noexcept { return q[0] + d * (q[1] + d * (q[2] + d * (q[3] + d * q[4]))); }

    struct Lanes
    {
        Float4 q0, q1, q2, q3, q4;

        Float4 at (Float4 d) const noexcept
        {
            Float4 p = q3 + d * q4;
            p = q2 + d * p;
            p = q1 + d * p;
            return q0 + d * p;
        }
    };

    Lanes lanes() const noexcept
    {
        return { Float4 (q[0]), Float4 (q[1]), Float4 (q[2]), Float4 (q[3]), Float4 (q[4]) };
    }
};
} // namespace

void ModFx::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;

    // 40 ms (the deepest chorus sweep is 26 ms) plus room for the interpolation.
    delayLine.prepare (sampleRate, (int) std::ceil (0.04 * sampleRate) + 4);

    for (auto& s : stages)
        s = PhaserStage { sampleRate, 0.0f, 0.0f, 0.0f };
    coefficientsHz.forget();
    incrementRate.forget();
    msToSamples = (float) sampleRate / 1000.0f;
    phaserHalfRadiansPerHz = (float) (0.5 * 3.141592653589793 / sampleRate);
    phaserLowestHalfAngle = (float) (0.5 * 3.141592653589793 * 20.0 / sampleRate);

    chorusCoefficient = (float) (1.0 - std::exp (-25132.742 / sampleRate)); // 4 kHz one-pole
    lfoPhase = 0.0f;
    phaserLastOutput = 0.0f;
    chorusState = 0.0f;
    anchorAngle = std::numeric_limits<float>::quiet_NaN();
}

void ModFx::reset() noexcept
{
    delayLine.clear();
    for (auto& s : stages)
        s.previousInput = s.previousOutput = 0.0f;
    lfoPhase = 0.0f;
    anchorAngle = std::numeric_limits<float>::quiet_NaN();
    phaserLastOutput = 0.0f;
    chorusState = 0.0f;
}

float ModFx::processSample (float x) noexcept
{
    if (passesThrough())
        return x;

    const float lfo = std::abs (phaseOffset) <= twoPi ? anchoredSweep (lfoPhase + phaseOffset) : fastSin (lfoPhase + phaseOffset);
    // Rate is written by the owner once per block or chunk; the division is kept with it.
    if (incrementRate.moved (rate))
        lfoIncrement = twoPi * rate / (float) sampleRate;
    advanceSweepPhase (lfoPhase, lfoIncrement);

    float wet = 0.0f;

    switch (mode)
    {
        case chorus:
        {
            const float d = delayLine.readFractional ((18.0f + 8.0f * depth * lfo) * msToSamples);
            delayLine.push (x);
            chorusState = flushTiny (chorusState + (d - chorusState) * chorusCoefficient);
            wet = fastTanh (1.2f * chorusState) * 0.85f;
            break;
        }
        case flanger:
        {
            const float d = delayLine.readFractional ((4.0f + 3.5f * depth * lfo) * msToSamples);
            delayLine.push (flushTiny (fastTanh (d * feedback) + x));
            wet = d;
            break;
        }
        case phaser:
            wet = processPhaser (x, lfo);
            break;
        default:
            break;
    }

    return x + (wet - x) * mix;
}

// The fast form of processSample for the chorus and the flanger: a stretch's sweep
// angles first (the phases, then the sines or the chorus's delays in vector loops), then
// the chorus's reads, pushes, smoothing and saturation as runs of their own where its
// reads come before its writes. ModFxTest holds the two equal bit for bit in every mode.
// Against processSample for every sample it saves about 600 instructions per host
// sample on a chorus sound and about 300 on a flanger sound (its four units, the voice's
// pair and the chain's; 63 and 31 % of the median preset).
void ModFx::processBlock (float* samples, int numSamples) noexcept
{
    if (passesThrough() || numSamples <= 0)
        return;

    // The phaser's cost is in its coefficients, not in the call; other modes are silent.
    if (mode != chorus && mode != flanger)
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = processSample (samples[i]);
        return;
    }

    if (incrementRate.moved (rate))
        lfoIncrement = twoPi * rate / (float) sampleRate;

    // Locals: a store into the ring may not move them, but the compiler cannot know that
    // of float members.
    const float increment = lfoIncrement, offset = phaseOffset, wetMix = mix, sweepDepth = depth;
    const float toSamples = msToSamples, feedbackGain = feedback, smoothing = chorusCoefficient;
    float phase = lfoPhase, state = chorusState;

    constexpr int stretch = blockStretch;
    float sweep[stretch];

    // One stretch from start; count is a constant for full stretches, so that their loops
    // need no test for an early end.
    auto runStretch = [&] (int start, auto countValue)
    {
        const int count = countValue;

        const bool rising = sweepAngles (phase, increment, offset, sweep, countValue);

        // A chorus stretch that rises within the anchor's span goes from the angles to the
        // delays in one loop.
        float delays[stretch];
        const bool delaysDone = mode == chorus && rising && std::abs (offset) <= twoPi
                                && chorusDelaysRising (sweep, delays, count, 8.0f * sweepDepth, toSamples);
        if (! delaysDone)
        {
            if (std::abs (offset) <= twoPi && rising) // the phase lies within 0 .. 2 pi
                anchoredSweepRisingRun (sweep, count);
            else if (std::abs (offset) <= twoPi)
                anchoredSweepRun (sweep, count);
            else
                fastSinRun (sweep, sweep, count);
        }

        float* const x = samples + start;
        if (mode == chorus)
        {
            if (! delaysDone)
                for (int i = 0; i < count; ++i)
                    delays[i] = (18.0f + 8.0f * sweepDepth * sweep[i]) * toSamples;

            if (chorusRunAhead (delayLine, x, delays, state, smoothing, wetMix, countValue))
                return;

            for (int i = 0; i < count; ++i)
            {
                const float d = delayLine.readFractional (delays[i]);
                delayLine.push (x[i]);
                state = flushTiny (state + (d - state) * smoothing);
                const float wet = fastTanh (1.2f * state) * 0.85f;
                x[i] = x[i] + (wet - x[i]) * wetMix;
            }
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                const float d = delayLine.readFractional ((4.0f + 3.5f * sweepDepth * sweep[i]) * toSamples);
                delayLine.push (flushTiny (fastTanh (d * feedbackGain) + x[i]));
                x[i] = x[i] + (d - x[i]) * wetMix;
            }
        }
    };

    for (int start = 0; start < numSamples; start += stretch)
    {
        if (numSamples - start >= stretch)
            runStretch (start, std::integral_constant<int, stretch>());
        else
            runStretch (start, numSamples - start);
    }

    lfoPhase = phase;
    chorusState = state;
}

float ModFx::processPhaser (float x, float lfo) noexcept
{
    static constexpr float stageRatios[] = { 0.5f, 0.85f, 1.2f, 1.6f };

    const float f = std::exp (6.765f + 1.245f * depth * lfo); // about 867 Hz at the centre
    float v = x + feedback * phaserLastOutput;

    if (coefficientsHz.moved (f))
    {

        // The four coefficients in float, one lane each (allpassCoefficientFromHalfAngle:
        // each stage frequency within 1e-6 relative beyond the float coefficient's own
        // step), the stage frequencies clamped to 20 Hz .. 0.45 of the rate as half angles.
        alignas (16) float a[4];
        const Float4 halfAngles = Float4 (f) * Float4::loadUnaligned (stageRatios) * Float4 (phaserHalfRadiansPerHz);
        store (a, allpassCoefficientsFromHalfAngles (min (max (halfAngles, Float4 (phaserLowestHalfAngle)), Float4 (phaserHighestHalfAngle))));
        for (size_t i = 0; i < stages.size(); ++i)
            stages[i].coefficient = a[i];
    }

    for (auto& s : stages)
    {
        const float y = s.previousInput - s.coefficient * v + s.coefficient * s.previousOutput;
        s.previousInput = v;
        s.previousOutput = flushTiny (y);
        v = s.previousOutput;
    }

    phaserLastOutput = v;
    return v + x;
}

void ModFx::anchorSweepAt (float angle) noexcept
{
    const double sine = fastSinDouble ((double) angle), cosine = fastCosDouble ((double) angle);
    anchorAngle = angle;
    anchorQuartic[0] = (float) sine;
    anchorQuartic[1] = (float) cosine;
    anchorQuartic[2] = (float) (-0.5 * sine);
    anchorQuartic[3] = (float) (-cosine / 6.0);
    anchorQuartic[4] = (float) (sine / 24.0);
}

float ModFx::anchoredSweep (float angle) noexcept
{
    float d = angle - anchorAngle;
    if (! (d >= 0.0f && d <= maximumAnchorSpan))
    {
        anchorSweepAt (angle);
        d = angle - anchorAngle;
    }
    return AnchorQuartic::of (anchorQuartic).at (d);
}

void ModFx::anchoredSweepRun (float* angles, int count) noexcept
{
    int i = 0;
    while (i < count)
    {
        // Four at a time while all four lie within the anchor's span, with the scalar's
        // operations in the same order; the first group that does not goes to the scalar,
        // one sample, which moves the anchor where needed.
        const Float4 start = Float4 (anchorAngle), span = Float4 (maximumAnchorSpan), zero = Float4::zero();
        const auto lanes = AnchorQuartic::of (anchorQuartic).lanes();
        for (; i + 4 <= count; i += 4)
        {
            const Float4 d = Float4::loadUnaligned (angles + i) - start;
            if (signBits ((d >= zero) & (d <= span)) != 0xf)
                break;
            storeUnaligned (angles + i, lanes.at (d));
        }
        if (i < count)
        {
            angles[i] = anchoredSweep (angles[i]);
            ++i;
        }
    }
}

void ModFx::anchoredSweepRisingRun (float* angles, int count) noexcept
{
    if (count <= 0)
        return;
    const float first = angles[0] - anchorAngle, last = angles[count - 1] - anchorAngle;
    if (! (first >= 0.0f && last <= maximumAnchorSpan))
    {
        anchoredSweepRun (angles, count);
        return;
    }

    const auto quartic = AnchorQuartic::of (anchorQuartic);
    const float start = anchorAngle;
    int i = 0;
    const Float4 startV = Float4 (start);
    const auto lanes = quartic.lanes();
    for (; i + 4 <= count; i += 4)
        storeUnaligned (angles + i, lanes.at (Float4::loadUnaligned (angles + i) - startV));
    for (; i < count; ++i)
        angles[i] = quartic.at (angles[i] - start);
}

bool ModFx::chorusDelaysRising (const float* angles, float* delays, int count, float scale, float toSamples) const noexcept
{
    if (count <= 0 || ! (angles[0] - anchorAngle >= 0.0f && angles[count - 1] - anchorAngle <= maximumAnchorSpan))
        return false;

    // The same operations as anchoredSweepRisingRun, then the chorus's delay formula.
    const auto quartic = AnchorQuartic::of (anchorQuartic);
    const float start = anchorAngle;
    int i = 0;
    const Float4 startV = Float4 (start), scaleV = Float4 (scale), toSamplesV = Float4 (toSamples);
    const Float4 centre = Float4 (18.0f);
    const auto lanes = quartic.lanes();
    for (; i + 4 <= count; i += 4)
    {
        const Float4 sine = lanes.at (Float4::loadUnaligned (angles + i) - startV);
        storeUnaligned (delays + i, (centre + scaleV * sine) * toSamplesV);
    }
    for (; i < count; ++i)
        delays[i] = (18.0f + scale * quartic.at (angles[i] - start)) * toSamples;
    return true;
}

} // namespace brennix::engine
