#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brennix::ui::widgets
{
// The editor's bottom bar. Stands in until the real footer lands: the three page
// toggles and the status values as plain text.
class StatusFooter : public juce::Component
{
public:
    enum class MacroGesture : int
    {
        Begin = 0,
        Drag = 1,
        End = 2
    };

    explicit StatusFooter (juce::AudioProcessorValueTreeState& state);
    ~StatusFooter() override;

    std::function<void()> onToggleMatrix, onTogglePerform, onToggleFx;
    std::function<void (int slot, float value, MacroGesture gesture)> onMacroGesture;

    void setCpuLoad (float percent);
    void setSampleRate (double hz);
    void setDirty (bool isDirty);
    void setVoiceText (const juce::String& text);
    void setMatrixActive (bool active);
    void setPerformActive (bool active);
    void setFxActive (bool active);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::TextButton matrixButton { "MATRIX" }, performButton { "PERFORM" }, fxButton { "FX" };
    double sampleRate = 48000.0;
    float cpuLoad = 0.0f;
    bool dirty = false;
    juce::String voiceText { "MONO" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusFooter)
};
} // namespace brennix::ui::widgets
