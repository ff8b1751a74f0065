#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lustav::widgets
{
// A toggle button drawn as a tab chip: a bar across the top edge marks the open tab.
class Tab : public juce::Button
{
public:
    // 0 normal, 1 alert (red outline on hover, red fill while pressed).
    int style = 0;

    explicit Tab (const juce::String& caption);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tab)
};
} // namespace lustav::widgets
