#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// The one table of the synthesizer's 157 automatable parameters. The host sees them in
// this order, MIDI learn addresses them by their index in it, presets and the state
// store them by ID, the engine binds their raw values by ID.
namespace brennix::params
{
using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

constexpr int numParameters = 157;

// A range from min to max whose geometric mean sits at mid-travel; when either bound is
// not above zero the skew is a fixed 0.4.
juce::NormalisableRange<float> makeLogRange (float min, float max);

// Appends attack, decay, sustain and release (seconds on a log range, sustain 0..1).
void addEnvelopeParameters (ParameterList& layout,
                            const juce::String& idPrefix,
                            const juce::String& namePrefix,
                            float attack, float decay, float sustain, float release);

ParameterList createParameterList();
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace brennix::params
