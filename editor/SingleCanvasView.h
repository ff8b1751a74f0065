/*
 * Declares the main synthesis page component, which owns its eight cards and gives callers
 * references to each of them.
 */
#pragma once

#include "panels/DetuneBar.h"
#include "panels/DriveCard.h"
#include "panels/EnvelopePanels.h"
#include "panels/LfoCard.h"
#include "panels/OscCard.h"
#include "panels/SourceUtilityStrip.h"
#include "panels/VoiceFilterPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Declared in the global namespace, outside brennix::ui::views, to match where the processor class
// lives.
class BrennixAudioProcessor;

namespace brennix::ui::views
{
// The main synthesis page: the eight cards of the voice on the layout grid in two rows,
// between the header and the footer (layout::pageBounds).
class SingleCanvasView : public juce::Component
{
public:
    // The view keeps a reference to the processor, so the processor must outlive it.
    explicit SingleCanvasView (BrennixAudioProcessor& processor);
    ~SingleCanvasView() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The getters dereference without a check; the constructor makes every card and the view holds
    // each one until it is destroyed, so the references stay valid while the view lives.
    widgets::OscCard& getOsc1Card() noexcept { return *osc1Card; }
    widgets::OscCard& getOsc2Card() noexcept { return *osc2Card; }
    widgets::DetuneBar& getDetuneBar() noexcept { return *detuneBar; }
    widgets::SourceUtilityStrip& getSourceUtilityStrip() noexcept { return *sourceUtilityStrip; }
    widgets::VoiceFilterPanel& getVoiceFilterPanel() noexcept { return *voiceFilterPanel; }
    widgets::AmpEnvelopePanel& getAmpEnvelopePanel() noexcept { return *ampEnvelopePanel; }
    widgets::DriveCard& getDriveCard() noexcept { return *driveCard; }
    widgets::LfoCard& getLfoCard() noexcept { return *lfoCard; }

private:
    BrennixAudioProcessor& processor;
    std::unique_ptr<widgets::OscCard> osc1Card;
    std::unique_ptr<widgets::OscCard> osc2Card;
    std::unique_ptr<widgets::DetuneBar> detuneBar;
    std::unique_ptr<widgets::SourceUtilityStrip> sourceUtilityStrip;
    std::unique_ptr<widgets::VoiceFilterPanel> voiceFilterPanel;
    std::unique_ptr<widgets::AmpEnvelopePanel> ampEnvelopePanel;
    std::unique_ptr<widgets::DriveCard> driveCard;
    std::unique_ptr<widgets::LfoCard> lfoCard;

    // Copying is disabled, and the leak detector reports any views still alive at shutdown.
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleCanvasView)
};
} // namespace brennix::ui::views
