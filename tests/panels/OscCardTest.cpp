/*
 * Checks the oscillator card and its parts against a real processor's parameters held by CardRig.
 * The parts covered are the wave cells, the modulation badge, the value texts, the fixed layout,
 * the wave glyphs and tooltips, the DCW display, a card's teardown with posts pending, and the
 * rendered sound. Parameter writes reach the card only after brennix::test::pumpMessages runs the
 * message loop, so most tests write, pump, then read. Each test, and each table case, builds a
 * fresh rig, so routings from one never leak into the next. Layout and badge checks first size the
 * card to 420 x 312.
 */
#include "uicore/Surfaces.h"
#include "uicore/ThemePalette.h"
#include "panels/OscCard.h"
#include "panels/RoutingRow.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/ComponentTestAids.h"
#include "support/Analysis.h"
#include "support/MouseDriver.h"
#include "support/RepaintCounter.h"
#include "support/Render.h"
#include "support/TextFit.h"
#include "support/ParameterRig.h"

#include <gtest/gtest.h>

#include <thread>

using brennix::ui::widgets::DcwVisualiser;
using brennix::ui::widgets::OscCard;

namespace
{
struct CardRig : brennix::test::ParameterRig
{
    // Routes the slot from source 0, which the colour table below lists as "off", to destination 0
    // at amount 0, so the slot feeds nothing.
    void clearSlot (int slot) { route (slot, 0, 0, 0.0f); }
};

// Returns -1 when none of the ten cells is on, the index when exactly one is on, and 99 when two
// or more are on. For example, if cells 2 and 5 are both on, found becomes 2 and then 99, so a
// broken radio group fails any single-index check.
int toggledCell (OscCard& card)
{
    int found = -1;
    for (int i = 0; i < 10; ++i)
        if (card.getWaveCell (i).getToggleState())
            found = found < 0 ? i : 99;
    return found;
}

// Matrix source and destination indices of the choice lists.
constexpr int srcVelocity = 1, srcLfo1 = 5, srcFilterEnv = 8;
constexpr int destOsc1Dcw = 4, destOsc1Level = 8, destOsc2Level = 9;
} // namespace

TEST (OscCard, WaveCellsFollowAChangeMadeOnAnotherThreadOnceTheLoopRuns)
{
    CardRig rig;
    rig.clearSlot (1);
    OscCard card (rig.processor, 1);
    ASSERT_EQ (toggledCell (card), 0);

    // Joining before the check makes sure the write has finished, so an unchanged cell shows the
    // card did nothing on the writing thread.
    std::thread automation ([&rig] { rig.setReal ("osc1Wave", 6.0f); });
    automation.join();
    EXPECT_EQ (toggledCell (card), 0) << "the cells are touched only on the message thread";

    brennix::test::pumpMessages (60);
    EXPECT_EQ (toggledCell (card), 6);
}

TEST (OscCard, ClickingTheSelectedCellWritesNothingAnotherCellWritesOneGesture)
{
    CardRig rig;
    OscCard card (rig.processor, 2);
    brennix::test::GestureCounter wave (rig.param ("osc2Wave"));

    // Wave 0 is already selected, so clicking its cell again must open no gesture at all.
    card.getWaveCell (0).triggerClick();
    brennix::test::pumpMessages (60);
    EXPECT_EQ (wave.begins + wave.changes + wave.ends, 0);
    EXPECT_EQ (toggledCell (card), 0);

    // A different cell gives exactly one begin and one end around the write, and the written value
    // rounds to the cell index.
    card.getWaveCell (7).triggerClick();
    brennix::test::pumpMessages (60);
    EXPECT_EQ (wave.begins, 1);
    EXPECT_EQ (wave.ends, 1);
    EXPECT_EQ (juce::roundToInt (rig.real ("osc2Wave")), 7);
    EXPECT_EQ (toggledCell (card), 7);
}

TEST (OscCard, CardsTakeTheirOwnRadioGroupsAbove4000)
{
    CardRig rig;
    OscCard a (rig.processor, 1), b (rig.processor, 2);
    EXPECT_GT (a.getRadioGroupId(), 4000);
    // Groups are handed out in construction order, so the second card gets the next id, and a
    // card's cells share its id so selection stays inside one card.
    EXPECT_EQ (b.getRadioGroupId(), a.getRadioGroupId() + 1);
    EXPECT_EQ (a.getWaveCell (3).getRadioGroupId(), a.getRadioGroupId());
}

