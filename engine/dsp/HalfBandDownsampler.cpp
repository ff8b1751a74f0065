#include "engine/dsp/HalfBandDownsampler.h"

#include "engine/math/Simd.h"

#include <juce_dsp/juce_dsp.h>

namespace brennix::engine
{

using simd::Double2;
using simd::Float4;

namespace
{
// The framework's design at our settings has three allpass stages on each path. The
// two paths of a side (and of both sides) then run in the lanes of one vector, the same
// operations on each lane, so both sides and both calls give the same samples. Each
// stage is taken as y = a (x - y') + x', the primes its previous input and output: the
// same allpass as the framework's y = a x + v, v = x - a y, with one multiply instead of
// two, and a stage's previous output is the next stage's previous input, so a path keeps
// four values. That differs from the framework's arithmetic by rounding only (within
// 3e-7 of its output on full-scale noise, HalfBandDownsamplerTest).
constexpr int lanedStagesPerPath = 3;
// A path's kept values: its previous input and each stage's previous output.
constexpr int lanedValuesPerPath = lanedStagesPerPath + 1;
static_assert (2 * lanedValuesPerPath <= HalfBandDownsampler::maxStages, "a side's state holds both paths' values");

struct LanedStages
{
    Float4 alpha[lanedStagesPerPath];
    Float4 previous[lanedValuesPerPath];

    // Lanes 0 and 1 of a side hold its direct and delayed path; a second side, if
    // any, lanes 2 and 3. A side's state holds the direct path's values, then the
    // delayed path's.
    LanedStages (const float* coeffs, const float* stateA, const float* stateB)
    {
        for (int k = 0; k < lanedStagesPerPath; ++k)
        {
            const int d = k + lanedStagesPerPath;
            alpha[k] = Float4::lanes (coeffs[k], coeffs[d], coeffs[k], coeffs[d]);
        }
        for (int k = 0; k < lanedValuesPerPath; ++k)
        {
            const int d = k + lanedValuesPerPath;
            previous[k] = Float4::lanes (stateA[k], stateA[d], stateB[k], stateB[d]);
        }
    }

    Float4 run (Float4 x) noexcept
    {
        const Float4 y0 = alpha[0] * (x - previous[1]) + previous[0];
        const Float4 y1 = alpha[1] * (y0 - previous[2]) + previous[1];
        const Float4 y2 = alpha[2] * (y1 - previous[3]) + previous[2];
        previous[0] = x;
        previous[1] = y0;
        previous[2] = y1;
        previous[3] = y2;
        return y2;
    }

    void store (float* stateA, float* stateB) const noexcept
    {
        for (int k = 0; k < lanedValuesPerPath; ++k)
        {
            alignas (16) float lanes[4];
            simd::store (lanes, previous[k]);
            stateA[k] = lanes[0];
            stateA[k + lanedValuesPerPath] = lanes[1];

            if (stateB != nullptr)
            {
                stateB[k] = lanes[2];
                stateB[k + lanedValuesPerPath] = lanes[3];
            }
        }
    }
};

// Two neighbouring samples (a direct-path and a delayed-path input) into lanes 0, 1.
inline Float4 loadPair (const float* p) noexcept
{
    return Float4::loadLowPairAsDouble (p);
}

inline float lane (Float4 v, int index) noexcept
{
    alignas (16) float lanes[4];
    store (lanes, v);
    return lanes[index];
}

// Four outputs at once from the direct-path outputs of four samples and the delayed-path
// outputs of those samples and the one before (lane 3 of previousDelayed): the same sums
// and halvings as one sample at a time, so the same values.
inline Float4 fourOutputs (Float4 direct, Float4 delayed, Float4 previousDelayed) noexcept
{
    // (p3, d0, d1, d2): each output's delayed term is the sample before's
    const Float4 t = simd::shuffle<3, 3, 0, 0> (previousDelayed, delayed);
    const Float4 before = simd::shuffle<0, 2, 1, 2> (t, delayed);
    return (before + direct) * Float4 (0.5f);
}
} // namespace

HalfBandDownsampler::HalfBandDownsampler()
{
    // The down-sampling stage of the framework's maximum-quality 2x polyphase IIR
    // oversampler: transition width 0.12 x 0.5, stop band -75 dB.
    auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.06f, -75.0f);

