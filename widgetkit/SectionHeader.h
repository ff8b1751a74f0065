#pragma once

#include "widgetkit/TextStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lustav::widgets
{
// A heading row with an optional action chip at its right end. The chip's area is
// worked out while painting; clicks and hover use the area of the last paint, so a
// header that was never painted ignores clicks.
class SectionHeader : public juce::Component,
                      public juce::SettableTooltipClient
{
public:
    SectionHeader();

    void setHeading (const juce::String& text);
    const juce::String& getHeading() const noexcept { return heading; }

    // An empty text removes the action chip.
    void setActionText (const juce::String& text);
    const juce::String& getActionText() const noexcept { return actionText; }

    void setHeadingStyle (TextStyle style);
    TextStyle getHeadingStyle() const noexcept { return headingStyle; }

    juce::Rectangle<int> getActionArea() const noexcept { return actionArea; }
    bool isActionHovered() const noexcept { return actionHover; }

    std::function<void()> onAction;
    juce::String actionTooltip;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    void setActionHover (bool shouldHover);

    juce::String heading;
    juce::String actionText;
    bool actionHover = false;
    TextStyle headingStyle = TextStyle::heading3;
    juce::Rectangle<int> actionArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionHeader)
};
} // namespace lustav::widgets
