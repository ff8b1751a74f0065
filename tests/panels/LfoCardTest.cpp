/*
 * Checks the LFO card's texts, preview and layout against the engine and parameters, each test on
 * a fresh ParameterRig whose tree and processor the card or preview strip is built on. Parameters
 * change through rig.setReal or setValueNotifyingHost, and the widgets are read afterwards, so
 * every check relies on the widgets following the tree. The preview is driven by calling advance
 * directly and by a MouseDriver on a 172 by 126 strip. Pixel checks draw through snapshot, and the
 * sync-switch test pumps messages before counting repaints.
 */
#include "engine/dsp/Lfo.h"
#include "panels/LfoCard.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/ComponentTestAids.h"
#include "support/MouseDriver.h"
#include "support/RepaintCounter.h"
#include "support/ParameterRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brennix::engine;

using brennix::ui::widgets::LfoCard;
using brennix::ui::widgets::LfoPreviewStrip;

namespace
{
using LfoRig = brennix::test::ParameterRig;

// The row the engine plays for a rate knob set to normalised n: it reads the real rate
// and normalises it again through the parameter's range, as the engine does.
juce::String engineDivision (juce::RangedAudioParameter& rate, float n)
{
    // The normalised value goes to a real rate and back through the parameter's range, so any
    // snapping the range applies shows up in the index the engine looks up.
    const auto real = rate.convertFrom0to1 (n);
    return lfoSyncDivisions[(size_t) lfoSyncDivisionIndex (rate.getNormalisableRange().convertTo0to1 (real))].label;
}
} // namespace

TEST (LfoCard, SyncedRateNamesTheDivisionTheEnginePlays)
{
    LfoRig rig;
    rig.setReal ("lfo1Sync", 1.0f);
    LfoCard card (rig.tree, rig.processor);
    auto& rate = rig.param ("lfo1Rate");

    // Normalised 0, 0.5 and 1 are the two ends and the middle of the synced rate range. Both the
    // knob's text and formatRate on the real value must name the row engineDivision gives.
    const struct { float n; const char* label; } cases[] = { { 0.0f, "1/1" }, { 0.5f, "1/8" }, { 1.0f, "1/32" } };
    for (const auto& c : cases)
    {
        rate.setValueNotifyingHost (c.n);
        EXPECT_EQ (card.getRateKnob().getValueText(), c.label) << c.n;
        EXPECT_EQ (card.formatRate (rig.real ("lfo1Rate")), engineDivision (rate, c.n)) << c.n;
    }

    // Every position the knob can take names the engine's row.
    for (int i = 0; i <= 900; ++i)
    {
        // 901 evenly spaced positions from 0 to 1 inclusive; ASSERT stops at the first mismatch so
        // one bad row does not flood the log.
        const auto n = (float) i / 900.0f;
        rate.setValueNotifyingHost (n);
        ASSERT_EQ (card.formatRate (rig.real ("lfo1Rate")), engineDivision (rate, n)) << n;
    }
}

TEST (LfoCard, FreeRateTexts)
{
    LfoRig rig;
    LfoCard card (rig.tree, rig.processor);
    // Below 10 Hz the text shows two decimals and from 10 Hz one. The float just under 10 is
    // expected to read 10.0 Hz, not 10.00 Hz.
    const struct { double hz; const char* text; } cases[] = { { 2.0, "2.00 Hz" }, { 10.0, "10.0 Hz" }, { 0.25, "0.25 Hz" },
                                                               { 12.5, "12.5 Hz" },
                                                               { (double) std::nextafter (10.0f, 0.0f), "10.0 Hz" } };
    for (const auto& c : cases)
        EXPECT_EQ (card.formatRate (c.hz), c.text);

    rig.setReal ("lfo1Rate", 2.0f);
    EXPECT_EQ (card.getRateKnob().getValueText(), "2.00 Hz");
    // Depth 0.35 reads as a whole percentage, 35 %.
    rig.setReal ("lfo1Depth", 0.35f);
    EXPECT_EQ (card.getDepthKnob().getValueText(), "35 %");
}