    for (int i = 0; i < structure.directPath.size(); ++i)
        coefficients.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);

    directStages = (int) coefficients.size();

    for (int i = 1; i < structure.delayedPath.size(); ++i)
        coefficients.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    jassert ((int) coefficients.size() <= maxStages);
    coefficients.resize ((size_t) std::min ((int) coefficients.size(), maxStages));
    directStages = std::min (directStages, (int) coefficients.size());
}

void HalfBandDownsampler::reset() noexcept
{
    for (auto& s : state)
        s.fill (0.0f);

    delayed.fill (0.0f);
}

void HalfBandDownsampler::process (int side, const float* input, float* output, int n) noexcept
{
    const float* coeffs = coefficients.data();
    const int numStages = (int) coefficients.size();
    float* v = state[(size_t) side].data();
    float delay = delayed[(size_t) side];

    if (isLanedDesign())
    {
        LanedStages stages (coeffs, v, v);
        int i = 0;

        // Four samples a round: their outputs are summed and stored as one vector.
        Float4 previousDelayed = Float4 (delay);
        for (; i + 4 <= n; i += 4)
        {
            const Float4 y0 = stages.run (loadPair (input + 2 * i));
            const Float4 y1 = stages.run (loadPair (input + 2 * i + 2));
            const Float4 y2 = stages.run (loadPair (input + 2 * i + 4));
            const Float4 y3 = stages.run (loadPair (input + 2 * i + 6));
            const Float4 first = lowHalves (y0, y1), second = lowHalves (y2, y3);
            const Float4 delayedOut = simd::shuffle<1, 3, 1, 3> (first, second);
            storeUnaligned (output + i, fourOutputs (simd::shuffle<0, 2, 0, 2> (first, second), delayedOut, previousDelayed));
            previousDelayed = delayedOut;
        }
        delay = lane (previousDelayed, 3);

        for (; i < n; ++i)
        {
            const Float4 x = stages.run (loadPair (input + 2 * i));
            output[i] = (delay + first (x)) * 0.5f;
            delay = lane (x, 1);
        }

        stages.store (v, nullptr);
        delayed[(size_t) side] = delay;

        for (int k = 0; k < 2 * lanedValuesPerPath; ++k)
            juce::dsp::util::snapToZero (v[k]);

        return;
    }

    const auto cascade = [coeffs, v] (float& x, int from, int to)
    {
        for (int k = from; k < to; ++k)
        {
            const float alpha = coeffs[k];
            const float y = alpha * x + v[k];
            v[k] = x - alpha * y;
            x = y;
        }
    };

    for (int i = 0; i < n; ++i)
    {
        // Direct path, then the delayed path
        float x = input[2 * i];
        cascade (x, 0, directStages);
        const float directOut = x;

        x = input[2 * i + 1];
        cascade (x, directStages, numStages);

        output[i] = (delay + directOut) * 0.5f;
        delay = x;
    }

    delayed[(size_t) side] = delay;

    // As the framework does after each block, so that decaying states end in zeros.
    for (int k = 0; k < numStages; ++k)
        juce::dsp::util::snapToZero (v[k]);
}

bool HalfBandDownsampler::isLanedDesign() const noexcept
{
    return directStages == lanedStagesPerPath && (int) coefficients.size() == 2 * lanedStagesPerPath;
}

void HalfBandDownsampler::copyState (int from, int to) noexcept
{
    state[(size_t) to] = state[(size_t) from];
    delayed[(size_t) to] = delayed[(size_t) from];
}

