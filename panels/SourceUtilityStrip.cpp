#include "panels/SourceUtilityStrip.h"

#include "processor/BrennixAudioProcessor.h"

namespace brennix::ui::widgets
{
SourceUtilityStrip::SourceUtilityStrip (BrennixAudioProcessor& processor)
    : PlaceholderPanel ("SUB / NOISE", brennix::ui::SurfaceKind::card, false)
{
    juce::ignoreUnused (processor);
}

SourceUtilityStrip::~SourceUtilityStrip() = default;
} // namespace brennix::ui::widgets
