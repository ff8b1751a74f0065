/*
 * Gives the small card displays their shared behaviour: a sunken background, an inset plot
 * rectangle, polylines built from sampled functions, and a vertical drag that edits one parameter.
 * setDragParameter binds the tree and parameter id, and mouseDown opens a gesture and records the
 * press point and normalised value. mouseDrag then writes offsets from that start, and mouseUp
 * closes the gesture.
 */
#include "panels/Visualiser.h"

#include "uicore/Surfaces.h"

namespace brennix::ui::widgets
{
Visualiser::Visualiser() = default;

Visualiser::~Visualiser() = default;

void Visualiser::paintInsetSurface (juce::Graphics& g) const
{
    paintSurface (g, getLocalBounds().toFloat(), SurfaceKind::inset, SurfaceState::normal);
}

juce::Rectangle<float> Visualiser::plotBounds (float inset) const
{
    const auto b = getLocalBounds().toFloat();
    return { b.getX() + inset, b.getY() + inset, juce::jmax (0.0f, b.getWidth() - 2.0f * inset),
             juce::jmax (0.0f, b.getHeight() - 2.0f * inset) };
}

juce::Path Visualiser::polyline (juce::Rectangle<float> plot, int count, const std::function<float (int)>& valueAt,
                                 const std::function<float (float)>& yForValue)
{
    juce::Path path;
    if (count < 1)
        return path;

    path.preallocateSpace (3 * count + 3);
    // A count of 1 gives a span of 1, so the single point sits at the left edge instead of
    // dividing by zero; a count of 5 places points at 0, 0.25, 0.5, 0.75 and 1 of the width.
    const auto span = (float) juce::jmax (1, count - 1);
    for (int i = 0; i < count; ++i)
    {
        const juce::Point<float> p { plot.getX() + plot.getWidth() * (float) i / span, yForValue (valueAt (i)) };
        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    return path;
}

void Visualiser::setDragParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                                   float pixelsForFullRange)
{
    // Closes any open gesture before rebinding, so a drag begun on the old parameter never carries
    // on into the new one.
    gesture.end();
    const auto bound = state.getParameter (parameterId) != nullptr;
    dragState = bound ? &state : nullptr;
    dragParameterId = bound ? parameterId : juce::String();
    // The 1 px floor keeps the division in mouseDrag finite.
    pixelsPerRange = juce::jmax (1.0f, pixelsForFullRange);
}

void Visualiser::mouseDown (const juce::MouseEvent& e)
{
    // When begin fails, nothing is recorded and mouseDrag sees an inactive gesture.
    if (dragState == nullptr || ! gesture.begin (*dragState, dragParameterId))
        return;
    dragStart = e.getPosition();
    dragStartValue = gesture.getParameter()->getValue();
}

void Visualiser::mouseDrag (const juce::MouseEvent& e)
{
    if (! gesture.isActive())
        return;
    // Screen y grows downwards, so upward travel is positive: with a start value of 0.5,
    // pixelsPerRange of 150 and 30 px up, the value becomes 0.7.
    gesture.setNormalised (juce::jlimit (0.0f, 1.0f, dragStartValue + (float) (dragStart.y - e.getPosition().y) / pixelsPerRange));
}

void Visualiser::mouseUp (const juce::MouseEvent&)
{
    gesture.end();
}
} // namespace brennix::ui::widgets
