#include "panels/LfoCard.h"

#include "processor/BrennixAudioProcessor.h"

namespace brennix::ui::widgets
{
LfoCard::LfoCard (juce::AudioProcessorValueTreeState& state, BrennixAudioProcessor& processor)
    : PlaceholderPanel ("LFO", brennix::ui::SurfaceKind::card, false)
{
    juce::ignoreUnused (state, processor);
}

LfoCard::~LfoCard() = default;
} // namespace brennix::ui::widgets