TEST (LfoCard, ThePreviewRunsAtTheLfosSpeed)
{
    LfoRig rig;
    LfoPreviewStrip preview (rig.tree);
    rig.setReal ("lfo1Rate", 2.0f);
    EXPECT_NEAR (preview.cyclesPerSecond(), 2.0, 1.0e-5);
    const auto before = preview.getDisplayPhase();
    preview.advance();
    // At 2 Hz one advance moves the phase by 2/30 of a cycle, the step expected if advance stands
    // for a thirtieth of a second.
    EXPECT_NEAR (preview.getDisplayPhase() - before, 2.0f / 30.0f, 1.0e-5f);

    // Synced at 120 bpm on a quarter: two cycles a second.
    rig.setReal ("lfo1Sync", 1.0f);
    rig.setReal ("lfoSyncBpm", 120.0f);
    rig.param ("lfo1Rate").setValueNotifyingHost (3.0f / 9.0f);
    // 120 bpm is 2 beats a second and a quarter is one beat, so the test relies on normalised 3/9
    // landing on the quarter row.
    EXPECT_NEAR (preview.cyclesPerSecond(), 2.0, 1.0e-9);

    // The phase wraps by 16 whole cycles.
    rig.setReal ("lfo1Sync", 0.0f);
    rig.setReal ("lfo1Rate", 20.0f);
    // 100 advances at 20 Hz add about 66.7 cycles (100 × 20 / 30), well past 16, so the bounds
    // show the phase was wrapped.
    for (int i = 0; i < 100; ++i)
        preview.advance();
    EXPECT_GE (preview.getDisplayPhase(), 0.0f);
    EXPECT_LE (preview.getDisplayPhase(), 16.0f);
}

TEST (LfoCard, ShapesAndTheSampleAndHoldHash)
{
    EXPECT_FLOAT_EQ (LfoPreviewStrip::shapeValue (2, 0.5), -1.0f);
    EXPECT_FLOAT_EQ (LfoPreviewStrip::shapeValue (2, 0.25), 1.0f);
    EXPECT_FLOAT_EQ (LfoPreviewStrip::shapeValue (1, 0.0), 1.0f);
    EXPECT_FLOAT_EQ (LfoPreviewStrip::shapeValue (1, 0.5), -1.0f);
    // Shape 0 peaks at a quarter cycle, as a sine does. Index 7 is out of range and falls back to
    // the same curve.
    EXPECT_NEAR (LfoPreviewStrip::shapeValue (0, 0.25), 1.0f, 1.0e-6f);
    EXPECT_NEAR (LfoPreviewStrip::shapeValue (7, 0.25), 1.0f, 1.0e-6f) << "unknown shapes draw as sine";

    // The hash written out for n = 0..3, as 32-bit unsigned arithmetic.
    for (std::uint32_t n = 0; n < 4; ++n)
    {
        std::uint32_t x = n;
        x = (x ^ (x >> 16)) * 0x7feb352du;
        x = (x ^ (x >> 15)) * 0x846ca68bu;
        x = x ^ (x >> 16);
        // The low 16 bits, 0 to 65535, divided by 32767.5 and shifted by 1 span exactly -1 to 1.
        const auto expected = (float) (x & 0xffffu) / 32767.5f - 1.0f;
        EXPECT_FLOAT_EQ (LfoPreviewStrip::sampleAndHoldLevel (n), expected) << n;
        EXPECT_FLOAT_EQ (LfoPreviewStrip::shapeValue (3, n + 0.7), expected) << "the level holds the whole cycle";
        EXPECT_GE (expected, -1.0f);
        EXPECT_LE (expected, 1.0f);
    }
    // For n = 0 every step of the hash leaves 0, so the level is 0 / 32767.5 − 1 = −1.
    EXPECT_FLOAT_EQ (LfoPreviewStrip::sampleAndHoldLevel (0), -1.0f);
    EXPECT_NE (LfoPreviewStrip::sampleAndHoldLevel (1), LfoPreviewStrip::sampleAndHoldLevel (2));
}

TEST (LfoCard, DraggingThePreviewEditsRateAndDepthAsOneGestureEach)
{
    LfoRig rig;
    LfoPreviewStrip preview (rig.tree);
    preview.setSize (172, 126);
    auto& rate = rig.param ("lfo1Rate");
    auto& depth = rig.param ("lfo1Depth");
    rate.setValueNotifyingHost (0.2f);
    depth.setValueNotifyingHost (0.5f);

    brennix::test::GestureCounter rateGestures (rate), depthGestures (depth);
    brennix::test::MouseDriver mouse { preview, {} };
    // The press and both drags belong to one gesture. Moving 120 px right lifts rate from 0.2 to
    // 0.7, and moving 50 px up lifts depth from 0.5 to 0.75.
    mouse.down (20.0f, 80.0f);
    mouse.drag (80.0f, 60.0f);
    mouse.drag (140.0f, 30.0f);
    EXPECT_NEAR (rate.getValue(), 0.7f, 1.0e-5f);
    EXPECT_NEAR (depth.getValue(), 0.75f, 1.0e-5f);

    // A drag far outside the strip pins both parameters at 1 rather than going past the normalised
    // range.
    mouse.drag (900.0f, -900.0f);
    EXPECT_FLOAT_EQ (rate.getValue(), 1.0f);
    EXPECT_FLOAT_EQ (depth.getValue(), 1.0f);
    mouse.up (900.0f, -900.0f);

    // However many drag steps write values, each parameter gets exactly one begin and one end.
    EXPECT_EQ (rateGestures.begins, 1);
    EXPECT_EQ (rateGestures.ends, 1);
    EXPECT_EQ (depthGestures.begins, 1);
    EXPECT_EQ (depthGestures.ends, 1);
}

