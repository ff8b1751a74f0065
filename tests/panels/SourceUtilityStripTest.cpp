/*
 * Tests the source utility strip against a real processor through a parameter rig. Parameter
 * changes are made from a separate host thread, and the message loop is pumped before the strip is
 * checked. Gesture counters and clicks check what the strip's controls write back. Covered are the
 * sub oscillator's wave dropdown over two parameters, the noise route switch over a continuous
 * parameter, dimming of each group at its level's floor, level texts and layout, and the value
 * captions of the small knobs.
 */
#include "panels/SourceUtilityStrip.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/ComponentTestAids.h"
#include "support/ParameterRig.h"
#include "widgetkit/Dimming.h"

#include <gtest/gtest.h>

#include <thread>

using brennix::ui::widgets::SourceUtilityStrip;

namespace
{
struct StripRig : brennix::test::ParameterRig
{
    // As the host's automation comes: on a thread of its own, then the loop runs.
    void setFromAnotherThread (const juce::String& id, float v)
    {
        // The strip only hears of the change through a posted update; the pump lets it run before
        // the caller checks anything.
        setRealFromHostThread (id, v);
        brennix::test::pumpMessages (30);
    }
};

// Returns the index of the single lit cell, or -1 when none is lit; a second lit cell turns the
// result to -2, so two lit cells fail any index check.
int litCell (lustav::widgets::SegmentedControl& control)
{
    int lit = -1;
    for (int i = 0; i < control.getNumCells(); ++i)
        if (control.getCell (i).getToggleState())
            lit = lit < 0 ? i : -2;
    return lit;
}

// A component keeps its alpha in eight bits.
constexpr float alphaStep = 1.0f / 255.0f;

// Synchronous notification runs the strip's change handler before returning, so the parameters can
// be read right after.
void choose (SourceUtilityStrip& strip, int itemId)
{
    strip.getSubWaveDropdown().getComboBox().setSelectedId (itemId, juce::sendNotificationSync);
}
} // namespace

TEST (SourceUtilityStrip, ChoosingAPdWaveFromSineWritesModeAndWaveInTwoGestures)
{
    StripRig rig;
    SourceUtilityStrip strip (rig.processor);
    // Item 1 is selected at start, matching the initial sine mode.
    ASSERT_EQ (strip.getSubWaveDropdown().getSelectedId(), 1);

    brennix::test::GestureCounter mode (rig.param ("subMode"));
    brennix::test::GestureCounter wave (rig.param ("subWave"));

    choose (strip, 1); // SINE while sine
    // Re-choosing the item already shown must neither open a gesture nor change a value.
    EXPECT_EQ (mode.begins + wave.begins + mode.changes + wave.changes, 0);

    choose (strip, 7); // RSAW
    // Item 7 needs both parameters, subMode to 1 and subWave to 5, each written in a gesture of
    // its own.
    EXPECT_EQ (juce::roundToInt (rig.real ("subMode")), 1);
    EXPECT_EQ (juce::roundToInt (rig.real ("subWave")), 5);
    EXPECT_EQ (mode.begins, 1);
    EXPECT_EQ (wave.begins, 1);
    // Ends are summed so the test holds whichever gesture is closed first.
    EXPECT_EQ (mode.ends + wave.ends, 2);
    EXPECT_EQ (strip.getSubWaveDropdown().getSelectedId(), 7);
}

TEST (SourceUtilityStrip, TheDropdownFollowsModeAndWaveAndShowsNothingForTheResonantPulse)
{
    StripRig rig;
    SourceUtilityStrip strip (rig.processor);

    rig.setFromAnotherThread ("subWave", 9.0f);
    EXPECT_EQ (strip.getSubWaveDropdown().getSelectedId(), 1) << "sine mode shows SINE whatever the wave";

    // In mode 1 wave 9 has no item, so the dropdown shows no selection (ID 0) and empty text
    // rather than a stale item.
    rig.setFromAnotherThread ("subMode", 1.0f);
    EXPECT_EQ (strip.getSubWaveDropdown().getSelectedId(), 0);
    EXPECT_TRUE (strip.getSubWaveDropdown().getComboBox().getText().isEmpty());

    rig.setFromAnotherThread ("subWave", 2.0f);
    // Wave 2 in mode 1 shows item 4; with wave 5 giving item 7 above, both pairs fit item = wave +
    // 2.
    EXPECT_EQ (strip.getSubWaveDropdown().getSelectedId(), 4);
    EXPECT_EQ (strip.getSubWaveDropdown().getComboBox().getText(), "PLS");
}

