#pragma once

// A first-order high-pass: the voice's DC blockers (15 Hz at the voice rate, 10 Hz at
// the host rate) and the side filter of the mono-low split.
class OnePoleHighpass
{
public:
    // Sets the rate and the cutoff and clears the state.
    void prepare (double sampleRate, float cutoffHz);

    // Cutoff clamped to 0 .. 0.45 x the rate (0 .. 20000 Hz when the rate is not above
    // 0); the coefficient is recomputed only when the clamped cutoff changed.
    void setCutoff (float hz);

    // Recomputes the coefficient from the stored cutoff: exp(-2 pi fc / sr), or 0 (the
    // filtered signal is silence) when the rate is not above 0.
    void updateCoefficient();

    void reset()
    {
        previousInput = 0.0f;
        previousOutput = 0.0f;
    }

    float process (float x)
    {
        const float y = coefficient * (previousOutput + x - previousInput);
        previousInput = x;
        previousOutput = y;
        return y;
    }

    // numSamples process calls on each of two filters, over l and r in place, in one
    // loop: the two recursions (three dependent operations a sample each) overlap, and
    // the states stay in locals (a store into the data would otherwise make the
    // compiler reload the members at every sample).
    static void processPair (OnePoleHighpass& left, OnePoleHighpass& right, float* l, float* r, int numSamples) noexcept
    {
        const float cL = left.coefficient, cR = right.coefficient;
        float xL = left.previousInput, yL = left.previousOutput;
        float xR = right.previousInput, yR = right.previousOutput;
        for (int i = 0; i < numSamples; ++i)
        {
            const float a = l[i], b = r[i];
            yL = cL * (yL + a - xL);
            yR = cR * (yR + b - xR);
            xL = a;
            xR = b;
            l[i] = yL;
            r[i] = yR;
        }
        left.previousInput = xL;
        left.previousOutput = yL;
        right.previousInput = xR;
        right.previousOutput = yR;
    }

    double sampleRate = 44100.0;
    float cutoff = -1.0f; // none yet
    float coefficient = 0.0f;
    float previousInput = 0.0f;
    float previousOutput = 0.0f;
};

// Keeps the low end centred: the side signal (L - R) / 2 passes the high-pass, so below
// its cutoff the output becomes mono. Runs at the host rate after the output DC blockers.
class MonoLowSplit
{
public:
    // The side filter starts at 120 Hz.
    void prepare (double hostSampleRate);
    void reset() { sideFilter.reset(); }

    void setCutoff (float hz) { sideFilter.setCutoff (hz); }

    // enabled is the smoothed on/off value, 0 .. 1; the side filter runs either way so
    // that switching fades without a jump in its state.
    void process (float& left, float& right, float enabled)
    {
        const float mid = (left + right) * 0.5f;
        float side = (left - right) * 0.5f;
        side = side + enabled * (sideFilter.process (side) - side);
        left = mid + side;
        right = mid - side;
    }

    // numSamples process calls in place, enabled[i] the on/off value of sample i, with
    // the side filter's state in locals. The cutoff stays as it is over the block.
    void processBlock (float* left, float* right, const float* enabled, int numSamples) noexcept
    {
        const float c = sideFilter.coefficient;
        float xPrevious = sideFilter.previousInput, yPrevious = sideFilter.previousOutput;
        for (int i = 0; i < numSamples; ++i)
        {
            const float mid = (left[i] + right[i]) * 0.5f;
            float side = (left[i] - right[i]) * 0.5f;
            yPrevious = c * (yPrevious + side - xPrevious);
            xPrevious = side;
            side = side + enabled[i] * (yPrevious - side);
            left[i] = mid + side;
            right[i] = mid - side;
        }
        sideFilter.previousInput = xPrevious;
        sideFilter.previousOutput = yPrevious;
    }

    OnePoleHighpass sideFilter;
};
