/*
 * Drives a BipolarBar, a control holding a value in [-1, 1], with synthetic mouse, wheel and key
 * events from KitControlTestHost and checks what its owner sees. The Log fixture records the bar's
 * onGestureStart, onValueChange and onGestureEnd callbacks as one comma-joined string. Every edit
 * is checked for being bracketed by one start and one end. Other tests cover the mapping from x
 * position to value, the value text format, clamping and NaN handling, the value-text layout band,
 * the editable switch and the centre-anchored fill.
 */
#include <gtest/gtest.h>

#include "KitControlTestHost.h"

#include "widgetkit/BipolarBar.h"
#include "widgetkit/Theme.h"

#include <limits>

using lustav::widgets::BipolarBar;

namespace
{
// Records the owner's view of the bar: gestures and value changes, in order.
struct Log
{
    // Installs all three callbacks on construction; the lambdas capture this, so the Log must
    // outlive any event sent to the bar.
    explicit Log (BipolarBar& bar)
    {
        bar.onGestureStart = [this] { entries.add ("start"); };
        // Three decimals make logs stable, e.g. 0.5 logs as "change 0.500".
        bar.onValueChange = [this] (float v) { entries.add ("change " + juce::String (v, 3)); };
        bar.onGestureEnd = [this] { entries.add ("end"); };
    }

    juce::String text() const { return entries.joinIntoString (", "); }

    juce::StringArray entries;
};
} // namespace

TEST (BipolarBar, PressAndReleaseAtThreeQuartersLogsOneGestureWithHalf)
{
    BipolarBar bar;
    bar.setEditable (true);
    Log log (bar);

    // x 189 is three quarters along the default track, which maps to 0.5.
    kittest::click (bar, { 189.0f, 22.0f });

    EXPECT_EQ (log.text(), "start, change 0.500, end");
    EXPECT_FLOAT_EQ (bar.getValue(), 0.5f);
}

TEST (BipolarBar, ValueUnderTheMouse)
{
    struct Case
    {
        float x;
        float expected;
    };
    // The cases fit value = (x - 126) / 126 clamped to [-1, 1]: 189 gives 63 / 126 = 0.5, 0 gives
    // -1, and 300 gives past 1, which clamps to 1.
    const Case cases[] = { { 189.0f, 0.5f }, { 300.0f, 1.0f }, { 0.0f, -1.0f }, { 126.0f, 0.0f }, { 63.0f, -0.5f } };

    BipolarBar bar;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        EXPECT_FLOAT_EQ (bar.valueFromPosition (c.x), c.expected);
    }

    // A one-pixel track has no half to measure against.
    bar.setTrackLength (1);
    EXPECT_FLOAT_EQ (bar.valueFromPosition (50.0f), 0.0f);
}

TEST (BipolarBar, DragFollowsTheMouseWithinOneGesture)
{
    BipolarBar bar;
    bar.setEditable (true);
    Log log (bar);

    bar.mouseDown (kittest::mouseAt (bar, { 126.0f, 20.0f }));
    bar.mouseDrag (kittest::mouseAt (bar, { 189.0f, 20.0f }));
    // x 400 lies past the track, so the value clamps to 1.000. The release at the same spot adds
    // no further change.
    bar.mouseDrag (kittest::mouseAt (bar, { 400.0f, 20.0f }));
    bar.mouseUp (kittest::mouseAt (bar, { 400.0f, 20.0f }, 1, {}));

    // The press lands on the value it already has: no change reported for it.
    EXPECT_EQ (log.text(), "start, change 0.500, change 1.000, end");
}

TEST (BipolarBar, ValueText)
{
    struct Case
    {
        float value;
        const char* text;
    };
    // Values round to whole percent with a sign; -0.004 rounds to zero and prints "0 %" with no
    // sign, and 0.126 gives "+13 %".
    const Case cases[] = { { -0.004f, "0 %" }, { 0.126f, "+13 %" }, { -1.0f, "-100 %" },
                           { 0.35f, "+35 %" }, { -0.12f, "-12 %" }, { 0.0f, "0 %" } };

    BipolarBar bar;
    for (const auto& c : cases)
    {
        bar.setValueSilently (c.value);
        EXPECT_EQ (bar.getValueText(), juce::String (c.text)) << c.value;
    }
}

TEST (BipolarBar, SameValueTwiceCallsBackOnce)
{
    BipolarBar bar;
    int calls = 0;
    bar.onValueChange = [&] (float) { ++calls; };

    bar.setValue (0.5f);
    bar.setValue (0.5f);
    EXPECT_EQ (calls, 1);

    // Clamped values that land on the same end are no change either.
    bar.setValue (3.0f);
    bar.setValue (7.0f);
    EXPECT_EQ (calls, 2);
    EXPECT_FLOAT_EQ (bar.getValue(), 1.0f);

    // Negative values compare like positive ones.
    bar.setValue (-0.25f);
    bar.setValue (-0.25f);
    EXPECT_EQ (calls, 3);
}

