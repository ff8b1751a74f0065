#pragma once

#include "uicore/ChipButtons.h"
#include "uicore/PostedParameterListener.h"
#include "editor/PresetNavStrip.h"

#include "processor/BrennixAudioProcessor.h"

#include <functional>
#include <memory>
#include <vector>

namespace brennix::ui
{
// The editor's top bar: logo and product word, the preset strip, the octave stepper, the
// glide chip, the legato toggle, the tempo readout, the master chip with the output meter
// and the workflow and settings buttons. The editor drives it from its 20 Hz timer.
class Header : public juce::Component
{
public:
    explicit Header (BrennixAudioProcessor& processor);
    ~Header() override;

    std::function<void()> onPreviousPreset, onNextPreset, onBrowsePresets, onWorkflowMenu, onOpenSettings;

    // The processor's peak level; repaints only the master column, and only on change.
    void setOutputLevel (float db);
    float getOutputLevel() const noexcept { return outputLevelDb; }

    // Reads the tempo and the sync state; repaints only what changed.
    void refreshSyncDisplay();

    void setPresetPosition (int index, int count);
    // The stored name; modified adds the unsaved marker to what the strip shows.
    void setPresetName (const juce::String& name, bool modified = false);

    // What the header shows of the preset.
    int getPresetIndex() const noexcept { return presetStrip.getPresetIndex(); }
    int getPresetCount() const noexcept { return presetStrip.getPresetCount(); }
    juce::String getPresetName() const { return presetStrip.getPresetName(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    // A value shown as a chip and changed by dragging it up or down.
    class HeaderValueChip : public juce::Slider
    {
    public:
        HeaderValueChip();

        // An empty function installs the default: the value with two decimals.
        void setFormatter (std::function<juce::String (double)> newFormatter);
        juce::String getShownText() const { return formatter (getValue()); }

        juce::String label;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void paint (juce::Graphics& g) override;

    private:
        std::function<juce::String (double)> formatter;
        bool hovered = false, pressed = false;
    };

    class StepChip : public primitives::canonical::LabeledChipButton
    {
    public:
        explicit StepChip (const juce::String& caption);
    };

    class LegatoButton : public juce::Button
    {
    public:
        LegatoButton();

    protected:
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    // The tempo for synced modulation; a double-click opens a field to type it.
    class TransportBpmDisplay : public juce::Component,
                                public juce::SettableTooltipClient
    {
    public:
        explicit TransportBpmDisplay (juce::AudioProcessorValueTreeState& state);
        ~TransportBpmDisplay() override;

        // Stores what the readout shows; repaints only when the text or the sync tint changes.
        void setTempo (double newBpm, bool newSyncOn);

        double getBpm() const noexcept { return bpm; }
        bool isSyncOn() const noexcept { return syncOn; }
        juce::String getShownText() const;
        juce::TextEditor* getEditor() const noexcept { return editor.get(); }

        void beginEdit();
        void finishEdit (bool apply);

        void mouseDoubleClick (const juce::MouseEvent&) override;
        void paint (juce::Graphics& g) override;
        void resized() override;
        void focusGained (FocusChangeType) override;
        void focusLost (FocusChangeType) override;
        void focusOfChildComponentChanged (FocusChangeType) override;

    private:
        void closeEditor();

        juce::AudioProcessorValueTreeState& state;
        double bpm = 120.0;
        bool syncOn = false;
        std::unique_ptr<juce::TextEditor> editor;
        // A closed field is destroyed on a later turn of the message loop: its callbacks
        // arrive through posted messages and may be running when it closes.
        std::unique_ptr<juce::TextEditor> retiredEditor;
    };

    class WorkflowButton : public primitives::canonical::IconButton
    {
    public:
        WorkflowButton();
    };

    class SettingsButton : public primitives::canonical::IconButton
    {
    public:
        SettingsButton();
    };

private:
    void stepOctave (int delta);

    BrennixAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& state;

public:
    widgets::PresetNavStrip presetStrip;
    StepChip octaveDown { "-" }, octaveUp { "+" };
    HeaderValueChip octaveChip, glideChip;
    LegatoButton legatoButton;
    TransportBpmDisplay bpmDisplay;
    HeaderValueChip masterChip;
    WorkflowButton workflowButton;
    SettingsButton settingsButton;

private:
    float outputLevelDb = -120.0f;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> legatoAttachment;
    // "octave" repaints the header; "lfo1Sync" and "lfoSyncBpm" refresh the readout.
    std::unique_ptr<PostedParameterListener> octaveListener;
    std::unique_ptr<PostedParameterListener> syncListener;
    std::vector<int> separatorXs;
    // The icon at the size the screen last showed it.
    juce::Image scaledLogo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};

// True when "lfo1Sync" is a choice parameter set to anything but its first item.
bool isLfoSyncOn (juce::AudioProcessorValueTreeState& state);

// The octave chip's text: the current "octave" item ("-2" .. "+2"), "0" when there is none.
juce::String formatOctaveChip (juce::AudioProcessorValueTreeState& state);

// "−∞ dB" at or below -59.5, else the level with one decimal and " dB".
juce::String formatMasterChip (double db);

void paintMoreIcon (juce::Graphics& g, const juce::Rectangle<float>& bounds, juce::Colour colour);
void paintGearIcon (juce::Graphics& g, const juce::Rectangle<float>& bounds, juce::Colour colour);
} // namespace brennix::ui
