/*
 * Builds the main synthesis page. The constructor creates the eight cards, each bound to the
 * processor, its parameter tree or both, and makes them children. paint fills the ground colour.
 * resized places the cards at fixed sizes in two rows of the layout grid, starting from an origin
 * snapped to an 8-unit step.
 */
#include "editor/SingleCanvasView.h"

#include "uicore/Layout.h"
#include "uicore/ThemePalette.h"
#include "processor/BrennixAudioProcessor.h"

namespace brennix::ui::views
{
namespace
{
// The step of the layout grid the page's origin snaps to.
constexpr int snapStep = 8;
} // namespace

SingleCanvasView::SingleCanvasView (BrennixAudioProcessor& p) : processor (p)
{
    // The tree is fetched once and passed to the cards that bind parameters directly; the
    // oscillator cards and the utility strip take the processor itself.
    auto& state = processor.getParameterTree();

    osc1Card = std::make_unique<widgets::OscCard> (processor, 1);
    osc2Card = std::make_unique<widgets::OscCard> (processor, 2);
    detuneBar = std::make_unique<widgets::DetuneBar> (state);
    sourceUtilityStrip = std::make_unique<widgets::SourceUtilityStrip> (processor);
    voiceFilterPanel = std::make_unique<widgets::VoiceFilterPanel> (state, processor);
    ampEnvelopePanel = std::make_unique<widgets::AmpEnvelopePanel> (state);
    driveCard = std::make_unique<widgets::DriveCard> (state, processor);
    lfoCard = std::make_unique<widgets::LfoCard> (state, processor);

    // The casts give every element one type, so the braced list can be deduced as a list of
    // Component pointers.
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
    const auto snap = [] (int v) { return (v / snapStep) * snapStep; };
    // Integer division rounds toward zero, so a bound at 13 snaps to 8 and one at 7 snaps to 0.
    const auto bounds = getLocalBounds();
    const auto x = snap (bounds.getX()), y = snap (bounds.getY());
    // A page narrower or lower than one step returns early and leaves the cards where they were.
    if (snap (bounds.getWidth()) < 1 || snap (bounds.getHeight()) < 1)
        return;

    // Each card spans whole cells of the layout grid: three rows high, two rows of cards.
    using layout::columnX, layout::cellSpan;
    constexpr int cardHeight = cellSpan (3), row2 = layout::rowY (3);

    // Row one spans 4, 2, 4 and 2 columns, and row two spans 5, 3, 2 and 2, so both rows fill
    // columns 0 to 11 and end on the same edge.
    osc1Card->setBounds (x + columnX (0), y, cellSpan (4), cardHeight);
    detuneBar->setBounds (x + columnX (4), y, cellSpan (2), cardHeight);
    osc2Card->setBounds (x + columnX (6), y, cellSpan (4), cardHeight);
    sourceUtilityStrip->setBounds (x + columnX (10), y, cellSpan (2), cardHeight);
    voiceFilterPanel->setBounds (x + columnX (0), y + row2, cellSpan (5), cardHeight);
    ampEnvelopePanel->setBounds (x + columnX (5), y + row2, cellSpan (3), cardHeight);
    driveCard->setBounds (x + columnX (8), y + row2, cellSpan (2), cardHeight);
    lfoCard->setBounds (x + columnX (10), y + row2, cellSpan (2), cardHeight);
}
} // namespace brennix::ui::views
