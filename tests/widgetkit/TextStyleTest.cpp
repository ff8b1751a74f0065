/*
 * Checks that each TextStyle number maps to one sans-serif font height and weight, with a body
 * fallback outside the table. It also checks that drawKitText matches a plain drawFittedText in
 * that font, upper-casing two styles, and keeps the colour it is given. Finally it checks that
 * byte strings are read as UTF-8.
 */
#include <gtest/gtest.h>

#include "widgetkit/TextStyle.h"
#include "support/ComponentTestAids.h"

using brennix::test::hasInk;
using brennix::test::samePixels;
using lustav::widgets::TextStyle;

namespace
{
struct ExpectedStyle
{
    int style;
    float height;
    bool bold;
};

// Styles 0 to 6 each have a height and weight; any other number, below or above the table, must
// fall back to the 14 px regular body font.
constexpr ExpectedStyle expectedStyles[] = {
    { 0, 20.0f, true },  { 1, 18.0f, true },  { 2, 13.0f, true }, { 3, 14.0f, false },
    { 4, 11.0f, false }, { 5, 11.0f, false }, { 6, 10.0f, true },
    // Outside the table: the body font.
    { 7, 14.0f, false }, { -1, 14.0f, false }, { 1000, 14.0f, false },
};

// Paints into a fresh transparent 240 by 24 ARGB image, so two drawings can be compared pixel for
// pixel.
juce::Image drawn (std::function<void (juce::Graphics&)> paint)
{
    juce::Image image (juce::Image::ARGB, 240, 24, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

} // namespace

TEST (KitTextStyle, FontHeightsAndWeights)
{
    for (const auto& e : expectedStyles)
    {
        SCOPED_TRACE (e.style);
        const auto font = lustav::widgets::kitFontForStyle (static_cast<TextStyle> (e.style));
        EXPECT_FLOAT_EQ (font.getHeight(), e.height);
        EXPECT_EQ (font.isBold(), e.bold);
        EXPECT_FALSE (font.isItalic());
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    }
}

TEST (KitTextStyle, HeadingThreeAndCaptionDrawUpperCaseOthersUnchanged)
{
    const juce::Rectangle<int> area (0, 0, 240, 24);
    for (int style = -1; style <= 7; ++style)
    {
        SCOPED_TRACE (style);
        const auto kitStyle = static_cast<TextStyle> (style);
        const auto viaKit = drawn ([&] (juce::Graphics& g) {
            lustav::widgets::drawKitText (g, kitStyle, "Mixed Case", area, juce::Colours::white,
                                          juce::Justification::centredLeft);
        });
        // Only styles 2 and 6 are expected in upper case. The reference draws on one line with no
        // minimum scale, so drawKitText must use those same fitting settings to match.
        const bool upper = style == 2 || style == 6;
        const auto expected = drawn ([&] (juce::Graphics& g) {
            g.setColour (juce::Colours::white);
            g.setFont (lustav::widgets::kitFontForStyle (kitStyle));
            g.drawFittedText (upper ? "MIXED CASE" : "Mixed Case", area,
                              juce::Justification::centredLeft, 1, 0.0f);
        });
        // hasInk rules out both images being blank, which would also compare equal.
        ASSERT_TRUE (hasInk (viaKit));
        EXPECT_TRUE (samePixels (viaKit, expected));
    }
}

TEST (KitTextStyle, DrawsInTheGivenColour)
{
    const auto image = drawn ([] (juce::Graphics& g) {
        lustav::widgets::drawKitText (g, TextStyle::heading1, "IIII", { 0, 0, 240, 24 },
                                      juce::Colours::red, juce::Justification::centred);
    });
    bool sawRed = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Fully transparent pixels are skipped; any pixel with ink, even a partly covered
            // edge, must carry no green or blue, and at least one must be fully opaque.
            if (c.getAlpha() == 0)
                continue;
            EXPECT_EQ (c.getGreen(), 0);
            EXPECT_EQ (c.getBlue(), 0);
            sawRed = sawRed || c.getAlpha() == 255;
        }
    EXPECT_TRUE (sawRed);
}

TEST (KitTextStyle, Utf8TextDrawsAsItsCharacters)
{
    const juce::Rectangle<int> area (0, 0, 240, 24);
    // The byte string must draw the same as the string built from code point 0x2212, so
    // drawKitText reads char text as UTF-8.
    const auto fromBytes = drawn ([&] (juce::Graphics& g) {
        lustav::widgets::drawKitText (g, TextStyle::body, "\xe2\x88\x92" "3 dB", area, juce::Colours::white,
                                      juce::Justification::centredLeft);
    });
    const auto fromString = drawn ([&] (juce::Graphics& g) {
        lustav::widgets::drawKitText (g, TextStyle::body, juce::String::charToString ((juce::juce_wchar) 0x2212) + "3 dB", area,
                                      juce::Colours::white, juce::Justification::centredLeft);
    });
    EXPECT_TRUE (hasInk (fromBytes));
    EXPECT_TRUE (samePixels (fromBytes, fromString));
}
