#include "engine/HalfBandDownsampler.h"

#include <juce_dsp/juce_dsp.h>

#include <emmintrin.h>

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
    __m128 alpha[lanedStagesPerPath];
    __m128 previous[lanedValuesPerPath];

    // Lanes 0 and 1 of a side hold its direct and delayed path; a second side, if
    // any, lanes 2 and 3. A side's state holds the direct path's values, then the
    // delayed path's.
    LanedStages (const float* coeffs, const float* stateA, const float* stateB)
    {
        for (int k = 0; k < lanedStagesPerPath; ++k)
        {
            const int d = k + lanedStagesPerPath;
            alpha[k] = _mm_setr_ps (coeffs[k], coeffs[d], coeffs[k], coeffs[d]);
        }
        for (int k = 0; k < lanedValuesPerPath; ++k)
        {
            const int d = k + lanedValuesPerPath;
            previous[k] = _mm_setr_ps (stateA[k], stateA[d], stateB[k], stateB[d]);
        }
    }

    __m128 run (__m128 x) noexcept
    {
        const __m128 y0 = _mm_add_ps (_mm_mul_ps (alpha[0], _mm_sub_ps (x, previous[1])), previous[0]);
        const __m128 y1 = _mm_add_ps (_mm_mul_ps (alpha[1], _mm_sub_ps (y0, previous[2])), previous[1]);
        const __m128 y2 = _mm_add_ps (_mm_mul_ps (alpha[2], _mm_sub_ps (y1, previous[3])), previous[2]);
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
            _mm_store_ps (lanes, previous[k]);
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
inline __m128 loadPair (const float* p) noexcept
{
    return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p)));
}

inline float lane (__m128 v, int index) noexcept
{
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, v);
    return lanes[index];
}

// Four outputs at once from the direct-path outputs of four samples and the delayed-path
// outputs of those samples and the one before (lane 3 of previousDelayed): the same sums
// and halvings as one sample at a time, so the same values.
inline __m128 fourOutputs (__m128 direct, __m128 delayed, __m128 previousDelayed) noexcept
{
    // (p3, d0, d1, d2): each output's delayed term is the sample before's
    const __m128 t = _mm_shuffle_ps (previousDelayed, delayed, _MM_SHUFFLE (0, 0, 3, 3));
    const __m128 before = _mm_shuffle_ps (t, delayed, _MM_SHUFFLE (2, 1, 2, 0));
    return _mm_mul_ps (_mm_add_ps (before, direct), _mm_set1_ps (0.5f));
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
        __m128 previousDelayed = _mm_set1_ps (delay);
        for (; i + 4 <= n; i += 4)
        {
            const __m128 y0 = stages.run (loadPair (input + 2 * i));
            const __m128 y1 = stages.run (loadPair (input + 2 * i + 2));
            const __m128 y2 = stages.run (loadPair (input + 2 * i + 4));
            const __m128 y3 = stages.run (loadPair (input + 2 * i + 6));
            const __m128 first = _mm_movelh_ps (y0, y1), second = _mm_movelh_ps (y2, y3);
            const __m128 delayedOut = _mm_shuffle_ps (first, second, _MM_SHUFFLE (3, 1, 3, 1));
            _mm_storeu_ps (output + i, fourOutputs (_mm_shuffle_ps (first, second, _MM_SHUFFLE (2, 0, 2, 0)), delayedOut, previousDelayed));
            previousDelayed = delayedOut;
        }
        delay = lane (previousDelayed, 3);

        for (; i < n; ++i)
        {
            const __m128 x = stages.run (loadPair (input + 2 * i));
            output[i] = (delay + _mm_cvtss_f32 (x)) * 0.5f;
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
        const __m128 half = _mm_set1_ps (0.5f);
        int i = 0;

        // Four samples a round: each side's four outputs are summed and stored as one vector.
        __m128 previousLeft = _mm_set1_ps (delayLeft), previousRight = _mm_set1_ps (delayRight);
        for (; i + 4 <= n; i += 4)
        {
            __m128 y[4];
            for (int k = 0; k < 4; ++k)
                y[k] = stages.run (_mm_movelh_ps (loadPair (inputLeft + 2 * (i + k)), loadPair (inputRight + 2 * (i + k))));
            // (direct 0, direct 1, delayed 0, delayed 1) of each side, and of samples 2, 3
            const __m128 left01 = _mm_unpacklo_ps (y[0], y[1]), left23 = _mm_unpacklo_ps (y[2], y[3]);
            const __m128 right01 = _mm_unpackhi_ps (y[0], y[1]), right23 = _mm_unpackhi_ps (y[2], y[3]);
            const __m128 delayedLeft = _mm_movehl_ps (left23, left01), delayedRight = _mm_movehl_ps (right23, right01);
            _mm_storeu_ps (outputLeft + i, fourOutputs (_mm_movelh_ps (left01, left23), delayedLeft, previousLeft));
            _mm_storeu_ps (outputRight + i, fourOutputs (_mm_movelh_ps (right01, right23), delayedRight, previousRight));
            previousLeft = delayedLeft;
            previousRight = delayedRight;
        }
        __m128 previous = _mm_setr_ps (0.0f, lane (previousLeft, 3), 0.0f, lane (previousRight, 3));

        for (; i < n; ++i)
        {
            const __m128 in = _mm_movelh_ps (loadPair (inputLeft + 2 * i), loadPair (inputRight + 2 * i));
            const __m128 y = stages.run (in);
            const __m128 sums = _mm_mul_ps (_mm_add_ps (y, _mm_shuffle_ps (previous, previous, _MM_SHUFFLE (3, 3, 1, 1))), half);
            _mm_store_ss (outputLeft + i, sums);
            _mm_store_ss (outputRight + i, _mm_movehl_ps (sums, sums));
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

