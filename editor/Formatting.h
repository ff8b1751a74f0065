#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brennix::ui
{
// The number under the panels' value texts: a negative value keeps its sign even when it
// rounds to zero ("−0.00" with the Unicode minus U+2212, or "-0.00"); a positive value
// gets "+" when showPlus is set, zero only when plusOnZero is set as well. Fixed notation
// with exactly the given number of decimals.
juce::String formatNumber (double value, int decimals, bool showPlus = false, bool unicodeMinus = false,
                           bool plusOnZero = false);

// The value as a text with this many decimals shows it (halves to even). A formatter
// that switches unit or precision at a threshold compares this, not the raw value: a
// float round trip turns 1000 Hz into 999.99994, which still reads as 1000 and so
// belongs to the kilohertz side.
double shownValue (double value, int decimals);

// A glide time: "0 ms" below half a millisecond, whole milliseconds (halves to even)
// while they read below 1000, else seconds with two decimals ("1.25 s", "1.00 s").
juce::String formatGlideTime (double seconds);

// The palette token of the first entry, in token order, holding exactly this colour;
// "transparent" for transparent black; else empty.
juce::String colourTokenName (juce::Colour colour);

// Stores the colour's token in the component's property of that name, so that applying
// another theme re-resolves the colour. A colour without a token writes nothing.
void tagThemeToken (juce::Component& component, const char* propertyName, juce::Colour colour);

// Tags and sets in one step: a label's text colour (property "brennix.theme.label").
void setLabelColour (juce::Label& label, juce::Colour colour);
} // namespace brennix::ui
