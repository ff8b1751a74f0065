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

    // Children dimmed while bypassed. A child added later takes the current state. The
    // kit's own controls dim their graphics to bypassedDimming and keep their texts
    // readable (see Dimming.h); any other child fades as a whole to bypassedAlphaFor.
    void addDimmedChild (juce::Component& component);

    static constexpr float bypassedDimming = 0.4f;

    void setEnabledState (bool shouldBeEnabled);
    bool isEnabledState() const noexcept { return enabled; }

    // The alpha of a dimmed child that is not a kit control, in a theme: the smallest from 0.4 up at
    // which the theme's primary text, so dimmed, keeps 3:1 on the panel's surface. A light
    // theme needs more than a dark one: the same alpha washes its dark text out.
    static float bypassedAlphaFor (const Theme& theme);

    // Re-dims the children for the process-wide theme; its owner calls it after a theme
    // change.
    void refreshDimming();

    void resized() override;

private:
    void dimChild (juce::Component& child) const;

    SectionTitle title;
    std::vector<juce::Component::SafePointer<juce::Component>> dimmedChildren;
    bool enabled = true;
    int reservedHeaderWidth = 48;
    juce::Component::SafePointer<juce::Component> headerAccessory;
    int accessoryWidth = 36;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassablePanel)
};
} // namespace lustav::widgets
