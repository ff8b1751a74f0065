/*
 * Measures text width in whole pixels by laying out the glyphs and rounding their bounding box up.
 */
#include "widgetkit/Compat.h"

namespace lustav::widgets
{
int getStringWidthInt (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
}
} // namespace lustav::widgets
