#pragma once

#include "uicore/ChipButtons.h"
#include "editor/FooterMacros.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

namespace brennix::ui::widgets
{
// The editor's bottom bar: the MATRIX, PERFORM and FX page toggles, the four macro knobs,
// the MACROS toggle and the VOICE, AUDIO and STATUS read-outs. It only reports what the
// user does; the editor decides what a click or a macro drag means.
class StatusFooter : public juce::Component
{
public:
    using MacroGesture = brennix::ui::MacroGesture;

    // The parameter tree is accepted for symmetry with the other bars and not kept: the
    // editor applies the macros.
    explicit StatusFooter (juce::AudioProcessorValueTreeState& state);
    ~StatusFooter() override;

    std::function<void()> onToggleMatrix, onTogglePerform, onToggleFx;
    std::function<void (int slot, float value, MacroGesture gesture)> onMacroGesture;

    // Each stores its value and repaints only when it changed.
    void setCpuLoad (float percent);
    void setSampleRate (double hz);
    void setDirty (bool isDirty);
    void setVoiceText (const juce::String& text);
    void setMatrixActive (bool active);
    void setPerformActive (bool active);
    void setFxActive (bool active);

    float getMacroValue (int slot) const noexcept;
    int getActiveMacro() const noexcept { return activeMacro; }

    // The square of macro knob 0..3 in footer coordinates.
    juce::Rectangle<int> getMacroKnobBounds (int slot) const noexcept;

    // "44.1 kHz", "48 kHz": whole kilohertz without decimals.
    static juce::String formatSampleRate (double hz);
    // The AUDIO value line: load, a middle dot and the sample rate, each run in its colour.
    juce::AttributedString makeAudioLine() const;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    class FooterButton : public primitives::canonical::LabeledChipButton
    {
    public:
        explicit FooterButton (const juce::String& caption);
    };

private:
    void updateMacroFromPointer (juce::Point<int> position, MacroGesture gesture);
    void paintMacroKnobs (juce::Graphics& g);
    void toggleButton (FooterButton& button, bool& flag, const std::function<void()>& callback);
    static void setFlag (bool& flag, bool value, FooterButton& button, juce::Component& owner);

    double sampleRate = 48000.0;
    float cpuLoad = 0.0f;
    bool matrixActive = false, performActive = false, fxActive = false, macrosActive = false;
    bool dirty = false;
    juce::String voiceText { "MONO" };
    std::array<float, 4> macroValues {};
    std::array<juce::String, 4> macroNames { "M1", "M2", "M3", "M4" };
    int activeMacro = -1;

public:
    FooterButton matrixButton { "MATRIX" }, performButton { "PERFORM" }, fxButton { "FX" },
        macrosButton { "MACROS" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusFooter)
};
} // namespace brennix::ui::widgets
