/*
 * Drives Knob with synthetic mouse events to check dragging, centre snap, reset gestures, the
 * disabled state and the modulation ring around the dial. PitchKnob is a pitch knob starting at
 * -6. RingKnob binds mix, with a scripted target at depth 0.5 whose start and end calls are
 * logged. pixelsBetween turns a value distance into upward drag pixels at 250 px per full range,
 * so each drag has a known landing value. Results are checked on the knob, the parameter, the
 * target depth and the recorded host events.
 */
#include <gtest/gtest.h>

#include "KnobFixtures.h"
#include "ScriptedModulationTarget.h"
#include "widgetkit/Knob.h"

using lustav::widgets::Knob;

namespace
{
// The default drag extent of the framework's slider: 250 px covers the whole range.
constexpr float pixelsForFullRange = 250.0f;

// Pixels of upward drag that move a -12..12 knob from `from` to `to`.
float pixelsBetween (float from, float to) { return (to - from) / 24.0f * pixelsForFullRange; }

// Members are destroyed in reverse order, so the knob goes before the processor it is attached to.
// Pitch is set to -6 before attaching so the knob starts there.
struct PitchKnob
{
    PitchKnob()
    {
        processor.setPlain ("pitch", -6.0f);
        knob.attachToParameter (processor.tree, "pitch");
    }

    // The dial centre of variant 1.
    juce::Point<float> centre() const { return { 48.0f, 24.0f }; }

    kittest::TinyProcessor processor;
    Knob knob { 1, true, false };
};
} // namespace

TEST (KnobMouse, CentreSnapLandsExactlyOnZeroAsOneGesture)
{
    PitchKnob fixture;
    auto& knob = fixture.knob;
    // The snap window here is 0.5, so a drag landing on 0.4 falls inside it.
    knob.setCentreSnap (true, 0.5);
    ASSERT_DOUBLE_EQ (knob.getValue(), -6.0);

    kittest::HostRecorder host (fixture.processor);
    // The drag length is (0.4 - (-6)) / 24 * 250 ≈ 66.7 px upward.
    const auto start = fixture.centre();
    kittest::drag (knob, start, start.translated (0.0f, -pixelsBetween (-6.0f, 0.4f)));

    EXPECT_EQ (knob.getValue(), 0.0);
    EXPECT_EQ (fixture.processor.valueOf ("pitch"), 0.0f);
    // A drag sends several change events; collapsing them leaves one.
    EXPECT_EQ (host.collapsed(), (std::vector<std::string> { "begin pitch", "change pitch", "end pitch" }));
    ASSERT_FALSE (host.lastValues.empty());
    // 0.5 is the normalised value of 0 on -12..12: (0 + 12) / 24.
    EXPECT_FLOAT_EQ (host.lastValues.back(), 0.5f);
}

TEST (KnobMouse, SameDragWithoutSnapStopsAtPointFour)
{
    PitchKnob fixture;
    const auto start = fixture.centre();
    kittest::drag (fixture.knob, start, start.translated (0.0f, -pixelsBetween (-6.0f, 0.4f)));
    // The same 66.7 px without snap lands within 1e-3 of 0.4, which confirms the pixel scale.
    EXPECT_NEAR (fixture.knob.getValue(), 0.4, 1.0e-3);
}

