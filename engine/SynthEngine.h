#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The monophonic voice. For now a silent stand-in with the engine's interface: the
// processor drives it exactly as it will drive the real voice.
class SynthEngine
{
public:
    explicit SynthEngine (juce::AudioProcessorValueTreeState& parameters);

    void prepare (double sampleRate, int maximumBlockSize);
    int getLatencySamples() const { return 0; }

    void noteOn (int note, float velocity, bool legato);
    void noteOff();

    // Adds the voice into the buffer from startSample for numSamples.
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    std::atomic<float> modWheel { 0.0f };
    std::atomic<float> pressure { 0.0f };
    float pitchBendSemitones = 0.0f;
    double tempoBpm = 120.0;
    int currentNote = -1;

private:
    juce::AudioProcessorValueTreeState& parameters;
};
