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

    void setContent (juce::Component* component);
    juce::Component* getContent() const noexcept { return content.getComponent(); }

    // Compact boxes put the caption at the very top and the control right under it.
    void setCompact (bool shouldBeCompact);
    bool isCompact() const noexcept { return compact; }

    void setCaptionJustification (juce::Justification justification);
    const juce::String& getCaption() const noexcept { return caption; }

    juce::Rectangle<int> getCaptionBounds() const;
    juce::Rectangle<int> getContentBounds() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String caption;
    juce::Justification captionJustification = juce::Justification::centredLeft;
    juce::Component::SafePointer<juce::Component> content;
    bool compact = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FieldBox)
};
} // namespace lustav::widgets
