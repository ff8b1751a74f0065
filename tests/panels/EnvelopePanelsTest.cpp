/*
 * Tests for the ADSR envelope panels: the draggable graph row, the knob row, the editor that joins
 * the two around an optional companion, and the amp panel that holds the editor. The graph row
 * maps the four envelope parameters to four handle positions, which it refreshes only when it
 * polls, and it turns mouse drags on a handle into host gestures on the parameters that handle
 * controls. A knob row shows the same parameters as text through static formatters. The tests also
 * cover the lifetime of the companion, undo grouping and how the amp attack changes the rendered
 * sound.
 */
#include "panels/EnvelopePanels.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/ComponentTestAids.h"
#include "support/Analysis.h"
#include "support/MouseDriver.h"
#include "support/Render.h"
#include "support/ParameterRig.h"

#include <gtest/gtest.h>

#include <cmath>

using brennix::ui::widgets::AdsrEnvelopeEditor;
using brennix::ui::widgets::AdsrRow;
using brennix::ui::widgets::AmpEnvelopePanel;

namespace
{
// Its helpers write normalised 0..1 values, not real units. setAmp writes all four amp stages in
// attack, decay, sustain, release order.
struct EnvelopeRig : brennix::test::ParameterRig
{
    void setNormalised (const char* id, float v) { param (id).setValueNotifyingHost (v); }

    void setAmp (float a, float d, float s, float r)
    {
        setNormalised ("ampAttack", a);
        setNormalised ("ampDecay", d);
        setNormalised ("ampSustain", s);
        setNormalised ("ampRelease", r);
    }
};

// Builds a graph-only amp row and polls it once. The graph follows its parameters only when it
// polls, so without this call the handles would not reflect the values set just before.
std::unique_ptr<AdsrRow> makeGraphRow (juce::AudioProcessorValueTreeState& tree, int w, int h)
{
    auto row = std::make_unique<AdsrRow> (tree, "ampAttack", "ampDecay", "ampSustain", "ampRelease");
    row->setGraphOnly (true);
    row->setSize (w, h);
    row->pollParameters();
    return row;
}
} // namespace

// Handles 0 to 3 are the attack peak, the decay end, the sustain end and the release end. With
// every value at 0, the first two sit on the left edge and the sustain span covers the full width.
TEST (EnvelopeGraph, AllValuesAtZeroGiveTheSustainPlateauTheWholeWidth)
{
    EnvelopeRig rig;
    rig.setAmp (0.0f, 0.0f, 0.0f, 0.0f);
    auto row = makeGraphRow (rig.tree, 280, 130);

    const auto g = row->getGraphBounds();
    const auto h = row->getHandlePositions();
    EXPECT_FLOAT_EQ (h[0].x, g.getX());
    EXPECT_FLOAT_EQ (h[1].x, g.getX());
    EXPECT_FLOAT_EQ (h[2].x - h[1].x, g.getWidth());
    EXPECT_FLOAT_EQ (h[3].x, g.getRight());
}

TEST (EnvelopeGraph, ThePlateauIsDrawnAcrossTheGraphAtTheSustainLevel)
{
    EnvelopeRig rig;
    rig.setAmp (0.0f, 0.0f, 1.0f, 0.0f);
    auto row = makeGraphRow (rig.tree, 280, 130);
    const auto image = brennix::test::snapshot (*row);
    const auto g = row->getGraphBounds();

    // Sustain 1 puts the plateau on the graph's top edge; the inset surface below it
    // is darker than the stroke.
    const auto stroke = image.getPixelAt (juce::roundToInt (g.getCentreX()), juce::roundToInt (g.getY()));
    const auto below = image.getPixelAt (juce::roundToInt (g.getCentreX()), juce::roundToInt (g.getCentreY()));
    // The top-edge pixel must be more than 0.1 brighter than the centre, so a plateau drawn below
    // the top edge would fail the check.
    EXPECT_GT (stroke.getPerceivedBrightness(), below.getPerceivedBrightness() + 0.1f);
}

