#pragma once

#include "editor/PlaceholderPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class BrennixAudioProcessor;

namespace brennix::ui::widgets
{
// The sub oscillator and the noise source, side by side.
// Stands in until the real card lands: a framed surface with its caption.
class SourceUtilityStrip : public brennix::ui::PlaceholderPanel
{
public:
    explicit SourceUtilityStrip (BrennixAudioProcessor& processor);
    ~SourceUtilityStrip() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceUtilityStrip)
};
} // namespace brennix::ui::widgets
