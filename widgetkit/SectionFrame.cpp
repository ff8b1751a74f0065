/*
 * Implements the padded panel. Each setter stores its value and repaints only on a real change. A
 * padding change also re-runs resized, so the content child is refitted. Role setters resolve the
 * colour from the default theme at call time.
 */
#include "widgetkit/SectionFrame.h"

#include "widgetkit/Dimming.h"
#include "widgetkit/FramePainters.h"

namespace lustav::widgets
{
SectionFrame::SectionFrame()
    : fillColour (getDefaultTheme().getColour (ColourRole::bgSurface)),
      outlineColour (getDefaultTheme().getColour (ColourRole::borderHair))
{
    setInterceptsMouseClicks (false, true);
}

juce::Rectangle<int> SectionFrame::getContentBounds() const
{
    return getLocalBounds().reduced (padding);
}

void SectionFrame::setPadding (int px)
{
    // Negative padding is clamped to 0.
    const auto newPadding = juce::jmax (px, 0);
    if (newPadding == padding)
        return;

    padding = newPadding;
    resized();
    repaint();
}

void SectionFrame::setFillRole (ColourRole role)
{
    const auto colour = getDefaultTheme().getColour (role);
    // Compares the resolved colour, so switching to a role with the same colour does nothing.
    if (colour == fillColour)
        return;

    fillColour = colour;
    repaint();
}

void SectionFrame::setOutlineRole (ColourRole role)
{
    const auto colour = getDefaultTheme().getColour (role);
    if (colour == outlineColour)
        return;

    outlineColour = colour;
    repaint();
}

void SectionFrame::setCornerRadius (float radius)
{
    if (radius == cornerRadius)
        return;

    cornerRadius = radius;
    repaint();
}

void SectionFrame::setOutlineThickness (float thickness)
{
    if (thickness == outlineThickness)
        return;

    outlineThickness = thickness;
    repaint();
}

void SectionFrame::setContent (juce::Component* component)
{
    // Fits the new content at once. Passing nullptr leaves the previous child where it was.
    content = component;
    resized();
}

void SectionFrame::paint (juce::Graphics& g)
{
    // Dimmed, the outline fades; the fill stays, being the ground the texts on it are
    // kept readable against.
    paintSectionFrame (g, getLocalBounds(), fillColour, outlineColour.withMultipliedAlpha (dimmingOf (*this)),
                       cornerRadius, outlineThickness);
}

void SectionFrame::resized()
{
    if (auto* c = content.getComponent())
        c->setBounds (getContentBounds());
}
} // namespace lustav::widgets
