#pragma once

#include "editor/PlaceholderPanel.h"
#include "panels/EffectCards.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class BrennixAudioProcessor;

namespace brennix::ui::widgets
{
// The effects page over the main page; calls onClose from its close button. Holds the
// six effect cards, the voice's three over the master's three, inside the interim page
// frame until the page's own frame lands.
class FxSlideOut : public brennix::ui::PlaceholderPanel
{
public:
    explicit FxSlideOut (BrennixAudioProcessor& processor);
    ~FxSlideOut() override;

    MultibandDriveCard& getMultibandDriveCard() const noexcept { return *multibandDriveCard; }
    ModFxCard& getModFxCard() const noexcept { return *modFxCard; }
    PostEqCard& getPostEqCard() const noexcept { return *postEqCard; }
    DelayCard& getDelayCard() const noexcept { return *delayCard; }
    ReverbCard& getReverbCard() const noexcept { return *reverbCard; }
    BitCrushCard& getBitCrushCard() const noexcept { return *bitCrushCard; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::unique_ptr<MultibandDriveCard> multibandDriveCard;
    std::unique_ptr<ModFxCard> modFxCard;
    std::unique_ptr<PostEqCard> postEqCard;
    std::unique_ptr<DelayCard> delayCard;
    std::unique_ptr<ReverbCard> reverbCard;
    std::unique_ptr<BitCrushCard> bitCrushCard;
    juce::Rectangle<int> voiceCaptionArea, masterCaptionArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxSlideOut)
};
} // namespace brennix::ui::widgets
