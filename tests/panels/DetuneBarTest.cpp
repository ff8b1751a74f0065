/*
 * Tests a detune bar whose single knob binds either a cents or a hertz detune parameter, depending
 * on a unit choice, and converts the pitch across when the unit is switched live. Each test builds
 * a parameter rig, constructs the bar on the rig's tree, then drives it through clicks on the unit
 * switch, menu actions, a write from another thread, preset or host state loads, a bulk recall, or
 * undo. Gesture counters on both detune parameters show which one each path writes. A live switch
 * should convert once, as one gesture. Loads, bulk recalls and undo should rebind without
 * converting and leave both stored values as they were.
 */
#include "panels/DetuneBar.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/ComponentTestAids.h"
#include "support/ParameterRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using brennix::ui::widgets::DetuneBar;

namespace
{
// Adds unit reading and real clicks on the unit switch to the shared parameter rig.
struct BarRig : brennix::test::ParameterRig
{
    // Rounds the stored unit to its index; in these tests 0 binds "osc2Detune" (cents) and 1 binds
    // "osc2DetuneHz" (hertz).
    int mode() { return juce::roundToInt (real ("detuneMode")); }

    // A user's switch of the unit: the switch's own cell, clicked.
    void clickUnit (DetuneBar& bar, int cell)
    {
        // The click lands on the cell's own component, so the switch handles a real mouse event
        // rather than a direct setter call.
        brennix::test::click (bar.getUnitSwitch()->getCell (cell), { 10.0f, 10.0f });
        // Pumps messages so that any rebinding or conversion the click posts has run before the
        // test reads state.
        brennix::test::pumpMessages (30);
    }
};

// A state (as the processor writes it) with the unit on hertz and both detune values set.
struct HertzState
{
    // Builds the state in a separate rig, so capturing it never touches the rig under test. The
    // same state is kept three ways: preset XML, the host chunk and a tree copy, one for each load
    // path the tests exercise.
    HertzState (float cents, float hertz)
    {
        BarRig other;
        other.setReal ("detuneMode", 1.0f);
        other.setReal ("osc2Detune", cents);
        other.setReal ("osc2DetuneHz", hertz);
        preset = other.processor.getStateXml();
        other.processor.getStateInformation (chunk);
        tree = other.tree.copyState();
    }

    std::unique_ptr<juce::XmlElement> preset;
    juce::MemoryBlock chunk;
    juce::ValueTree tree;
};
} // namespace

TEST (DetuneBar, ValueTexts)
{
    // Whole cents, with a sign only when non-zero: 0.4 rounds to 0 and prints "0 ct", not "+0 ct".
    const struct { double v; const char* text; } cents[] = { { 0.0, "0 ct" }, { 12.0, "+12 ct" }, { -7.0, "-7 ct" },
                                                               { 0.4, "0 ct" }, { -100.0, "-100 ct" } };
    for (const auto& c : cents)
        EXPECT_EQ (DetuneBar::formatCentsDetune (c.v), c.text) << c.v;

    // Hertz keeps one decimal: 3.0558 rounds to "+3.1 Hz", the same text the 12-cent conversion
    // shows below.
    const struct { double v; const char* text; } hertz[] = { { 0.0, "0.0 Hz" }, { 1.5, "+1.5 Hz" }, { -20.0, "-20.0 Hz" },
                                                               { 3.0558, "+3.1 Hz" } };
    for (const auto& h : hertz)
        EXPECT_EQ (DetuneBar::formatHertzDetune (h.v), h.text) << h.v;

    EXPECT_EQ (DetuneBar::formatPhaseDegrees (90.0), juce::String::fromUTF8 ("+90\xc2\xb0"));
    EXPECT_EQ (DetuneBar::formatPhaseDegrees (-180.0), juce::String::fromUTF8 ("-180\xc2\xb0"));
    EXPECT_EQ (DetuneBar::formatPercent (0.35), "35%");
    EXPECT_EQ (brennix::ui::widgets::formatSignedInteger (-3, true, true), juce::String::fromUTF8 ("\xe2\x88\x92" "3"));
    // Zero gets no sign even with the first flag set.
    EXPECT_EQ (brennix::ui::widgets::formatSignedInteger (0, true, false), "0");
}

