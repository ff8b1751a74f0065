#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "widgetkit/Knob.h"

class BrennixAudioProcessor;

// Turns a kit knob into a destination of the modulation matrix. The knob builder
// (panels/KnobBuilder.h) calls wireKnob once per modulatable knob, after binding the
// knob to its parameter:
//
//     cutoffKnob.attachToParameter (processor.getParameterTree(), "filterCutoff");
//     brennix::ui::matrix::wireKnob (cutoffKnob, processor, "filterCutoff", engine::modulation::destCutoff);
//
// The knob then accepts dropped sources 1..7, offers "Modulate from", shows and drags
// the depth of the slot that modulates it on its ring, removes its modulation, arms and
// cancels MIDI learn for its parameter and reveals the matrix page of its own editor;
// the editor's timer keeps its ring up to date. Message thread only; every parameter
// write is one change gesture that starts a new undo step.
namespace brennix::ui::matrix
{
// destIndex is the matrix destination the knob stands for (1 = cutoff, ... 34 = eq
// notch hz). Wiring a knob again moves it to the new destination.
void wireKnob (lustav::widgets::Knob& knob, BrennixAudioProcessor& processor, const juce::String& paramId,
               int destIndex);

// Routes source 1..12 to destination 1..34 through slots 1..8 (a slot already aimed at
// the destination first, else the first slot whose source is off); true when a slot
// was written.
bool assignModulation (BrennixAudioProcessor& processor, int sourceIndex, int destIndex);

// Switches off the source of every slot aimed at the destination and zeroes its amount;
// the slots keep their destination.
void clearModulationForDest (BrennixAudioProcessor& processor, int destIndex);

// "Modulating: LFO 1 · +35 %" for the first slot that routes a source 1..7 to the
// destination; empty when none does.
juce::String describeModulation (BrennixAudioProcessor& processor, int destIndex);

// Selects item `index` of a choice parameter of the processor, as one gesture.
void setChoiceIndex (BrennixAudioProcessor& processor, const juce::String& parameterId, int index);

// The seven sources a knob offers, item i being matrix source i + 1.
juce::StringArray knobSourceNames();

// "mod" + slot + "Amount", or null when slot < 1 or there is no such parameter.
juce::RangedAudioParameter* amountParameterForSlot (BrennixAudioProcessor& processor, int slot);
} // namespace brennix::ui::matrix
