#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lustav::widgets
{
// The kit's own text styles, on the framework's default typeface. Independent of any
// text styles the owner of the kit may have.
enum class TextStyle : int
{
    heading1 = 0,
    heading2 = 1,
    heading3 = 2,
    body = 3,
    bodySmall = 4,
    numeric = 5,
    caption = 6
};

// The style's font; a value outside the enumeration gives the body font.
juce::Font kitFontForStyle (TextStyle style);

// One line of text in the style, shrunk to fit the area if needed. heading3 and caption
// are drawn upper case.
void drawKitText (juce::Graphics& g, TextStyle style, const juce::String& text,
                  juce::Rectangle<int> area, juce::Colour colour,
                  juce::Justification justification);

// The same for UTF-8 bytes, such as a literal holding a Unicode minus: a juce::String
// built straight from a non-ASCII char pointer would take the bytes as Latin-1.
void drawKitText (juce::Graphics& g, TextStyle style, const char* utf8Text,
                  juce::Rectangle<int> area, juce::Colour colour,
                  juce::Justification justification);
} // namespace lustav::widgets
