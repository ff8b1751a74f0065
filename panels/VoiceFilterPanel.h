#pragma once

#include "editor/PlaceholderPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class BrennixAudioProcessor;

namespace brennix::ui::widgets
{
// The voice filter's card.
// Stands in until the real card lands: a framed surface with its caption.
class VoiceFilterPanel : public brennix::ui::PlaceholderPanel
{
public:
    VoiceFilterPanel (juce::AudioProcessorValueTreeState& state, BrennixAudioProcessor& processor);
    ~VoiceFilterPanel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceFilterPanel)
};
} // namespace brennix::ui::widgets