TEST (DetuneBar, SwitchingToHertzKeepsThePitchAndLeavesTheCentsUntouched)
{
    BarRig rig;
    rig.setReal ("osc2Detune", 12.0f);
    // The bar binds at construction; the unit starts on cents here, so the knob reads the 12 just
    // set.
    DetuneBar bar (rig.tree);
    bar.setSize (204, 312);
    ASSERT_EQ (bar.getBoundDetuneId(), "osc2Detune");
    EXPECT_EQ (bar.getDetuneKnob().getValueText(), "+12 ct");

    // One counter per parameter lets the test tell the parameter the switch leaves from the one it
    // converts into.
    brennix::test::GestureCounter centsGestures (rig.param ("osc2Detune"));
    brennix::test::GestureCounter hertzGestures (rig.param ("osc2DetuneHz"));
    rig.clickUnit (bar, 1);

    EXPECT_EQ (rig.mode(), 1);
    EXPECT_EQ (bar.getBoundDetuneId(), "osc2DetuneHz");
    // Worked example: 12 cents above a 440 Hz reference is 440 × (2^(12/1200) − 1) = 440 × (2^0.01
    // − 1) ≈ 3.0604 Hz, which the knob shows as "+3.1 Hz".
    EXPECT_NEAR (rig.real ("osc2DetuneHz"), 440.0 * (std::pow (2.0, 0.01) - 1.0), 1.0e-3);
    EXPECT_EQ (bar.getDetuneKnob().getValueText(), "+3.1 Hz");
    EXPECT_FLOAT_EQ (rig.real ("osc2Detune"), 12.0f);
    EXPECT_EQ (centsGestures.begins + centsGestures.changes, 0) << "rebinding never writes the parameter it leaves";
    EXPECT_EQ (hertzGestures.begins, 1) << "the conversion is one gesture";
    EXPECT_EQ (hertzGestures.ends, 1);

    // Switching back converts 3.0604 Hz into cents: 1200 × log2(443.0604 / 440) ≈ 12, so the round
    // trip keeps the pitch.
    rig.clickUnit (bar, 0);
    EXPECT_EQ (bar.getBoundDetuneId(), "osc2Detune");
    EXPECT_NEAR (rig.real ("osc2Detune"), 12.0f, 1.0e-3);
    EXPECT_EQ (bar.getDetuneKnob().getValueText(), "+12 ct");
}

TEST (DetuneBar, MinusOneHundredCentsClampsToMinusTwentyHertzAndComesBackAsMinusEightyPointFive)
{
    BarRig rig;
    // −100 cents is 440 × (2^(−1/12) − 1) ≈ −24.695 Hz, below the hertz parameter's lower limit of
    // −20.
    rig.setReal ("osc2Detune", -100.0f);
    DetuneBar bar (rig.tree);

    rig.clickUnit (bar, 1);
    EXPECT_FLOAT_EQ (rig.real ("osc2DetuneHz"), -20.0f) << "-24.695 Hz lies below the range";

    rig.clickUnit (bar, 0);
    // The return trip starts from the clamped −20 Hz: 1200 × log2(420 / 440) ≈ −80.5 cents, so the
    // clamp loses pitch.
    EXPECT_NEAR (rig.real ("osc2Detune"), 1200.0 * std::log2 (420.0 / 440.0), 1.0e-2);
    EXPECT_NEAR (rig.real ("osc2Detune"), -80.5f, 0.05f);
}

