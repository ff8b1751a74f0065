#pragma once

#include "editor/PlaceholderPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class BrennixAudioProcessor;

namespace brennix::ui::widgets
{
// One phase-distortion oscillator's card on the main page (oscillator 1 or 2).
// Stands in until the real card lands: a framed surface with its caption.
class OscCard : public brennix::ui::PlaceholderPanel
{
public:
    OscCard (BrennixAudioProcessor& processor, int oscIndex);
    ~OscCard() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscCard)
};
} // namespace brennix::ui::widgets
