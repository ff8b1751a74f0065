#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lustav::widgets
{
// A bypassed or silent section dims what its controls draw, but never fades a text
// below what a reader needs: fills, strokes and frames take the dimming alpha, and each
// text fades only as far as it keeps its contrast on its ground. The dimming is a
// property of a component that covers its children; the kit's controls (knobs, field
// boxes, segment cells, section headers and frames) read it when they paint, and the
// owner's look-and-feel reads it for combo boxes.
constexpr double captionContrast = 3.0; // captions, titles, segment labels
constexpr double valueContrast = 4.5;   // texts that show a value

// Sets the dimming of a component and its children (1 for none), repainting on a change.
void setDimming (juce::Component& component, float alpha);

// The dimming a component paints with: its own, else its nearest parent's, else 1.
float dimmingOf (const juce::Component& component);

// A text colour faded towards its ground by the dimming, but no further than keeps the
// contrast; a text already below the contrast undimmed stays as it is.
juce::Colour dimmedTextColour (juce::Colour text, juce::Colour ground, float dimming, double minimumContrast);

// The texts of a control on a card (bgSurface) at a dimming (1 for none): captions,
// values and section titles.
struct CardTextColours
{
    juce::Colour caption, value, title;
};
CardTextColours cardTextColours (float dimming);

// Whether a component is one of the kit's controls that paint the dimming themselves.
bool paintsItsOwnDimming (const juce::Component& component);
} // namespace lustav::widgets