TEST (DetuneBar, HostAutomationOfTheUnitFromAnotherThreadConvertsOnce)
{
    BarRig rig;
    rig.setReal ("osc2Detune", 12.0f);
    DetuneBar bar (rig.tree);
    brennix::test::GestureCounter hertzGestures (rig.param ("osc2DetuneHz"));

    // The unit is written from a thread other than the message thread. The bar must defer its
    // rebinding to the message loop, and the check straight after join relies on that.
    std::thread host ([&rig] { rig.setReal ("detuneMode", 1.0f); });
    host.join();
    EXPECT_EQ (bar.getBoundDetuneId(), "osc2Detune") << "nothing happens before the message runs";
    brennix::test::pumpMessages (50);

    EXPECT_EQ (bar.getBoundDetuneId(), "osc2DetuneHz");
    // The same 12-cent conversion as before, made once: one begin and one change on the hertz
    // parameter.
    EXPECT_NEAR (rig.real ("osc2DetuneHz"), 3.0604f, 1.0e-3);
    EXPECT_EQ (hertzGestures.begins, 1);
    EXPECT_EQ (hertzGestures.changes, 1);
}

TEST (DetuneBar, APresetOrHostStateOnHertzKeepsBothValuesAndThePresetClean)
{
    // The saved unit is hertz, with 30 ct and 7 Hz stored.
    const HertzState saved (30.0f, 7.0f);

    for (const bool hostLoad : { false, true })
    {
        BarRig rig;
        // Starting values that differ from the saved ones, so any conversion during or after the
        // load would show.
        rig.setReal ("osc2Detune", -50.0f);
        rig.setReal ("osc2DetuneHz", -3.0f);
        DetuneBar bar (rig.tree);
        brennix::test::pumpMessages (20);

        brennix::test::GestureCounter centsGestures (rig.param ("osc2Detune"));
        brennix::test::GestureCounter hertzGestures (rig.param ("osc2DetuneHz"));
        if (hostLoad)
            rig.processor.setStateInformation (saved.chunk.getData(), (int) saved.chunk.getSize());
        else
            ASSERT_TRUE (rig.processor.applyPresetState (*saved.preset));
        // Cleared straight after the load, so the check below only sees writes made while the bar
        // handled the load's messages.
        rig.processor.presetDirty = false;
        brennix::test::pumpMessages (150);

        SCOPED_TRACE (hostLoad ? "host state" : "preset");
        EXPECT_EQ (bar.getBoundDetuneId(), "osc2DetuneHz");
        EXPECT_FLOAT_EQ (rig.real ("osc2Detune"), 30.0f);
        EXPECT_FLOAT_EQ (rig.real ("osc2DetuneHz"), 7.0f);
        // The load restores both values itself; the bar may only rebind, and must start no
        // gesture.
        EXPECT_EQ (centsGestures.begins + hertzGestures.begins, 0);
        EXPECT_FALSE (rig.processor.presetDirty.load()) << "nothing written after the load";
        EXPECT_EQ (bar.getDetuneKnob().getValueText(), "+7.0 Hz");
    }
}

TEST (DetuneBar, ACompareSlotRecalledUnderTheBulkMarkerDoesNotConvert)
{
    const HertzState saved (30.0f, 7.0f);
    BarRig rig;
    DetuneBar bar (rig.tree);
    brennix::test::GestureCounter hertzGestures (rig.param ("osc2DetuneHz"));

    {
        // The assertions below show the marker counts as a bulk change but not as a whole-state
        // load. The bar must still treat the unit change under it as a recall.
        const BrennixAudioProcessor::ScopedBulkChange bulk (rig.processor);
        EXPECT_TRUE (rig.processor.isBulkChangeInProgress());
        EXPECT_FALSE (rig.processor.isApplyingWholeState()) << "the marker is not a state load";
        // Swaps in the saved tree directly, unit included, with no preset or host load path.
        rig.tree.replaceState (saved.tree.createCopy());
    }
    EXPECT_FALSE (rig.processor.isBulkChangeInProgress());
    brennix::test::pumpMessages (50);

    EXPECT_EQ (bar.getBoundDetuneId(), "osc2DetuneHz");
    EXPECT_FLOAT_EQ (rig.real ("osc2Detune"), 30.0f);
    EXPECT_FLOAT_EQ (rig.real ("osc2DetuneHz"), 7.0f);
    EXPECT_EQ (hertzGestures.begins, 0);
}

