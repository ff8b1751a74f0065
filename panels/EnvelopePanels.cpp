#include "panels/EnvelopePanels.h"

#include "processor/BrennixAudioProcessor.h"

namespace brennix::ui::widgets
{
AmpEnvelopePanel::AmpEnvelopePanel (juce::AudioProcessorValueTreeState& state)
    : PlaceholderPanel ("AMP ENV", brennix::ui::SurfaceKind::card, false)
{
    juce::ignoreUnused (state);
}

AmpEnvelopePanel::~AmpEnvelopePanel() = default;
} // namespace brennix::ui::widgets
