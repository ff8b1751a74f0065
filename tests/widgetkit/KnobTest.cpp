/*
 * Checks the rotary Knob widget through its public calls: size variants and dial metrics, slider
 * setup, label and value text, clamping of the modulation amount and when it repaints, binding to
 * a processor parameter, dropping modulation sources, and the timer shared by the MIDI-learn pulse
 * and the flash. Binding tests build a kittest::TinyProcessor and watch host traffic through a
 * HostRecorder created after the state they don't want recorded. Drop tests give the knob a
 * ScriptedModulationTarget whose log shows which calls reached it. Timer tests run the JUCE
 * message loop for real time.
 */
#include <gtest/gtest.h>

#include "KnobFixtures.h"
#include "ScriptedModulationTarget.h"
#include "support/RepaintCounter.h"
#include "widgetkit/Knob.h"
#include "widgetkit/Theme.h"

using lustav::widgets::Knob;

TEST (Knob, SizeVariantsSetComponentSizeAndDial)
{
    // Each row gives a variant, the component width and height it must take, and the four dial
    // metrics for that variant.
    struct Case { int variant; int w, h; float box, track, cap, ring; };
    // Variants 7 and -1 are not known variants, and their rows match variant 1 exactly, so
    // out-of-range variants must fall back to it.
    const Case cases[] = {
        { 0, 44, 96, 44, 36, 28, 42 },  { 1, 96, 100, 48, 40, 30, 46 }, { 2, 96, 108, 56, 48, 38, 54 },
        { 3, 96, 132, 80, 70, 58, 78 }, { 7, 96, 100, 48, 40, 30, 46 }, { -1, 96, 100, 48, 40, 30, 46 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.variant);
        Knob knob (c.variant, false, false);
        EXPECT_EQ (knob.getWidth(), c.w);
        EXPECT_EQ (knob.getHeight(), c.h);
        const auto m = Knob::dialMetrics (c.variant);
        EXPECT_EQ (m.box, c.box);
        EXPECT_EQ (m.track, c.track);
        EXPECT_EQ (m.cap, c.cap);
        EXPECT_EQ (m.ring, c.ring);
    }
}

TEST (Knob, ConstructorSetsRotaryStyleAndUnitRange)
{
    Knob knob (1, false, false);
    // The arc runs from 1.25π to 2.75π, a sweep of 1.5π (270 degrees), and stopAtEnd keeps a drag
    // from wrapping past either end.
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    // An unbound knob works on 0 to 1 with an interval of 0, so its value is continuous.
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getMaximum(), 1.0);
    EXPECT_EQ (knob.getInterval(), 0.0);
    const auto rotary = knob.getRotaryParameters();
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, 1.25f * juce::MathConstants<float>::pi);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, 2.75f * juce::MathConstants<float>::pi);
    EXPECT_TRUE (rotary.stopAtEnd);
    EXPECT_TRUE (knob.getWantsKeyboardFocus());
}

TEST (Knob, LabelIsTheAccessibilityTitle)
{
    Knob knob (1, false, false);
    knob.setLabel ("CUTOFF");
    // setLabel also sets the component title, which is what accessibility clients read.
    EXPECT_EQ (knob.getTitle(), "CUTOFF");
    EXPECT_EQ (knob.getLabel(), "CUTOFF");
}

TEST (Knob, ValueFormatterDefaultsToTwoDecimals)
{
    Knob knob (1, false, false);
    knob.setValue (0.5);
    EXPECT_EQ (knob.getValueText(), "0.50");
    // A formatter replaces the default text: 0.5 gives roundToInt (50) followed by a percent sign.
    knob.setValueFormatter ([] (double v) { return juce::String (juce::roundToInt (v * 100)) + "%"; });
    EXPECT_EQ (knob.getValueText(), "50%");
    // An empty formatter brings back the two-decimal default rather than producing empty text.
    knob.setValueFormatter ({});
    EXPECT_EQ (knob.getValueText(), "0.50");
}

TEST (Knob, ModulationAmountIsClamped)
{
    Knob knob (1, false, true);
    knob.setModulationAmount (1.7);
    EXPECT_EQ (knob.getModulationAmount(), 1.0);
    knob.setModulationAmount (-0.2);
    EXPECT_EQ (knob.getModulationAmount(), 0.0);
    // NaN comes back as 0, the lower end, not as NaN.
    knob.setModulationAmount (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (knob.getModulationAmount(), 0.0);
}

TEST (Knob, ModulationAmountRepaintsOnlyWhenThePositionMoves)
{
    // Its owner sets the position 20 times a second whether or not anything moved.
    struct Step { double amount; bool repaints; };
    // Trace: 0.5 moves from 0 and repaints; 0.6 repaints; 1.7 clamps to 1 and repaints; 1.0 and
    // 3.0 both clamp to 1, no move; NaN maps to 0 and repaints; 0.0 and -2.0 stay at 0. The
    // repaint depends on the clamped value, not the raw one.
    const Step steps[] = {
        { 0.5, true },  { 0.5, false }, { 0.6, true }, { 0.6, false }, { 1.7, true },
        { 1.0, false }, { 3.0, false }, { std::numeric_limits<double>::quiet_NaN(), true },
        { 0.0, false }, { -2.0, false },
    };
    Knob knob (1, false, true);
    // The counter tallies repaint requests on the knob; each step checks only the difference from
    // the count before it.
    auto& repaints = brennix::test::RepaintCounter::attachTo (knob);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.amount);
        const auto before = repaints.count;
        knob.setModulationAmount (step.amount);
        EXPECT_EQ (repaints.count - before, step.repaints ? 1 : 0);
    }
}

