/*
 * Checks the built-in dark theme's colours, shadows, id and name, how getColour falls back when a
 * role is missing, and how a theme is installed as the process-wide one. It also checks move
 * assignment, contrastRatio and isLightTheme. Tests that change the process theme use the
 * KitProcessTheme fixture, whose copy taken before each test is written back afterwards.
 * installTheme mimics an owner applying its own palette by handing a full theme to Theme::replace.
 */
#include <gtest/gtest.h>

#include "widgetkit/Theme.h"

using lustav::widgets::ColourRole;
using lustav::widgets::Theme;

namespace
{
// Tests that install a theme put the process-wide one back afterwards.
class KitProcessTheme : public testing::Test
{
protected:
    // Copies the process-wide theme before each test and copies it back after, so an installed
    // theme does not carry into later tests.
    void SetUp() override { saved = lustav::widgets::getDefaultTheme(); }
    void TearDown() override { lustav::widgets::getDefaultTheme() = saved; }

    Theme saved;
};

// The colours as the palette table lists them, transcribed independently of the code.
struct ExpectedRole
{
    int role;
    const char* name;
    juce::uint32 argb;
};

// The role numbers are the ColourRole values in order, 0 to 17.
constexpr ExpectedRole expectedRoles[] = {
    { 0, "bgGround", 0xff0b0b0a },          { 1, "bgSurface", 0xff131617 },
    { 2, "bgPanel", 0xff070808 },           { 3, "bgSurface2", 0xff1c2122 },
    { 4, "borderHair", 0xff556266 },        { 5, "borderFocus", 0xffd7ff37 },
    { 6, "textPrimary", 0xfff2f4e8 },       { 7, "textTertiary", 0xff97a4ad },
    { 8, "textDisabled", 0xff586264 },      { 9, "accentPrimary", 0xffc8f500 },
    { 10, "accentPrimaryText", 0xff0b0b0a },{ 11, "accentSecondary", 0xff55b9ff },
    { 12, "accentSelection", 0xff273132 },  { 13, "accentModRing", 0xff55b9ff },
    { 14, "accentEmber", 0xffff7a2f },      { 15, "accentLive", 0xffff3c77 },
    { 16, "semanticWarn", 0xffffb23e },     { 17, "semanticError", 0xffff5e6c },
};

// What the owner does when it applies a palette of its own.
void installTheme (juce::Colour everyRole)
{
    // Starting from the default theme keeps its id, name and shadows; only the numColourRoles
    // colours are overwritten before the theme is handed to Theme::replace.
    auto built = lustav::widgets::makeDefaultTheme();
    for (int role = 0; role < lustav::widgets::numColourRoles; ++role)
        built.colours[static_cast<ColourRole> (role)] = everyRole;
    Theme::replace (lustav::widgets::getDefaultTheme(), std::move (built));
}
} // namespace

TEST (KitTheme, DefaultThemeHoldsTheEighteenBuiltInColours)
{
    const auto theme = lustav::widgets::makeDefaultTheme();
    EXPECT_EQ (theme.id, "lustav.dark");
    EXPECT_EQ (theme.name, "Lustav Dark");
    ASSERT_EQ (theme.colours.size(), 18u);

    for (const auto& expected : expectedRoles)
    {
        SCOPED_TRACE (expected.name);
        const auto role = static_cast<ColourRole> (expected.role);
        ASSERT_EQ (theme.colours.count (role), 1u);
        EXPECT_EQ (theme.colours.at (role).getARGB(), expected.argb);
    }
}

TEST (KitTheme, DefaultShadowLevels)
{
    struct Expected { int level; juce::uint32 argb; int radius, x, y; float opacity; };
    // Level 0 is a fully transparent shadow with no size; levels 1 to 3 grow in radius, downward
    // offset and opacity.
    const Expected levels[] = {
        { 0, 0x00000000, 0, 0, 0, 0.0f },
        { 1, 0xff000000, 8, 0, 2, 0.18f },
        { 2, 0xff000000, 16, 0, 6, 0.22f },
        { 3, 0xff000000, 28, 0, 12, 0.28f },
    };

    const auto theme = lustav::widgets::makeDefaultTheme();
    ASSERT_EQ (theme.shadows.size(), 4u);
    for (const auto& e : levels)
    {
        SCOPED_TRACE (e.level);
        const auto& s = theme.shadows.at (e.level);
        EXPECT_EQ (s.colour.getARGB(), e.argb);
        EXPECT_EQ (s.radius, e.radius);
        EXPECT_EQ (s.offsetX, e.x);
        EXPECT_EQ (s.offsetY, e.y);
        EXPECT_FLOAT_EQ (s.opacity, e.opacity);
    }
}

