#pragma once

#include "uicore/ParameterGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brennix::ui::widgets
{
// The common ground of the cards' small displays (wave, filter response, drive curve,
// LFO preview): a sunken surface, a plot rectangle inside it, curves built as
// polylines from a function, and a vertical drag that moves one parameter through its
// normalised range as one change gesture.
class Visualiser : public juce::Component
{
public:
    Visualiser();
    ~Visualiser() override;

    // The sunken surface over the whole component.
    void paintInsetSurface (juce::Graphics& g) const;

    // The local bounds reduced by inset on each side, never negative.
    juce::Rectangle<float> plotBounds (float inset) const;

    // A polyline of count points across the plot's width: point i sits at
    // x = plot.x + plot.width * i / (count - 1), y = yForValue (valueAt (i)).
    static juce::Path polyline (juce::Rectangle<float> plot, int count, const std::function<float (int)>& valueAt,
                                const std::function<float (float)>& yForValue);

    // The vertical drag: a press starts it (when a parameter is bound) as one change
    // gesture, every move writes start + upward travel / pixelsPerRange clamped to
    // 0..1, the release ends it.
    // A parameter the tree lacks leaves the display without a drag.
    void setDragParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                           float pixelsForFullRange);
    bool isDragging() const noexcept { return gesture.isActive(); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::AudioProcessorValueTreeState* dragState = nullptr;
    juce::String dragParameterId;
    float pixelsPerRange = 150.0f;
    juce::Point<int> dragStart;
    float dragStartValue = 0.0f;
    // Open from press to release; it closes itself if the display goes mid-drag.
    ParameterDragGesture gesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Visualiser)
};
} // namespace brennix::ui::widgets
