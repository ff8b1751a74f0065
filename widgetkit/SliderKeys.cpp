#include "widgetkit/SliderKeys.h"

namespace lustav::widgets
{
bool stepSliderByKey (juce::Slider& slider, const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto steps = code == juce::KeyPress::upKey || code == juce::KeyPress::downKey
                       || code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey;

    if (! steps || key.getModifiers().isAnyModifierKeyDown())
        return slider.juce::Slider::keyPressed (key);

    // At the end it steps towards, the key changes nothing and the host gets no gesture.
    const auto up = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey;
    if (up ? slider.getValue() >= slider.getMaximum() : slider.getValue() <= slider.getMinimum())
        return true;

    const juce::Slider::ScopedDragNotification gesture (slider);
    return slider.juce::Slider::keyPressed (key);
}
} // namespace lustav::widgets