TEST (KitTheme, DefaultConstructedThemeIsEmptyButAnswersEveryRole)
{
    // A default Theme has empty maps, yet getColour still returns each built-in colour from a
    // fixed fallback.
    const Theme theme;
    EXPECT_EQ (theme.id, "lustav.dark");
    EXPECT_EQ (theme.name, "Lustav Dark");
    EXPECT_TRUE (theme.colours.empty());
    EXPECT_TRUE (theme.shadows.empty());

    for (const auto& expected : expectedRoles)
        EXPECT_EQ (theme.getColour (static_cast<ColourRole> (expected.role)).getARGB(), expected.argb)
            << expected.name;
}

TEST_F (KitProcessTheme, ProcessThemeStartsWithTheBuiltInColours)
{
    // Every test that installs a theme restores the process-wide one, so this sees the
    // theme as the process first built it.
    const auto& theme = lustav::widgets::getDefaultTheme();
    EXPECT_EQ (theme.getColour (ColourRole::bgSurface).getARGB(), 0xff131617u);
    EXPECT_EQ (theme.getColour (ColourRole::textPrimary).getARGB(), 0xfff2f4e8u);
}

TEST_F (KitProcessTheme, PartialThemeFallsBackToBuiltInColoursNotToTheInstalledTheme)
{
    Theme partial;
    partial.colours[ColourRole::accentPrimary] = juce::Colour (0xff123456);

    installTheme (juce::Colour (0xffabcdef));
    ASSERT_EQ (lustav::widgets::getDefaultTheme().getColour (ColourRole::borderHair).getARGB(), 0xffabcdefu);

    EXPECT_EQ (partial.getColour (ColourRole::accentPrimary).getARGB(), 0xff123456u);
    // borderHair is missing from partial and resolves to the built-in 0xff556266, not to the
    // installed 0xffabcdef, so the fallback does not read the process theme.
    EXPECT_EQ (partial.getColour (ColourRole::borderHair).getARGB(), 0xff556266u);
}

TEST_F (KitProcessTheme, InstallationKeepsIdNameAndShadows)
{
    installTheme (juce::Colours::red);

    const auto& theme = lustav::widgets::getDefaultTheme();
    EXPECT_EQ (theme.id, "lustav.dark");
    EXPECT_EQ (theme.name, "Lustav Dark");
    // Every role now answers red, while id, name and the shadow table stay as makeDefaultTheme
    // built them.
    EXPECT_EQ (theme.getColour (ColourRole::textPrimary), juce::Colours::red);
    ASSERT_EQ (theme.shadows.count (2), 1u);
    const auto& level2 = theme.shadows.at (2);
    EXPECT_EQ (level2.colour, juce::Colours::black);
    EXPECT_EQ (level2.radius, 16);
    EXPECT_EQ (level2.offsetX, 0);
    EXPECT_EQ (level2.offsetY, 6);
    EXPECT_FLOAT_EQ (level2.opacity, 0.22f);
}

TEST (KitTheme, MoveAssignmentExchangesMapsAndEmptiesTheTargetsOldOnes)
{
    Theme target = lustav::widgets::makeDefaultTheme();
    Theme source;
    source.id = "other.id";
    source.name = "Other";
    source.colours[ColourRole::bgGround] = juce::Colours::green;

    target = std::move (source);

    // After the move the target holds exactly the source's id, name and one colour with no
    // shadows, and the source's maps are left empty.
    EXPECT_EQ (target.id, "other.id");
    EXPECT_EQ (target.name, "Other");
    ASSERT_EQ (target.colours.size(), 1u);
    EXPECT_EQ (target.getColour (ColourRole::bgGround), juce::Colours::green);
    EXPECT_TRUE (target.shadows.empty());
    // NOLINTNEXTLINE(bugprone-use-after-move): the exchange is the documented contract.
    EXPECT_TRUE (source.colours.empty());
    EXPECT_TRUE (source.shadows.empty());
}

TEST (Theme, ContrastRatioRunsFromOneToTwentyOneAndTellsALightTheme)
{
    using lustav::widgets::contrastRatio;
    // The ratio does not depend on argument order: 21 for black against white, 1 for a colour
    // against itself.
    EXPECT_NEAR (contrastRatio (juce::Colours::black, juce::Colours::white), 21.0, 1e-9);
    EXPECT_NEAR (contrastRatio (juce::Colours::white, juce::Colours::black), 21.0, 1e-9);
    EXPECT_NEAR (contrastRatio (juce::Colour (0xff777777), juce::Colour (0xff777777)), 1.0, 1e-9);
    EXPECT_NEAR (contrastRatio (juce::Colour (0xff777777), juce::Colours::white), 4.48, 0.01);

    auto theme = lustav::widgets::makeDefaultTheme();
    EXPECT_FALSE (lustav::widgets::isLightTheme (theme));
    // A light ground with dark primary text is enough for isLightTheme to report true.
    theme.colours[lustav::widgets::ColourRole::bgGround] = juce::Colour (0xffe5dac0);
    theme.colours[lustav::widgets::ColourRole::textPrimary] = juce::Colour (0xff1f1b14);
    EXPECT_TRUE (lustav::widgets::isLightTheme (theme));
}