void HalfBandDownsampler::processPair (const float* inputLeft, const float* inputRight, float* outputLeft, float* outputRight, int n) noexcept
{
    const float* coeffs = coefficients.data();
    const int numStages = (int) coefficients.size();
    float* vl = state[0].data();
    float* vr = state[1].data();
    float delayLeft = delayed[0], delayRight = delayed[1];

    if (isLanedDesign())
    {
        LanedStages stages (coeffs, vl, vr);
        // The delayed paths' last outputs in lanes 1 and 3, where the next sample's sums
        // want them in lanes 0 and 2: each side's output is then one lane of one vector
        // sum (the same sum, its terms swapped, which leaves a float sum as it is).
        const Float4 half = Float4 (0.5f);
        int i = 0;

        // Four samples a round: each side's four outputs are summed and stored as one vector.
        Float4 previousLeft = Float4 (delayLeft), previousRight = Float4 (delayRight);
        for (; i + 4 <= n; i += 4)
        {
            Float4 y[4];
            for (int k = 0; k < 4; ++k)
                y[k] = stages.run (lowHalves (loadPair (inputLeft + 2 * (i + k)), loadPair (inputRight + 2 * (i + k))));
            // (direct 0, direct 1, delayed 0, delayed 1) of each side, and of samples 2, 3
            const Float4 left01 = interleaveLow (y[0], y[1]), left23 = interleaveLow (y[2], y[3]);
            const Float4 right01 = interleaveHigh (y[0], y[1]), right23 = interleaveHigh (y[2], y[3]);
            const Float4 delayedLeft = highHalvesOf (left23, left01), delayedRight = highHalvesOf (right23, right01);
            storeUnaligned (outputLeft + i, fourOutputs (lowHalves (left01, left23), delayedLeft, previousLeft));
            storeUnaligned (outputRight + i, fourOutputs (lowHalves (right01, right23), delayedRight, previousRight));
            previousLeft = delayedLeft;
            previousRight = delayedRight;
        }
        Float4 previous = Float4::lanes (0.0f, lane (previousLeft, 3), 0.0f, lane (previousRight, 3));

        for (; i < n; ++i)
        {
            const Float4 in = lowHalves (loadPair (inputLeft + 2 * i), loadPair (inputRight + 2 * i));
            const Float4 y = stages.run (in);
            const Float4 sums = (y + simd::shuffle<1, 1, 3, 3> (previous, previous)) * half;
            storeFirst (outputLeft + i, sums);
            storeFirst (outputRight + i, highHalvesOf (sums, sums));
            previous = y;
        }

        stages.store (vl, vr);
        delayed[0] = lane (previous, 1);
        delayed[1] = lane (previous, 3);

        for (int k = 0; k < 2 * lanedValuesPerPath; ++k)
        {
            juce::dsp::util::snapToZero (vl[k]);
            juce::dsp::util::snapToZero (vr[k]);
        }

        return;
    }

    // The same arithmetic as process() for each side; the four allpass chains are
    // independent, so running them side by side keeps the pipeline full.
    const auto cascade = [coeffs, vl, vr] (float& xl, float& xr, int from, int to)
    {
        for (int k = from; k < to; ++k)
        {
            const float alpha = coeffs[k];
            const float yl = alpha * xl + vl[k];
            const float yr = alpha * xr + vr[k];
            vl[k] = xl - alpha * yl;
            vr[k] = xr - alpha * yr;
            xl = yl;
            xr = yr;
        }
    };

    for (int i = 0; i < n; ++i)
    {
        float xl = inputLeft[2 * i], xr = inputRight[2 * i];

        cascade (xl, xr, 0, directStages);

        const float directLeft = xl, directRight = xr;
        xl = inputLeft[2 * i + 1];
        xr = inputRight[2 * i + 1];

        cascade (xl, xr, directStages, numStages);

        outputLeft[i] = (delayLeft + directLeft) * 0.5f;
        outputRight[i] = (delayRight + directRight) * 0.5f;
        delayLeft = xl;
        delayRight = xr;
    }

    delayed[0] = delayLeft;
    delayed[1] = delayRight;

    for (int k = 0; k < numStages; ++k)
    {
        juce::dsp::util::snapToZero (vl[k]);
        juce::dsp::util::snapToZero (vr[k]);
    }
}

} // namespace brennix::engine
