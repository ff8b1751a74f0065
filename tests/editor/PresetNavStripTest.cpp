/*
 * Tests PresetNavStrip off the desktop: its layout, counter text and drawn counter position, the
 * inline rename field, and its button callbacks. Events go straight to mouseDown or pressKey, and
 * pumpMessages runs whatever the strip defers. StripFixture sizes the strip to 420 by 82, names
 * the preset and records every onRename call; clickName opens the rename field with a left click
 * in the name area. A field opened that way is closed by Return, Escape or losing focus. Only
 * non-blank trimmed text reaches onRename and the shown name.
 */
#include <gtest/gtest.h>

#include "HeaderFooterTestAids.h"

#include "editor/PresetNavStrip.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"

using namespace brennix::test;
using brennix::ui::ThemePalette;
using brennix::ui::widgets::PresetNavStrip;

namespace
{
struct StripFixture : ::testing::Test
{
    PresetNavStrip strip;
    juce::StringArray renames;

    StripFixture()
    {
        strip.setBounds (0, 0, 420, 82);
        strip.setVisible (true);
        strip.setPresetName ("Glass Reese");
        strip.onRename = [this] (const juce::String& name) { renames.add (name); };
    }

    juce::TextEditor& clickName()
    {
        // (60, 40) lies inside the name area, 52 to 272 across and 22 to 66 down.
        const juce::Point<float> at (60.0f, 40.0f);
        strip.mouseDown (mouseEventFor (strip, at, leftButton(), at));
        auto* field = strip.getRenameEditor();
        EXPECT_NE (field, nullptr);
        return *field;
    }
};

} // namespace

TEST_F (StripFixture, LayoutAtTheHeadersSize)
{
    // The widths add up to the strip's 420: arrow 44, gap 8, name 220, arrow 44, gap 8, browse 96.
    EXPECT_EQ (strip.prevArrow.getBounds(), juce::Rectangle<int> (0, 22, 44, 44));
    EXPECT_EQ (strip.getNameArea(), juce::Rectangle<int> (52, 22, 220, 44));
    EXPECT_EQ (strip.nextArrow.getBounds(), juce::Rectangle<int> (272, 22, 44, 44));
    EXPECT_EQ (strip.browseButton.getBounds(), juce::Rectangle<int> (324, 22, 96, 44));
}

TEST (PresetNavStripTexts, CounterHasTwoDigitsAtLeast)
{
    // Both numbers are padded to two digits. Wider numbers, such as 123, are kept whole.
    EXPECT_EQ (PresetNavStrip::formatPosition (7, 68), "07 / 68");
    EXPECT_EQ (PresetNavStrip::formatPosition (123, 150), "123 / 150");
    EXPECT_EQ (PresetNavStrip::formatPosition (1, 1), "01 / 01");
}

TEST_F (StripFixture, CounterFollowsTheDrawnCapitals)
{
    strip.setPresetPosition (7, 68);
    const auto image = paintToImage (strip);
    // The name is measured in the emphasis style it is drawn in, so the counter's expected start
    // can be derived from it.
    const auto nameWidth = brennix::ui::styledTextWidth (brennix::ui::TextStyleId::emphasis, "Glass Reese");

    // The first column after the name that holds ink is the counter's first glyph.
    const auto inkIn = [&] (int x)
    {
        // Rows 22 to 65 span the name area. An alpha above 40 counts as ink, so faint antialiased
        // edges are ignored.
        for (int y = 22; y < 66; ++y)
            if (image.getPixelAt (x, y).getAlpha() > 40)
                return true;
        return false;
    };

    int counterStart = -1;
    // The scan starts one column past the name's end and stops at the next arrow's left edge, 272.
    for (int x = 52 + nameWidth + 1; x < 272; ++x)
        if (inkIn (x))
        {
            counterStart = x;
            break;
        }

    ASSERT_GT (counterStart, 0);
    // The counter must begin 8 to 10 pixels after the name. For example, a name 90 wide puts the
    // first inked column between 150 and 152.
    EXPECT_GE (counterStart, 52 + nameWidth + 8);
    EXPECT_LE (counterStart, 52 + nameWidth + 10);
}

TEST_F (StripFixture, LeftClickOpensTheFieldInStyleThreeFromTheStart)
{
    auto& field = clickName();
    EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (52, 22, 220, 44));
    EXPECT_EQ (field.getText(), "Glass Reese");
    EXPECT_EQ (field.getFont(), brennix::ui::makeStyledFont (brennix::ui::TextStyleId::body));

    // The text as first inserted must already carry the style's font and colour: the
    // field painted as it opened equals the field with font and colour forced onto all
    // its text.
    field.setHighlightedRegion ({});
    const auto asOpened = paintToImage (field);
    field.applyFontToAllText (brennix::ui::makeStyledFont (brennix::ui::TextStyleId::body), true);
    field.applyColourToAllText (ThemePalette::textPrimary, true);
    EXPECT_TRUE (samePixels (asOpened, paintToImage (field)));

    EXPECT_EQ (field.findColour (juce::TextEditor::backgroundColourId), ThemePalette::bgSurface);
    // The outline is named by a theme key stored as a component property, not by a colour value.
    EXPECT_EQ (field.getProperties()["brennix.theme.editor.outline"].toString(), "accent.primary");
}

