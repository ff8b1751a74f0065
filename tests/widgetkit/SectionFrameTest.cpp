/*
 * Checks the frame painters paintSectionFrame and paintChipBackground by painting into images and
 * reading back pixels. It also checks the SectionFrame component's padding, content layout, click
 * handling, theme colours and how it tracks its content.
 */
#include <gtest/gtest.h>

#include "KitControlTestHost.h"

#include "widgetkit/FramePainters.h"
#include "widgetkit/SectionFrame.h"

using namespace lustav::widgets;

namespace
{
// Paints a w by h frame at (4, 4) into a transparent 64 by 64 image with square corners, so the
// edge pixels can be read exactly.
juce::Image paintedFrame (int w, int h, juce::Colour fill, juce::Colour outline, float thickness)
{
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (image);
    paintSectionFrame (g, { 4, 4, w, h }, fill, outline, 0.0f, thickness);
    return image;
}

// True when every pixel has zero alpha, meaning nothing was painted.
bool blank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}
} // namespace

TEST (PaintSectionFrame, OutlineOnlyWithThicknessAndAVisibleColour)
{
    const auto fill = juce::Colours::darkgrey;
    const auto outline = juce::Colours::white;

    // An empty area or a zero-height area paints nothing at all, not even the fill.
    EXPECT_TRUE (blank (paintedFrame (0, 0, fill, outline, 1.0f)));
    EXPECT_TRUE (blank (paintedFrame (20, 0, fill, outline, 1.0f)));

    // With square corners the 1 px outline covers the frame's edge pixels exactly.
    EXPECT_EQ (paintedFrame (20, 20, fill, outline, 1.0f).getPixelAt (4, 10), outline);
    EXPECT_EQ (paintedFrame (20, 20, fill, outline, 1.0f).getPixelAt (12, 12), fill);
    // A zero thickness or a transparent outline colour leaves the edge pixel filled.
    EXPECT_EQ (paintedFrame (20, 20, fill, outline, 0.0f).getPixelAt (4, 10), fill);
    EXPECT_EQ (paintedFrame (20, 20, fill, juce::Colours::transparentBlack, 1.0f).getPixelAt (4, 10), fill);
}

TEST (PaintChipBackground, OutlineStaysInsideTheArea)
{
    const auto& theme = getDefaultTheme();
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (image);
        // The chip covers x 10 to 29 and its 2 px outline is drawn inside, so pixels 10 and 11 are
        // border, 12 is fill, and 9 and 30 stay transparent.
        paintChipBackground (g, { 10.0f, 10.0f, 20.0f, 20.0f }, ColourRole::bgSurface2, 0.0f, ColourRole::borderFocus,
                             2.0f);
    }

    EXPECT_EQ (image.getPixelAt (10, 20), theme.getColour (ColourRole::borderFocus));
    EXPECT_EQ (image.getPixelAt (11, 20), theme.getColour (ColourRole::borderFocus));
    EXPECT_EQ (image.getPixelAt (12, 20), theme.getColour (ColourRole::bgSurface2));
    EXPECT_EQ (image.getPixelAt (9, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (30, 20).getAlpha(), 0);
}

TEST (SectionFrame, PaddingContentAndClicks)
{
    SectionFrame frame;
    juce::Component child;
    frame.addAndMakeVisible (child);
    frame.setContent (&child);
    frame.setSize (200, 100);

    // The default padding of 12 insets the content on all sides: 200 - 24 = 176 wide and 100 - 24
    // = 76 tall.
    EXPECT_EQ (frame.getPadding(), 12);
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (12, 12, 176, 76));

    // A negative padding is stored as 0.
    frame.setPadding (-5);
    EXPECT_EQ (frame.getPadding(), 0);
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (0, 0, 200, 100));

    frame.setPadding (60);
    // Padding 60 on a 100 px height would leave -20, which is clamped to a zero height; the width
    // keeps 200 - 120 = 80.
    EXPECT_EQ (frame.getContentBounds(), juce::Rectangle<int> (60, 60, 80, 0));

    bool selfClicks = true, childClicks = false;
    // The frame itself takes no clicks but lets its children have them.
    frame.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_TRUE (childClicks);
}

TEST (SectionFrame, KeepsItsColoursUntilRolesAreSetAgain)
{
    auto& current = getDefaultTheme();
    // The shared default theme is saved here and restored at the end, so other tests see it
    // unchanged.
    const auto saved = current;

    SectionFrame frame;
    EXPECT_EQ (frame.getFillColour(), current.getColour (ColourRole::bgSurface));
    EXPECT_EQ (frame.getOutlineColour(), current.getColour (ColourRole::borderHair));

    Theme replacement = makeDefaultTheme();
    replacement.colours[ColourRole::bgSurface] = juce::Colour (0xff102030);
    Theme::replace (current, replacement);

    // The frame keeps the colours it resolved earlier; only setting the role again reads the
    // replaced theme.
    EXPECT_NE (frame.getFillColour(), juce::Colour (0xff102030));
    frame.setFillRole (ColourRole::bgSurface);
    EXPECT_EQ (frame.getFillColour(), juce::Colour (0xff102030));

    Theme::replace (current, saved);
}

TEST (SectionFrame, ForgetsADestroyedContent)
{
    SectionFrame frame;
    {
        juce::Component child;
        frame.addAndMakeVisible (child);
        frame.setContent (&child);
    }
    // The child is destroyed while still set as content; resizing must not lay out the dead
    // component, and the frame reports no content.
    frame.setSize (100, 100);
    EXPECT_EQ (frame.getContent(), nullptr);
}
