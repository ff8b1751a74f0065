#include "panels/FxSlideOut.h"

#include "editor/TextStyles.h"
#include "editor/ThemePalette.h"
#include "processor/BrennixAudioProcessor.h"

namespace brennix::ui::widgets
{
FxSlideOut::FxSlideOut (BrennixAudioProcessor& processor)
    : PlaceholderPanel ("FX", brennix::ui::SurfaceKind::page, true)
{
    auto& state = processor.getParameterTree();
    multibandDriveCard = std::make_unique<MultibandDriveCard> (state, processor);
    modFxCard = std::make_unique<ModFxCard> (state, processor);
    postEqCard = std::make_unique<PostEqCard> (state, processor);
    delayCard = std::make_unique<DelayCard> (state, processor);
    reverbCard = std::make_unique<ReverbCard> (state, processor);
    bitCrushCard = std::make_unique<BitCrushCard> (state, processor);

    for (juce::Component* card : { (juce::Component*) multibandDriveCard.get(), (juce::Component*) modFxCard.get(),
                                   (juce::Component*) postEqCard.get(), (juce::Component*) delayCard.get(),
                                   (juce::Component*) reverbCard.get(), (juce::Component*) bitCrushCard.get() })
        addAndMakeVisible (card);
}

FxSlideOut::~FxSlideOut()
{
    bitCrushCard.reset();
    reverbCard.reset();
    delayCard.reset();
    postEqCard.reset();
    modFxCard.reset();
    multibandDriveCard.reset();
}

void FxSlideOut::paint (juce::Graphics& g)
{
    PlaceholderPanel::paint (g);
    drawStyledText (g, 6, "VOICE", voiceCaptionArea, ThemePalette::textSecondary, juce::Justification::centredLeft);
    drawStyledText (g, 6, "MASTER", masterCaptionArea, ThemePalette::textSecondary, juce::Justification::centredLeft);
}

void FxSlideOut::resized()
{
    PlaceholderPanel::resized();
    if (bitCrushCard == nullptr)
        return;

    // A title row, then each group: its caption, and three cards side by side with
    // 8-px gaps, at most 248 high.
    constexpr int gap = 8, captionHeight = 22, maxCardHeight = 248, groupGap = 16;
    auto content = getLocalBounds().reduced (16);
    content.removeFromTop (juce::jmin (44, content.getHeight()));
    content.removeFromTop (juce::jmin (gap, content.getHeight()));

    const auto layGroup = [&] (juce::Rectangle<int>& captionArea, std::initializer_list<juce::Component*> cards)
    {
        captionArea = content.removeFromTop (juce::jmin (captionHeight, content.getHeight()));
        content.removeFromTop (juce::jmin (gap, content.getHeight()));
        const auto cardW = (content.getWidth() - 2 * gap) / 3;
        auto row = content.removeFromTop (juce::jmin (maxCardHeight, content.getHeight()));
        auto index = 0;
        for (auto* card : cards)
        {
            if (index++ < 2)
            {
                card->setBounds (row.removeFromLeft (juce::jmax (0, juce::jmin (cardW, row.getWidth()))));
                row.removeFromLeft (juce::jmin (gap, row.getWidth()));
            }
            else
            {
                card->setBounds (row);
            }
        }
        content.removeFromTop (juce::jmin (groupGap, content.getHeight()));
    };

    layGroup (voiceCaptionArea, { multibandDriveCard.get(), modFxCard.get(), postEqCard.get() });
    layGroup (masterCaptionArea, { delayCard.get(), reverbCard.get(), bitCrushCard.get() });
}
} // namespace brennix::ui::widgets
