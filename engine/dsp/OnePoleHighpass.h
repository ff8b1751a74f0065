#pragma once

namespace brennix::engine
{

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
        endGroup();
    }

    float process (float x)
    {
        const float y = coefficient * (previousOutput + x - previousInput);
        previousInput = x;
        previousOutput = y;
        return y;
    }

    // The block calls make the samples in groups of four from the recursion unrolled over
    // four steps (with SSE2 one group is one vector): y[k] = c d[k] + c y[k - 1], d the
    // input's difference, is a running sum found in two shifted adds, plus c^(k + 1) times
    // the output before the group. That regroups the sums, so a sample differs from
    // process() by rounding only: within 3e-6 of the exact recursion on a signal of peak
    // 1.3 (process() itself comes within 2e-6), some -110 dB, far below anything audible.
    // The groups follow the filter's own sample count, not the calls, so any split of a
    // stream into blocks gives the same samples. A filter is run either by process() or
    // by the grouped calls, not both.

    // One sample as the grouped calls make it, in the group's current lane.
    float processGrouped (float x) noexcept
    {
        const int k = groupLane;
        const float e = coefficient * (x - previousInput);
        const float s1 = e + coefficient * (k >= 1 ? groupTerm : 0.0f);
        const float s2 = s1 + coefficientSquared * (k >= 2 ? groupSumTwoBack : 0.0f);
        const float y = s2 + coefficientPowers[k] * groupStartOutput;
        groupTerm = e;
        groupSumTwoBack = groupSumOneBack;
        groupSumOneBack = s1;
        previousInput = x;
        previousOutput = y;
        groupLane = (k + 1) & 3;
        if (groupLane == 0)
            groupStartOutput = y;
        return y;
    }

    // numSamples grouped steps on each of two filters, over l and r in place.
    static void processPair (OnePoleHighpass& left, OnePoleHighpass& right, float* l, float* r, int numSamples) noexcept;

    double sampleRate = 44100.0;
    float cutoff = -1.0f; // none yet
    float coefficient = 0.0f;
    float previousInput = 0.0f;
    float previousOutput = 0.0f;

    // The grouped calls' terms: c^2, c^1..c^4, the lane the next sample takes, the output
    // before the group, the last difference term and the last two one-shift sums.
    float coefficientSquared = 0.0f;
    float coefficientPowers[4] {};
    int groupLane = 0;
    float groupStartOutput = 0.0f;
    float groupTerm = 0.0f;
    float groupSumOneBack = 0.0f;
    float groupSumTwoBack = 0.0f;

private:
    // A new coefficient or a cleared state starts a fresh group, so that no group mixes
    // terms of two coefficients.
    void endGroup() noexcept
    {
        groupLane = 0;
        groupStartOutput = previousOutput;
    }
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
    // that switching fades without a jump in its state. The side filter takes grouped
    // steps, so this and processBlock give the same samples however a stream is split
    // between them.
    void process (float& left, float& right, float enabled)
    {
        const float mid = (left + right) * 0.5f;
        float side = (left - right) * 0.5f;
        side = side + enabled * (sideFilter.processGrouped (side) - side);
        left = mid + side;
        right = mid - side;
    }

    // numSamples process calls in place, enabled[i] the on/off value of sample i. The
    // cutoff stays as it is over the block.
    void processBlock (float* left, float* right, const float* enabled, int numSamples) noexcept;

    // The output stage's tail in one pass over the samples: each pair times gains[i] (none
    // when gains is null), then OnePoleHighpass::processPair (blockerLeft, blockerRight,
    // ...), then processBlock with enabled for every sample; the same samples bit for bit
    // as those three passes, one load and store of each sample instead of three. Returns
    // whether every sample it wrote is finite, for an owner that would otherwise scan the
    // samples again.
    bool processBlockAfterBlockersProbed (OnePoleHighpass& blockerLeft, OnePoleHighpass& blockerRight, const float* gains,
                                          float* left, float* right, float enabled, int numSamples) noexcept;

    OnePoleHighpass sideFilter;
};

} // namespace brennix::engine
