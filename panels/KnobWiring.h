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
} // namespace brennix::ui::matrix
