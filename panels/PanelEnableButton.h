#pragma once

#include "uicore/ChipButtons.h"
#include "uicore/PostedParameterListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace brennix::ui::widgets
{
// The "ON"/"OFF" chip in the header of every bypassable card. A click switches the
// bound parameter as one change gesture; every change of the parameter, whoever makes
// it (this chip, a preset load, host automation from the audio thread), comes back on
// the message thread, sets the chip and reaches the card through onEnabledChanged.
//
// Usually the parameter is an on/off one (ON at 0.5 and above). A card whose stage has
// no switch of its own can bind a continuous parameter instead, read as ON while its
// real value is above a level: the drive card reads its mix that way, so the chip never
// shows OFF over a drive that sounds.
class PanelEnableButton : public primitives::canonical::LabeledChipButton
{
public:
    // A continuous parameter read as a switch: ON while the real value is above onAbove;
    // a click writes offValue or onValue (real values).
    struct LevelSwitch
    {
        float onAbove = 0.0f;
        float offValue = 0.0f;
        float onValue = 1.0f;
    };

    // Binds an on/off parameter. An ID the tree lacks, or one naming a parameter that is
    // not on/off, leaves a plain toggle that shows ON at first and writes nothing.
    PanelEnableButton (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                       const juce::String& title, const juce::String& helpText);

    // Binds any parameter of the tree through a level switch.
    PanelEnableButton (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                       const juce::String& title, const juce::String& helpText, LevelSwitch levelSwitch);

    ~PanelEnableButton() override;

    // Called on the message thread with the new state after each change of the
    // parameter; never at construction and never directly from a click (the click's own
    // write comes back through the parameter).
    std::function<void (bool)> onEnabledChanged;

    const juce::String& getParameterId() const noexcept { return parameterId; }
    bool isBound() const noexcept { return parameter != nullptr; }

    // Whether a real value of the bound parameter reads as ON.
    bool readsAsOn (float realValue) const noexcept;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    PanelEnableButton (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                       const juce::String& title, const juce::String& helpText,
                       std::optional<LevelSwitch> levelSwitch);

    void writeCurrentState();
    void parameterMoved (float realValue);

    juce::AudioProcessorValueTreeState& state;
    const juce::String parameterId;
    const std::optional<LevelSwitch> level;
    juce::RangedAudioParameter* parameter = nullptr;
    PostedParameterListener listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelEnableButton)
};
} // namespace brennix::ui::widgets