TEST (KnobMouse, ShiftNarrowsTheSnapWindowToOneFifth)
{
    PitchKnob fixture;
    fixture.knob.setCentreSnap (true, 0.5);
    const auto start = fixture.centre();

    kittest::drag (fixture.knob, start, start.translated (0.0f, -pixelsBetween (-6.0f, 0.4f)),
                   juce::ModifierKeys::shiftModifier);
    // With Shift the window shrinks to 0.5 / 5 = 0.1, so 0.4 stays where it landed.
    EXPECT_NEAR (fixture.knob.getValue(), 0.4, 1.0e-3);

    // Writing the parameter moves the attached knob back to -6 before the second drag.
    fixture.processor.setPlain ("pitch", -6.0f);
    // 6.08 / 24 * 250 ≈ 63.3 px lands on 0.08, which is inside the 0.1 window, so the knob snaps
    // to 0.
    kittest::drag (fixture.knob, start, start.translated (0.0f, -pixelsBetween (-6.0f, 0.08f)),
                   juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (fixture.knob.getValue(), 0.0);
}

TEST (KnobMouse, CentreSnapNeedsARangeAcrossZero)
{
    kittest::TinyProcessor processor;
    Knob knob (1, false, false);
    knob.attachToParameter (processor.tree, "mix");
    knob.setCentreSnap (true, 0.5);
    processor.setPlain ("mix", 0.0f);

    const juce::Point<float> start (48.0f, 24.0f);
    // Mix runs 0..1, which does not cross zero, so 50 px up (0.2 of the range) moves 0 to 0.2 and
    // snapping never applies.
    kittest::drag (knob, start, start.translated (0.0f, -0.2f * pixelsForFullRange));
    EXPECT_NEAR (knob.getValue(), 0.2, 1.0e-3);
}

TEST (KnobMouse, AltClickResetsToDefaultAsOneGesture)
{
    PitchKnob fixture;
    kittest::HostRecorder host (fixture.processor);
    // Alt is held on both the press and the release, and the button only on the press.
    const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    fixture.knob.mouseDown (kittest::mouseEvent (fixture.knob, fixture.centre(), mods, fixture.centre()));
    fixture.knob.mouseUp (kittest::mouseEvent (fixture.knob, fixture.centre(), juce::ModifierKeys::altModifier,
                                               fixture.centre()));

    EXPECT_EQ (fixture.processor.valueOf ("pitch"), 0.0f);
    // Compared without collapsing, so exactly one change is allowed.
    EXPECT_EQ (host.events, (std::vector<std::string> { "begin pitch", "change pitch", "end pitch" }));
}

TEST (KnobMouse, DoubleClickResetsToDefaultAsOneGesture)
{
    PitchKnob fixture;
    kittest::HostRecorder host (fixture.processor);
    // A click count of 2 with no modifiers.
    fixture.knob.mouseDoubleClick (kittest::mouseEvent (fixture.knob, fixture.centre(), {}, fixture.centre(), 2));

    EXPECT_EQ (fixture.processor.valueOf ("pitch"), 0.0f);
    EXPECT_EQ (host.events, (std::vector<std::string> { "begin pitch", "change pitch", "end pitch" }));
}

TEST (KnobMouse, DisabledKnobIgnoresResetAndRing)
{
    PitchKnob fixture;
    // Modulation is on and the depth is set so the ring would respond if the knob were enabled.
    fixture.knob.setHasModulation (true);
    auto& target = kittest::scriptTarget (fixture.knob);
    target.depth = 0.5f;
    fixture.knob.setEnabled (false);
    kittest::HostRecorder host (fixture.processor);

    const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    fixture.knob.mouseDown (kittest::mouseEvent (fixture.knob, fixture.centre(), mods, fixture.centre()));
    fixture.knob.mouseDoubleClick (kittest::mouseEvent (fixture.knob, fixture.centre(), {}, fixture.centre(), 2));
    // This starts on the ring top at y 1, so it exercises the ring path, not the slider.
    kittest::drag (fixture.knob, { 48.0f, 1.0f }, { 48.0f, -99.0f });

    EXPECT_EQ (fixture.processor.valueOf ("pitch"), -6.0f);
    EXPECT_EQ (target.depth, 0.5f);
    EXPECT_TRUE (host.events.empty());
}

//==============================================================================
namespace
{
// calls is declared before target because its address is passed when target is bound to the knob,
// and depth is set only after the target exists.
struct RingKnob
{
    RingKnob()
    {
        knob.attachToParameter (processor.tree, "mix");
        target.depth = 0.5f;
    }

    // Variant 1: dial 48 px, centred at (48, 24); ring diameter 46, so its top is y = 1.
    static constexpr juce::Point<float> ringTop { 48.0f, 1.0f };

    kittest::TinyProcessor processor;
    Knob knob { 1, false, true };
    std::vector<std::string> calls;
    kittest::ScriptedModulationTarget& target = kittest::scriptTarget (knob, &calls);
};
} // namespace

TEST (KnobRing, DragUpHundredPixelsRaisesDepthAndLeavesTheParameterAlone)
{
    struct Case { const char* name; juce::ModifierKeys mods; float dy; float expected; };
    // The expected depths fit a rate of 0.01 per pixel from 0.5, and a quarter of that with Shift.
    // For example, 30 px down gives 0.5 - 0.3 = 0.2, 100 px up with Shift gives 0.5 + 0.25 = 0.75,
    // and 300 px down would reach -2.5 but clamps to -1.
    const Case cases[] = {
        { "100 px up clamps at 1", {}, -100.0f, 1.0f },
        { "100 px up with Shift", juce::ModifierKeys::shiftModifier, -100.0f, 0.75f },
        { "30 px down", {}, 30.0f, 0.2f },
        { "300 px down clamps at -1", {}, 300.0f, -1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RingKnob fixture;
        kittest::HostRecorder host (fixture.processor);

        kittest::drag (fixture.knob, RingKnob::ringTop, RingKnob::ringTop.translated (0.0f, c.dy), c.mods);

        EXPECT_NEAR (fixture.target.depth, c.expected, 1.0e-6);
        EXPECT_EQ (fixture.calls.front(), "start");
        EXPECT_EQ (fixture.calls.back(), "end");
        EXPECT_FALSE (fixture.knob.isRingDragging());
        // The ring drag changes only the target: no host events, and mix stays at its default
        // 0.25.
        EXPECT_TRUE (host.events.empty());
        EXPECT_FLOAT_EQ (fixture.processor.valueOf ("mix"), 0.25f);
    }
}

TEST (KnobRing, PressAwayFromTheRingIsASliderPress)
{
    RingKnob fixture;
    kittest::HostRecorder host (fixture.processor);
    // 8 px inside the ring: outside the 5 px band.
    kittest::drag (fixture.knob, { 48.0f, 9.0f }, { 48.0f, -16.0f });

    EXPECT_TRUE (fixture.calls.empty());
    EXPECT_EQ (fixture.target.depth, 0.5f);
    EXPECT_EQ (host.collapsed(), (std::vector<std::string> { "begin mix", "change mix", "end mix" }));
}

TEST (KnobRing, WithoutDepthTheRingPressIsASliderPress)
{
    kittest::TinyProcessor processor;
    Knob knob (1, false, true);
    knob.attachToParameter (processor.tree, "mix");
    std::vector<std::string> calls;
    kittest::scriptTarget (knob, &calls).offersDepth = false;
    kittest::HostRecorder host (processor);

    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    knob.mouseDown (kittest::mouseEvent (knob, RingKnob::ringTop, held, RingKnob::ringTop));
    // With depth not offered, the press on the ring top never enters ring dragging, so the same 25
    // px moves mix by 0.1.
    EXPECT_FALSE (knob.isRingDragging());
    knob.mouseDrag (kittest::mouseEvent (knob, RingKnob::ringTop.translated (0.0f, -25.0f), held, RingKnob::ringTop, 1, true));
    knob.mouseUp (kittest::mouseEvent (knob, RingKnob::ringTop.translated (0.0f, -25.0f), {}, RingKnob::ringTop, 1, true));

    EXPECT_TRUE (calls.empty());
    EXPECT_NEAR (processor.valueOf ("mix"), 0.35f, 1.0e-3);
    EXPECT_EQ (host.collapsed(), (std::vector<std::string> { "begin mix", "change mix", "end mix" }));
}

TEST (KnobRing, WithoutModulationTheRingPressIsASliderPress)
{
    RingKnob fixture;
    fixture.knob.setHasModulation (false);
    // Clearing modulation turns the ring press into a slider drag of 25 px, which again moves mix
    // by 0.1.
    kittest::drag (fixture.knob, RingKnob::ringTop, RingKnob::ringTop.translated (0.0f, -25.0f));
    EXPECT_TRUE (fixture.calls.empty());
    EXPECT_NEAR (fixture.processor.valueOf ("mix"), 0.35f, 1.0e-3);
}

// A knob that lets go of its target mid-drag, replaced or destroyed, ends the drag on it
// first: the target's host must see the gesture end.
TEST (KnobRing, LettingGoOfTheTargetMidDragEndsTheDrag)
{
    for (const bool destroyKnob : { false, true })
    {
        SCOPED_TRACE (destroyKnob ? "knob destroyed" : "target replaced");
        std::vector<std::string> calls;
        // calls is declared before the knob in each pass so it outlives the knob when the knob is
        // destroyed.
        auto knob = std::make_unique<Knob> (1, false, true);
        kittest::scriptTarget (*knob, &calls);
        const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        knob->mouseDown (kittest::mouseEvent (*knob, RingKnob::ringTop, held, RingKnob::ringTop));
        ASSERT_TRUE (knob->isRingDragging());

        if (destroyKnob)
            knob.reset();
        else
            knob->setModulationTarget (nullptr);

        // Both destroying the knob and clearing the target must produce the "end" call.
        EXPECT_EQ (calls, (std::vector<std::string> { "start", "end" }));
        // In the destroy branch the pointer is null, so the drag state can only be checked when
        // the target was replaced.
        if (knob != nullptr)
        {
            EXPECT_FALSE (knob->isRingDragging());
        }
    }
}

// The framework slider keeps some drag state between presses; a press the knob handles
// itself must not let the following drag replay the previous drag.
TEST (KnobMouse, DragAfterAltClickDoesNotMoveTheValue)
{
    PitchKnob fixture;
    auto& knob = fixture.knob;
    const auto start = fixture.centre();
    // 40 px is 0.16 of the range, about 3.84, so pitch moves from -6 to about -2.16 and the slider
    // is left with drag state from this press.
    kittest::drag (knob, start, start.translated (0.0f, -40.0f));
    ASSERT_NE (knob.getValue(), -6.0);

    kittest::HostRecorder host (fixture.processor);
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    knob.mouseDown (kittest::mouseEvent (knob, start, alt, start));
    // These alt drags of up to 60 px must not move the value that the alt press has just reset to
    // 0.
    for (float dy = -10.0f; dy >= -60.0f; dy -= 10.0f)
        knob.mouseDrag (kittest::mouseEvent (knob, start.translated (0.0f, dy), alt, start, 1, true));
    knob.mouseUp (kittest::mouseEvent (knob, start.translated (0.0f, -60.0f), juce::ModifierKeys::altModifier, start, 1, true));

    EXPECT_EQ (fixture.processor.valueOf ("pitch"), 0.0f);
    // A single change, compared without collapsing, shows the drags sent nothing.
    EXPECT_EQ (host.events, (std::vector<std::string> { "begin pitch", "change pitch", "end pitch" }));
}
