#pragma once

#include "support/Render.h"

#include <utility>
#include <vector>

// One render of the voice from a fresh instrument: parameters set, MIDI played.
namespace brennix::test
{
struct VoiceRender
{
    double sampleRate = 44100.0;
    int blockSize = 512;
    int numSamples = 44100;
    int numChannels = 2;
    std::vector<std::pair<juce::String, float>> parameters;
    std::vector<TimedMidi> midi;
};

juce::AudioBuffer<float> renderVoice (const VoiceRender& spec);

// Every parameter back to its own default (the processor starts on its init preset):
// the voice tests measure against the parameter table's defaults.
inline void resetToDefaults (BrennixAudioProcessor& processor)
{
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (p->getDefaultValue());
}

inline TimedMidi noteOnAt (int sample, int note, float velocity = 1.0f)
{
    return { sample, juce::MidiMessage::noteOn (1, note, velocity) };
}

inline TimedMidi noteOffAt (int sample, int note) { return { sample, juce::MidiMessage::noteOff (1, note) }; }

inline TimedMidi controllerAt (int sample, int number, int value)
{
    return { sample, juce::MidiMessage::controllerEvent (1, number, value) };
}

inline TimedMidi pressureAt (int sample, int value) { return { sample, juce::MidiMessage::channelPressureChange (1, value) }; }
} // namespace brennix::test
