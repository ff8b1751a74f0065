#include "engine/fx/EffectsChain.h"

#include <algorithm>
#include <cmath>

namespace brennix::engine
{

const std::array<const char*, 24> EffectsChain::parameterIds {
    "delayEnable", "delayPingPong", "delayTimeMs", "delayFeedback", "delayTone", "delayMix",
    "reverbEnable", "reverbPredelayMs", "reverbBandwidth", "reverbDecay", "reverbDamping", "reverbMix",
    "crushEnable", "crushBits", "crushRateHz", "crushJitter", "crushDither", "crushMix",
    "modFxEnable", "modFxMode", "modFxRate", "modFxDepth", "modFxFeedback", "modFxMix"
};

void EffectsChain::bindParameters (juce::AudioProcessorValueTreeState& parameters)
{
    for (size_t i = 0; i < parameterIds.size(); ++i)
        raw[i] = parameters.getRawParameterValue (parameterIds[i]);
}

std::vector<ParameterClamp> EffectsChain::parameterClamps()
{
    return clampsWithIds (clamps, parameterIds);
}

float EffectsChain::read (Param p, float fallback) const noexcept
{
    if (auto* value = raw[(size_t) p])
    {
        const float v = value->load (std::memory_order_relaxed);
        return std::isfinite (v) ? v : fallback;
    }
    return fallback;
}

void EffectsChain::prepare (double sampleRate)
{
    delay.prepare (sampleRate);
    // Start at the present delay time: a glide from the previous rate's target would
    // bring the first echo in early.
    updateDelayTime();
    delay.snapTimesToTargets();

    reverb.prepare (sampleRate);
    crusher.prepare (sampleRate);

    modFxLeft.prepare (sampleRate);
    modFxRight.prepare (sampleRate);
    modFxLeft.phaseOffset = 0.0f;
    modFxRight.phaseOffset = 1.5707963267948966f; // the right LFO a quarter cycle ahead
}

void EffectsChain::updateDelayTime() noexcept
{
    const double rate = delay.getSampleRate();
    const double longest = std::min (StereoDelay::maximumSeconds, (delay.getRingLength() - 2) / rate);
    const double seconds = std::clamp ((double) clamped<delayTimeMs>() / 1000.0, 0.001, std::max (longest, 0.001));
    delay.targetLeft = delay.targetRight = (float) (rate * seconds);
}

void EffectsChain::updateParameters() noexcept
{
    delay.enabled = read (delayEnable, 0.0f) > 0.5f;
    delay.pingPong = read (delayPingPong, 0.0f) > 0.5f;
    updateDelayTime();

    // The delay time is the chain's only glide.
    if (snapPending.load (std::memory_order_relaxed) && snapPending.exchange (false, std::memory_order_acquire))
        delay.snapTimesToTargets();
    delay.feedback = clamped<delayFeedback>();
    delay.tone = clamped<delayTone>();
    delay.updateCoefficients();
    delay.mix = clamped<delayMix>();

    reverb.enabled = read (reverbEnable, 0.0f) > 0.5f;
    {
        const double rate = reverb.getSampleRate();
        const double longest = std::min (PlateReverb::maximumPreDelaySeconds, (reverb.getPreDelayRingLength() - 2) / rate);
        const double seconds = std::clamp ((double) clamped<reverbPredelayMs>() / 1000.0, 0.0, std::max (longest, 0.0));
        reverb.setPreDelaySamples ((int) (rate * seconds));
    }
    reverb.setBandwidth (clamped<reverbBandwidth>());
    reverb.setDecay (clamped<reverbDecay>());
    reverb.setDamping (clamped<reverbDamping>());
    reverb.mix = clamped<reverbMix>();

    crusher.enabled = read (crushEnable, 0.0f) > 0.5f;
    crusher.bits = clamped<crushBits>();
    crusher.rate = clamped<crushRateHz>();
    crusher.jitter = clamped<crushJitter>();
    crusher.dither = read (crushDither, 0.0f) > 0.5f;
    crusher.mix = clamped<crushMix>();

    for (auto* fx : { &modFxLeft, &modFxRight })
    {
        fx->enabled = read (modFxEnable, 0.0f) > 0.5f;
        fx->mode = (int) std::clamp (read (modFxMode, 0.0f), -1.0f, 3.0f); // out-of-range modes stay silent
        fx->rate = clamped<modFxRate>();
        fx->depth = clamped<modFxDepth>();
        fx->feedback = clamped<modFxFeedback>();
        fx->mix = clamped<modFxMix>();
    }
}

void EffectsChain::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    if (numChannels <= 0 || numSamples <= 0)
        return;

    float* left = buffer.getWritePointer (0);
    // A mono output runs the right paths on the left signal and discards them.
    float* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    // With every effect off the chain would copy each sample onto itself.
    if (passesThrough())
        return;

    // Each effect has its own state and hears only what the one before it gave, so running
    // them one after the other over a stretch gives the same samples as interleaving them
    // per sample, and lets each keep its state in registers across the stretch.
    constexpr int stretch = 256;
    float monoRight[stretch];

    for (int start = 0; start < numSamples; start += stretch)
    {
        const int count = std::min (stretch, numSamples - start);
        float* const l = left + start;
        float* const r = right != nullptr ? right + start : std::copy (l, l + count, monoRight) - count;

        modFxLeft.processBlock (l, count);
        modFxRight.processBlock (r, count);
        delay.processBlock (l, r, count);
        reverb.processBlock (l, r, count);
        crusher.processBlock (l, r, count);
    }
}

void EffectsChain::reset() noexcept
{
    modFxLeft.reset();
    modFxRight.reset();
    delay.reset();
    reverb.clear();
    crusher.prepare (crusher.getSampleRate());
}

} // namespace brennix::engine