//==============================================================================
TEST (KnobBinding, RebindingLeavesTheOldParameterUntouched)
{
    kittest::TinyProcessor processor;
    processor.setPlain ("pitch", -6.0f);
    Knob knob (1, true, false);
    // Attaching reads the parameter's current plain value into the knob, so -6 shows before any
    // drag.
    knob.attachToParameter (processor.tree, "pitch");
    ASSERT_EQ (knob.getValue(), -6.0);

    // The recorder starts after the first binding, so it sees only what rebinding and later calls
    // send to the host.
    kittest::HostRecorder host (processor);
    knob.attachToParameter (processor.tree, "mix");

    // Rebinding must not write the knob's old value into either parameter: pitch keeps -6, mix
    // keeps its own 0.25, the knob takes 0.25 from mix, and the host hears nothing.
    EXPECT_EQ (processor.valueOf ("pitch"), -6.0f);
    EXPECT_FLOAT_EQ (processor.valueOf ("mix"), 0.25f);
    EXPECT_FLOAT_EQ ((float) knob.getValue(), 0.25f);
    EXPECT_TRUE (host.events.empty());

    // From now on the knob drives only the new parameter.
    kittest::drag (knob, { 48.0f, 24.0f }, { 48.0f, 24.0f - 50.0f });
    // A 50 px upward drag from (48, 24) raises mix from 0.25 to about 0.45 and leaves pitch alone.
    EXPECT_EQ (processor.valueOf ("pitch"), -6.0f);
    EXPECT_NEAR (processor.valueOf ("mix"), 0.45f, 1.0e-3);
}

TEST (KnobBinding, UnknownParameterLeavesTheKnobUnbound)
{
    kittest::TinyProcessor processor;
    Knob knob (1, false, false);
    knob.attachToParameter (processor.tree, "pitch");
    // Attaching to a name the tree lacks drops the earlier pitch binding instead of keeping it.
    knob.attachToParameter (processor.tree, "noSuchParameter");
    kittest::HostRecorder host (processor);

    // A synchronous notification would reach a bound parameter at once; pitch stays at 0 and no
    // host event is recorded.
    knob.setValue (9.0, juce::sendNotificationSync);
    EXPECT_EQ (processor.valueOf ("pitch"), 0.0f);
    EXPECT_TRUE (host.events.empty());
}

