/*
 * Each method does nothing, so every block passes through the effects unchanged.
 */
#include "engine/EffectsChain.h"

void EffectsChain::bindParameters (juce::AudioProcessorValueTreeState&) {}

void EffectsChain::prepare (double) {}

void EffectsChain::updateParameters() {}

void EffectsChain::process (juce::AudioBuffer<float>&) {}
