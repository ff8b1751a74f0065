/*
 * Maps each text style to a font size, weight and case through a table indexed by the enumeration
 * value, and draws single lines with it. The char-pointer overload decodes UTF-8 and forwards to
 * the string overload.
 */
#include "widgetkit/TextStyle.h"

namespace lustav::widgets
{
namespace
{
struct StyleRow
{
    float height;
    bool bold;
    bool upperCase;
};

// Rows are read by the enumeration's integer value, so their order must follow TextStyle: caption
// is 6, the seventh row, 10 points bold upper case.
constexpr StyleRow styleRows[] = {
    { 20.0f, true, false },  // heading1
    { 18.0f, true, false },  // heading2
    { 13.0f, true, true },   // heading3
    { 14.0f, false, false }, // body
    { 11.0f, false, false }, // bodySmall
    { 11.0f, false, false }, // numeric
    { 10.0f, true, true },   // caption
};

const StyleRow& rowFor (TextStyle style)
{
    const auto index = static_cast<int> (style);
    // A cast value such as 7 or -1 reads the body row instead of reading past the table.
    if (index < 0 || index >= (int) std::size (styleRows))
        return styleRows[static_cast<int> (TextStyle::body)];
    return styleRows[index];
}
} // namespace

juce::Font kitFontForStyle (TextStyle style)
{
    const auto& row = rowFor (style);
    return juce::Font (row.height, row.bold ? juce::Font::bold : juce::Font::plain);
}

void drawKitText (juce::Graphics& g, TextStyle style, const juce::String& text,
                  juce::Rectangle<int> area, juce::Colour colour,
                  juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (kitFontForStyle (style));
    const auto shown = rowFor (style).upperCase ? text.toUpperCase() : text;
    g.drawFittedText (shown, area, justification, 1, 0.0f);
}

void drawKitText (juce::Graphics& g, TextStyle style, const char* utf8Text,
                  juce::Rectangle<int> area, juce::Colour colour,
                  juce::Justification justification)
{
    // A null pointer draws as an empty string.
    drawKitText (g, style, juce::String::fromUTF8 (utf8Text != nullptr ? utf8Text : ""), area, colour, justification);
}
} // namespace lustav::widgets
