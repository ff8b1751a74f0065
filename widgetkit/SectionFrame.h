#pragma once

#include "widgetkit/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lustav::widgets
{
// A rounded panel with padding, the base of most panels. It stores colours, not roles:
// a theme change reaches it only through setFillRole and setOutlineRole. Clicks pass
// through the frame itself to its children.
class SectionFrame : public juce::Component
{
public:
    SectionFrame();

    // Local bounds reduced by the padding on all four sides.
    juce::Rectangle<int> getContentBounds() const;

    void setPadding (int px);
    int getPadding() const noexcept { return padding; }

    void setFillRole (ColourRole role);
    void setOutlineRole (ColourRole role);
    juce::Colour getFillColour() const noexcept { return fillColour; }
    juce::Colour getOutlineColour() const noexcept { return outlineColour; }

    void setCornerRadius (float radius);
    void setOutlineThickness (float thickness);

    // The child that resized() fits into the content bounds. The owner adds it as a
    // child; the frame only keeps a safe pointer, so a destroyed content is forgotten.
    void setContent (juce::Component* component);
    juce::Component* getContent() const noexcept { return content.getComponent(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    int padding = 12;
    juce::Colour fillColour;
    juce::Colour outlineColour;
    float cornerRadius = 8.0f;
    float outlineThickness = 0.0f;
    juce::Component::SafePointer<juce::Component> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionFrame)
};
} // namespace lustav::widgets
