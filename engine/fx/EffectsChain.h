#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/dsp/ParameterClamps.h"
#include "engine/fx/BitCrusher.h"
#include "engine/fx/ModFx.h"
#include "engine/fx/PlateReverb.h"
#include "engine/fx/StereoDelay.h"

#include <array>
#include <atomic>
#include <vector>

namespace brennix::engine
{

// The effects after the voice, run over the whole block in place, one effect after the
// other over stretches of up to 256 samples: a left and a right modulation effect, the
// stereo delay, the plate reverb and the bit crusher. The chain runs on every block, whether or not a note sounds, so tails ring
// out; none of it is modulated by the matrix.
class EffectsChain
{
public:
    // Takes the raw value pointers of the chain's 24 parameters, once, when the processor
    // is built. An ID the tree lacks leaves its pointer null, and the effect then uses a
    // fixed value in its place.
    void bindParameters (juce::AudioProcessorValueTreeState& parameters);

    // Allocates every line for the rate (44100 when not above 0) and clears all state.
    void prepare (double sampleRate);

    // Once per block, before process().
    void updateParameters() noexcept;

    // After a whole state was applied: the next updateParameters starts the delay at
    // the loaded time instead of gliding there from the old one. Any thread.
    void snapToParametersAtNextBlock() noexcept { snapPending.store (true, std::memory_order_release); }

    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // Whether process() would leave every sample as it is: every effect off or fully dry.
    bool passesThrough() const noexcept
    {
        return modFxLeft.passesThrough() && modFxRight.passesThrough() && delay.passesThrough() && reverb.passesThrough()
               && crusher.passesThrough();
    }

    // Silences every line and state without allocating: the recovery after a
    // non-finite sample reached the chain.
    void reset() noexcept;

    // The IDs in binding order.
    static const std::array<const char*, 24> parameterIds;

    // The rows the chain clamps by, under their parameters' IDs.
    static std::vector<ParameterClamp> parameterClamps();

    // Read access for tests and visualisers.
    const StereoDelay& getDelay() const noexcept { return delay; }
    const PlateReverb& getReverb() const noexcept { return reverb; }
    const BitCrusher& getCrusher() const noexcept { return crusher; }

private:
    enum Param
    {
        delayEnable, delayPingPong, delayTimeMs, delayFeedback, delayTone, delayMix,
        reverbEnable, reverbPredelayMs, reverbBandwidth, reverbDecay, reverbDamping, reverbMix,
        crushEnable, crushBits, crushRateHz, crushJitter, crushDither, crushMix,
        modFxEnable, modFxMode, modFxRate, modFxDepth, modFxFeedback, modFxMix
    };

    // The parameter's raw value, or the fallback when it is unbound or not a number.
    float read (Param p, float fallback) const noexcept;

    // The range each clamped parameter's value is held to, and its value while unbound.
    using Clamp = ClampRow<Param>;
    static constexpr Clamp clamps[] = {
        { delayTimeMs, 1.0f, 1500.0f, 250.0f },
        { delayFeedback, 0.0f, 0.95f, 0.4f },
        { delayTone, 200.0f, 20000.0f, 6000.0f },
        { delayMix, 0.0f, 1.0f, 0.3f },
        { reverbPredelayMs, 0.0f, 200.0f, 10.0f },
        { reverbBandwidth, 0.0f, 1.0f, 0.7f },
        { reverbDecay, 0.0f, 0.95f, 0.6f },
        { reverbDamping, 0.0f, 1.0f, 0.4f },
        { reverbMix, 0.0f, 1.0f, 0.25f },
        { crushBits, 4.0f, 16.0f, 12.0f },
        { crushRateHz, 100.0f, 96000.0f, 22050.0f },
        { crushJitter, 0.0f, 1.0f, 0.0f },
        { crushMix, 0.0f, 1.0f, 0.5f },
        { modFxRate, 0.05f, 8.0f, 1.0f },
        { modFxDepth, 0.0f, 1.0f, 0.5f },
        { modFxFeedback, 0.0f, 0.95f, 0.0f },
        { modFxMix, 0.0f, 1.0f, 0.5f },
    };

    // The raw value held to its row's range, the row's fallback while unbound.
    template <Param p>
    float clamped() const noexcept
    {
        constexpr Clamp c = clampRow<clamps, p>();
        return c.hold (read (p, c.fallback));
    }
    void updateDelayTime() noexcept;

    ModFx modFxLeft, modFxRight;
    StereoDelay delay;
    PlateReverb reverb;
    BitCrusher crusher;

    std::array<std::atomic<float>*, 24> raw {};
    std::atomic<bool> snapPending { false };
};

} // namespace brennix::engine
