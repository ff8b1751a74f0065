#include "panels/VoiceFilterPanel.h"

#include "processor/BrennixAudioProcessor.h"

namespace brennix::ui::widgets
{
VoiceFilterPanel::VoiceFilterPanel (juce::AudioProcessorValueTreeState& state, BrennixAudioProcessor& processor)
    : PlaceholderPanel ("FILTER", brennix::ui::SurfaceKind::card, false)
{
    juce::ignoreUnused (state, processor);
}

VoiceFilterPanel::~VoiceFilterPanel() = default;
} // namespace brennix::ui::widgets
