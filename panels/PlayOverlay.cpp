#include "panels/PlayOverlay.h"

#include "processor/BrennixAudioProcessor.h"

namespace brennix::ui::widgets
{
PlayOverlay::PlayOverlay (BrennixAudioProcessor& processor)
    : PlaceholderPanel ("PERFORM", brennix::ui::SurfaceKind::page, true)
{
    juce::ignoreUnused (processor);
}

PlayOverlay::~PlayOverlay() = default;
} // namespace brennix::ui::widgets