// Horizontal motion on the decay end sets decay and vertical motion sets sustain. One graph width
// spans the whole normalised range of decay and one graph height spans that of sustain.
TEST (EnvelopeGraph, ADiagonalDragOnTheDecayEndWritesDecayAndSustainEachInOneGesture)
{
    EnvelopeRig rig;
    rig.setAmp (0.2f, 0.3f, 0.5f, 0.2f);
    auto row = makeGraphRow (rig.tree, 280, 130);
    brennix::test::GestureCounter decay (rig.param ("ampDecay")), sustain (rig.param ("ampSustain")),
        attack (rig.param ("ampAttack"));

    const auto g = row->getGraphBounds();
    const auto p2 = row->getHandlePositions()[1];
    brennix::test::MouseDriver mouse { *row, {} };
    mouse.down (p2.x, p2.y);
    mouse.drag (p2.x + 0.05f * g.getWidth(), p2.y - 0.1f * g.getHeight());
    mouse.drag (p2.x + 0.1f * g.getWidth(), p2.y - 0.2f * g.getHeight());
    mouse.up (p2.x + 0.1f * g.getWidth(), p2.y - 0.2f * g.getHeight());

    // A net move of 0.1 width right and 0.2 height up takes decay from 0.3 to 0.4 and sustain from
    // 0.5 to 0.7. Attack gets no gesture at all, and the drag target is back at 0 once the button
    // is released.
    EXPECT_NEAR (rig.param ("ampDecay").getValue(), 0.4f, 1.0e-4f);
    EXPECT_NEAR (rig.param ("ampSustain").getValue(), 0.7f, 1.0e-4f);
    EXPECT_NEAR (rig.param ("ampAttack").getValue(), 0.2f, 1.0e-6f);
    EXPECT_EQ (decay.begins, 1);
    EXPECT_EQ (decay.ends, 1);
    EXPECT_EQ (sustain.begins, 1);
    EXPECT_EQ (sustain.ends, 1);
    EXPECT_EQ (attack.begins + attack.changes, 0);
    EXPECT_EQ (row->getDragTarget(), 0);
}

// Moving 1000 px past the handle pins release at 1, and moving 5000 px back pins it at 0, with no
// wrap or overshoot.
TEST (EnvelopeGraph, DragsClampToTheNormalisedRange)
{
    EnvelopeRig rig;
    rig.setAmp (0.2f, 0.3f, 0.5f, 0.9f);
    auto row = makeGraphRow (rig.tree, 280, 130);
    const auto p4 = row->getHandlePositions()[3];
    brennix::test::MouseDriver mouse { *row, {} };
    mouse.down (p4.x, p4.y);
    mouse.drag (p4.x + 1000.0f, p4.y);
    EXPECT_FLOAT_EQ (rig.param ("ampRelease").getValue(), 1.0f);
    mouse.drag (p4.x - 5000.0f, p4.y);
    EXPECT_FLOAT_EQ (rig.param ("ampRelease").getValue(), 0.0f);
    mouse.up (p4.x - 5000.0f, p4.y);
}

