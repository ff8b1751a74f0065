#pragma once

#include "editor/PlaceholderPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class BrennixAudioProcessor;

namespace brennix::ui::widgets
{
// The voice drive's card.
// Stands in until the real card lands: a framed surface with its caption.
class DriveCard : public brennix::ui::PlaceholderPanel
{
public:
    DriveCard (juce::AudioProcessorValueTreeState& state, BrennixAudioProcessor& processor);
    ~DriveCard() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveCard)
};
} // namespace brennix::ui::widgets