//==============================================================================
TEST (KnobDrop, DescriptionsGiveSourceIds)
{
    // Names give 1 to 7 only on an exact, case-sensitive match; int and int64 vars pass through as
    // their own value (12 stays 12), but an int64 too large for int gives 0; text digits, doubles,
    // void and empty text all give 0.
    struct Case { const char* name; juce::var description; int id; };
    const Case cases[] = {
        { "velocity", "velocity", 1 },   { "key", "key", 2 },         { "modwheel", "modwheel", 3 },
        { "aftertouch", "aftertouch", 4 }, { "lfo1", "lfo1", 5 },       { "dcw1Env", "dcw1Env", 6 },
        { "dcw2Env", "dcw2Env", 7 },     { "int 1", 1, 1 },           { "int 7", 7, 7 },
        { "int 12", 12, 12 },            { "int64 5", juce::var ((juce::int64) 5), 5 },
        { "huge int64", juce::var ((juce::int64) 4294967301LL), 0 },
        { "noteRandom", "noteRandom", 0 }, { "wrong case", "LFO1", 0 }, { "trailing space", "lfo1 ", 0 },
        { "digit text", "5", 0 },        { "double", 5.0, 0 },         { "void", juce::var(), 0 },
        { "empty text", "", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lustav::widgets::sourceIdFromDragDescription (c.description), c.id) << c.name;
}

TEST (KnobDrop, OnlySourcesOneToSevenAreAcceptedWhenModulatable)
{
    Knob knob (1, false, false);
    std::vector<std::string> dropped;
    // The target logs into `dropped`, which the test owns, so any call that reaches the target
    // shows up there.
    kittest::scriptTarget (knob, &dropped);
    auto details = [&] (juce::var d) { return juce::DragAndDropTarget::SourceDetails (d, nullptr, {}); };

    // A knob not yet modulatable refuses even a valid source.
    EXPECT_FALSE (knob.isInterestedInDragSource (details ("lfo1")));
    knob.setModulatable (true);

    for (const auto& accepted : { juce::var ("velocity"), juce::var ("key"), juce::var ("modwheel"),
                                  juce::var ("aftertouch"), juce::var ("lfo1"), juce::var ("dcw1Env"),
                                  juce::var ("dcw2Env"), juce::var (1), juce::var (4), juce::var (7) })
        EXPECT_TRUE (knob.isInterestedInDragSource (details (accepted))) << accepted.toString();

    // 12 decodes to id 12 above, yet is refused here: only ids 1 to 7 are accepted.
    for (const auto& refused : { juce::var ("noteRandom"), juce::var ("off"), juce::var (0), juce::var (8),
                                 juce::var (-3), juce::var (12), juce::var ("beatPhase"), juce::var() })
    {
        EXPECT_FALSE (knob.isInterestedInDragSource (details (refused))) << refused.toString();
        // Dropping a refused source must neither call the target nor turn modulation on.
        knob.itemDropped (details (refused));
    }
    EXPECT_TRUE (dropped.empty());
    EXPECT_FALSE (knob.getHasModulation());

    // Entering highlights the knob; the drop clears the highlight, passes id 5 for lfo1 to the
    // target, and because the scripted target accepts, modulation turns on.
    knob.itemDragEnter (details ("lfo1"));
    EXPECT_TRUE (knob.isDropHighlighted());
    knob.itemDropped (details ("lfo1"));
    EXPECT_FALSE (knob.isDropHighlighted());
    EXPECT_EQ (dropped, std::vector<std::string> { "drop 5" });
    EXPECT_TRUE (knob.getHasModulation());
}

TEST (KnobDrop, RefusedRoutingLeavesModulationOff)
{
    Knob knob (1, false, false);
    knob.setModulatable (true);
    // The target answers false to acceptDroppedSource, so the knob leaves modulation off even
    // though the drop reached the target.
    kittest::scriptTarget (knob).acceptsDrops = false;
    knob.itemDropped (juce::DragAndDropTarget::SourceDetails ("velocity", nullptr, {}));
    EXPECT_FALSE (knob.getHasModulation());
}

TEST (KnobDrop, TurningModulatableOffClearsTheHighlight)
{
    Knob knob (1, false, false);
    knob.setModulatable (true);
    knob.itemDragEnter (juce::DragAndDropTarget::SourceDetails ("key", nullptr, {}));
    // Turning modulatable off while a drag hovers must clear the highlight the drag enter set.
    knob.setModulatable (false);
    EXPECT_FALSE (knob.isDropHighlighted());
}

//==============================================================================
TEST (KnobTimer, LearnPulseRunsWhileArmedAndResetsWhenDisarmed)
{
    Knob knob (1, false, false);
    // Arming starts the timer; after 200 ms of message loop the pulse phase has advanced past 0.
    knob.setMidiLearnArmed (true);
    EXPECT_TRUE (knob.isAnimating());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_GT (knob.getPulsePhase(), 0.0f);

    // Disarming with no flash running stops the timer and resets the phase to 0.
    knob.setMidiLearnArmed (false);
    EXPECT_FALSE (knob.isAnimating());
    EXPECT_EQ (knob.getPulsePhase(), 0.0f);
}

TEST (KnobTimer, FlashEndsAfterASecondAndStopsTheTimer)
{
    Knob knob (1, false, false);
    knob.flash();
    EXPECT_TRUE (knob.isFlashing());
    EXPECT_TRUE (knob.isAnimating());
    // 1300 ms leaves 300 ms of slack past the one-second flash; with nothing else needing it, the
    // timer stops.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1300);
    EXPECT_FALSE (knob.isFlashing());
    EXPECT_FALSE (knob.isAnimating());
}

TEST (KnobTimer, ArmingDuringAFlashThenDisarmingAfterItStopsTheTimer)
{
    Knob knob (1, false, false);
    knob.flash();
    // The timer is shared: it keeps running while either the flash or the learn pulse needs it,
    // and stops only when both are done.
    knob.setMidiLearnArmed (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1300);
    EXPECT_FALSE (knob.isFlashing());
    EXPECT_TRUE (knob.isAnimating()); // still armed

    knob.setMidiLearnArmed (false);
    EXPECT_FALSE (knob.isAnimating());
    EXPECT_EQ (knob.getPulsePhase(), 0.0f);
}

TEST (KnobTimer, DisarmingDuringAFlashKeepsTheFlashRunning)
{
    Knob knob (1, false, false);
    knob.setMidiLearnArmed (true);
    knob.flash();
    // Disarming while the flash still runs must not stop the shared timer.
    knob.setMidiLearnArmed (false);
    EXPECT_TRUE (knob.isAnimating());
}
