#include "engine/HalfBandDownsampler.h"

#include <juce_dsp/juce_dsp.h>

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

