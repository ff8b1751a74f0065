/*
 * Checks the kit's approxEqual on floating values and integers, and getStringWidthInt against
 * JUCE's glyph layout. The float cases cover rounding noise of either sign, zero and denormals,
 * differences that are real, and infinities and NaN. The width test compares with a
 * GlyphArrangement bounding box over several strings, the empty one included.
 */
#include <gtest/gtest.h>

#include "widgetkit/Compat.h"

#include <limits>

using lustav::widgets::approxEqual;

TEST (KitCompat, ApproxEqualTreatsNegativeValuesLikePositiveOnes)
{
    // Rounding makes -0.1 - 0.2 differ from -0.3 in the last bits, which the ASSERT confirms
    // before approxEqual is tried.
    const double a = -0.1 - 0.2;
    const double b = -0.3;
    ASSERT_NE (a, b);
    EXPECT_TRUE (approxEqual (a, b));
    EXPECT_TRUE (approxEqual (-a, -b));
    // Values one representable step apart compare equal.
    EXPECT_TRUE (approxEqual (-1.0f, std::nextafter (-1.0f, 0.0f)));
}

TEST (KitCompat, ApproxEqualRejectsRealDifferences)
{
    // The tolerance is tighter than 1e-9 near 1, so that difference counts as real.
    EXPECT_FALSE (approxEqual (1.0, 1.0 + 1e-9));
    EXPECT_FALSE (approxEqual (-1.0, -1.0 - 1e-9));
    EXPECT_FALSE (approxEqual (-1.0, 1.0));
    EXPECT_TRUE (approxEqual (0.0, -0.0));
    // Zero, negative zero and the smallest denormal all compare equal.
    EXPECT_TRUE (approxEqual (0.0, std::numeric_limits<double>::denorm_min()));
}

TEST (KitCompat, ApproxEqualHandlesNonFiniteValuesExactly)
{
    const auto inf = std::numeric_limits<double>::infinity();
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE (approxEqual (inf, inf));
    EXPECT_TRUE (approxEqual (-inf, -inf));
    EXPECT_FALSE (approxEqual (inf, -inf));
    // Infinity equals only an infinity of the same sign, never the largest finite double; NaN
    // equals nothing, not even itself.
    EXPECT_FALSE (approxEqual (inf, 1.0e308));
    EXPECT_FALSE (approxEqual (std::numeric_limits<double>::max(), inf));
    EXPECT_FALSE (approxEqual (nan, nan));
    EXPECT_FALSE (approxEqual (nan, 0.0));
}

TEST (KitCompat, ApproxEqualOnIntegersIsExact)
{
    // Integers compare exactly, with no tolerance.
    EXPECT_TRUE (approxEqual (3, 3));
    EXPECT_FALSE (approxEqual (3, 4));
}

TEST (KitCompat, StringWidthIsTheCeilingOfTheGlyphBox)
{
    const juce::Font font (14.0f);
    for (const auto* text : { "", "W", "Hello world", " padded " })
    {
        SCOPED_TRACE (text);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        const auto box = glyphs.getBoundingBox (0, -1, true).getWidth();
        const auto width = lustav::widgets::getStringWidthInt (font, text);
        // The integer width is the glyph box width rounded up, so it lies in [box, box + 1).
        EXPECT_GE ((float) width, box);
        EXPECT_LT ((float) width, box + 1.0f);
    }
    EXPECT_EQ (lustav::widgets::getStringWidthInt (font, ""), 0);
    EXPECT_GT (lustav::widgets::getStringWidthInt (font, "WWWW"),
               lustav::widgets::getStringWidthInt (font, "W"));
}
