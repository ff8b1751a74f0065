#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class BrennixAudioProcessor;

namespace brennix::ui
{
// The editor's top bar. Stands in until the real header lands: the preset name and
// position, and plain buttons for the five callbacks, so that every page is reachable.
class Header : public juce::Component
{
public:
    explicit Header (BrennixAudioProcessor& processor);
    ~Header() override;

    std::function<void()> onPreviousPreset, onNextPreset, onBrowsePresets, onWorkflowMenu, onOpenSettings;

    void setOutputLevel (float decibels);
    void refreshSyncDisplay();
    void setPresetPosition (int index, int count);
    void setPresetName (const juce::String& name);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    BrennixAudioProcessor& processor;
    juce::TextButton previousButton { "<" }, nextButton { ">" }, browseButton { "BROWSE" },
        workflowButton { "WORKFLOW" }, settingsButton { "SETTINGS" };
    int presetIndex = 1, presetCount = 1;
    juce::String presetName;
    float outputLevelDb = -120.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};
} // namespace brennix::ui
