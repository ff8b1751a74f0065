#pragma once

#include "uicore/PostedParameterListener.h"
#include "panels/KnobBuilder.h"
#include "panels/PanelEnableButton.h"
#include "panels/Visualiser.h"
#include "widgetkit/BypassablePanel.h"
#include "widgetkit/ChoiceDropdown.h"
#include "widgetkit/FieldBox.h"
#include "widgetkit/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class BrennixAudioProcessor;

namespace brennix::ui::widgets
{
// The transfer curve of the drive at its mode and amount, with the amount as a dB
// readout that turns to the warning colour above 12 dB. Dragging up or down moves the
// amount (200 px for the whole range); a double click opens a field to type it.
class DriveThumbnail : public Visualiser
{
public:
    static constexpr int curvePoints = 96;
    static constexpr float warnAboveDb = 12.0f;

    explicit DriveThumbnail (juce::AudioProcessorValueTreeState& state);
    ~DriveThumbnail() override;

    // The curve as drawn inside the inner area (the local bounds less 4 px a side).
    juce::Path buildCurvePath() const;
    // Where the readout sits for the current amount.
    juce::Rectangle<float> readoutBounds() const;
    juce::String readoutText() const;

    // The typed-value field; nullptr while not typing.
    juce::TextEditor* getValueEditor() const noexcept { return editor.get(); }
    void showValueEditor();
    // Return and focus loss commit the typed number (0 when the text starts with none),
    // clamped to the amount's range, as one change gesture; Escape leaves the amount.
    void commitTypedValue();
    void onEditorCommit() { commitTypedValue(); }
    void onEditorCancel();

    void paint (juce::Graphics&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    float driveDb() const;
    int driveMode() const;
    // Takes the field off the screen now and deletes it once the callback that asked
    // for it has returned.
    void dismissEditor();

    juce::AudioProcessorValueTreeState& apvts;
    juce::RangedAudioParameter* driveParam;
    juce::RangedAudioParameter* modeParam;
    std::unique_ptr<juce::TextEditor> editor;

    // A click anywhere outside the open field commits it, as focus loss does. A click on
    // the card or the page around it does not take the keyboard focus from the field (the
    // framework keeps the focus with a focused descendant of what was clicked), so the
    // field watches the desktop's mouse presses while it is open.
    struct OutsideClickWatcher : juce::MouseListener
    {
        explicit OutsideClickWatcher (DriveThumbnail& t) : thumbnail (t) {}
        void mouseDown (const juce::MouseEvent& e) override;
        DriveThumbnail& thumbnail;
    };
    OutsideClickWatcher outsideClickWatcher { *this };

    // After the field, so the listener is removed before an open field is destroyed.
    PostedParameterListener listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveThumbnail)
};

// What one drive card edits: its title, its mode parameter and its knobs.
struct DriveCardConfig
{
    juce::String title, modeCaption, modeParameterId;
    KnobSpec amount, mix, feedback;
};

// The voice drive's card: on/off, mode and amount beside the curve thumbnail. The drive
// stage has no switch of its own: its mix is the switch, so the chip reads ON while the
// mix is above 0 and writes 0 or 1 to it. The mix and feedback knobs are bound and wired
// but not shown.
class DriveCard : public lustav::widgets::BypassablePanel
{
public:
    // The processor serves only the modulation wiring of the knobs.
    DriveCard (juce::AudioProcessorValueTreeState& state, BrennixAudioProcessor& processor);

    static DriveCardConfig makeConfig();

    DriveThumbnail& getThumbnail() const noexcept { return *thumbnail; }
    PanelEnableButton& getEnableButton() const noexcept { return *enableButton; }
    lustav::widgets::ChoiceDropdown& getModeDropdown() const noexcept { return *modeDropdown; }
    lustav::widgets::FieldBox& getModeBox() const noexcept { return *modeBox; }
    lustav::widgets::Knob& getAmountKnob() const noexcept { return *amountKnob; }
    lustav::widgets::Knob& getMixKnob() const noexcept { return *mixKnob; }
    lustav::widgets::Knob& getFeedbackKnob() const noexcept { return *feedbackKnob; }

    void resized() override;

private:
    juce::AudioProcessorValueTreeState& apvts;
    const DriveCardConfig config;
    std::unique_ptr<DriveThumbnail> thumbnail;
    std::unique_ptr<PanelEnableButton> enableButton;
    std::unique_ptr<lustav::widgets::ChoiceDropdown> modeDropdown;
    std::unique_ptr<lustav::widgets::FieldBox> modeBox;
    std::unique_ptr<lustav::widgets::Knob> amountKnob, mixKnob, feedbackKnob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveCard)
};
} // namespace brennix::ui::widgets
