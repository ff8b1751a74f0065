/*
 * Table-driven checks of two number formatters: formatNumber with its sign flags and decimal
 * count, and formatGlideTime, which moves from whole milliseconds to seconds with two decimals.
 * Each row is run through the formatter, and its input is streamed into the failure message.
 */
#include <gtest/gtest.h>

#include "editor/Formatting.h"
#include "editor/ThemePalette.h"

#include <limits>

namespace
{
using namespace brennix::ui;

juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

TEST (FormatNumber, Table)
{
    struct Case
    {
        double value;
        int decimals;
        bool showPlus, unicodeMinus, plusOnZero;
        const char* expected;  // UTF-8
    };
    // The rows expect rounding half to even at the last kept digit (2.5 gives 2, 3.5 gives +4,
    // -2.5 gives -2, -12.25 gives 12.2). A value that rounds to zero keeps its minus sign.
    // plusOnZero adds a plus to zero only when showPlus is also set, and negative decimals act as
    // zero.
    const Case cases[] = {
        { -0.004, 2, false, true, false, "\xe2\x88\x92" "0.00" },
        { -0.004, 2, false, false, false, "-0.00" },
        { -0.004, 2, true, false, true, "-0.00" },
        { 0.0, 1, true, false, false, "0.0" },
        { 0.0, 1, true, false, true, "+0.0" },
        { 0.0, 1, false, false, true, "0.0" },
        { 2.5, 1, true, false, false, "+2.5" },
        { 2.5, 1, false, false, false, "2.5" },
        { -12.25, 1, true, true, false, "\xe2\x88\x92" "12.2" },
        { 1000000.0, 0, false, false, false, "1000000" },
        { 2.5, 0, false, false, false, "2" },
        { 3.5, 0, true, false, false, "+4" },
        { -2.5, 0, false, false, false, "-2" },
        { 0.125, 3, false, false, false, "0.125" },
        { 7.0, -3, false, false, false, "7" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatNumber (c.value, c.decimals, c.showPlus, c.unicodeMinus, c.plusOnZero), utf8 (c.expected))
            << c.value << " with " << c.decimals << " decimals";
}

TEST (FormatGlideTime, Table)
{
    struct Case
    {
        double seconds;
        const char* expected;
    };
    // 0.9996 s is 999.6 ms and rounds to 1000 ms but stays in milliseconds, since only 1.0 and
    // above switch to seconds; negative input and NaN show 0 ms.
    const Case cases[] = {
        { 0.0, "0 ms" },
        { -1.0, "0 ms" },
        { 0.0004, "0 ms" },
        { 0.0005, "0 ms" },   // 0.5 ms rounds half to even
        { 0.0015, "2 ms" },
        { 0.0025, "2 ms" },
        { 0.25, "250 ms" },
        { 0.9996, "1000 ms" },
        { 1.0, "1.00 s" },
        { 2.345, "2.35 s" },
        { std::numeric_limits<double>::quiet_NaN(), "0 ms" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatGlideTime (c.seconds), c.expected) << c.seconds;
}
} // namespace
