#pragma once

#include "engine/voice/ModulationIndex.h"
#include "widgetkit/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class BrennixAudioProcessor;

namespace brennix::ui::widgets
{
// One knob of a card: what it shows, the parameter it edits and the matrix destination
// it stands for. Cards list their knobs as rows of these:
//
//     { "CUTOFF", "filterCutoff", formatCutoff, engine::modulation::destCutoff }
struct KnobSpec
{
    juce::String caption {};
    juce::String parameterId {};
    // The value text; none keeps the knob's two decimals.
    std::function<juce::String (double)> formatter {};
    // destOff when the knob is no modulation destination.
    engine::modulation::Destination destination = engine::modulation::destOff;
    juce::String tooltip {};
    lustav::widgets::Knob::Variant variant = lustav::widgets::Knob::smallDial;
};

// Builds the knob a KnobSpec describes: its variant, caption, value text and tooltip,
// bound through the knob's own parameter attachment (an ID the tree does not hold leaves
// it unbound), and wired to the processor's matrix when the KnobSpec names a
// destination. The caller adds it to its parent.
std::unique_ptr<lustav::widgets::Knob> buildKnob (const KnobSpec& spec, juce::AudioProcessorValueTreeState& state,
                                                  BrennixAudioProcessor& processor);

// The same for a card that edits no modulation destination: a KnobSpec naming one is a
// programming error, and its knob is left unwired.
std::unique_ptr<lustav::widgets::Knob> buildKnob (const KnobSpec& spec, juce::AudioProcessorValueTreeState& state);
} // namespace brennix::ui::widgets