TEST (OscCardBadge, ShowsTheStrongestRoutingOfLevelOrDcw)
{
    struct Case
    {
        const char* name;
        int source1, dest1;
        float amount1;
        int source2, dest2;
        float amount2;
        const char* text;
        const char* id;
    };
    // The label is the source tag, a sign and the amount as a rounded percent, so -0.5 gives
    // "-50". An amount of 0.004 is 0.4%, which reads "+0" whichever its sign. The larger absolute
    // amount wins, a tie goes to the level routing, and oscillator 2's level is ignored even at
    // 0.9.
    const Case cases[] = {
        { "filter env on the level at -0.5", srcFilterEnv, destOsc1Level, -0.5f, 0, 0, 0.0f, "FENV-50", "filterEnv" },
        { "a small positive amount", srcVelocity, destOsc1Dcw, 0.004f, 0, 0, 0.0f, "VEL+0", "velocity" },
        { "a small negative amount", srcVelocity, destOsc1Dcw, -0.004f, 0, 0, 0.0f, "VEL+0", "velocity" },
        { "a tie goes to the level", srcVelocity, destOsc1Dcw, 0.5f, srcLfo1, destOsc1Level, -0.5f, "LFO1-50", "lfo1" },
        { "a stronger DCW routing wins", srcVelocity, destOsc1Dcw, 0.75f, srcLfo1, destOsc1Level, -0.5f, "VEL+75", "velocity" },
        { "the other oscillator's level is not ours", srcLfo1, destOsc2Level, 0.9f, srcVelocity, destOsc1Dcw, 0.2f, "VEL+20", "velocity" },
    };

    for (const auto& c : cases)
    {
        CardRig rig;
        rig.route (1, c.source1, c.dest1, c.amount1);
        rig.route (2, c.source2, c.dest2, c.amount2);
        OscCard card (rig.processor, 1);
        card.setBounds (0, 0, 420, 312);
        // Called directly, so the badge is updated without waiting for the card's tick.
        card.refreshModulationChip();

        auto& badge = card.getBadge();
        EXPECT_TRUE (badge.isVisible()) << c.name;
        EXPECT_EQ (badge.getLabel(), c.text) << c.name;
        EXPECT_EQ (badge.getSourceId(), c.id) << c.name;
        EXPECT_EQ (badge.getAccent(), brennix::ui::widgets::SourceChip::colourForSource (c.id)) << c.name;
        EXPECT_FALSE (badge.isEmpty()) << c.name;
        // With the badge shown, the title shrinks to 82 px, half of the 164 px it has without a
        // badge.
        EXPECT_EQ (badge.getBounds(), (juce::Rectangle<int> { 110, 12, 118, 22 })) << c.name;
        EXPECT_EQ (card.getTitle().getWidth(), 82) << c.name;
    }
}

// Every source's badge at the widest amount (-100) reads whole in the badge.
TEST (OscCardBadge, EverySourceReadsWholeAtFullAmount)
{
    // An amount of -1 gives the widest text, "-100", for every source from 1 to 12. faultsIn lists
    // every way the badge text fails to fit, and the failure message joins them.
    for (int source = 1; source <= 12; ++source)
    {
        CardRig rig;
        rig.route (1, source, destOsc1Level, -1.0f);
        OscCard card (rig.processor, 1);
        card.setBounds (0, 0, 420, 312);
        card.refreshModulationChip();
        ASSERT_TRUE (card.getBadge().isVisible()) << source;
        const auto faults = brennix::test::textfit::faultsIn (card.getBadge(), card);
        EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("\n");
    }
}