TEST_F (StripFixture, ReturnCommitsTheTrimmedName)
{
    auto& field = clickName();
    // Spaces on both sides check that leading and trailing whitespace is trimmed before the name
    // is committed.
    field.setText ("  New  ", false);
    pressKey (field, juce::KeyPress (juce::KeyPress::returnKey));
    // Closing happens through the message loop, so the loop runs before isRenaming is checked.
    pumpMessages (50);

    EXPECT_EQ (renames, juce::StringArray ("New"));
    EXPECT_EQ (strip.getPresetName(), "New");
    EXPECT_FALSE (strip.isRenaming());
}

TEST_F (StripFixture, EmptyNameAndEscapeKeepThePreviousName)
{
    for (auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        auto& field = clickName();
        // With Return, text of only spaces trims to empty and counts as a cancel; with Escape, the
        // typed text is dropped.
        field.setText (key == juce::KeyPress::returnKey ? "   " : "Other", false);
        pressKey (field, juce::KeyPress (key));
        pumpMessages (50);

        EXPECT_TRUE (renames.isEmpty()) << key;
        EXPECT_EQ (strip.getPresetName(), "Glass Reese") << key;
        EXPECT_FALSE (strip.isRenaming()) << key;
    }
}

TEST_F (StripFixture, NamePushedDuringRenameIsKeptOnCancel)
{
    auto& field = clickName();
    // A name set from outside while the field is open must survive Escape and must not be reset to
    // the name the field opened with. Return with typed text still replaces it.
    strip.setPresetName ("Pushed");
    pressKey (field, juce::KeyPress (juce::KeyPress::escapeKey));
    pumpMessages (50);
    EXPECT_EQ (strip.getPresetName(), "Pushed");

    auto& again = clickName();
    strip.setPresetName ("Pushed again");
    again.setText ("Typed", false);
    pressKey (again, juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (50);
    EXPECT_EQ (strip.getPresetName(), "Typed");
}

TEST_F (StripFixture, ClosingTheFieldDefersItsDeletion)
{
    // Return, then focus loss: each closes the field from inside its own callback.
    for (int round = 0; round < 2; ++round)
    {
        auto& field = clickName();
        field.setText ("Name " + juce::String (round), false);

        if (round == 0)
            pressKey (field, juce::KeyPress (juce::KeyPress::returnKey));
        else
            field.focusLost (juce::Component::focusChangedDirectly);

        // The field is deleted only after the loop runs, so isRenaming is read after pumping.
        pumpMessages (50);
        EXPECT_FALSE (strip.isRenaming()) << round;
    }

    EXPECT_EQ (renames, juce::StringArray ({ "Name 0", "Name 1" }));
}

TEST_F (StripFixture, ClicksOutsideTheNameAreaDoNothing)
{
    // x 10, 300 and 400 land on the previous arrow, the next arrow and browse. The later y of 10
    // is above the row's top at 22.
    for (auto x : { 10.0f, 300.0f, 400.0f })
    {
        const juce::Point<float> at (x, 40.0f);
        strip.mouseDown (mouseEventFor (strip, at, leftButton(), at));
        EXPECT_FALSE (strip.isRenaming()) << x;
    }

    const juce::Point<float> above (100.0f, 10.0f);
    strip.mouseDown (mouseEventFor (strip, above, leftButton(), above));
    EXPECT_FALSE (strip.isRenaming());
}

TEST_F (StripFixture, ArrowsAndBrowseCallTheirCallbacksOnlyWhenSet)
{
    // Clicks while no callbacks are set must not count anything once callbacks are assigned.
    strip.prevArrow.triggerClick();
    strip.nextArrow.triggerClick();
    strip.browseButton.triggerClick();
    // triggerClick delivers its click through the message loop, hence the pump before counting.
    pumpMessages (20);

    int previous = 0, next = 0, browse = 0;
    strip.onPrevious = [&] { ++previous; };
    strip.onNext = [&] { ++next; };
    strip.onBrowse = [&] { ++browse; };
    strip.prevArrow.triggerClick();
    strip.nextArrow.triggerClick();
    strip.browseButton.triggerClick();
    pumpMessages (20);

    EXPECT_EQ (previous, 1);
    EXPECT_EQ (next, 1);
    EXPECT_EQ (browse, 1);
    EXPECT_EQ (strip.prevArrow.getTitle(), "Previous preset");
    EXPECT_EQ (strip.nextArrow.getTitle(), "Next preset");
    EXPECT_EQ (strip.browseButton.getTitle(), "Browse presets");
}
