#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lustav::widgets
{
// A signed amount -1..1 shown as a bar growing left or right from the track's centre,
// with the amount as a signed percentage. Not bound to a parameter: the owner passes
// values in and gets changes and gestures through the callbacks. Every gesture start is
// followed by a gesture end.
class BipolarBar : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    BipolarBar();

    std::function<void()> onGestureStart;
    std::function<void (float value)> onValueChange;
    std::function<void()> onGestureEnd;

    // Calls onValueChange only when the value really changed.
    void setValue (float newValue);
    // For showing a value that came from elsewhere: no callback.
    void setValueSilently (float newValue);
    float getValue() const noexcept { return value; }

    void setTrackLength (int px);
    int getTrackLength() const noexcept { return trackLength; }
    void setEditable (bool shouldBeEditable);
    bool isEditable() const noexcept { return editable; }
    void setShowValueText (bool shouldShow);

    // By default "0 %", "+35 %", "-12 %"; an empty function restores that.
    void setValueFormatter (std::function<juce::String (double)> formatter);
    juce::String getValueText() const;
    juce::Rectangle<int> getValueTextArea() const;

    // The value under a mouse x, measured from the left edge.
    float valueFromPosition (float x) const noexcept;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    void paint (juce::Graphics& g) override;

private:
    void gestureStart();
    void gestureEnd();
    void nudge (float delta);

    float value = 0.0f;
    int trackLength = 252;
    bool showValueText = true;
    std::function<juce::String (double)> valueFormatter;
    bool editable = false;
    bool dragging = false;
    bool hover = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BipolarBar)
};
} // namespace lustav::widgets
