/*
 * Table tests for the number and glide-time formatters, followed by tests for mapping colours to
 * theme token names. colourTokenName compares a colour against the palette installed at the time
 * of the call, so the Tokens fixture restores the default theme around each test. tagThemeToken
 * writes a token name only when the colour maps to one and never overwrites an earlier tag;
 * setLabelColour both retags a label and recolours it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "uicore/Formatting.h"
#include "uicore/ThemePalette.h"

#include <limits>

namespace
{
using namespace brennix::ui;

// Expected strings are written as UTF-8 literals and converted, so the comparison is between
// juce::Strings character by character.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

TEST (FormatNumber, Table)
{
    struct Case
    {
        double value;
        int decimals;
        // The cases show that plusOnZero matters only together with showPlus, and that a negative
        // value which rounds to zero keeps its minus sign, even when a plus on zero is requested.
        bool showPlus, unicodeMinus, plusOnZero;
        const char* expected;  // UTF-8
    };
    // Rounding is half to even: 2.5 at 0 decimals gives "2", 3.5 gives "+4" and -2.5 gives "-2". A
    // negative decimal count behaves like 0, so 7.0 with -3 gives "7".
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
    // Below one second the time is shown as whole milliseconds. Negative and NaN inputs read "0
    // ms". For 0.9996 s, rounding gives 1000 ms, so the seconds form "1.00 s" is used instead of
    // "1000 ms".
    const Case cases[] = {
        { 0.0, "0 ms" },
        { -1.0, "0 ms" },
        { 0.0004, "0 ms" },
        { 0.0005, "0 ms" },   // 0.5 ms rounds half to even
        { 0.0015, "2 ms" },
        { 0.0025, "2 ms" },
        { 0.25, "250 ms" },
        { 0.9996, "1.00 s" },                                      // reads 1000 ms: seconds
        { (double) std::nextafter (1.0f, 0.0f), "1.00 s" },        // 1 s after a float round trip
        { 1.0, "1.00 s" },
        { 2.345, "2.35 s" },
        { std::numeric_limits<double>::quiet_NaN(), "0 ms" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatGlideTime (c.seconds), c.expected) << c.seconds;
}
} // namespace

namespace
{
// Both set-up and tear-down install the default theme, because token lookup reads the current
// global palette.
struct Tokens : ::testing::Test
{
    void SetUp() override { applyBuiltinTheme (defaultBuiltinTheme()); }
    void TearDown() override { applyBuiltinTheme (defaultBuiltinTheme()); }
};

TEST_F (Tokens, ColourTokenNameFindsTheFirstEntryInTokenOrder)
{
    struct Case
    {
        const char* name;
        juce::Colour colour;
        const char* token;
    };
    const Case cases[] = {
        // border.focus and accent.hero share a colour; border.focus comes first.
        { "shared by border.focus and accent.hero", ThemePalette::accentHero, "border.focus" },
        // control.fill holds bg.surface2's colour in "dark".
        { "shared by bg.surface2 and control.fill", ThemePalette::controlFill, "bg.surface2" },
        { "text.primary before control.text", ThemePalette::controlText, "text.primary" },
        { "accent.primary before control.value", ThemePalette::controlValue, "accent.primary" },
        { "control.fillActive alone", ThemePalette::controlFillActive, "control.fillActive" },
        { "semantic.error", ThemePalette::semanticError, "semantic.error" },
        { "black with alpha 0", juce::Colour (0x00000000), "transparent" },
        { "white with alpha 0", juce::Colour (0x00ffffff), "" },
        { "opaque black", juce::Colours::black, "" },
        { "source colour", ThemePalette::sourceDcw2, "" },
        { "fixed overlay", ThemePalette::overlayBlack, "" },
        { "accent at another alpha", ThemePalette::accentPrimary.withAlpha (0.5f), "" },
    };
    // An exact match is needed: the same colour at another alpha, or a colour held by no token
    // entry, gives an empty name.
    for (const auto& c : cases)
        EXPECT_EQ (colourTokenName (c.colour), c.token) << c.name;
}

TEST_F (Tokens, LoadValuesShareTheirSourcesToken)
{
    // At load, control.fill equals bg.surface2, so that colour gives "bg.surface2".
    EXPECT_EQ (colourTokenName (ThemePalette::loadValue (34)), "bg.surface2");
    EXPECT_EQ (colourTokenName (ThemePalette::loadValue (12)), "border.focus");
}

// The first tag stores "text.tertiary". Tagging again with a colour no token holds leaves that
// name in place.
TEST_F (Tokens, TaggingWritesOnlyATokenAndKeepsAnEarlierOne)
{
    juce::Label label;
    tagThemeToken (label, themeProperty::label, ThemePalette::textTertiary);
    EXPECT_EQ (label.getProperties()[themeProperty::label].toString(), "text.tertiary");

    tagThemeToken (label, themeProperty::label, juce::Colour (0xff123456));
    EXPECT_EQ (label.getProperties()[themeProperty::label].toString(), "text.tertiary");

    juce::TextEditor editor;
    // Fully transparent black maps to "transparent". Only the named property is written, so
    // editorText stays absent.
    tagThemeToken (editor, themeProperty::editorBackground, juce::Colours::transparentBlack);
    EXPECT_EQ (editor.getProperties()[themeProperty::editorBackground].toString(), "transparent");
    EXPECT_FALSE (editor.getProperties().contains (themeProperty::editorText));

    // Unlike tagThemeToken, setLabelColour replaces the earlier token and also sets the label's
    // text colour.
    setLabelColour (label, ThemePalette::accentLive);
    EXPECT_EQ (label.getProperties()[themeProperty::label].toString(), "accent.live");
    EXPECT_EQ (label.findColour (juce::Label::textColourId), ThemePalette::accentLive);
}
} // namespace
