/*
 * Checks the two panel styling helpers against the palette: styleCaptionLabel for caption labels
 * and styleCommandButton for command chips. The DarkTheme fixture applies the default built-in
 * theme before and after each test, so a test that switches themes cannot change the colours seen
 * by the next one. Captions record which palette token their colour came from, so a later theme
 * recolours them.
 */
#include <gtest/gtest.h>

#include "uicore/Surfaces.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"
#include "panels/PanelStyle.h"
#include "support/ComponentTestAids.h"

namespace
{
using namespace brennix::ui;
using brennix::ui::widgets::styleCaptionLabel;
using brennix::ui::widgets::styleCommandButton;

struct DarkTheme : ::testing::Test
{
    void SetUp() override { applyBuiltinTheme (defaultBuiltinTheme()); }
    void TearDown() override { applyBuiltinTheme (defaultBuiltinTheme()); }
};

using CaptionLabel = DarkTheme;
using CommandButton = DarkTheme;

TEST_F (CaptionLabel, TakesTextFontColourAndLetsClicksThrough)
{
    juce::Label label;
    juce::Label child;
    label.addAndMakeVisible (child);
    int changes = 0;
    // The counter checks that setting the text fires no onTextChange, even after pumping.
    label.onTextChange = [&] { ++changes; };

    styleCaptionLabel (label, "VOICE", makeStyledFont (TextStyleId::chipCaption), ThemePalette::textSecondary);
    brennix::test::pumpMessages (10);

    EXPECT_EQ (label.getText(), "VOICE");
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (label.getFont(), makeStyledFont (TextStyleId::chipCaption));
    EXPECT_EQ (label.findColour (juce::Label::textColourId), ThemePalette::textSecondary);
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centredLeft);

    bool self = true, children = true;
    // Both flags must come back false, so clicks pass through the label and its children.
    label.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST_F (CaptionLabel, TagsPaletteColoursWithTheirTokenAndFollowsTheNextTheme)
{
    juce::Label label;
    styleCaptionLabel (label, "FX", makeStyledFont (TextStyleId::emphasis), ThemePalette::textSecondary);
    // A palette colour is stored as its token name on the label.
    EXPECT_EQ (label.getProperties()[themeProperty::label].toString(), "text.secondary");

    ASSERT_TRUE (applyBuiltinThemeById ("ferrowEraDay"));
    // applyThemeToTree swaps the tagged colour for the new theme's value of the same token.
    applyThemeToTree (label);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xff4d442a));
}

TEST_F (CaptionLabel, ColourWithoutTokenLeavesNoProperty)
{
    struct Case
    {
        const char* name;
        juce::Colour colour;
        const char* property;
    };
    // Fixed overlay and grid colours, and colours not in the palette, leave an empty property and
    // so keep their colour across themes. Transparent black gets its own "transparent" token.
    const Case cases[] = {
        { "fixed overlay entry", ThemePalette::overlayLime, "" },
        { "grid colour", ThemePalette::gridCyan, "" },
        { "colour not in the palette", juce::Colour (0xff123456), "" },
        { "transparent black", juce::Colours::transparentBlack, "transparent" },
        { "accent", ThemePalette::accentPrimary, "accent.primary" },
    };
    for (const auto& c : cases)
    {
        juce::Label label;
        styleCaptionLabel (label, juce::String::fromUTF8 ("\xe2\x9c\x95"), makeStyledFont (TextStyleId::chipCaption),
                           c.colour);
        EXPECT_EQ (label.getProperties()[themeProperty::label].toString(), c.property) << c.name;
        EXPECT_EQ (label.getText(), juce::String::fromUTF8 ("\xe2\x9c\x95")) << c.name;
    }
}

TEST_F (CommandButton, IsACommandChipWithTransparentFills)
{
    juce::TextButton button ("Export");
    styleCommandButton (button, ThemePalette::textSecondary, ThemePalette::textPrimary);

    // The surface variant property marks the button as a command chip.
    EXPECT_EQ (button.getProperties()[surfaceVariantProperty].toString(), "commandButton");
    EXPECT_EQ (surfaceVariantOf (button), SurfaceVariant::commandButton);
    // The button, on and outline fills are all transparent, so only the text colours show state.
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (button.findColour (juce::ComboBox::outlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId), ThemePalette::textSecondary);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId), ThemePalette::textPrimary);
}
} // namespace
