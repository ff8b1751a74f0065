#pragma once

#include "processor/ValueTexts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brennix::ui
{
// The value texts live with the parameters, which report the same texts to hosts.
using valuetext::formatGlideTime;
using valuetext::formatNumber;
using valuetext::shownValue;

// The palette token of the first entry, in token order, holding exactly this colour;
// "transparent" for transparent black; else empty.
juce::String colourTokenName (juce::Colour colour);

// Stores the colour's token in the component's property of that name, so that applying
// another theme re-resolves the colour. A colour without a token writes nothing.
void tagThemeToken (juce::Component& component, const char* propertyName, juce::Colour colour);

// Tags and sets in one step: a label's text colour (property "brennix.theme.label").
void setLabelColour (juce::Label& label, juce::Colour colour);
} // namespace brennix::ui
