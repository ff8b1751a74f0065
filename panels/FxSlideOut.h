#pragma once

#include "panels/EffectCards.h"
#include "widgetkit/SectionFrame.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class BrennixAudioProcessor;

namespace brennix::ui::widgets
{
// The effects page over the main page: the six effect cards in two captioned groups of
// three, "VOICE" (inside the voice) over "MASTER" (after it), under the title "FX", with
// a close button that calls onClose.
//
// The page lies over the main page, so it takes every click that lands on it (a gap
// between cards, a caption, the title): nothing falls through to a hidden knob below.
class FxSlideOut : public lustav::widgets::SectionFrame
{
public:
    explicit FxSlideOut (BrennixAudioProcessor& processor);
    ~FxSlideOut() override;

    std::function<void()> onClose;

    MultibandDriveCard& getMultibandDriveCard() const noexcept { return *multibandDriveCard; }
    ModFxCard& getModFxCard() const noexcept { return *modFxCard; }
    PostEqCard& getPostEqCard() const noexcept { return *postEqCard; }
    DelayCard& getDelayCard() const noexcept { return *delayCard; }
    ReverbCard& getReverbCard() const noexcept { return *reverbCard; }
    BitCrushCard& getBitCrushCard() const noexcept { return *bitCrushCard; }

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getVoiceCaption() noexcept { return voiceCaption; }
    juce::Label& getMasterCaption() noexcept { return masterCaption; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    BrennixAudioProcessor& processor;
    juce::Label titleLabel;
    juce::Label voiceCaption;
    juce::Label masterCaption;
    juce::TextButton closeButton;
    std::unique_ptr<MultibandDriveCard> multibandDriveCard;
    std::unique_ptr<ModFxCard> modFxCard;
    std::unique_ptr<PostEqCard> postEqCard;
    std::unique_ptr<DelayCard> delayCard;
    std::unique_ptr<ReverbCard> reverbCard;
    std::unique_ptr<BitCrushCard> bitCrushCard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxSlideOut)
};
} // namespace brennix::ui::widgets
