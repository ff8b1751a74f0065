#pragma once

#include "widgetkit/SectionFrame.h"
#include "widgetkit/SectionTitle.h"

#include <vector>

namespace lustav::widgets
{
// A section frame with a title row, an optional accessory at the row's right end (an
// on/off chip, say) and dimming of chosen children while the section is bypassed.
class BypassablePanel : public SectionFrame
{
public:
    explicit BypassablePanel (const juce::String& title);

    SectionTitle& getTitle() noexcept { return title; }

    // The owner adds the accessory as a child itself; the panel only places it.
    void setHeaderAccessory (juce::Component* component, int width);
    int getHeaderReservedWidth() const noexcept;

    // Children dimmed while bypassed. A child added later takes the current state.
    void addDimmedChild (juce::Component& component);

    void setEnabledState (bool shouldBeEnabled);
    bool isEnabledState() const noexcept { return enabled; }

    void resized() override;

private:
    static constexpr float bypassedAlpha = 0.4f;

    float currentChildAlpha() const noexcept { return enabled ? 1.0f : bypassedAlpha; }

    SectionTitle title;
    std::vector<juce::Component::SafePointer<juce::Component>> dimmedChildren;
    bool enabled = true;
    int reservedHeaderWidth = 48;
    juce::Component::SafePointer<juce::Component> headerAccessory;
    int accessoryWidth = 36;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassablePanel)
};
} // namespace lustav::widgets