TEST (BipolarBar, SilentValueAndNanNeverReachTheOwner)
{
    BipolarBar bar;
    int calls = 0;
    bar.onValueChange = [&] (float) { ++calls; };

    // The silent setter still clamps, so -2 is held as -1.
    bar.setValueSilently (-2.0f);
    EXPECT_FLOAT_EQ (bar.getValue(), -1.0f);
    // NaN is turned into 0 by both setters, and even the notifying one reports nothing because no
    // count is added.
    bar.setValueSilently (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (bar.getValue(), 0.0f);
    bar.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (bar.getValue(), 0.0f);
    EXPECT_EQ (calls, 0);
}

TEST (BipolarBar, ValueTextBandBesideTheTrack)
{
    BipolarBar bar;
    // Default size 304 x 44, with the value text in a 44 px band at the right edge starting at x
    // 260.
    EXPECT_EQ (bar.getWidth(), 304);
    EXPECT_EQ (bar.getHeight(), 44);
    EXPECT_EQ (bar.getValueTextArea(), juce::Rectangle<int> (260, 0, 44, 44));

    // With a 400 px track the band is left with zero width.
    bar.setTrackLength (400);
    EXPECT_EQ (bar.getValueTextArea().getWidth(), 0);
}

TEST (BipolarBar, KeysWheelAndDoubleClickAreBracketedGestures)
{
    BipolarBar bar;
    bar.setEditable (true);
    Log log (bar);

    // Right steps +0.02 and down steps -0.02, each as its own bracketed gesture. Keys the bar does
    // not handle return false.
    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (log.text(), "start, change 0.020, end, start, change 0.000, end");
    EXPECT_FALSE (bar.keyPressed (juce::KeyPress ('a')));

    log.entries.clear();
    // A vertical wheel delta of 0.1 moves the value by 0.01. Reversing the wheel flips the sign
    // and brings it back to 0.
    juce::MouseWheelDetails wheel { 0.0f, 0.1f, false, false, false };
    bar.mouseWheelMove (kittest::mouseAt (bar, { 10.0f, 10.0f }), wheel);
    EXPECT_EQ (log.text(), "start, change 0.010, end");

    log.entries.clear();
    wheel.isReversed = true;
    bar.mouseWheelMove (kittest::mouseAt (bar, { 10.0f, 10.0f }), wheel);
    EXPECT_EQ (log.text(), "start, change 0.000, end");

    bar.setValueSilently (0.6f);
    log.entries.clear();
    // Double click and Return both reset the value to 0 as a bracketed gesture, from 0.6 in each
    // case.
    bar.mouseDoubleClick (kittest::mouseAt (bar, { 10.0f, 10.0f }, 2));
    EXPECT_EQ (log.text(), "start, change 0.000, end");

    bar.setValueSilently (0.6f);
    log.entries.clear();
    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (log.text(), "start, change 0.000, end");
}

TEST (BipolarBar, NotEditableIgnoresButtonsWheelAndKeys)
{
    BipolarBar bar;
    // Without setEditable(true) the bar ignores clicks, double clicks, wheel and keys, and does
    // not want keyboard focus.
    Log log (bar);

    kittest::click (bar, { 189.0f, 22.0f });
    bar.mouseDoubleClick (kittest::mouseAt (bar, { 10.0f, 10.0f }, 2));
    bar.mouseWheelMove (kittest::mouseAt (bar, { 10.0f, 10.0f }), { 0.0f, 1.0f, false, false, false });
    EXPECT_FALSE (bar.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));

    EXPECT_TRUE (log.entries.isEmpty());
    EXPECT_FLOAT_EQ (bar.getValue(), 0.0f);
    EXPECT_FALSE (bar.getWantsKeyboardFocus());

    bar.setEditable (true);
    // Enabling editing turns on keyboard focus and keeps the default accessibility title and
    // tooltip.
    EXPECT_TRUE (bar.getWantsKeyboardFocus());
    EXPECT_EQ (bar.getTitle(), "Bipolar amount");
    EXPECT_EQ (bar.getTooltip(), "Adjust signed amount.");
}

TEST (BipolarBar, MouseLeavingMidDragClosesTheGesture)
{
    BipolarBar bar;
    bar.setEditable (true);
    Log log (bar);

    bar.mouseDown (kittest::mouseAt (bar, { 189.0f, 20.0f }));
    // Leaving the bar ends the gesture; the later mouseUp must not log a second "end".
    bar.mouseExit (kittest::mouseAt (bar, { 189.0f, 60.0f }));
    bar.mouseUp (kittest::mouseAt (bar, { 189.0f, 60.0f }, 1, {}));

    EXPECT_EQ (log.text(), "start, change 0.500, end");
}

TEST (BipolarBar, FillGrowsFromTheCentre)
{
    using lustav::widgets::ColourRole;
    const auto accent = lustav::widgets::getDefaultTheme().getColour (ColourRole::accentPrimary);

    BipolarBar bar;
    // Hiding the value text keeps the band from covering the sampled pixels.
    bar.setShowValueText (false);

    bar.setValueSilently (0.5f);
    auto right = kittest::snapshot (bar);
    // x 150 is right of the centre at 126, and x 100 is left of it, so a positive value fills only
    // the right side.
    EXPECT_EQ (right.getPixelAt (150, 22), accent);
    EXPECT_NE (right.getPixelAt (100, 22), accent);

    bar.setValueSilently (-0.5f);
    auto left = kittest::snapshot (bar);
    EXPECT_EQ (left.getPixelAt (100, 22), accent);
    EXPECT_NE (left.getPixelAt (150, 22), accent);
}
