#pragma once

#include "panels/KnobBuilder.h"
#include "panels/PanelEnableButton.h"
#include "processor/ValueTexts.h"
#include "widgetkit/BypassablePanel.h"
#include "widgetkit/ChoiceDropdown.h"
#include "widgetkit/FieldBox.h"
#include "widgetkit/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

class BrennixAudioProcessor;

namespace brennix::ui::widgets
{
// The value texts of the effect cards, each from the parameter's real value; the
// parameters report the same texts to hosts.
using valuetext::EffectFormat;
using valuetext::percentText;

// What one effect card shows: its title, its enable switch, its drop-downs, its knobs
// and which of the three layouts arranges them. The six cards differ only in this.
struct EffectCardSpec
{
    enum class Layout
    {
        modeBoxAbove,   // one full-width mode box over four knobs
        bandModeBoxes,  // the band mode boxes side by side over the knob row
        knobsOnly       // the knob row right under the header
    };

    struct Choice
    {
        const char* parameterId;
        const char* caption;     // the drop-down's accessible caption
        const char* boxCaption;  // the caption above it
    };

    const char* title;
    const char* enableParameterId;
    const char* enableTitle;
    const char* enableHelpText;
    std::vector<Choice> choices;
    std::vector<KnobSpec> knobs;
    Layout layout;
};

// One effect stage on a bypassable card: an ON/OFF chip in the header that dims the
// card while the stage is off, optional mode drop-downs in caption boxes, and a row of
// small knobs bound to the stage's parameters; some knobs are modulation destinations.
// Everything it shows comes from the parameters.
class EffectCard : public lustav::widgets::BypassablePanel
{
public:
    static constexpr int knobWidth = 44;
    static constexpr int knobHeight = 96;
    static constexpr int knobGap = 8;

    // The processor serves only the modulation wiring of the knobs.
    EffectCard (juce::AudioProcessorValueTreeState& state, BrennixAudioProcessor& processor, EffectCardSpec spec);

    const EffectCardSpec& getSpec() const noexcept { return spec; }
    PanelEnableButton& getEnableButton() noexcept { return enableButton; }

    int getNumKnobs() const noexcept { return (int) knobs.size(); }
    lustav::widgets::Knob& getKnob (int index) const { return *knobs[(size_t) index]; }
    // The knob bound to the parameter; nullptr when the card has none.
    lustav::widgets::Knob* findKnob (const juce::String& parameterId) const;

    int getNumModeBoxes() const noexcept { return (int) modeBoxes.size(); }
    lustav::widgets::FieldBox& getModeBox (int index) const { return *modeBoxes[(size_t) index]; }
    lustav::widgets::ChoiceDropdown& getModeDropdown (int index) const { return *modeDropdowns[(size_t) index]; }

    void resized() override;

    // The value texts, also under the names the other cards use.
    static juce::String formatBits (double v) { return EffectFormat::bits (v); }
    static juce::String formatFrequency (double v) { return EffectFormat::frequency (v); }
    static juce::String formatTime (double v) { return EffectFormat::time (v); }
    static juce::String formatRate (double v) { return EffectFormat::rate (v); }
    static juce::String formatHertz (double v) { return EffectFormat::hertz (v); }
    static juce::String formatMilliseconds (double v) { return EffectFormat::milliseconds (v); }
    static juce::String formatDecibels (double v) { return EffectFormat::decibels (v); }
    static juce::String formatPercent (double v) { return EffectFormat::percent (v); }

private:
    // Lays the knobs out in a row of at most rowWidth, centred in the content width.
    void layoutKnobRow (juce::Rectangle<int> area, int top, int heightLeft);

    const EffectCardSpec spec;
    PanelEnableButton enableButton;
    std::vector<std::unique_ptr<lustav::widgets::ChoiceDropdown>> modeDropdowns;
    std::vector<std::unique_ptr<lustav::widgets::FieldBox>> modeBoxes;
    std::vector<std::unique_ptr<lustav::widgets::Knob>> knobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectCard)
};

// The six cards of the effects page: the voice's multiband drive, modulation effects
// and post equaliser, and the master delay, plate reverb and bit crusher.
class MultibandDriveCard : public EffectCard
{
public:
    MultibandDriveCard (juce::AudioProcessorValueTreeState& state, BrennixAudioProcessor& processor);
    static EffectCardSpec makeSpec();
};

class ModFxCard : public EffectCard
{
public:
    ModFxCard (juce::AudioProcessorValueTreeState& state, BrennixAudioProcessor& processor);
    static EffectCardSpec makeSpec();
};

class PostEqCard : public EffectCard
{
public:
    PostEqCard (juce::AudioProcessorValueTreeState& state, BrennixAudioProcessor& processor);
    static EffectCardSpec makeSpec();
};

class DelayCard : public EffectCard
{
public:
    DelayCard (juce::AudioProcessorValueTreeState& state, BrennixAudioProcessor& processor);
    static EffectCardSpec makeSpec();
};

class ReverbCard : public EffectCard
{
public:
    ReverbCard (juce::AudioProcessorValueTreeState& state, BrennixAudioProcessor& processor);
    static EffectCardSpec makeSpec();
};

class BitCrushCard : public EffectCard
{
public:
    BitCrushCard (juce::AudioProcessorValueTreeState& state, BrennixAudioProcessor& processor);
    static EffectCardSpec makeSpec();
};
} // namespace brennix::ui::widgets
