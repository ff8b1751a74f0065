#pragma once

#include "engine/dsp/LastValueCache.h"

#include <vector>

namespace brennix::engine
{

// A two-channel delay of up to 1.5 s with a gliding delay time and a feedback path
// through a tone low-pass, a 120 Hz high-pass and a tanh saturator. In ping-pong mode
// each side feeds the other, so repeats alternate between the speakers.
class StereoDelay
{
public:
    static constexpr double maximumSeconds = 1.5;

    // Sizes both rings for 1.5 s at this rate (44100 when not above 0), clears them and
    // starts the current times at the targets. Allocates: call from prepare only.
    void prepare (double sampleRate);
    void updateCoefficients();

    // Empties both rings and the filters without allocating (audio thread).
    void reset() noexcept;

    // Processes one stereo sample in place; does nothing at all (no read, no write, no
    // advance) while off or at mix 0, so the old echoes wait in the rings.
    void process (float& left, float& right) noexcept { processBlock (&left, &right, 1); }

    // The same over numSamples pairs in place, the state held in locals across the block.
    void processBlock (float* left, float* right, int numSamples) noexcept;

    // Off, fully dry or not prepared: process leaves the signal and its state as they are.
    bool passesThrough() const noexcept { return ! enabled || ! (mix > 0.0f) || leftRing.empty(); }

    // Makes the current times jump to the targets (no glide).
    void snapTimesToTargets() noexcept;

    float readDelayed (const std::vector<float>& ring, double delay) const noexcept;

    int getRingLength() const noexcept { return (int) leftRing.size(); }
    double getSampleRate() const noexcept { return sampleRate; }
    double getCurrentTimeLeft() const noexcept { return timeLeft; }

    bool enabled = false;
    bool pingPong = false;
    float mix = 0.3f;
    float feedback = 0.4f;
    float tone = 6000.0f;      // Hz
    float targetLeft = 0.0f;   // samples
    float targetRight = 0.0f;  // samples

private:
    double sampleRate = 44100.0;
    std::vector<float> leftRing, rightRing;
    int writeIndex = 0;
    int mask = 0;

    // In double: a float time near 12000 samples stops gliding some tenths of a sample
    // short of its target (near 288000, some 90 samples short), as the step falls below
    // half a unit in the last place.
    double timeLeft = 0.0, timeRight = 0.0;
    double timeCoefficient = 0.001;
    // The tone and rate the coefficients were computed for.
    LastInput<float> coefficientsTone;
    LastInput<double> coefficientsRate;
    float toneCoefficient = 0.5f;
    float highPassCoefficient = 0.99f;
    float toneLeft = 0.0f, toneRight = 0.0f;
    float highPassInLeft = 0.0f, highPassOutLeft = 0.0f;
    float highPassInRight = 0.0f, highPassOutRight = 0.0f;
};

} // namespace brennix::engine
