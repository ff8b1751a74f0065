/*
 * Paints rounded section frames, chip backgrounds and focus outlines, in given colours or in
 * colours from the process-wide theme. Each outline is drawn after its fill and inset, so the
 * stroke is pulled in from the area's edge.
 */
#include "widgetkit/FramePainters.h"

namespace lustav::widgets
{
void paintSectionFrame (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour fill,
                        juce::Colour outline, float cornerRadius, float thickness)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    const auto bounds = area.toFloat();
    g.setColour (fill);
    g.fillRoundedRectangle (bounds, cornerRadius);

    if (thickness > 0.0f && ! outline.isTransparent())
    {
        // The half-pixel inset puts the centre of a 1 px line on the centre of a pixel.
        const auto inset = juce::Rectangle<float> (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                                   juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                                   juce::jmax (0.0f, bounds.getHeight() - 1.0f));
        g.setColour (outline);
        g.drawRoundedRectangle (inset, cornerRadius, thickness);
    }
}

namespace
{
// A rounded outline inset by half its thickness, so that it is never clipped.
void strokeInside (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour colour,
                   float thickness)
{
    const auto half = thickness * 0.5f;
    // A 2 px stroke is inset 1 px, and the rectangle shrinks by 2 px in each dimension.
    const auto inset = juce::Rectangle<float> (area.getX() + half, area.getY() + half,
                                               juce::jmax (0.0f, area.getWidth() - thickness),
                                               juce::jmax (0.0f, area.getHeight() - thickness));
    g.setColour (colour);
    g.drawRoundedRectangle (inset, cornerRadius, thickness);
}
} // namespace

void paintChipBackground (juce::Graphics& g, juce::Rectangle<float> area, ColourRole fill,
                          float cornerRadius, ColourRole outline, float thickness)
{
    const auto& theme = getDefaultTheme();
    g.setColour (theme.getColour (fill));
    g.fillRoundedRectangle (area, cornerRadius);

    // Unlike paintSectionFrame, a transparent outline colour is still stroked; only the thickness
    // decides.
    if (thickness > 0.0f)
        strokeInside (g, area, cornerRadius, theme.getColour (outline), thickness);
}

void paintFocusOutline (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    // At 2 px the stroke is inset 1 px, so it covers the outermost 2 px of the area.
    strokeInside (g, area, cornerRadius, getDefaultTheme().getColour (ColourRole::borderFocus), 2.0f);
}
} // namespace lustav::widgets
