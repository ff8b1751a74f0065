#pragma once

#include "editor/PlaceholderPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class BrennixAudioProcessor;

namespace brennix::ui::widgets
{
// The LFO's card.
// Stands in until the real card lands: a framed surface with its caption.
class LfoCard : public brennix::ui::PlaceholderPanel
{
public:
    LfoCard (juce::AudioProcessorValueTreeState& state, BrennixAudioProcessor& processor);
    ~LfoCard() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoCard)
};
} // namespace brennix::ui::widgets
