#pragma once

#include "editor/PlaceholderPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class BrennixAudioProcessor;

namespace brennix::ui::widgets
{
// How oscillator 2 relates to oscillator 1: detune, phase, drift and width.
// Stands in until the real card lands: a framed surface with its caption.
class DetuneBar : public brennix::ui::PlaceholderPanel
{
public:
    explicit DetuneBar (juce::AudioProcessorValueTreeState& state);
    ~DetuneBar() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetuneBar)
};
} // namespace brennix::ui::widgets
