#include "panels/DriveCard.h"

#include "processor/BrennixAudioProcessor.h"

namespace brennix::ui::widgets
{
DriveCard::DriveCard (juce::AudioProcessorValueTreeState& state, BrennixAudioProcessor& processor)
    : PlaceholderPanel ("DRIVE", brennix::ui::SurfaceKind::card, false)
{
    juce::ignoreUnused (state, processor);
}

DriveCard::~DriveCard() = default;
} // namespace brennix::ui::widgets
