#pragma once

#include "processor/ValueTexts.h"
#include "uicore/PostedParameterListener.h"
#include "widgetkit/ChoiceDropdown.h"
#include "widgetkit/FieldBox.h"
#include "widgetkit/Knob.h"
#include "widgetkit/SectionFrame.h"
#include "widgetkit/SectionTitle.h"
#include "widgetkit/SegmentField.h"
#include "widgetkit/SegmentedControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace brennix::ui::hidden
{
// Appends a submenu with one item per choice of the parameter (the current one ticked)
// under "<title>  ·  <current choice>"; choosing an item writes it as one gesture, even
// when it is the ticked one. A parameter that is not a choice adds nothing.
void addChoiceSubmenu (juce::PopupMenu& menu, juce::AudioProcessorValueTreeState& state,
                       const juce::String& parameterId, const juce::String& title);

// Item `index` of a choice parameter of n > 1 items as one gesture; nothing otherwise.
void selectChoiceItem (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, int index);
} // namespace brennix::ui::hidden

namespace brennix::ui::widgets
{
// "+12", "-7", "0": n with the minus (ASCII or U+2212) and, when wanted, a plus for n > 0.
using valuetext::formatSignedInteger;

// OSC LINK: how oscillator 2 relates to oscillator 1 (detune, phase offset), the shared
// drift and the stereo width. The detune is edited in cents or in hertz as "detuneMode"
// says; a user's switch of the unit rebinds the DETUNE knob and converts the offset so
// that the pitch difference at A4 stays the same. A change of the unit that comes with a
// whole state (a preset, a host state, a compare slot, undo, redo, a morph) only rebinds:
// that state brought both detune values of its own.
class DetuneBar : public lustav::widgets::SectionFrame
{
public:
    explicit DetuneBar (juce::AudioProcessorValueTreeState& state);
    ~DetuneBar() override;

    static juce::String formatCentsDetune (double v);   // "+12 ct"
    static juce::String formatHertzDetune (double v);   // "+1.5 Hz", "0.0 Hz"
    static juce::String formatPhaseDegrees (double v);  // "+90°"
    static juce::String formatPercent (double v);       // "35%"

    // Binds the DETUNE knob to the parameter "detuneMode" names; with convertValue, a
    // change of the bound parameter first carries the offset over to the new one.
    void syncDetuneBinding (bool convertValue);

    const juce::String& getBoundDetuneId() const noexcept { return boundDetuneId; }
    lustav::widgets::Knob& getDetuneKnob() noexcept { return *detuneKnob; }
    lustav::widgets::Knob& getPhaseKnob() noexcept { return *phaseKnob; }
    lustav::widgets::Knob& getDriftKnob() noexcept { return *driftKnob; }
    lustav::widgets::Knob& getStereoKnob() noexcept { return *stereoKnob; }
    lustav::widgets::SegmentedControl* getUnitSwitch() noexcept { return detuneUnitSwitch.get(); }
    lustav::widgets::SegmentField* getUnitField() noexcept { return detuneUnitField.get(); }
    lustav::widgets::FieldBox& getPhaseModeField() noexcept { return *phaseModeField; }
    lustav::widgets::ChoiceDropdown& getPhaseModeDropdown() noexcept { return *phaseModeDropdown; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::AudioProcessorValueTreeState& apvts;
    std::unique_ptr<lustav::widgets::SectionTitle> title;
    std::unique_ptr<lustav::widgets::Knob> detuneKnob, phaseKnob, driftKnob, stereoKnob;
    std::unique_ptr<lustav::widgets::SegmentedControl> detuneUnitSwitch;
    std::unique_ptr<lustav::widgets::SegmentField> detuneUnitField;
    std::unique_ptr<lustav::widgets::ChoiceDropdown> phaseModeDropdown;
    std::unique_ptr<lustav::widgets::FieldBox> phaseModeField;
    juce::String boundDetuneId;
    std::unique_ptr<PostedParameterListener> modeListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetuneBar)
};
} // namespace brennix::ui::widgets