TEST (DetuneBar, UndoingAUnitSwitchRestoresBothValuesWithoutConverting)
{
    BarRig rig;
    rig.setReal ("osc2Detune", 12.0f);
    rig.setReal ("osc2DetuneHz", 5.0f);
    DetuneBar bar (rig.tree);
    brennix::test::pumpMessages (300); // the tree takes the values in on its timer
    // Starts a fresh transaction, so the undo loop below has the unit switch's writes to step back
    // through.
    rig.processor.getUndoManager().beginNewTransaction();

    rig.clickUnit (bar, 1);
    ASSERT_NEAR (rig.real ("osc2DetuneHz"), 3.0604f, 1.0e-3);
    brennix::test::pumpMessages (300);

    {
        // Undoing under the bulk marker is what tells the bar the restored unit is a recall, not a
        // user switch.
        const BrennixAudioProcessor::ScopedBulkChange bulk (rig.processor);
        auto& undo = rig.processor.getUndoManager();
        // Stops at cents, or when nothing is left to undo, so the loop always ends.
        while (rig.mode() != 0 && undo.canUndo())
            undo.undo();
    }
    brennix::test::pumpMessages (50);

    ASSERT_EQ (rig.mode(), 0);
    EXPECT_EQ (bar.getBoundDetuneId(), "osc2Detune");
    EXPECT_NEAR (rig.real ("osc2DetuneHz"), 5.0f, 1.0e-4) << "as the undo restored it";
    EXPECT_NEAR (rig.real ("osc2Detune"), 12.0f, 1.0e-4) << "not converted from the restored 5 Hz (19.6 ct)";
}

TEST (DetuneBar, TheKnobsMenuOffersTheUnitAndChoosingAnItemIsOneGesture)
{
    BarRig rig;
    DetuneBar bar (rig.tree);

    // Keeps the last item that has a submenu; its title reflects the current unit, cents here.
    const auto menu = bar.getDetuneKnob().buildContextMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    const juce::PopupMenu* sub = nullptr;
    juce::String subTitle;
    while (items.next())
        if (items.getItem().subMenu != nullptr)
        {
            sub = items.getItem().subMenu.get();
            subTitle = items.getItem().text;
        }
    ASSERT_NE (sub, nullptr);
    EXPECT_EQ (subTitle, juce::String::fromUTF8 ("Detune mode  \xc2\xb7  cents"));

    // The ticked item again: written once more, as one gesture.
    brennix::test::GestureCounter gestures (rig.param ("detuneMode"));
    juce::PopupMenu::MenuItemIterator subItems (*sub);
    ASSERT_TRUE (subItems.next());
    // The first item is the current unit. Choosing it again still writes the parameter once,
    // inside one gesture, and leaves the value at 0.
    EXPECT_TRUE (subItems.getItem().isTicked);
    subItems.getItem().action();
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (rig.mode(), 0);

    // The second item selects hertz. Its rebinding arrives through messages, the same way a
    // click's does.
    ASSERT_TRUE (subItems.next());
    subItems.getItem().action();
    brennix::test::pumpMessages (30);
    EXPECT_EQ (rig.mode(), 1);
    EXPECT_EQ (bar.getBoundDetuneId(), "osc2DetuneHz");
}

TEST (DetuneBar, LayoutFollowsTheGrid)
{
    BarRig rig;
    DetuneBar bar (rig.tree);
    bar.setSize (204, 312);

    // At 204 × 312 the two fields sit 88 wide at x 8 and 108. The knobs are 44 wide at x 29 and
    // 131, in rows at y 109 and 215.
    EXPECT_EQ (bar.getUnitField()->getBounds(), juce::Rectangle<int> (8, 38, 88, 44));
    EXPECT_EQ (bar.getPhaseModeField().getBounds(), juce::Rectangle<int> (108, 38, 88, 44));
    EXPECT_EQ (bar.getDetuneKnob().getBounds(), juce::Rectangle<int> (29, 109, 44, 96));
    EXPECT_EQ (bar.getPhaseKnob().getBounds(), juce::Rectangle<int> (131, 109, 44, 96));
    EXPECT_EQ (bar.getDriftKnob().getBounds(), juce::Rectangle<int> (29, 215, 44, 96));
    EXPECT_EQ (bar.getStereoKnob().getBounds(), juce::Rectangle<int> (131, 215, 44, 96));
}
