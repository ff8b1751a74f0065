#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lustav::widgets
{
// The performance overlay's three vertical controls. None is bound to a parameter: the
// owner assigns the callbacks and may set the value from outside. They share the field
// layout, the mouse and key handling and the frame; they differ in range, spring-back,
// the mapping from the mouse and the drawing of the control area.
class PerformanceControl : public juce::Component
{
public:
    std::function<void()> onGestureStart;
    std::function<void (float value)> onValueChange;
    std::function<void()> onGestureEnd;

    void setValue (float newValue, bool notify);
    float getValue() const noexcept { return value; }

    void setCaption (const juce::String& text);
    const juce::String& getCaption() const noexcept { return caption; }

    void setValueFormatter (std::function<juce::String (float)> formatter);
    juce::String getValueText() const;

    bool isDragging() const noexcept { return dragging; }
    bool isHovered() const noexcept { return hover; }

    // The value a mouse at height y asks for.
    virtual float valueForY (float y) const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    void paint (juce::Graphics&) override;

protected:
    PerformanceControl (const juce::String& caption, float minimum, bool springsBack, bool takesDoubleClick);

    static constexpr int bandHeight = 22;

    // Draws the area between the value band and the caption band.
    virtual void paintControl (juce::Graphics&, juce::Rectangle<float> bounds, float band) = 0;
    virtual void paintBehindText (juce::Graphics&, juce::Rectangle<float>) {}
    virtual juce::String defaultValueText() const;

    const float minimum;

private:
    juce::String caption;
    std::function<juce::String (float)> valueFormatter;
    float value = 0.0f;
    const bool springBack;
    const bool takesDoubleClick;
    bool hover = false;
    bool dragging = false;
};

// A 0..1 level that stays where it is left.
class PerformanceSlider : public PerformanceControl
{
public:
    PerformanceSlider();

protected:
    void paintControl (juce::Graphics&, juce::Rectangle<float>, float band) override;
};

// A bipolar -1..1 wheel that springs back to 0 on release.
class PerformanceWheel : public PerformanceControl
{
public:
    PerformanceWheel();
    float valueForY (float y) const override;

protected:
    void paintControl (juce::Graphics&, juce::Rectangle<float>, float band) override;
    juce::String defaultValueText() const override;
};

// A 0..1 pad that springs back to 0 on release.
class PressurePad : public PerformanceControl
{
public:
    PressurePad();

protected:
    void paintControl (juce::Graphics&, juce::Rectangle<float>, float band) override;
    void paintBehindText (juce::Graphics&, juce::Rectangle<float>) override;
};
} // namespace lustav::widgets
