#include "panels/FxSlideOut.h"

#include "processor/BrennixAudioProcessor.h"

namespace brennix::ui::widgets
{
FxSlideOut::FxSlideOut (BrennixAudioProcessor& processor)
    : PlaceholderPanel ("FX", brennix::ui::SurfaceKind::page, true)
{
    juce::ignoreUnused (processor);
}

FxSlideOut::~FxSlideOut() = default;
} // namespace brennix::ui::widgets
