/*
 * Builds a fresh processor, resets every parameter to its default, applies the spec's parameter
 * values in list order, then renders the spec's MIDI through it.
 */
#include "VoiceRig.h"

namespace brennix::test
{
juce::AudioBuffer<float> renderVoice (const VoiceRender& spec)
{
    auto processor = makeProcessor();
    resetToDefaults (*processor);

    for (const auto& [id, value] : spec.parameters)
        setParameter (*processor, id, value);

    RenderSpec r;
    r.sampleRate = spec.sampleRate;
    r.blockSize = spec.blockSize;
    r.numSamples = spec.numSamples;
    r.numChannels = spec.numChannels;
    r.midi = spec.midi;
    return render (*processor, r);
}
} // namespace brennix::test
