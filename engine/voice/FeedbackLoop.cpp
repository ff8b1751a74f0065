/*
 * Sets up the feedback tone filter and bounds the fed-back signal. prepare stores the host rate
 * and marks the tone unset, so the next setTone recomputes its one-pole coefficient;
 * boundBeyondKnee clears a non-finite state and passes it to limitFedBack.
 */
#include "engine/voice/FeedbackLoop.h"

#include <algorithm>
#include <cmath>

namespace brennix::engine
{

void FeedbackLoop::prepare (double hostSampleRate)
{
    hostRate = hostSampleRate;
    toneHz = -1.0f; // forces the coefficient at the next setTone
    reset();
}

void FeedbackLoop::reset()
{
    toneState = 0.0f;
}

void FeedbackLoop::setAmount (float newAmount)
{
    amount = std::clamp (newAmount, 0.0f, 1.0f) * maxAmount;
}

void FeedbackLoop::setTone (float hz)
{
    if (hz == toneHz)
        return;
    toneHz = hz;
    if (hostRate > 0.0)
    {
        // The loop runs at twice the host rate. At 1000 Hz and 44100 Hz: w = 2π·1000/88200 ≈
        // 0.0712, so the coefficient is ≈ 0.0688.
        const double w = 2.0 * 3.14159265358979323846 * std::max (hz, 0.0f) / (2.0 * hostRate);
        toneCoefficient = (float) (1.0 - std::exp (-w));
    }
    else
    {
        // Without a rate, a coefficient of 1 makes the state follow the chain output exactly.
        toneCoefficient = 1.0f;
    }
}

float FeedbackLoop::boundBeyondKnee()
{
    if (! std::isfinite (toneState))
        toneState = 0.0f;
    return limitFedBack (toneState);
}

float limitFedBack (float x)
{
    constexpr float knee = 0.5f * FeedbackLoop::fedBackLimit;
    const float a = std::abs (x);
    // Written as ! (a > knee) so that NaN returns unchanged.
    if (! (a > knee))
        return x;
    // Beyond the knee of 2, tanh stays below 1, so the result stays below 4: for x = 3, 2 + 2·tanh
    // (0.5) ≈ 2.92.
    const float bounded = knee + knee * std::tanh ((a - knee) / knee);
    return x < 0.0f ? -bounded : bounded;
}

} // namespace brennix::engine
