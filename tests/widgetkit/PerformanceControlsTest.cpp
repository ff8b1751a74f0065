/*
 * Checks the three performance controls, PerformanceWheel, PerformanceSlider and PressurePad,
 * through the shared PerformanceControl interface. Logged hooks a control's gesture-start,
 * value-change and gesture-end callbacks into one string log, so each test compares the exact
 * order of calls. MouseDriver sends synthetic mouse events. The tests cover value from height, the
 * wheel and pad springing back, value texts, keys, double-clicks and captions.
 */
#include <gtest/gtest.h>

#include "widgetkit/PerformanceControls.h"
#include "support/MouseDriver.h"

using namespace lustav::widgets;
using brennix::test::MouseDriver;

namespace
{

// Collects callback calls as text, either "start", "end", or the value with two decimals, to be
// joined with spaces for comparison.
struct Logged
{
    juce::StringArray log;
    void attach (PerformanceControl& c)
    {
        c.onGestureStart = [this] { log.add ("start"); };
        c.onValueChange = [this] (float v) { log.add (juce::String (v, 2)); };
        c.onGestureEnd = [this] { log.add ("end"); };
    }
};
} // namespace

TEST (PerformanceControls, WheelSpringsBackBeforeTheGestureEnds)
{
    PerformanceWheel wheel;
    Logged l;
    l.attach (wheel);
    MouseDriver mouse { wheel };

    mouse.down (22, 47.5f);  // the vertical middle of 96 px: value 0, no change
    mouse.drag (22, 47.0f);  // just above the middle: about 0
    mouse.drag (22, 0);      // top: 1
    mouse.up (22, 0);

    // The values fit (47.5 - y) / 47.5 over 96 px: 47.0 gives about 0.0105, logged as 0.01, and y
    // = 0 gives 1. On release the wheel springs back to 0 and reports 0.00 before the gesture
    // ends.
    EXPECT_EQ (l.log.joinIntoString (" "), "start 0.01 1.00 0.00 end");
    EXPECT_FLOAT_EQ (wheel.getValue(), 0.0f);
}

TEST (PerformanceControls, SliderStaysPadReturns)
{
    PerformanceSlider slider;
    PressurePad pad;
    Logged sl, pl;
    sl.attach (slider);
    pl.attach (pad);

    MouseDriver s { slider }, p { pad };
    // On these 96 px controls y = 0 is 1 and y = 95 is 0, so 0.7 sits at (1 - 0.7) * 95 = 28.5.
    const float y = (1.0f - 0.7f) * 95.0f;
    s.down (22, y);
    s.up (22, y);
    p.down (48, y);
    p.up (48, y);

    // The slider keeps 0.7 after release; the pad reports 0.70 and then returns to 0 inside the
    // same gesture.
    EXPECT_NEAR (slider.getValue(), 0.7f, 1.0e-5f);
    EXPECT_EQ (sl.log.joinIntoString (" "), "start 0.70 end");
    EXPECT_FLOAT_EQ (pad.getValue(), 0.0f);
    EXPECT_EQ (pl.log.joinIntoString (" "), "start 0.70 0.00 end");
}

TEST (PerformanceControls, ValueFromHeight)
{
    PerformanceSlider slider;
    MouseDriver mouse { slider };
    mouse.click (22, 0);
    EXPECT_FLOAT_EQ (slider.getValue(), 1.0f);
    mouse.click (22, 95);
    EXPECT_FLOAT_EQ (slider.getValue(), 0.0f);

    // At 41 px high the range is 40 px, so y = 20 gives 1 - 20 / 40 = 0.5.
    slider.setSize (44, 41);
    mouse.click (22, 20);
    EXPECT_FLOAT_EQ (slider.getValue(), 0.5f);
}

TEST (PerformanceControls, ValueTexts)
{
    PerformanceWheel wheel;
    PerformanceSlider slider;

    struct Case { PerformanceControl* control; float value; const char* text; };
    // The wheel shows a signed percentage with no sign at 0; the slider clamps 2.0 to 1 and shows
    // 100.
    const Case cases[] = {
        { &wheel, 0.35f, "+35" },
        { &wheel, -0.2f, "-20" },
        { &wheel, 0.0f, "0" },
        { &slider, 0.7f, "70" },
        { &slider, 2.0f, "100" },
    };
    for (const auto& c : cases)
    {
        c.control->setValue (c.value, false);
        EXPECT_EQ (c.control->getValueText(), c.text) << c.value;
    }

    // The formatter receives the stored value, 1.0 after the clamp, and replaces the percent text.
    slider.setValueFormatter ([] (float v) { return juce::String (v, 1) + " x"; });
    EXPECT_EQ (slider.getValueText(), "1.0 x");
}

TEST (PerformanceControls, KeysAndDoubleClickChangeWithoutGestures)
{
    PerformanceSlider slider;
    PressurePad pad;
    Logged sl, pl;
    sl.attach (slider);
    pl.attach (pad);

    slider.setValue (0.5f, false);
    // Up adds 0.05 (0.5 to 0.55) and Return resets to 0; both call onValueChange without gesture
    // start or end. Keys the control doesn't handle return false so they pass on.
    EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_NEAR (slider.getValue(), 0.55f, 1.0e-6f);
    EXPECT_FALSE (slider.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey))) << "Space belongs to the page";
    EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FLOAT_EQ (slider.getValue(), 0.0f);
    EXPECT_FALSE (slider.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (sl.log.joinIntoString (" "), "0.55 0.00");

    slider.setValue (0.4f, false);
    MouseDriver mouse { slider };
    // Double-click resets the slider to 0; the pad keeps its value and calls nothing.
    slider.mouseDoubleClick (mouse.event ({ 22, 10 }, {}));
    EXPECT_FLOAT_EQ (slider.getValue(), 0.0f);

    pad.setValue (0.4f, false);
    pad.mouseDoubleClick (MouseDriver { pad }.event ({ 22, 10 }, {}));
    EXPECT_FLOAT_EQ (pad.getValue(), 0.4f) << "the pad ignores double-clicks";
    EXPECT_TRUE (pl.log.isEmpty());
}

TEST (PerformanceControls, SettingTheSameValueCallsNothing)
{
    PerformanceWheel wheel;
    Logged l;
    l.attach (wheel);
    // -3 clamps to -1, a change from 0 that is logged; setting -1 again calls nothing.
    wheel.setValue (-3.0f, true);
    wheel.setValue (-1.0f, true);
    EXPECT_EQ (l.log.joinIntoString (" "), "-1.00");
}

TEST (PerformanceControls, CaptionsAndTitles)
{
    PerformanceSlider slider;
    PerformanceWheel wheel;
    PressurePad pad;
    EXPECT_EQ (slider.getCaption(), "MOD");
    EXPECT_EQ (wheel.getCaption(), "PITCH");
    EXPECT_EQ (pad.getCaption(), "PRESS");
    EXPECT_EQ (slider.getTitle(), "Performance slider");
    EXPECT_EQ (pad.getWidth(), 96);
    // setCaption also updates the accessibility title and the help text.
    slider.setCaption ("EXPR");
    EXPECT_EQ (slider.getTitle(), "EXPR");
    EXPECT_EQ (slider.getHelpText(), "EXPR");
}
