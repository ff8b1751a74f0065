#pragma once

#include <cstddef>
#include <vector>

// A plate reverb of the figure-eight tank kind. Every length is defined at 29761 Hz and
// scaled to the host rate. The tank is fed the mono sum of the input, so pure side signal
// does not reverberate.
class PlateReverb
{
public:
    static constexpr double referenceRate = 29761.0;
    static constexpr double maximumPreDelaySeconds = 0.2;

    // The lines below do not check for an empty ring: prepare sizes every ring at once,
    // and process returns early while the reverb is unprepared.

    struct Allpass
    {
        std::vector<float> ring;
        int mask = 0, length = 1, index = 0;
        float coefficient = 0.5f;

        float process (float x) noexcept;
    };

    struct Delay
    {
        std::vector<float> ring;
        int mask = 0, length = 1, index = 0;

        float process (float x) noexcept;
        float tap (int offset) const noexcept { return ring[(std::size_t) ((index - offset) & mask)]; }
    };

    struct ModulatedAllpass
    {
        std::vector<float> ring;
        int mask = 0, length = 1, index = 0;
        float coefficient = 0.5f;

        // modulation in samples, added to the base length
        float process (float x, float modulation) noexcept;
        float tap (int offset) const noexcept { return ring[(std::size_t) ((index - offset) & mask)]; }
    };

    struct TankHalf
    {
        Allpass firstAllpass;
        Delay delay1;
        ModulatedAllpass modulatedAllpass;
        Delay delay2;
        float dampingState = 0.0f;
    };

    // Sizes every line for this rate (44100 when not above 0) and clears. Allocates:
    // call from prepare only.
    void prepare (double sampleRate);
    void clear();

    // One stereo pair in place; passes it unchanged while off or at mix 0 (the tank then
    // keeps its content).
    void process (float& left, float& right) noexcept;

    // Off, fully dry or not prepared: process leaves the signal and its state as they are.
    bool passesThrough() const noexcept { return ! enabled || ! (mix > 0.0f) || preDelayRing.empty(); }

    void setBandwidth (float b) noexcept;
    void setDamping (float p) noexcept;
    // Also sets the tank's allpass coefficients, which follow the decay.
    void setDecay (float d) noexcept;
    void setPreDelaySamples (int samples) noexcept;

    int getPreDelayRingLength() const noexcept { return (int) preDelayRing.size(); }
    double getSampleRate() const noexcept { return sampleRate; }

    bool enabled = false;
    float mix = 0.25f;

private:
    double sampleRate = 44100.0;
    double scale = 44100.0 / referenceRate;

    float bandwidth = 0.7f, bandwidthCoefficient = 0.995f * 0.7f + 0.005f;
    float damping = 0.4f, dampingCoefficient = 1.0f - 0.95f * 0.4f;
    float decay = 0.6f;

    std::vector<float> preDelayRing;
    int preDelayMask = 0, preDelayIndex = 0, preDelay = 0;

    Allpass diffusers[4];
    TankHalf tankLeft, tankRight;

    float bandwidthState = 0.0f;
    float lfoPhase = 0.0f;
    float carriedLeft = 0.0f, carriedRight = 0.0f;

    // Output tap offsets, scaled once per prepare.
    int tapsLeft[7] {}, tapsRight[7] {};
};