// The badge's dot has the colour the matrix row gives the same routed source.
TEST (OscCardBadge, TheDotHasTheColourTheMatrixGivesTheSource)
{
    using brennix::ui::ThemePalette;
    struct Case
    {
        const char* name;
        const char* id;
        const juce::Colour* colour;
    };
    // By matrix source index.
    const Case cases[] = {
        { "off", "off", nullptr },
        { "velocity", "velocity", &ThemePalette::sourceVelocity },
        { "key", "key", &ThemePalette::sourceKey },
        { "mod wheel", "modwheel", &ThemePalette::sourceModwheel },
        { "aftertouch", "aftertouch", &ThemePalette::sourceAftertouch },
        { "lfo 1", "lfo1", &ThemePalette::sourceLfo1 },
        { "dcw env osc 1", "dcw1Env", &ThemePalette::sourceDcw1 },
        { "dcw env osc 2", "dcw2Env", &ThemePalette::sourceDcw2 },
        { "filter env", "filterEnv", &ThemePalette::sourceKey },
        { "amp env", "ampEnv", &ThemePalette::sourceVelocity },
        { "note random", "noteRandom", &ThemePalette::sourceAftertouch },
        { "smooth random", "smoothRandom", &ThemePalette::sourceModwheel },
        { "beat phase", "beatPhase", &ThemePalette::sourceLfo1 },
    };

    // The loop index is the matrix source index, so the table order must follow the source choice
    // list; sources 8 to 12 reuse the colours of sources 1 to 5.
    for (int source = 0; source < (int) std::size (cases); ++source)
    {
        const auto& c = cases[source];
        CardRig rig;
        rig.route (1, source, destOsc1Level, -0.5f);
        OscCard card (rig.processor, 1);
        card.setBounds (0, 0, 420, 312);
        // The row reads slot 1 from the same tree, so its chip's accent is the colour the badge
        // must match.
        brennix::ui::widgets::RoutingRow row (rig.processor.getParameterTree(), 1);

        // No refresh is called here, so the badge must already reflect slot 1 when the card is
        // built.
        auto& badge = card.getBadge();
        if (c.colour == nullptr)
        {
            EXPECT_FALSE (badge.isVisible()) << c.name;
            continue;
        }
        ASSERT_TRUE (badge.isVisible()) << c.name;
        EXPECT_EQ (badge.getSourceId(), c.id) << c.name;
        EXPECT_EQ (badge.getAccent(), *c.colour) << c.name;
        EXPECT_EQ (badge.getAccent(), row.getSourceChip().getAccent()) << c.name << ": the matrix row shows another colour";
    }
}

TEST (OscCardBadge, HidesWhenTheLastRoutingGoesAndTheTitleRegainsItsWidth)
{
    CardRig rig;
    rig.clearSlot (1);
    OscCard card (rig.processor, 1);
    card.setBounds (0, 0, 420, 312);
    EXPECT_FALSE (card.getBadge().isVisible());
    EXPECT_EQ (card.getTitle().getWidth(), 164);

    // Slot 1 is cleared, so a routing in slot 3 alone must be enough to bring the badge up.
    rig.route (3, srcLfo1, destOsc1Dcw, 0.35f);
    brennix::test::pumpMessages (150); // the card's own 15 Hz tick
    EXPECT_TRUE (card.getBadge().isVisible());
    EXPECT_EQ (card.getBadge().getLabel(), "LFO1+35");
    EXPECT_EQ (card.getTitle().getWidth(), 82);

    // Setting slot 3's source to 0 removes the last routing to this oscillator.
    rig.setReal ("mod3Source", 0.0f);
    brennix::test::pumpMessages (150);
    EXPECT_FALSE (card.getBadge().isVisible());
    EXPECT_EQ (card.getTitle().getBounds(), (juce::Rectangle<int> { 20, 8, 164, 22 }));
}


TEST (OscCardBadge, AnUnchangedRoutingDoesNotTouchTheBadge)
{
    CardRig rig;
    rig.clearSlot (1);
    rig.route (1, srcLfo1, destOsc1Level, 0.5f);
    OscCard card (rig.processor, 1);
    card.setBounds (0, 0, 420, 312);
    // The counter is attached after setBounds, so repaints caused by layout are not counted.
    auto& repaints = brennix::test::RepaintCounter::attachTo (card.getBadge());
    const auto before = repaints.count;
    // Two refreshes with the same routing must leave the badge unrepainted, so the badge compares
    // before it repaints.
    card.refreshModulationChip();
    card.refreshModulationChip();
    EXPECT_EQ (repaints.count, before);
}


TEST (OscCardTexts, ChipsAndKnobsShowTheirValues)
{
    CardRig rig;
    OscCard card (rig.processor, 1);
    // The values are written after the card exists, and pumping lets the card pick them up.
    rig.setReal ("osc1Semitone", 1.0f);
    rig.setReal ("osc1Fine", -12.0f);
    rig.setReal ("osc1Level", -6.0f);
    rig.setReal ("osc1DcwDepth", 0.45f);
    brennix::test::pumpMessages (60);

    EXPECT_EQ (card.getSemitoneChip().getValueText(), "+1 st");
    // A negative fine or level value starts with a UTF-8 prefix rather than the ASCII hyphen.
    EXPECT_EQ (card.getFineChip().getValueText(), juce::String::fromUTF8 ("\xe2\x88\x92" "12.0 c"));
    EXPECT_EQ (card.getLevelKnob().getValueText(), juce::String::fromUTF8 ("\xe2\x88\x92" "6.0 dB"));
    EXPECT_EQ (card.getDcwKnob().getValueText(), "45%");
}

