/*
 * Keeps the voice's current note: noteOn stores it, noteOff sets -1 for none, and render leaves
 * the buffer unchanged.
 */
#include "engine/SynthEngine.h"

SynthEngine::SynthEngine (juce::AudioProcessorValueTreeState& p) : parameters (p) {}

void SynthEngine::prepare (double, int) {}

void SynthEngine::noteOn (int note, float, bool) { currentNote = note; }

void SynthEngine::noteOff() { currentNote = -1; }

void SynthEngine::render (juce::AudioBuffer<float>&, int, int) {}
