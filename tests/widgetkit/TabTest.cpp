/*
 * Paints a Tab for each pairing of style, toggle state, hover and press, and compares three probe
 * pixels with colours from the default theme. It then checks the size, toggle behaviour and title
 * of a newly built tab. The probes are the top centre for the on bar, the left edge for the
 * outline, and a point six pixels in for the fill.
 */
#include <gtest/gtest.h>

#include "KitControlTestHost.h"

#include "widgetkit/Tab.h"
#include "widgetkit/Theme.h"

using namespace lustav::widgets;

namespace
{
juce::Colour colourOf (ColourRole role)
{
    return getDefaultTheme().getColour (role);
}

// Calls paintButton straight into a transparent image the tab's size, so hover and press come from
// the arguments rather than from real mouse state.
juce::Image paintTab (Tab& tab, bool highlighted, bool down)
{
    juce::Image image (juce::Image::ARGB, tab.getWidth(), tab.getHeight(), true);
    juce::Graphics g (image);
    tab.paintButton (g, highlighted, down);
    return image;
}
} // namespace

TEST (Tab, States)
{
    struct Case
    {
        const char* name;
        int style;
        bool on, highlighted, down;
        juce::Colour top;     // (48, 0): the bar when on
        juce::Colour edge;    // (0, 30): the outline, or the fill without one
        juce::Colour inside;  // (6, 30): the fill
    };

    // An off, idle style 0 tab paints only the ground at all three probes. Style 1 keeps a
    // hairline outline when idle, turns it to the error colour on hover, and fills with that
    // colour when pressed.
    const Case cases[] = {
        { "normal, on", 0, true, false, false, colourOf (ColourRole::accentPrimary), colourOf (ColourRole::borderHair),
          colourOf (ColourRole::accentSelection) },
        { "normal, off, idle: no outline", 0, false, false, false, colourOf (ColourRole::bgGround),
          colourOf (ColourRole::bgGround), colourOf (ColourRole::bgGround) },
        { "normal, on, hovered", 0, true, true, false, colourOf (ColourRole::accentPrimary),
          colourOf (ColourRole::borderFocus), colourOf (ColourRole::accentSelection) },
        { "alert, off, idle", 1, false, false, false, colourOf (ColourRole::borderHair), colourOf (ColourRole::borderHair),
          colourOf (ColourRole::bgGround) },
        { "alert, off, hovered", 1, false, true, false, colourOf (ColourRole::semanticError),
          colourOf (ColourRole::semanticError), colourOf (ColourRole::bgGround) },
        { "alert, pressed", 1, false, true, true, colourOf (ColourRole::semanticError),
          colourOf (ColourRole::semanticError), colourOf (ColourRole::semanticError) },
        { "alert, on", 1, true, false, false, colourOf (ColourRole::semanticError), colourOf (ColourRole::borderHair),
          colourOf (ColourRole::accentSelection) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Tab tab ("MAIN");
        tab.style = c.style;
        tab.setToggleState (c.on, juce::dontSendNotification);
        const auto image = paintTab (tab, c.highlighted, c.down);

        EXPECT_EQ (image.getPixelAt (48, 0), c.top);
        EXPECT_EQ (image.getPixelAt (0, 30), c.edge);
        EXPECT_EQ (image.getPixelAt (6, 30), c.inside);
    }
}

TEST (Tab, ConstructedAsToggleChip)
{
    Tab tab ("PRESETS");
    // A new tab is 96 by 44 and of style 0.
    EXPECT_EQ (tab.getWidth(), 96);
    EXPECT_EQ (tab.getHeight(), 44);
    EXPECT_TRUE (tab.getClickingTogglesState());
    EXPECT_TRUE (tab.getWantsKeyboardFocus());
    EXPECT_EQ (tab.getTitle(), "PRESETS");
    EXPECT_EQ (tab.style, 0);

    tab.setVisible (true);
    kittest::click (tab, { 10.0f, 10.0f });
    EXPECT_TRUE (tab.getToggleState());
}
