#pragma once

#include "gallery/Gallery.h"

// Makers and states for the performance controls: keyboard, slider, wheel, pad and the
// step phrase grid.
namespace kitgallery
{
std::unique_ptr<juce::Component> makePianoKeyboard();
std::vector<State> pianoKeyboardStates();
std::unique_ptr<juce::Component> makePerformanceSlider();
std::unique_ptr<juce::Component> makePerformanceWheel();
std::unique_ptr<juce::Component> makePressurePad();
std::vector<State> performanceControlStates();
std::unique_ptr<juce::Component> makeStepPhraseGrid();
std::vector<State> stepPhraseGridStates();
} // namespace kitgallery
