#include "panels/DetuneBar.h"

#include "processor/BrennixAudioProcessor.h"

namespace brennix::ui::widgets
{
DetuneBar::DetuneBar (juce::AudioProcessorValueTreeState& state)
    : PlaceholderPanel ("OSC LINK", brennix::ui::SurfaceKind::card, false)
{
    juce::ignoreUnused (state);
}

DetuneBar::~DetuneBar() = default;
} // namespace brennix::ui::widgets
