/*
 * Checks SectionHeader's action chip: its area is found during painting and then takes clicks,
 * hover and keys respond only while onAction is set, and a hovered chip is filled with the
 * selection colour. It also checks SectionTitle's larger heading, which takes no clicks.
 * kittest::snapshot paints a component, and that paint is what fills in the action area.
 */
#include <gtest/gtest.h>

#include "KitControlTestHost.h"

#include "widgetkit/Compat.h"
#include "widgetkit/SectionHeader.h"
#include "widgetkit/SectionTitle.h"
#include "widgetkit/Theme.h"

using namespace lustav::widgets;

TEST (SectionHeader, ActionAreaComesFromThePaintAndTakesClicks)
{
    SectionHeader header;
    header.setHeading ("ROUTING");
    header.setActionText ("clear all");
    int actions = 0;
    header.onAction = [&] { ++actions; };

    // Never painted: no area yet, so clicks do nothing.
    EXPECT_TRUE (header.getActionArea().isEmpty());
    kittest::click (header, { 410.0f, 20.0f });
    EXPECT_EQ (actions, 0);

    kittest::snapshot (header);
    const auto textWidth = getStringWidthInt (kitFontForStyle (TextStyle::caption), "CLEAR ALL");
    // The area is the upper-cased text width plus 4, flush with the right edge of the 420 px
    // header and 44 px high.
    EXPECT_EQ (header.getActionArea(), juce::Rectangle<int> (420 - (textWidth + 4), 0, textWidth + 4, 44));

    // x = 419 is inside the area and runs the action; x = 10 is outside it.
    kittest::click (header, { 419.0f, 20.0f });
    EXPECT_EQ (actions, 1);
    kittest::click (header, { 10.0f, 20.0f });
    EXPECT_EQ (actions, 1);

    // Removing the action text empties the area at the next paint.
    header.setActionText ({});
    kittest::snapshot (header);
    EXPECT_TRUE (header.getActionArea().isEmpty());
    kittest::click (header, { 419.0f, 20.0f });
    EXPECT_EQ (actions, 1);
}

TEST (SectionHeader, LongActionTextGetsHalfTheWidth)
{
    SectionHeader header;
    // In 100 px the long text is capped at half the width, 50 px starting at x = 50.
    header.setSize (100, 60);
    header.setActionText ("a very long action text indeed");
    kittest::snapshot (header);
    EXPECT_EQ (header.getActionArea(), juce::Rectangle<int> (50, 0, 50, 44));
}

TEST (SectionHeader, HoverAndKeys)
{
    SectionHeader header;
    header.setActionText ("edit");
    header.actionTooltip = "Edit the routing";
    kittest::snapshot (header);

    // Without an action nothing is hoverable and keys pass on.
    header.mouseMove (kittest::mouseAt (header, { 418.0f, 20.0f }, 1, {}));
    EXPECT_FALSE (header.isActionHovered());
    EXPECT_FALSE (header.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));

    int actions = 0;
    header.onAction = [&] { ++actions; };
    header.mouseMove (kittest::mouseAt (header, { 418.0f, 20.0f }, 1, {}));
    EXPECT_TRUE (header.isActionHovered());
    // The tooltip shows the action tooltip only while the pointer is over the area and is empty
    // elsewhere.
    EXPECT_EQ (header.getTooltip(), "Edit the routing");

    header.mouseMove (kittest::mouseAt (header, { 10.0f, 20.0f }, 1, {}));
    EXPECT_FALSE (header.isActionHovered());
    EXPECT_EQ (header.getTooltip(), "");

    // Return and space each run the action once, which brings the count to 2; other keys pass on.
    EXPECT_TRUE (header.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (header.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (header.keyPressed (juce::KeyPress ('x')));
    EXPECT_EQ (actions, 2);
}

TEST (SectionHeader, HoveredChipIsFilledWithTheSelectionColour)
{
    const auto& theme = getDefaultTheme();
    SectionHeader header;
    header.setActionText ("edit");
    header.onAction = [] {};
    kittest::snapshot (header);

    const auto area = header.getActionArea();
    // An unhovered chip is not filled with the selection colour near its left edge.
    const auto probe = juce::Point<int> (area.getX() + 1, area.getY() + 6);
    EXPECT_NE (kittest::snapshot (header).getPixelAt (probe.x, probe.y), theme.getColour (ColourRole::accentSelection));

    header.mouseMove (kittest::mouseAt (header, area.getCentre().toFloat(), 1, {}));
    const auto image = kittest::snapshot (header);
    // After a hover at the area's centre, the selection fill shows 2 px in from the chip's left
    // edge.
    EXPECT_EQ (image.getPixelAt (area.getX() + 2, area.getY() + 6), theme.getColour (ColourRole::accentSelection));
}

TEST (SectionTitle, LargerHeadingAndNoClicks)
{
    SectionTitle title ("FILTER");
    EXPECT_EQ (title.getHeading(), "FILTER");
    EXPECT_EQ (title.getTitle(), "FILTER");
    EXPECT_EQ (title.getHeadingStyle(), TextStyle::heading2);

    // Neither the title nor its children take clicks.
    bool selfClicks = true, childClicks = true;
    title.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_FALSE (childClicks);

    // The status text is kept as the action text.
    title.setStatusText ("BYPASSED");
    EXPECT_EQ (title.getActionText(), "BYPASSED");
}
