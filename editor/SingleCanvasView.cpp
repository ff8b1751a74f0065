#include "editor/SingleCanvasView.h"

#include "uicore/ThemePalette.h"
#include "processor/BrennixAudioProcessor.h"

namespace brennix::ui::views
{
SingleCanvasView::SingleCanvasView (BrennixAudioProcessor& p) : processor (p)
{
    auto& state = processor.getParameterTree();

    osc1Card = std::make_unique<widgets::OscCard> (processor, 1);
    osc2Card = std::make_unique<widgets::OscCard> (processor, 2);
    detuneBar = std::make_unique<widgets::DetuneBar> (state);
    sourceUtilityStrip = std::make_unique<widgets::SourceUtilityStrip> (processor);
    voiceFilterPanel = std::make_unique<widgets::VoiceFilterPanel> (state, processor);
    ampEnvelopePanel = std::make_unique<widgets::AmpEnvelopePanel> (state);
    driveCard = std::make_unique<widgets::DriveCard> (state, processor);
    lfoCard = std::make_unique<widgets::LfoCard> (state, processor);

    for (juce::Component* card : { (juce::Component*) osc1Card.get(), (juce::Component*) osc2Card.get(),
                                   (juce::Component*) detuneBar.get(), (juce::Component*) sourceUtilityStrip.get(),
                                   (juce::Component*) voiceFilterPanel.get(), (juce::Component*) ampEnvelopePanel.get(),
                                   (juce::Component*) driveCard.get(), (juce::Component*) lfoCard.get() })
        addAndMakeVisible (card);
}

SingleCanvasView::~SingleCanvasView() = default;

void SingleCanvasView::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::bgGround);
}

void SingleCanvasView::resized()
{
    // The grid sits on an origin snapped to the 8-unit layout grid; the card sizes are
    // fixed, whatever the page's size.
    const auto snap = [] (int v) { return (v / 8) * 8; };
    const auto bounds = getLocalBounds();
    const auto x = snap (bounds.getX()), y = snap (bounds.getY());
    if (snap (bounds.getWidth()) < 1 || snap (bounds.getHeight()) < 1)
        return;

    constexpr int cardHeight = 312, row2 = 324;

    osc1Card->setBounds (x + 0, y, 420, cardHeight);
    detuneBar->setBounds (x + 432, y, 204, cardHeight);
    osc2Card->setBounds (x + 648, y, 420, cardHeight);
    sourceUtilityStrip->setBounds (x + 1080, y, 204, cardHeight);
    voiceFilterPanel->setBounds (x + 0, y + row2, 528, cardHeight);
    ampEnvelopePanel->setBounds (x + 540, y + row2, 312, cardHeight);
    driveCard->setBounds (x + 864, y + row2, 204, cardHeight);
    lfoCard->setBounds (x + 1080, y + row2, 204, cardHeight);
}
} // namespace brennix::ui::views
