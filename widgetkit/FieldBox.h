#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lustav::widgets
{
// A caption above one control. The control is not owned: the box adds it as a child and
// lays it out.
class FieldBox : public juce::Component
{
public:
    explicit FieldBox (const juce::String& caption);
    ~FieldBox() override;

    void setContent (juce::Component* component);
    juce::Component* getContent() const noexcept { return content.getComponent(); }

    // Compact boxes put the caption at the very top and the control right under it.
    void setCompact (bool shouldBeCompact);
    bool isCompact() const noexcept { return compact; }

    void setCaptionJustification (juce::Justification justification);
    const juce::String& getCaption() const noexcept { return caption; }

    // The value of a control too small to show its own: while the control is hovered or
    // dragged, the caption line shows this text instead of the caption. Empty shows
    // nothing. Repaints only when what the caption line shows changes.
    void setValueText (const juce::String& text);
    const juce::String& getValueText() const noexcept { return valueText; }
    bool isShowingValueText() const noexcept { return valueText.isNotEmpty() && (hovered || pressed); }

    // Also called for the content's own mouse events: the box listens to its content.
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    juce::Rectangle<int> getCaptionBounds() const;
    juce::Rectangle<int> getContentBounds() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String caption;
    juce::String valueText;
    bool hovered = false, pressed = false;
    juce::Justification captionJustification = juce::Justification::centredLeft;
    juce::Component::SafePointer<juce::Component> content;
    bool compact = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FieldBox)
};
} // namespace lustav::widgets
