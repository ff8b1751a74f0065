#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The effects after the voice: modulation effects, delay, reverb and bit crusher, run
// over the whole block in place. For now every place passes the signal through.
class EffectsChain
{
public:
    // Takes the raw value pointers of the chain's parameters, once, when the processor
    // is built.
    void bindParameters (juce::AudioProcessorValueTreeState& parameters);

    void prepare (double sampleRate);

    // Once per block, before process().
    void updateParameters();

    void process (juce::AudioBuffer<float>& buffer);
};
