/*
 * Builds ValueChip controls bound to a parameter in kittest::ParameterHost and checks their
 * layout, painted stepper arrows, value text and drag settings. getLayout is checked for the
 * rectangles and the arrow decision, and snapshots confirm the arrows are painted there. Parameter
 * changes are read back through getValue and getValueText, with and without a custom formatter.
 */
#include <gtest/gtest.h>

#include "KitControlTestHost.h"

#include "widgetkit/Theme.h"
#include "widgetkit/ValueChip.h"

using lustav::widgets::ValueChip;

TEST (ValueChip, LayoutWithCaptionAndArrows)
{
    kittest::ParameterHost host;
    ValueChip chip (host.state, "level", "Level");
    ASSERT_EQ (chip.getBounds(), juce::Rectangle<int> (0, 0, 96, 44));

    const auto layout = chip.getLayout();
    // Eight pixels of padding on each side leave 80 px; the arrows take 12, leaving 68 for the
    // caption and value, which split the 44 px height into halves.
    EXPECT_EQ (layout.caption, juce::Rectangle<int> (8, 0, 68, 22));
    EXPECT_EQ (layout.value, juce::Rectangle<int> (8, 22, 68, 22));
    EXPECT_TRUE (layout.arrows);
    EXPECT_EQ (layout.arrowX, 84);

    chip.setShowStepperArrows (false);
    EXPECT_EQ (chip.getLayout().value, juce::Rectangle<int> (8, 22, 80, 22));
}

TEST (ValueChip, ArrowsNeedMoreThanTwelvePixelsOfContent)
{
    struct Case
    {
        int width;
        bool arrows;
    };
    // Content width is the width less 16 px of padding: 28 leaves exactly 12, too few for arrows,
    // while 29 leaves 13 and shows them.
    const Case cases[] = { { 28, false }, { 29, true }, { 10, false }, { 96, true } };

    kittest::ParameterHost host;
    ValueChip chip (host.state, "level", "");
    for (const auto& c : cases)
    {
        chip.setSize (c.width, 44);
        const auto layout = chip.getLayout();
        EXPECT_EQ (layout.arrows, c.arrows) << c.width;
        // With an empty caption the caption rectangle is empty and the value takes the full 44 px.
        EXPECT_TRUE (layout.caption.isEmpty());
        EXPECT_EQ (layout.value.getHeight(), 44);
    }
}

TEST (ValueChip, ArrowsArePaintedWhereTheLayoutSays)
{
    using lustav::widgets::ColourRole;
    const auto arrowColour = lustav::widgets::getDefaultTheme().getColour (ColourRole::textTertiary);

    kittest::ParameterHost host;
    ValueChip chip (host.state, "level", "Level");

    // The tip of the up chevron at (84, 16) and of the down chevron at (84, 28).
    const auto near = [&] (const juce::Image& image, int x, int y)
    {
        const auto p = image.getPixelAt (x, y);
        return std::abs (p.getRed() - arrowColour.getRed()) < 60 && std::abs (p.getGreen() - arrowColour.getGreen()) < 60;
    };

    auto with = kittest::snapshot (chip);
    // Each tip may sit one pixel higher, and red and green may each differ from the arrow colour
    // by under 60.
    EXPECT_TRUE (near (with, 84, 16) || near (with, 84, 15));
    EXPECT_TRUE (near (with, 84, 28) || near (with, 84, 27));

    chip.setShowStepperArrows (false);
    auto without = kittest::snapshot (chip);
    EXPECT_FALSE (near (without, 84, 16) || near (without, 84, 15));
}

TEST (ValueChip, FollowsItsParameterAndFormatsTheValue)
{
    kittest::ParameterHost host;
    ValueChip chip (host.state, "level", "Level");
    EXPECT_TRUE (chip.isAttached());
    EXPECT_EQ (chip.getTitle(), "Level");
    EXPECT_EQ (chip.getValueText(), "0.00");

    auto* level = host.state.getParameter ("level");
    level->setValueNotifyingHost (level->convertTo0to1 (-30.0f));
    // The value is read only after pumpMessages runs the message loop, so any queued parameter
    // update has reached the chip.
    kittest::pumpMessages();
    EXPECT_DOUBLE_EQ (chip.getValue(), -30.0);
    EXPECT_EQ (chip.getValueText(), "-30.00");

    chip.setValueFormatter ([] (double v) { return juce::String (juce::roundToInt (v)) + " dB"; });
    EXPECT_EQ (chip.getValueText(), "-30 dB");
    // An empty formatter returns the text to the two-decimal default.
    chip.setValueFormatter ({});
    EXPECT_EQ (chip.getValueText(), "-30.00");
}

// A vertical drag moves the chip at a steady rate, whatever the mouse's speed: a full
// range per valueChipDragPixelsForFullRange pixels.
TEST (ValueChip, VerticalDragAtASteadyRate)
{
    kittest::ParameterHost host;
    ValueChip chip (host.state, "level", "Level");
    EXPECT_EQ (chip.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_FALSE (chip.getVelocityBasedMode());
    EXPECT_FALSE (chip.getSliderSnapsToMousePosition());
    // With sensitivity set to valueChipDragPixelsForFullRange and velocity mode and snapping both
    // off, drag distance alone sets the change.
    EXPECT_EQ (chip.getMouseDragSensitivity(), lustav::widgets::valueChipDragPixelsForFullRange);
    EXPECT_TRUE (chip.getWantsKeyboardFocus());
}

TEST (ValueChip, UnknownParameterLeavesTheChipUnbound)
{
    kittest::ParameterHost host;
    ValueChip chip (host.state, "noSuchParameter", "Level");
    EXPECT_FALSE (chip.isAttached());
    // An unknown parameter ID leaves the chip unattached, showing the same 0.00 as a fresh
    // attached chip.
    EXPECT_EQ (chip.getValueText(), "0.00");
}
