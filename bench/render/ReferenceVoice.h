#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>

// The yardstick the engine's speed goal is set against: a plain mono voice built
// only from the framework's own DSP classes. A naive saw and a ladder filter run at
// twice the rate through the framework's 2x polyphase IIR oversampler, an ADSR shapes
// the level, and the framework's chorus, a feedback delay and its reverb follow.
// It plays the same MIDI as the presets do, so the two figures are comparable on
// whatever machine the benchmark runs.
namespace brennix::bench
{
class ReferenceVoice
{
public:
    void prepare (double sampleRate, int maxBlockSize);
    void process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);

private:
    void handle (const juce::MidiMessage& message);
    void renderVoice (float* mono, int numSamples);

    double rate = 48000.0;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampling;
    juce::dsp::LadderFilter<float> ladder;
    juce::ADSR envelope;
    juce::dsp::Chorus<float> chorus;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delay { 1 << 17 };
    juce::dsp::Reverb reverb;
    juce::AudioBuffer<float> monoBuffer;

    int currentNote = -1;
    float phase = 0.0f;
    float increment = 0.0f;
};
} // namespace brennix::bench
