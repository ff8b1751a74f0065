#pragma once

#include "editor/PlaceholderPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class BrennixAudioProcessor;

namespace brennix::ui::widgets
{
// The modulation matrix page over the lower part of the main page; calls onClose from its close button.
// Stands in until the real page lands: a framed surface with its caption.
class MatrixSlideOut : public brennix::ui::PlaceholderPanel
{
public:
    explicit MatrixSlideOut (BrennixAudioProcessor& processor);
    ~MatrixSlideOut() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixSlideOut)
};
} // namespace brennix::ui::widgets