TEST (EnvelopeGraph, ALaterHandleWinsATieANearerOneWinsOtherwise)
{
    EnvelopeRig rig;
    // Attack and decay at 0 put the attack peak straight above the decay end; with
    // sustain and release at 0 the sustain end and release end coincide.
    rig.setAmp (0.0f, 0.0f, 0.5f, 0.0f);
    auto row = makeGraphRow (rig.tree, 200, 40); // graph 24 high: peak and decay end 12 apart
    const auto h = row->getHandlePositions();
    ASSERT_FLOAT_EQ (h[1].y - h[0].y, 12.0f);

    // findHandleAt returns a handle number from 1 to 4, or 0 when no handle is within reach.
    struct Case { const char* name; juce::Point<float> at; int target; };
    const Case cases[] = {
        { "midway between peak and decay end", { h[0].x, (h[0].y + h[1].y) / 2.0f }, 2 },
        { "nearer the peak", { h[0].x, h[0].y + 2.0f }, 1 },
        { "nearer the decay end", { h[0].x, h[1].y - 2.0f }, 2 },
        { "beyond 12 px of every handle", { (h[1].x + h[2].x) / 2.0f, h[2].y }, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (row->findHandleAt (c.at), c.target) << c.name;

    // With sustain and release at 0 the last two handles coincide, and the tie goes to the later
    // one, number 4.
    rig.setAmp (0.3f, 0.3f, 0.0f, 0.0f);
    row->pollParameters();
    const auto h2 = row->getHandlePositions();
    ASSERT_EQ (h2[2], h2[3]);
    EXPECT_EQ (row->findHandleAt (h2[3]), 4) << "sustain end and release end on one point";
}

// The press starts more than 12 px from every handle, so the drag that follows writes nothing even
// though it crosses the graph.
TEST (EnvelopeGraph, APressAwayFromTheHandlesWritesNothing)
{
    EnvelopeRig rig;
    rig.setAmp (0.2f, 0.3f, 0.5f, 0.2f);
    auto row = makeGraphRow (rig.tree, 280, 130);
    brennix::test::GestureCounter sustain (rig.param ("ampSustain"));
    brennix::test::MouseDriver mouse { *row, {} };
    const auto g = row->getGraphBounds();
    mouse.down (g.getCentreX() + 40.0f, g.getBottom() - 2.0f);
    mouse.drag (g.getCentreX(), g.getY());
    mouse.up (g.getCentreX(), g.getY());
    EXPECT_EQ (sustain.begins + sustain.changes + sustain.ends, 0);
}

TEST (EnvelopeGraph, ASqueezedGraphOnlyRowDrawsIntoAFourPixelStrip)
{
    EnvelopeRig rig;
    auto row = makeGraphRow (rig.tree, 120, 20);
    // The graph keeps an 8 px inset on each side: 120 - 16 = 104 wide and 20 - 16 = 4 high.
    EXPECT_EQ (row->getGraphBounds(), (juce::Rectangle<float> { 8.0f, 8.0f, 104.0f, 4.0f }));
}

// Writing the parameter moves no handle at once. Only after the pump lets the row poll does the
// decay end drop to the bottom edge for sustain 0.
TEST (EnvelopeGraph, TheGraphFollowsItsParametersOnlyThroughPolling)
{
    EnvelopeRig rig;
    rig.setAmp (0.0f, 0.0f, 1.0f, 0.0f);
    auto row = makeGraphRow (rig.tree, 280, 130);
    const auto before = row->getHandlePositions();
    rig.setNormalised ("ampSustain", 0.0f);
    EXPECT_EQ (row->getHandlePositions()[1], before[1]);
    brennix::test::pumpMessages (120);
    EXPECT_FLOAT_EQ (row->getHandlePositions()[1].y, row->getGraphBounds().getBottom());
}

TEST (EnvelopeKnobs, ValueTextsOfExactBinaryValues)
{
    EnvelopeRig rig;
    AmpEnvelopePanel panel (rig.tree);
    auto& knobs = panel.getEnvelopeEditor().getKnobRow();

    // The values are exact in binary, so the rounding under test is the formatter's own and not
    // float error.
    struct Case { const char* id; int knob; float value; const char* text; };
    const Case cases[] = {
        { "ampAttack", 0, 0.25f, "250ms" },
        { "ampDecay", 1, 1.5f, "1.5s" },
        { "ampRelease", 3, 2.0f, "2.0s" },
        { "ampSustain", 2, 0.75f, "75 %" },
        { "ampSustain", 2, 0.125f, "12 %" },   // 12.5 rounds to even
        { "ampSustain", 2, 0.375f, "38 %" },   // 37.5 rounds to even
    };
    for (const auto& c : cases)
    {
        rig.setReal (c.id, c.value);
        // Each value is written in real units through setReal before the knob text is read.
        brennix::test::pumpMessages (30); // the attachment updates the knob asynchronously
        EXPECT_EQ (knobs.getKnob (c.knob).getValueText(), c.text) << c.id << " at " << c.value;
    }
}

// 0.9996 s reads as 1000 ms and so switches to seconds. 0.001 gives "1ms" and "0 %", and 4.0 gives
// "400 %", so the sustain text is not capped at 100.
TEST (EnvelopeKnobs, FormattersAtTheirEdges)
{
    struct Case { double value; const char* time; const char* percent; };
    const Case cases[] = {
        { 0.25, "250ms", "25 %" },
        { 0.9996, "1.0s", "100 %" },  // reads 1000 ms: seconds
        { (double) std::nextafter (1.0f, 0.0f), "1.0s", "100 %" },
        { 1.0, "1.0s", "100 %" },
        { 0.7, "700ms", "70 %" },
        { 0.001, "1ms", "0 %" },
        { 4.0, "4.0s", "400 %" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (AdsrEnvelopeEditor::formatEnvelopeTime (c.value), c.time) << c.value;
        EXPECT_EQ (AdsrEnvelopeEditor::formatSustainPercent (c.value), c.percent) << c.value;
    }
}

// The editor's 234 px height splits into a 130 px graph, an 8 px gap and a 96 px knob row: 130 + 8
// + 96 = 234.
TEST (AmpEnvelopePanel, LaysItsGraphAt280By130AndItsKnobsAtY138)
{
    EnvelopeRig rig;
    AmpEnvelopePanel panel (rig.tree);
    panel.setSize (312, 312);

    auto& editor = panel.getEnvelopeEditor();
    EXPECT_EQ (editor.getBounds(), (juce::Rectangle<int> { 16, 62, 280, 234 }));
    EXPECT_EQ (panel.getTitle().getBounds(), (juce::Rectangle<int> { 20, 8, 272, 22 }));
    EXPECT_EQ (editor.getGraphRow().getBounds(), (juce::Rectangle<int> { 0, 0, 280, 130 }));
    EXPECT_EQ (editor.getKnobRow().getBounds(), (juce::Rectangle<int> { 0, 138, 280, 96 }));
    EXPECT_TRUE (editor.getGraphRow().isGraphOnly());
    EXPECT_FALSE (editor.getKnobRow().isShowingGraph());
    EXPECT_EQ (editor.getKnobRow().getKnob (0).getLabel(), "A");
    EXPECT_EQ (editor.getKnobRow().getKnob (3).getLabel(), "R");
}

TEST (AmpEnvelopePanel, KnobsWriteTheirParameters)
{
    EnvelopeRig rig;
    AmpEnvelopePanel panel (rig.tree);
    auto& sustain = panel.getEnvelopeEditor().getKnobRow().getKnob (2);
    // A synchronous notification writes the parameter at once, so the real value can be read
    // without a pump.
    sustain.setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rig.real ("ampSustain"), 0.25f);
}

// The 44 px companion and an 8 px gap push the knob row to x 52, leaving it 280 - 52 = 228 wide.
// Clearing the companion removes it from the editor and gives the row back its full width.
TEST (AdsrEnvelopeEditorLayout, TheCompanionSitsLeftOfTheKnobsVerticallyCentred)
{
    EnvelopeRig rig;
    AdsrEnvelopeEditor editor (rig.tree, "filterAttack", "filterDecay", "filterSustain", "filterRelease");
    juce::Component companion;
    editor.setCompanionComponent (&companion);
    editor.setBounds (0, 0, 280, 234);

    EXPECT_EQ (companion.getParentComponent(), &editor);
    EXPECT_EQ (companion.getBounds(), (juce::Rectangle<int> { 0, 138, 44, 96 }));
    EXPECT_EQ (editor.getKnobRow().getBounds(), (juce::Rectangle<int> { 52, 138, 228, 96 }));

    editor.setCompanionComponent (nullptr);
    EXPECT_EQ (companion.getParentComponent(), nullptr);
    EXPECT_EQ (editor.getKnobRow().getBounds(), (juce::Rectangle<int> { 0, 138, 280, 96 }));
}

// An unknown ID leaves its stage unbound. The unbound attack reads as 0, which puts the peak at
// the graph's left edge, and dragging the unbound release handle and painting must both go through
// without failing.
TEST (AdsrEnvelopeEditorLayout, AMissingParameterLeavesItsKnobUnboundAndDragsSkipIt)
{
    EnvelopeRig rig;
    AdsrEnvelopeEditor editor (rig.tree, "noSuchAttack", "ampDecay", "ampSustain", "noSuchRelease");
    editor.setBounds (0, 0, 280, 234);
    auto& row = editor.getGraphRow();
    row.pollParameters();
    EXPECT_FLOAT_EQ (row.getHandlePositions()[0].x, row.getGraphBounds().getX());

    const auto p4 = row.getHandlePositions()[3];
    brennix::test::MouseDriver mouse { row, {} };
    mouse.down (p4.x, p4.y);
    mouse.drag (p4.x - 30.0f, p4.y);
    mouse.up (p4.x - 30.0f, p4.y);
    brennix::test::snapshot (editor);
}

namespace
{
// An owner with a companion as the filter panel has one: the companion is declared
// after the envelope editor, so it is destroyed first.
struct CompanionOwner : juce::Component
{
    // The companion is set before the first layout, so setBounds places the knob row to its right.
    CompanionOwner (juce::AudioProcessorValueTreeState& tree, bool clearsCompanion)
        : editor (tree, "filterAttack", "filterDecay", "filterSustain", "filterRelease"),
          clears (clearsCompanion)
    {
        addAndMakeVisible (editor);
        editor.setCompanionComponent (&companion);
        editor.setBounds (0, 0, 280, 234);
    }

    // When clears is false the companion dies while it is still set, and the editor must cope with
    // that on its own.
    ~CompanionOwner() override
    {
        if (clears)
            editor.setCompanionComponent (nullptr);
    }

    AdsrEnvelopeEditor editor;
    lustav::widgets::Knob companion { lustav::widgets::Knob::smallDial };
    bool clears;
};
} // namespace

// Both destruction orders run. Writing a filter parameter and pumping afterwards makes any
// listener or timer that is still registered fire after the owner is gone.
TEST (AdsrEnvelopeEditorLifetime, DestroyingTheOwnerCompanionFirstAndPumpingTimersIsClean)
{
    for (const auto clears : { true, false })
    {
        EnvelopeRig rig;
        auto owner = std::make_unique<CompanionOwner> (rig.tree, clears);
        brennix::test::pumpMessages (60);
        owner.reset();
        rig.setNormalised ("filterSustain", 0.3f);
        brennix::test::pumpMessages (120);
    }
}

// Deleting a companion while it is set must leave the editor with no companion, give the knob row
// the full 300 px and still accept a new companion.
TEST (AdsrEnvelopeEditorLifetime, ACompanionThatDiesWhileSetIsForgotten)
{
    EnvelopeRig rig;
    AdsrEnvelopeEditor editor (rig.tree, "filterAttack", "filterDecay", "filterSustain", "filterRelease");
    auto companion = std::make_unique<juce::Component>();
    editor.setCompanionComponent (companion.get());
    editor.setBounds (0, 0, 280, 234);
    companion.reset();

    EXPECT_EQ (editor.getCompanionComponent(), nullptr);
    editor.setBounds (0, 0, 300, 234);
    EXPECT_EQ (editor.getKnobRow().getBounds(), (juce::Rectangle<int> { 0, 138, 300, 96 }));
    juce::Component another;
    editor.setCompanionComponent (&another);
    EXPECT_EQ (another.getParentComponent(), &editor);
    editor.setCompanionComponent (nullptr);
}

TEST (AmpEnvelopeSound, DraggingTheAttackHandleSlowsTheAttackAndTheKnobFollows)
{
    EnvelopeRig rig;
    AmpEnvelopePanel panel (rig.tree);
    panel.setSize (312, 312);
    auto& row = panel.getEnvelopeEditor().getGraphRow();
    row.pollParameters();

    // The onset is the first left-channel sample above half the peak, converted from samples to
    // milliseconds.
    const auto onsetMs = [&rig]
    {
        brennix::test::RenderSpec spec;
        // The note ends well before the render does, so the next render starts from silence.
        spec.numSamples = 48000;
        spec.midi = brennix::test::heldNote (57, 0.8f, 0, 24000);
        const auto out = brennix::test::render (rig.processor, spec);
        const auto left = brennix::test::channel (out, 0);
        const auto at = brennix::test::firstSampleAbove (left, 0.5f * brennix::test::peak (left));
        return at * 1000.0 / spec.sampleRate;
    };
    const auto before = onsetMs();
    const auto textBefore = panel.getEnvelopeEditor().getKnobRow().getKnob (0).getValueText();

    const auto p1 = row.getHandlePositions()[0];
    brennix::test::MouseDriver mouse { row, {} };
    mouse.down (p1.x, p1.y);
    // The attack handle moves right by 0.4 of the graph width, which lengthens the attack.
    mouse.drag (p1.x + 0.4f * row.getGraphBounds().getWidth(), p1.y);
    mouse.up (p1.x + 0.4f * row.getGraphBounds().getWidth(), p1.y);
    // The knob follows through its attachment, so its text changes only after the pump.
    brennix::test::pumpMessages (80);

    const auto after = onsetMs();
    // The onset has to move by more than 50 ms.
    EXPECT_GT (after, before + 50.0) << "onset " << before << " ms before, " << after << " ms after";
    EXPECT_NE (panel.getEnvelopeEditor().getKnobRow().getKnob (0).getValueText(), textBefore);
    EXPECT_NEAR (panel.getEnvelopeEditor().getKnobRow().getKnob (0).getValue(),
                 rig.real ("ampAttack"), 1.0e-6);
}

// Moving 0.2 width and 0.3 height takes decay from 0.3 to 0.5 and sustain from 0.5 to 0.8. A
// single undo must restore both values and leave nothing further to undo, even though the state is
// flushed between moves.
TEST (EnvelopeGraph, ADiagonalDragIsOneUndoStep)
{
    EnvelopeRig rig;
    rig.setAmp (0.2f, 0.3f, 0.5f, 0.2f);
    auto row = makeGraphRow (rig.tree, 280, 130);
    // The tree takes parameter values on its own timer; copying the state flushes them.
    rig.tree.copyState();
    rig.processor.getUndoManager().clearUndoHistory();

    const auto g = row->getGraphBounds();
    const auto p2 = row->getHandlePositions()[1];
    brennix::test::MouseDriver mouse { *row, {} };
    mouse.down (p2.x, p2.y);
    mouse.drag (p2.x + 0.1f * g.getWidth(), p2.y - 0.2f * g.getHeight());
    rig.tree.copyState();
    mouse.drag (p2.x + 0.2f * g.getWidth(), p2.y - 0.3f * g.getHeight());
    mouse.up (p2.x + 0.2f * g.getWidth(), p2.y - 0.3f * g.getHeight());
    rig.tree.copyState();
    ASSERT_NEAR (rig.param ("ampDecay").getValue(), 0.5f, 1.0e-4f);

    EXPECT_TRUE (rig.processor.getUndoManager().undo());
    EXPECT_NEAR (rig.param ("ampDecay").getValue(), 0.3f, 1.0e-4f);
    EXPECT_NEAR (rig.param ("ampSustain").getValue(), 0.5f, 1.0e-4f);
    EXPECT_FALSE (rig.processor.getUndoManager().canUndo());
}
