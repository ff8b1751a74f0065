#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace lustav::widgets
{
// How a value chip follows a vertical drag: a steady rate of one full range per
// dragPixelsForFullRange pixels, whatever the speed. The framework's velocity mode scales
// each step by the mouse speed, so a slow drag on a small chip barely moves it.
constexpr int valueChipDragPixelsForFullRange = 300;
void applyValueChipDrag (juce::Slider& chip);

// A slider drawn as a small chip: caption above the value text, stepper arrows at the
// right. Dragged vertically at a steady rate (applyValueChipDrag).
class ValueChip : public juce::Slider
{
public:
    ValueChip (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
               const juce::String& caption);
    ~ValueChip() override;

    // An empty function restores the two-decimal default.
    void setValueFormatter (std::function<juce::String (double)> formatter);
    void setShowStepperArrows (bool shouldShow);

    juce::String getValueText() const;
    bool isAttached() const noexcept { return attachment != nullptr; }

    // Where paint puts things, for the given local bounds.
    struct Layout
    {
        juce::Rectangle<int> caption;  // empty without a caption
        juce::Rectangle<int> value;
        bool arrows = false;
        int arrowX = 0;                // centre x of both chevrons
    };
    Layout getLayout() const;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;

private:
    juce::String caption;
    std::function<juce::String (double)> valueFormatter;
    bool showStepperArrows = true;
    bool hover = false;
    bool dragging = false;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueChip)
};
} // namespace lustav::widgets
