#pragma once

#include <cmath>

namespace brennix::engine
{

// The bound on the fed-back signal: the identity up to twice full scale, then a smooth
// knee that never exceeds FeedbackLoop::fedBackLimit in magnitude. NaN stays NaN.
float limitFedBack (float x);

// One side's feedback path around the drive/filter chain: the chain output, low-passed
// by the tone filter, comes back scaled by the feedback amount, either into the chain
// input ("pre drive") or onto the chain output ("post filter").
//
// In "pre drive" the loop contains the wet gain (up to +24 dB) and the filter's
// resonance, so its gain can exceed 1 for many settings. The fed-back signal is
// therefore bounded before it re-enters: identical below twice full scale, never above
// fedBackLimit. Every stage inside the loop maps bounded input to bounded output, so no
// setting can run away to inf or NaN.
class FeedbackLoop
{
public:
    static constexpr float maxAmount = 0.35f;
    static constexpr float fedBackLimit = 4.0f;

    // The tone coefficient is defined from the host rate; the loop runs at twice it.
    void prepare (double hostSampleRate);

    // Clears the tone state, and so the fed-back value.
    void reset();

    // Feedback factor = clamp(amount, 0, 1) x 0.35.
    void setAmount (float amount);

    // Tone low-pass corner in Hz; the coefficient is recomputed only when it changes.
    void setTone (float hz);

    // The signal to add at the feedback point for this 2x sample: the tone state,
    // bounded. The bound is applied here rather than at each capture because the loop
    // captures at every 2x sample whether or not anything is fed back, and while the
    // amount is 0 this is never asked for. Not const: a non-finite tone state is cleared
    // here, at the same point of the sample sequence (before the next capture) where the
    // capture would have cleared it.
    float fedBack()
    {
        if (std::abs (toneState) <= 0.5f * fedBackLimit)
            return amount * toneState;
        return amount * boundBeyondKnee();
    }

    // Takes the chain output of this 2x sample (after the post-filter feedback, when
    // that is the position); the next fedBack() reads it. Inline: it runs per side at
    // every 2x sample.
    void capture (float chainOutput) { toneState += (chainOutput - toneState) * toneCoefficient; }

    // The tone state beyond the knee or not finite: the bounded value; a non-finite
    // chain output would otherwise stay in the loop for good.
    float boundBeyondKnee();

    double hostRate = 44100.0;
    float amount = 0.0f;
    float toneHz = -1.0f;
    float toneCoefficient = 1.0f;
    float toneState = 0.0f;
};

} // namespace brennix::engine
