#include "panels/OscCard.h"

#include "processor/BrennixAudioProcessor.h"

namespace brennix::ui::widgets
{
OscCard::OscCard (BrennixAudioProcessor& processor, int oscIndex)
    : PlaceholderPanel ("OSC " + juce::String (oscIndex), brennix::ui::SurfaceKind::card, false)
{
    juce::ignoreUnused (processor);
}

OscCard::~OscCard() = default;
} // namespace brennix::ui::widgets
