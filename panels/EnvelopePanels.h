#pragma once

#include "editor/PlaceholderPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class BrennixAudioProcessor;

namespace brennix::ui::widgets
{
// The main page's amplitude-envelope card.
// Stands in until the real card lands: a framed surface with its caption.
class AmpEnvelopePanel : public brennix::ui::PlaceholderPanel
{
public:
    explicit AmpEnvelopePanel (juce::AudioProcessorValueTreeState& state);
    ~AmpEnvelopePanel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpEnvelopePanel)
};
} // namespace brennix::ui::widgets
