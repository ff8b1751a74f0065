#pragma once

#include "editor/PlaceholderPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class BrennixAudioProcessor;

namespace brennix::ui::widgets
{
// The performance page over the main page; calls onClose from its close button.
// Stands in until the real page lands: a framed surface with its caption.
class PlayOverlay : public brennix::ui::PlaceholderPanel
{
public:
    explicit PlayOverlay (BrennixAudioProcessor& processor);
    ~PlayOverlay() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayOverlay)
};
} // namespace brennix::ui::widgets
