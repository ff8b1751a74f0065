#pragma once

#include "widgetkit/Theme.h"

#include <juce_graphics/juce_graphics.h>

namespace lustav::widgets
{
// A rounded panel: filled, then outlined half a pixel inside so that a 1 px line lands
// on whole pixels. Nothing for an empty area; no outline for thickness 0 or a fully
// transparent outline colour.
void paintSectionFrame (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour fill,
                        juce::Colour outline, float cornerRadius, float thickness);

// The background of a chip-shaped control in theme colours; the outline is stroked
// inside the area (inset by half its thickness) so that it is never clipped.
void paintChipBackground (juce::Graphics& g, juce::Rectangle<float> area, ColourRole fill,
                          float cornerRadius, ColourRole outline, float thickness);

// The mark of a control that holds the keyboard focus: a 2 px borderFocus outline
// stroked inside the area, over whatever the control painted.
void paintFocusOutline (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);
} // namespace lustav::widgets