TEST (SourceUtilityStrip, NoiseRouteShowsTheHalfAndWritesTheEndsInOneGestureEach)
{
    StripRig rig;
    SourceUtilityStrip strip (rig.processor);
    auto* route = strip.getNoiseRouteSwitch();
    ASSERT_NE (route, nullptr);
    auto& segments = route->getSegments();
    EXPECT_FALSE (segments.hasParameter()) << "no stand-in parameter";

    // 0.49 and 0.5 straddle the half: below it cell 0 lights, at it cell 1.
    rig.setFromAnotherThread ("noiseRouting", 0.49f);
    EXPECT_EQ (litCell (segments), 0);
    rig.setFromAnotherThread ("noiseRouting", 0.5f);
    EXPECT_EQ (litCell (segments), 1);

    // Start between the ends so the click must write a change; pumped so the cells reflect 0.3
    // first.
    rig.setReal ("noiseRouting", 0.3f);
    brennix::test::pumpMessages (30);
    brennix::test::GestureCounter gestures (rig.param ("noiseRouting"));
    // Clicking a half writes its end, 1.0 or 0.0, not the midpoint, inside one begin-end pair.
    brennix::test::click (segments.getCell (1), { 8.0f, 8.0f });
    EXPECT_EQ (rig.real ("noiseRouting"), 1.0f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (litCell (segments), 1);

    brennix::test::click (segments.getCell (0), { 8.0f, 8.0f });
    EXPECT_EQ (rig.real ("noiseRouting"), 0.0f);
    EXPECT_EQ (gestures.begins, 2);
    brennix::test::pumpMessages (30);
    // Cell 0 is checked only after pumping, as the lit state follows the parameter's posted
    // update.
    EXPECT_EQ (litCell (segments), 0);
}

TEST (SourceUtilityStrip, EachGroupDimsAtTheBottomOfItsLevelAsTheParameterSays)
{
    StripRig rig;
    // Set before construction so the strip's initial state already sees the sub level at -6.
    rig.setReal ("subLevel", -6.0f);
    SourceUtilityStrip strip (rig.processor);
    // The initial preset keeps the noise at -90: that group starts dimmed.
    EXPECT_TRUE (strip.isNoiseDimmed());
    EXPECT_NEAR (lustav::widgets::dimmingOf (strip.getNoiseFrame()), 0.42f, alphaStep);
    EXPECT_NEAR (lustav::widgets::dimmingOf (strip.getNoiseLevelField()), 0.42f, alphaStep);
    EXPECT_FLOAT_EQ (strip.getNoiseLevelField().getAlpha(), 1.0f) << "the texts are not faded with the graphics";
    EXPECT_FLOAT_EQ (lustav::widgets::dimmingOf (strip.getSubFrame()), 1.0f);

    // Sub-level steps across the floor: exactly -120 dims, -119.9 does not, and the return to -120
    // checks that dimming comes back rather than latching.
    const struct { float level; bool dimmed; } sub[] = { { -120.0f, true }, { -119.9f, false }, { -120.0f, true }, { 0.0f, false } };
    for (const auto& c : sub)
    {
        rig.setFromAnotherThread ("subLevel", c.level);
        SCOPED_TRACE (c.level);
        EXPECT_EQ (strip.isSubDimmed(), c.dimmed);
        const auto alpha = c.dimmed ? 0.42f : 1.0f;
        // All six sub parts, the route field reached through a pointer, must carry the same
        // dimming.
        for (juce::Component* part : { (juce::Component*) &strip.getSubFrame(), (juce::Component*) &strip.getSubTitle(),
                                       (juce::Component*) &strip.getSubWaveField(), (juce::Component*) strip.getSubRouteField(),
                                       (juce::Component*) &strip.getSubLevelField(), (juce::Component*) &strip.getSubDirtField() })
            EXPECT_NEAR (lustav::widgets::dimmingOf (*part), alpha, alphaStep);
    }

    // Just above the noise floor of -90 the noise group lights again.
    rig.setFromAnotherThread ("noiseLevel", -89.9f);
    EXPECT_FALSE (strip.isNoiseDimmed());
    EXPECT_FLOAT_EQ (lustav::widgets::dimmingOf (strip.getNoiseTitle()), 1.0f);
}

TEST (SourceUtilityStrip, LevelTextsAndLayout)
{
    // At the floor the formatter gives a fixed text instead of a number; above it the level shows
    // with one decimal and the dB unit.
    EXPECT_EQ (SourceUtilityStrip::formatSubLevel (-120.0), juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e dB"));
    EXPECT_EQ (SourceUtilityStrip::formatSubLevel (-6.0), juce::String::fromUTF8 ("\xe2\x88\x92" "6.0 dB"));

    StripRig rig;
    SourceUtilityStrip strip (rig.processor);
    strip.setSize (204, 312);
    // At 204 by 312 the fields form two columns of 80 by 52 cells at x 8 and x 116, with rows at y
    // 38, 98, 158 and 218, 60 px apart; the noise column fills only three rows.
    EXPECT_EQ (strip.getSubWaveField().getBounds(), juce::Rectangle<int> (8, 38, 80, 52));
    EXPECT_EQ (strip.getSubRouteField()->getBounds(), juce::Rectangle<int> (8, 98, 80, 52));
    EXPECT_EQ (strip.getSubLevelField().getBounds(), juce::Rectangle<int> (8, 158, 80, 52));
    EXPECT_EQ (strip.getSubDirtField().getBounds(), juce::Rectangle<int> (8, 218, 80, 52));
    EXPECT_EQ (strip.getNoiseColourField()->getBounds(), juce::Rectangle<int> (116, 38, 80, 52));
    EXPECT_EQ (strip.getNoiseRouteField()->getBounds(), juce::Rectangle<int> (116, 98, 80, 52));
    EXPECT_EQ (strip.getNoiseLevelField().getBounds(), juce::Rectangle<int> (116, 158, 80, 52));
}

// The three small knobs show their value in their field's caption line while hovered or
// dragged, in the parameter's unit, following every change (host automation included).
TEST (SourceUtilityStrip, EachSmallKnobShowsItsValueInItsField)
{
    StripRig rig;
    SourceUtilityStrip strip (rig.processor);
    strip.setSize (204, 312);

    struct Case
    {
        const char* id;
        lustav::widgets::FieldBox& field;
        float value;
        const char* text;
    };
    // Each case pairs a parameter with the field holding its knob and the caption text expected,
    // given as UTF-8 bytes.
    const Case cases[] = {
        { "subLevel", strip.getSubLevelField(), -12.5f, "\xe2\x88\x92" "12.5 dB" },
        { "subDriveSend", strip.getSubDirtField(), 0.4f, "40 %" },
        { "noiseLevel", strip.getNoiseLevelField(), -30.0f, "\xe2\x88\x92" "30.0 dB" },
    };
    for (const auto& c : cases)
    {
        // Set from the host thread, so the caption must follow automation and not only the knob's
        // own drag.
        rig.setFromAnotherThread (c.id, c.value);
        EXPECT_EQ (c.field.getValueText(), juce::String::fromUTF8 (c.text)) << c.id;

        auto& knob = *c.field.getContent();
        EXPECT_FALSE (c.field.isShowingValueText()) << c.id << " shows its caption at rest";
        c.field.mouseEnter (brennix::test::mouseAt (knob, { 10.0f, 10.0f }));
        EXPECT_TRUE (c.field.isShowingValueText()) << c.id << " while hovered";
        // Press then leave the knob: the caption stays while the drag holds it, and only the
        // release outside drops it.
        c.field.mouseDown (brennix::test::mouseAt (knob, { 10.0f, 10.0f }));
        c.field.mouseExit (brennix::test::mouseAt (knob, { 10.0f, 90.0f }));
        EXPECT_TRUE (c.field.isShowingValueText()) << c.id << " while dragged";
        c.field.mouseUp (brennix::test::mouseAt (knob, { 10.0f, 90.0f }));
        EXPECT_FALSE (c.field.isShowingValueText()) << c.id;
    }
}