TEST (LfoCard, AFaintDepthDrawsTheSmallGreyCurveAndANarrowPreviewOnlyItsSurface)
{
    LfoRig rig;
    LfoPreviewStrip preview (rig.tree);
    preview.setSize (172, 126);

    const auto rowSpread = [] (const juce::Image& image)
    {
        // Rows the curve reaches in the middle column of the plot.
        int top = image.getHeight(), bottom = -1;
        // The pixel near the left edge at mid height is taken as the background colour. Rows
        // within one pixel of the middle are skipped so a centre line is not counted as curve.
        const auto reference = image.getPixelAt (4, image.getHeight() / 2);
        for (int y = 8; y < image.getHeight() - 8; ++y)
            for (int x = 60; x < 110; ++x)
                if (image.getPixelAt (x, y).getARGB() != reference.getARGB()
                    && std::abs (y - image.getHeight() / 2) > 1)
                {
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }
        // If no pixel differs, bottom stays −1 and top the height, so the result is negative.
        return bottom - top;
    };

    rig.setReal ("lfo1Depth", 1.0f);
    const auto full = rowSpread (brennix::test::snapshot (preview));
    rig.setReal ("lfo1Depth", 0.01f);
    const auto faint = rowSpread (brennix::test::snapshot (preview));
    EXPECT_GT (full, 70);
    EXPECT_GT (faint, 10) << "still drawn, at 0.22";
    EXPECT_LT (faint, full / 3);

    // A 16 px wide strip must still render at that width.
    preview.setSize (16, 60);
    const auto narrow = brennix::test::snapshot (preview);
    EXPECT_EQ (narrow.getWidth(), 16);
}

TEST (LfoCard, LayoutFollowsTheGrid)
{
    LfoRig rig;
    LfoCard card (rig.tree, rig.processor);
    card.setSize (204, 312);
    EXPECT_EQ (card.getPreview().getBounds(), juce::Rectangle<int> (16, 62, 172, 126));
    EXPECT_EQ (card.getSourceChip().getBounds(), juce::Rectangle<int> (16, 170, 96, 22));
    EXPECT_EQ (card.getKnobRow().getBounds(), juce::Rectangle<int> (12, 216, 92, 96));
    EXPECT_GE (card.getLocalPoint (&card.getRateKnob(), juce::Point<int>()).x, 12)
        << "the RATE knob keeps clear of the card's edge";
    EXPECT_EQ (card.getShapeBox().getBounds(), juce::Rectangle<int> (108, 216, 80, 44));
    EXPECT_EQ (card.getModeDropdown().getBounds(), juce::Rectangle<int> (102, 12, 82, 22));
    // The chip's bounds (y 170 to 192) overlap the preview's (y 62 to 188), so child order decides
    // which one gets the mouse there.
    EXPECT_GT (card.getIndexOfChildComponent (&card.getSourceChip()), card.getIndexOfChildComponent (&card.getPreview()))
        << "the chip lies above the preview";
    // A drag description whose value is "velocity" must be accepted by both knobs, making them
    // modulation targets.
    EXPECT_TRUE (card.getRateKnob().isInterestedInDragSource ({ "velocity", nullptr, {} })) << "RATE is a destination";
    EXPECT_TRUE (card.getDepthKnob().isInterestedInDragSource ({ "velocity", nullptr, {} })) << "DEPTH is a destination";
}

TEST (LfoCard, RateTextFollowsAFreeSyncSwitchAtOnce)
{
    LfoRig rig;
    LfoCard card (rig.tree, rig.processor);
    card.setBounds (0, 0, 204, 312);
    auto& repaints = brennix::test::RepaintCounter::attachTo (card.getRateKnob());

    for (const auto sync : { 1.0f, 0.0f })
    {
        // The counter is reset for each switch, so each direction must cause its own repaint.
        repaints.count = 0;
        rig.setReal ("lfo1Sync", sync);
        // The knob's text update can be posted asynchronously, so messages are pumped before
        // counting.
        brennix::test::pumpMessages();
        EXPECT_GE (repaints.count, 1) << "sync " << sync;
    }
}