TEST (OscCardTexts, Formatters)
{
    struct Case { double v; const char* semis; const char* cents; const char* db; const char* percent; };
    // Every input goes through all five formatters. Semitones are whole numbers: 0.5 reads "0 st"
    // and -12.5 reads "-12 st", and only positive semitones get a '+'. Percent is the value times
    // 100 with no clamp, so -12.5 reads "-1250%". DCW and morph format alike, and a level of -95
    // reads without any digits.
    const Case cases[] = {
        { 1.0, "+1 st", "1.0 c", "1.0 dB", "100%" },
        { 0.0, "0 st", "0.0 c", "0.0 dB", "0%" },
        { -12.5, "-12 st", "\xe2\x88\x92" "12.5 c", "\xe2\x88\x92" "12.5 dB", "-1250%" },
        { 7.0, "+7 st", "7.0 c", "7.0 dB", "700%" },
        { 0.5, "0 st", "0.5 c", "0.5 dB", "50%" },
        { -95.0, "-95 st", "\xe2\x88\x92" "95.0 c", "\xe2\x88\x92\xe2\x88\x9e dB", "-9500%" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (OscCard::formatSemitones (c.v), c.semis) << c.v;
        EXPECT_EQ (OscCard::formatFineCents (c.v), juce::String::fromUTF8 (c.cents)) << c.v;
        EXPECT_EQ (OscCard::formatLevelDecibels (c.v), juce::String::fromUTF8 (c.db)) << c.v;
        EXPECT_EQ (OscCard::formatDcwPercent (c.v), c.percent) << c.v;
        EXPECT_EQ (OscCard::formatMorphPercent (c.v), c.percent) << c.v;
    }
}

TEST (OscCardLayout, PlacesEveryPartAtTheMainPageSize)
{
    CardRig rig;
    OscCard card (rig.processor, 1);
    card.setBounds (0, 0, 420, 312);

    EXPECT_EQ (card.getVisualiser().getBounds(), (juce::Rectangle<int> { 16, 38, 172, 126 }));
    // The cells are 28 x 24 in two rows of five. x steps by 36 (16 to 160 over four steps) and
    // rows step by 32 (176 to 208).
    EXPECT_EQ (card.getWaveCell (0).getBounds(), (juce::Rectangle<int> { 16, 176, 28, 24 }));
    EXPECT_EQ (card.getWaveCell (4).getBounds(), (juce::Rectangle<int> { 160, 176, 28, 24 }));
    EXPECT_EQ (card.getWaveCell (5).getBounds(), (juce::Rectangle<int> { 16, 208, 28, 24 }));
    EXPECT_EQ (card.getDcwEnvelope().getBounds(), (juce::Rectangle<int> { 232, 38, 172, 160 }));
    // The pitch chips side by side under the cells; the three knobs under the envelope,
    // each at its full 44-px dial in a column wide enough for its caption and value.
    EXPECT_EQ (card.getSemitoneChip().getBounds(), (juce::Rectangle<int> { 16, 244, 82, 44 }));
    EXPECT_EQ (card.getFineChip().getBounds(), (juce::Rectangle<int> { 106, 244, 82, 44 }));
    EXPECT_EQ (card.getKnobRow().getBounds(), (juce::Rectangle<int> { 216, 206, 188, 90 }));
    // Each knob needs at least 52 x 88 inside the 188 x 90 row.
    for (auto* knob : { &card.getDcwKnob(), &card.getLevelKnob(), &card.getMorphKnob() })
    {
        EXPECT_GE (knob->getWidth(), 52) << knob->getTitle();
        EXPECT_GE (knob->getHeight(), 88) << knob->getTitle();
    }
    // The DCW envelope's graph gets its full 56 px above the knobs.
    EXPECT_EQ (card.getDcwEnvelope().getGraphRow().getHeight(), 56);
}

TEST (OscCardLayout, AWiderCardKeepsTheSameLayout)
{
    CardRig rig;
    OscCard card (rig.processor, 1);
    card.setBounds (0, 0, 500, 400);
    // A 500 x 400 card gives the same rectangles as 420 x 312, so parts sit at fixed offsets from
    // the top left and do not stretch.
    EXPECT_EQ (card.getKnobRow().getBounds(), (juce::Rectangle<int> { 216, 206, 188, 90 }));
    EXPECT_EQ (card.getFineChip().getBounds(), (juce::Rectangle<int> { 106, 244, 82, 44 }));
}

TEST (WaveGlyphs, AreBuiltOnceAndSampledFromTheWaveFunction)
{
    using brennix::ui::widgets::waveGlyph;
    // Equal addresses show the glyphs are cached and built once.
    EXPECT_EQ (&waveGlyph (3), &waveGlyph (3));
    // Indices out of range, here -1 and 10, fall back to wave 0's glyph.
    EXPECT_EQ (&waveGlyph (-1), &waveGlyph (0));
    EXPECT_EQ (&waveGlyph (10), &waveGlyph (0));

    // Each sampled glyph spans x from 0 to 28, stays within y 0.5 to 8.5, and is taller than 2.
    for (const int wave : { 5, 6, 7, 9 })
    {
        const auto box = waveGlyph (wave).getBounds();
        EXPECT_NEAR (box.getX(), 0.0f, 1.0e-4f) << wave;
        EXPECT_NEAR (box.getRight(), 28.0f, 1.0e-4f) << wave;
        EXPECT_GE (box.getY(), 0.5f - 1.0e-4f) << wave;
        EXPECT_LE (box.getBottom(), 8.5f + 1.0e-4f) << wave;
        EXPECT_GT (box.getHeight(), 2.0f) << wave;
    }
    // Wave 1's glyph fills that whole band exactly.
    EXPECT_EQ (waveGlyph (1).getBounds(), (juce::Rectangle<float> { 0.0f, 0.5f, 28.0f, 8.0f }));
}

TEST (WaveGlyphs, TooltipsNameEveryWave)
{
    using brennix::ui::widgets::waveTooltip;
    EXPECT_EQ (waveTooltip (0), juce::String::fromUTF8 ("Sawtooth \xe2\x80\x94 bright, classic"));
    EXPECT_EQ (waveTooltip (9), juce::String::fromUTF8 ("Resonant pulse \xe2\x80\x94 nasal formant pulse"));
    // Unlike the glyphs, tooltips give an empty string for an index out of range.
    EXPECT_TRUE (waveTooltip (10).isEmpty());
    EXPECT_TRUE (waveTooltip (-1).isEmpty());
}

TEST (WaveCell, DrawsItsGlyphInTheColourOfItsState)
{
    using brennix::ui::ThemePalette;
    struct Case { const char* name; bool toggled; bool enabled; juce::Colour glyph; };
    const Case cases[] = {
        { "selected", true, true, brennix::ui::onAccentColour() },
        { "not selected", false, true, ThemePalette::textSecondary },
        { "disabled", true, false, ThemePalette::textDisabled },
    };

    for (const auto& c : cases)
    {
        // The square's glyph at scale 1 in a 32 x 13 cell: its box sits at (2, 2), so its
        // two 1-px flat runs fill pixel rows 2 and 10 exactly.
        brennix::ui::widgets::WaveCell cell (1);
        cell.setSize (32, 13);
        cell.setToggleState (c.toggled, juce::dontSendNotification);
        cell.setEnabled (c.enabled);
        const auto image = brennix::test::snapshot (cell);

        for (const auto at : { juce::Point<int> { 8, 2 }, juce::Point<int> { 24, 10 } })
        {
            const auto p = image.getPixelAt (at.x, at.y);
            // The RGB distance is summed per channel, and a tolerance of 6 allows for edge
            // blending.
            const auto distance = std::abs (p.getRed() - c.glyph.getRed()) + std::abs (p.getGreen() - c.glyph.getGreen())
                                + std::abs (p.getBlue() - c.glyph.getBlue());
            EXPECT_LE (distance, 6) << c.name << " at " << at.x << ", " << at.y << ": " << p.toDisplayString (true)
                                    << " for " << c.glyph.toDisplayString (true);
        }
    }
}
TEST (DcwDisplay, DraggingUpMovesTheDepthBy150PxPerRange)
{
    CardRig rig;
    rig.setReal ("osc1DcwDepth", 0.2f);
    DcwVisualiser display (rig.tree, 1);
    display.setSize (172, 126);
    brennix::test::GestureCounter depth (rig.param ("osc1DcwDepth"));

    brennix::test::MouseDriver mouse { display, {} };
    // Depth follows vertical travel at 150 px per full range. 75 px up from y 100 to y 25 adds
    // 0.5, so 0.2 becomes 0.7.
    mouse.down (80.0f, 100.0f);
    mouse.drag (80.0f, 25.0f);
    EXPECT_NEAR (rig.real ("osc1DcwDepth"), 0.7f, 1.0e-5f);
    // 300 px above the press would add 2.0, so depth clamps at 1.0; the drag to 400 clamps it at
    // 0.0.
    mouse.drag (80.0f, -200.0f);
    EXPECT_FLOAT_EQ (rig.real ("osc1DcwDepth"), 1.0f);
    mouse.drag (80.0f, 400.0f);
    EXPECT_FLOAT_EQ (rig.real ("osc1DcwDepth"), 0.0f);
    mouse.up (80.0f, 400.0f);
    // The whole press, drag and release is one gesture.
    EXPECT_EQ (depth.begins, 1);
    EXPECT_EQ (depth.ends, 1);
    EXPECT_FALSE (display.isDragging());
}

TEST (DcwDisplay, ATickWithASmallDepthMoveRecomputesAndRepaintsNothing)
{
    CardRig rig;
    rig.setReal ("osc1DcwDepth", 0.5f);
    DcwVisualiser display (rig.tree, 1);
    display.setSize (172, 126);
    auto& repaints = brennix::test::RepaintCounter::attachTo (display);
    const auto computed = display.getRecomputeCount();

    rig.setReal ("osc1DcwDepth", 0.504f);
    // recomputeCurves returns false for a move of 0.004 but true for 0.01, and pumping shows the
    // tick does not recompute either.
    EXPECT_FALSE (display.recomputeCurves());
    brennix::test::pumpMessages (100);
    EXPECT_EQ (display.getRecomputeCount(), computed);
    EXPECT_EQ (repaints.count, 0);

    rig.setReal ("osc1DcwDepth", 0.51f);
    EXPECT_TRUE (display.recomputeCurves());
    EXPECT_EQ (repaints.count, 1);

    // A wave change recomputes and repaints even though the depth did not move.
    rig.setReal ("osc1Wave", 2.0f);
    EXPECT_TRUE (display.recomputeCurves());
    EXPECT_EQ (repaints.count, 2);
}


TEST (DcwDisplay, CurvesAreTheWaveAtDcwZeroAndAtTheDepth)
{
    CardRig rig;
    rig.setReal ("osc2Wave", 0.0f);
    rig.setReal ("osc2DcwDepth", 1.0f);
    DcwVisualiser display (rig.tree, 2);
    const auto& reference = display.getReferenceCurve();
    const auto& current = display.getCurrentCurve();
    ASSERT_EQ (reference.size(), 128u);
    // The saw at DCW 0 is a plain cosine; at full DCW its falling edge is steep, so the
    // two part ways just after the start of the cycle.
    EXPECT_NEAR (reference[0], 1.0f, 1.0e-5f);
    EXPECT_NEAR (reference[64], -1.0f, 1.0e-5f);
    EXPECT_NEAR (reference[32], 0.0f, 1.0e-3f);
    // At sample 4 of 128 the full-DCW curve has already dropped at least 0.3 below the cosine.
    EXPECT_LT (current[4], reference[4] - 0.3f);
}

TEST (DcwDisplay, ADisplaySmallerThan12By12PaintsOnlyItsSurface)
{
    CardRig rig;
    rig.setReal ("osc1DcwDepth", 0.8f);
    // A side of 11 in either direction is enough for only the inset surface to be painted.
    for (const auto size : { juce::Point<int> { 11, 40 }, { 40, 11 }, { 11, 11 } })
    {
        DcwVisualiser display (rig.tree, 1);
        display.setSize (size.x, size.y);
        const auto painted = brennix::test::snapshot (display);

        juce::Image surfaceOnly (juce::Image::ARGB, size.x, size.y, true);
        {
            juce::Graphics g (surfaceOnly);
            brennix::ui::paintSurface (g, display.getLocalBounds().toFloat(), brennix::ui::SurfaceKind::inset,
                                       brennix::ui::SurfaceState::normal);
        }
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                ASSERT_EQ (painted.getPixelAt (x, y), surfaceOnly.getPixelAt (x, y)) << size.x << " x " << size.y;
    }

    // At 12 x 12 at least one pixel must differ from the bare surface.
    DcwVisualiser large (rig.tree, 1);
    large.setSize (12, 12);
    const auto painted = brennix::test::snapshot (large);
    juce::Image surfaceOnly (juce::Image::ARGB, 12, 12, true);
    {
        juce::Graphics g (surfaceOnly);
        brennix::ui::paintSurface (g, { 0.0f, 0.0f, 12.0f, 12.0f }, brennix::ui::SurfaceKind::inset,
                                   brennix::ui::SurfaceState::normal);
    }
    auto differs = false;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            differs = differs || painted.getPixelAt (x, y) != surfaceOnly.getPixelAt (x, y);
    EXPECT_TRUE (differs) << "from 12 x 12 on the curves show";
}

// A wave change is posted while the card exists, then the card is destroyed before the loop runs.
// The test passes if pumping and later writes do not reach the destroyed card.
TEST (OscCardLifetime, DestroyingACardWithPostedWaveChangesPendingIsClean)
{
    CardRig rig;
    auto card = std::make_unique<OscCard> (rig.processor, 1);
    rig.setReal ("osc1Wave", 4.0f);
    card.reset();
    brennix::test::pumpMessages (60);
    rig.setReal ("osc1Wave", 5.0f);
    brennix::test::pumpMessages (60);
}

namespace
{
// The level of harmonics 2 to 5 over the fundamental's in the last 0.2 s of a held
// A3 (220 Hz): a phase-distortion wave at DCW 0 is nearly a sine.
double harmonicRatio (BrennixAudioProcessor& processor)
{
    brennix::test::RenderSpec spec;
    spec.numSamples = 24000;
    spec.midi = brennix::test::heldNote (57, 0.8f, 0, -1);
    const auto out = brennix::test::render (processor, spec);
    // The tail runs from sample 14400 for 9600 samples, ending at 24000, so the note's start is
    // left out.
    const auto tail = brennix::test::channel (out, 0, 14400, 9600);
    double harmonics = 0.0;
    for (int h = 2; h <= 5; ++h)
        harmonics += brennix::test::amplitudeAt (tail, spec.sampleRate, 220.0 * h);
    // The floor of 1e-9 keeps the ratio finite if the fundamental is silent.
    return harmonics / juce::jmax (1.0e-9, brennix::test::amplitudeAt (tail, spec.sampleRate, 220.0));
}
} // namespace

TEST (OscCardSound, DraggingTheDisplayAndChoosingAWaveChangeTheSoundAndTheKnobFollows)
{
    CardRig rig;
    rig.setReal ("osc1Wave", 0.0f);
    rig.setReal ("osc1DcwDepth", 0.0f);
    // Oscillator 2 is turned down to -60 so the measured harmonics come from oscillator 1.
    rig.setReal ("osc2Level", -60.0f);
    OscCard card (rig.processor, 1);
    card.setBounds (0, 0, 420, 312);
    const auto plain = harmonicRatio (rig.processor);

    brennix::test::MouseDriver mouse { card.getVisualiser(), {} };
    mouse.down (80.0f, 120.0f);
    // The drag goes 150 px up from y 120 to y -30, one full range, so depth goes from 0 to 1.0 and
    // the knob must read "100%".
    mouse.drag (80.0f, -30.0f);
    mouse.up (80.0f, -30.0f);
    brennix::test::pumpMessages (80);
    EXPECT_DOUBLE_EQ (card.getDcwKnob().getValue(), 1.0);
    EXPECT_EQ (card.getDcwKnob().getValueText(), "100%");
    const auto shaped = harmonicRatio (rig.processor);
    // Full DCW must raise the harmonic ratio to more than four times that at DCW 0.
    EXPECT_GT (shaped, plain * 4.0) << "plain " << plain << ", full DCW " << shaped;

    // Cell 1 selects wave 1, and its sound must differ from the shaped saw's by more than 10%.
    card.getWaveCell (1).triggerClick();
    brennix::test::pumpMessages (80);
    const auto square = harmonicRatio (rig.processor);
    EXPECT_GT (std::abs (square - shaped), 0.1 * shaped) << "saw " << shaped << ", square " << square;
}
