/*
 * Exercises RoutingRow(tree, slot) against a real parameter tree from ParameterRig. It covers what
 * the row shows for the initial preset, the source menu and its actions, and clear and amount-bar
 * drags as single gestures and undo steps. It also covers refreshes from other threads, layout at
 * four widths, hover reports, accessible names, and whether a row edit changes the rendered audio.
 * Tests read values back through RowRig's choice index or the raw atomic value. Screen checks
 * combine snapshot with inkedPixels, and renderedLevel turns an edit into an RMS level.
 */
#include "uicore/ThemePalette.h"
#include "uicore/ModulationModel.h"
#include "panels/RoutingRow.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/ComponentTestAids.h"
#include "support/MouseDriver.h"
#include "support/PreparedProcessor.h"
#include "support/ParameterRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using brennix::ui::widgets::RoutingRow;
using namespace brennix::test;

namespace
{
struct RowRig : ParameterRig
{
    // Pumps briefly so that anything posted while the rig was built is handled before a test
    // begins.
    RowRig() { pumpMessages (20); }

    // The value the engine reads.
    float raw (const juce::String& id) { return tree.getRawParameterValue (id)->load(); }
    int choice (const juce::String& id) { return brennix::ui::widgets::readChoiceIndex (tree, id); }
};

// Pixels of the area that differ clearly from the row's own fill.
int inkedPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    // A pixel counts as ink when its red, green and blue differ from the surface fill by more than
    // 60 in total. For example, a pixel 25 off in each channel sums to 75 and counts.
    const auto fill = brennix::ui::ThemePalette::bgSurface;
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (std::abs (c.getRed() - fill.getRed()) + std::abs (c.getGreen() - fill.getGreen())
                    + std::abs (c.getBlue() - fill.getBlue())
                > 60)
                ++count;
        }
    return count;
}
} // namespace

TEST (RoutingRow, RowOneOfTheInitialPresetShowsVelocityItsAmountAndItsNumber)
{
    RowRig rig;
    // In the initial preset, slot 1 holds source index 1, shown as VEL, at amount 0.4, which the
    // bar shows as +40 %.
    ASSERT_EQ (rig.choice ("mod1Source"), 1);
    ASSERT_NEAR (rig.raw ("mod1Amount"), 0.4f, 1.0e-6);

    RoutingRow row (rig.tree, 1);
    auto& chip = row.getSourceChip();
    EXPECT_EQ (chip.getLabel(), "VEL");
    EXPECT_EQ (chip.getSourceId(), "velocity");
    EXPECT_EQ (chip.getAccent(), brennix::ui::ThemePalette::sourceVelocity);
    EXPECT_FALSE (chip.isEmpty());
    EXPECT_FALSE (chip.isDraggable());
    EXPECT_TRUE (row.getAmountBar().isVisible());
    EXPECT_EQ (row.getAmountBar().getValueText(), "+40 %");
    EXPECT_EQ (row.getDestinationDropdown().getComboBox().getText(), "AMP");

    const auto image = snapshot (row);
    // The first 24 pixels of the number area must hold ink, and everything from 26 pixels in must
    // stay blank, so a third character would fail the second check.
    EXPECT_GT (inkedPixels (image, row.getSlotNumberArea().withWidth (24)), 20) << "the number 01 is drawn";
    EXPECT_EQ (inkedPixels (image, row.getSlotNumberArea().withTrimmedLeft (26)), 0) << "two digits only";
}

TEST (RoutingRow, ASlotWithoutSourceShowsAHollowChipAndNoBar)
{
    RowRig rig;
    ASSERT_EQ (rig.choice ("mod2Source"), 0);

    RoutingRow row (rig.tree, 2);
    EXPECT_EQ (row.getSourceChip().getLabel(), "OFF");
    EXPECT_TRUE (row.getSourceChip().isEmpty());
    EXPECT_FALSE (row.getAmountBar().isVisible());
}

TEST (RoutingRow, TheSourceMenuListsEverySourceTicksTheCurrentOneAndItsItemsWriteTheSource)
{
    RowRig rig;
    auto row = std::make_unique<RoutingRow> (rig.tree, 1);
    // The menu is built directly without being shown, so this test needs no display.
    const auto menu = row->buildSourceMenu();

    juce::StringArray texts;
    std::function<void()> lfoAction;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        texts.add (item.text);
        // Only the current source carries the tick; for slot 1 that is VEL.
        EXPECT_EQ (item.isTicked, item.text == "VEL") << item.text;
        if (item.text == "LFO 1")
            lfoAction = item.action;
    }
    EXPECT_EQ (texts, brennix::ui::widgets::modSourceShortLabels);
    ASSERT_TRUE (lfoAction);

    // The action holds the tree and the ID, not the row: it still works after the row is gone.
    row.reset();
    GestureCounter gestures (*rig.tree.getParameter ("mod1Source"));
    lfoAction();
    EXPECT_EQ (rig.choice ("mod1Source"), 5);
    EXPECT_FLOAT_EQ (rig.tree.getParameter ("mod1Source")->getValue(), 5.0f / 12.0f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    // Handles messages posted by the write while the rig still exists.
    pumpMessages (20);
}

TEST (RoutingRow, ClearEmptiesTheSlotInOneUndoStepAndKeepsTheCurve)
{
    RowRig rig;
    rig.setReal ("matrix1Curve", 1.0f);
    RoutingRow row (rig.tree, 1);
    pumpMessages (20);
    // copyState flushes pending parameter values into the state tree. Clearing the history
    // afterwards drops the setup writes, so the clear is the only undoable step.
    rig.tree.copyState();
    rig.processor.getUndoManager().clearUndoHistory();

    row.getClearButton().triggerClick();
    pumpMessages (20);

    EXPECT_EQ (rig.choice ("mod1Source"), 0);
    EXPECT_EQ (rig.choice ("mod1Dest"), 0);
    EXPECT_EQ (rig.raw ("mod1Amount"), 0.0f);
    // Source, destination and amount are reset, but the curve choice set to 1 above is left alone.
    EXPECT_EQ (rig.choice ("matrix1Curve"), 1);
    EXPECT_TRUE (row.getSourceChip().isEmpty());
    EXPECT_FALSE (row.getAmountBar().isVisible());

    rig.tree.copyState();
    // A single undo restores all three values, so the clear was recorded as one transaction.
    ASSERT_TRUE (rig.processor.getUndoManager().undo());
    EXPECT_EQ (rig.choice ("mod1Source"), 1);
    EXPECT_EQ (rig.choice ("mod1Dest"), 3);
    EXPECT_NEAR (rig.raw ("mod1Amount"), 0.4f, 1.0e-6);
}

TEST (RoutingRow, DraggingTheAmountBarIsOneGestureAndOneUndoStep)
{
    RowRig rig;
    RoutingRow row (rig.tree, 1);
    auto& bar = row.getAmountBar();
    // On a 160-px track, zero sits at 80 px and the ends at 0 and 160 px are -1 and +1, as the
    // expected value below traces.
    ASSERT_EQ (bar.getTrackLength(), 160);
    GestureCounter gestures (*rig.tree.getParameter ("mod1Amount"));
    rig.tree.copyState();
    rig.processor.getUndoManager().clearUndoHistory();

    MouseDriver mouse { bar, {} };
    // A press, two drags and a release form one gesture, and the value follows the last position,
    // 140 px.
    mouse.down (100.0f, 22.0f);
    mouse.drag (120.0f, 22.0f);
    mouse.drag (140.0f, 22.0f);
    mouse.up (140.0f, 22.0f);
    pumpMessages (20);

    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_NEAR (rig.raw ("mod1Amount"), 0.75f, 1.0e-5);  // (140 - 80) / 80
    EXPECT_EQ (bar.getValueText(), "+75 %");

    rig.tree.copyState();
    ASSERT_TRUE (rig.processor.getUndoManager().undo());
    EXPECT_NEAR (rig.raw ("mod1Amount"), 0.4f, 1.0e-6);
    // The history was cleared before the drag, so one undo leaves nothing more to undo.
    EXPECT_FALSE (rig.processor.getUndoManager().canUndo());
}

TEST (RoutingRow, ChangesFromAnotherThreadReachTheRowAfterTheMessageLoopRuns)
{
    RowRig rig;
    rig.setReal ("mod3Source", 5.0f);
    RoutingRow row (rig.tree, 3);
    pumpMessages (20);

    rig.setRealFromHostThread ("mod3Amount", 0.25f);
    // A write from another thread reaches the row only through the message loop, so the text is
    // still stale at this point.
    EXPECT_NE (row.getAmountBar().getValueText(), "+25 %") << "nothing before the loop runs";
    pumpMessages (20);
    EXPECT_EQ (row.getAmountBar().getValueText(), "+25 %");

    // A burst of automation: every value posts, the last one stays.
    std::thread host ([&rig]
    {
        auto* p = rig.tree.getParameter ("mod3Amount");
        for (int i = 0; i < 100; ++i)
            p->setValueNotifyingHost (p->convertTo0to1 (-1.0f + 0.01f * (float) i));
    });
    host.join();
    pumpMessages (50);
    EXPECT_EQ (row.getAmountBar().getValueText(), "-1 %");

    // Setting the source back to index 0 hides the bar and hollows the chip.
    rig.setRealFromHostThread ("mod3Source", 0.0f);
    pumpMessages (20);
    EXPECT_FALSE (row.getAmountBar().isVisible());
    EXPECT_TRUE (row.getSourceChip().isEmpty());
}

TEST (RoutingRow, ARowDestroyedWithRefreshesStillQueuedIsNeverReached)
{
    RowRig rig;
    // Each of three rounds destroys a row while the host thread's notifications for it are still
    // queued. The test passes as long as pumping afterwards reaches no destroyed row.
    for (int round = 0; round < 3; ++round)
    {
        auto row = std::make_unique<RoutingRow> (rig.tree, 4);
        std::thread host ([&rig]
        {
            for (int i = 0; i < 50; ++i)
            {
                rig.tree.getParameter ("mod4Amount")->setValueNotifyingHost ((float) i / 50.0f);
                // i % 13 over 12 cycles through all thirteen source indices, including 0, so the
                // row keeps switching between empty and routed.
                rig.tree.getParameter ("mod4Source")->setValueNotifyingHost ((float) (i % 13) / 12.0f);
            }
        });
        host.join();
        row.reset();  // a hundred messages still queued for it
        pumpMessages (50);
    }
    SUCCEED();
}

TEST (RoutingRow, LayoutAtThreeWidths)
{
    RowRig rig;
    struct Case
    {
        int width;
        juce::Rectangle<int> chip, dropdown, bar, curve, clear;
        int track;
        bool valueText;
    };
    // Each case lists the expected child bounds at height 88. The chip keeps the same bounds at
    // every width, while the bar, curve and clear button move left as the row narrows. The bar's
    // value text survives at 704 and 620 but not at 500 or 300.
    const Case cases[] = {
        { 704, { 68, 16, 96, 56 }, { 172, 16, 148, 56 }, { 328, 22, 212, 44 }, { 548, 22, 88, 44 }, { 644, 22, 44, 44 }, 160, true },
        // The matrix page's 620-px rows: a 76-px track still leaves the amount its text.
        { 620, { 68, 16, 96, 56 }, { 172, 16, 148, 56 }, { 328, 22, 128, 44 }, { 464, 22, 88, 44 }, { 560, 22, 44, 44 }, 76, true },
        { 500, { 68, 16, 96, 56 }, { 172, 16, 148, 56 }, { 328, 22, 8, 44 }, { 344, 22, 88, 44 }, { 440, 22, 44, 44 }, 96, false },
        { 300, { 68, 16, 96, 56 }, { 172, 16, 112, 56 }, { 284, 22, 0, 44 }, { 240, 22, 88, 44 }, { 262, 22, 44, 44 }, 96, false },
    };

    RoutingRow row (rig.tree, 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        row.setSize (c.width, 88);
        EXPECT_EQ (row.getSlotNumberArea(), juce::Rectangle<int> (16, 16, 44, 56));
        EXPECT_EQ (row.getSourceChip().getBounds(), c.chip);
        EXPECT_EQ (row.getDestinationDropdown().getBounds(), c.dropdown);
        EXPECT_EQ (row.getAmountBar().getBounds(), c.bar);
        ASSERT_NE (row.getCurveControl(), nullptr);
        EXPECT_EQ (row.getCurveControl()->getBounds(), c.curve);
        EXPECT_EQ (row.getClearButton().getBounds(), c.clear);
        EXPECT_EQ (row.getAmountBar().getTrackLength(), c.track);
        EXPECT_EQ (row.getAmountBar().getValueTextArea().isEmpty(), ! c.valueText);
    }
}

TEST (RoutingRow, MovingOverARowReportsItsDestinationAndNothingWhileItHasNone)
{
    RowRig rig;
    rig.setReal ("mod1Dest", 1.0f);
    RoutingRow row (rig.tree, 1);
    std::vector<int> reports;
    row.onDestinationHover = [&reports] (int d) { reports.push_back (d); };

    for (auto* child : { (juce::Component*) &row.getSourceChip(), (juce::Component*) &row.getAmountBar(),
                         (juce::Component*) &row })
    {
        row.getHoverRelay().mouseMove (mouseAt (*child, { 5.0f, 5.0f }));
        row.getHoverRelay().mouseEnter (mouseAt (*child, { 5.0f, 5.0f }));
    }
    // Three children, each sent one move and one enter, give six reports of destination 1.
    EXPECT_EQ (reports, std::vector<int> (6, 1));

    reports.clear();
    // With destination 0, hovering reports nothing at all.
    rig.setReal ("mod1Dest", 0.0f);
    row.getHoverRelay().mouseMove (mouseAt (row.getSourceChip(), { 5.0f, 5.0f }));
    EXPECT_TRUE (reports.empty());
}

TEST (RoutingRow, ClearButtonAndChipCarryTheirNames)
{
    RowRig rig;
    RoutingRow row (rig.tree, 2);
    auto& clear = row.getClearButton();
    EXPECT_EQ (clear.getButtonText(), juce::String::fromUTF8 ("\xe2\x9c\x95"));
    EXPECT_EQ (clear.getTitle(), "Clear modulation slot");
    EXPECT_EQ (clear.getTooltip(), "Clear modulation slot");
    EXPECT_EQ (clear.getHelpText(), "Remove the source, destination, and amount from this slot.");
    EXPECT_EQ (clear.getProperties()["brennix.surfaceVariant"].toString(), "commandButton");
    EXPECT_TRUE (clear.getWantsKeyboardFocus());
    EXPECT_EQ (row.getDestinationDropdown().getComboBox().getTitle(), "Modulation destination");
    ASSERT_NE (row.getCurveControl(), nullptr);
    EXPECT_EQ (row.getCurveControl()->getNumCells(), 2);
    EXPECT_EQ (row.getCurveControl()->getCell (1).getButtonText(), "EXP");
}

namespace
{
// The level of a held note over a quarter of a second, after the row edit was made.
double renderedLevel (const std::function<void (RoutingRow&)>& edit)
{
    // A fresh processor per call, running 256-sample blocks at 48 kHz, measures each edit from the
    // same initial preset.
    PreparedProcessor rig (256, 48000.0);
    RoutingRow row (rig.processor.getParameterTree(), 1);
    edit (row);
    pumpMessages (10);

    // Note 60 at velocity 0.5. Slot 1 routes velocity in the initial preset, so the level depends
    // on that slot's amount.
    rig.processor.pushNoteOn (60, 0.5f);
    double sum = 0.0;
    int samples = 0;
    // 47 blocks of 256 samples make 12032 samples, about a quarter second. The first 8 blocks
    // (2048 samples) are skipped, and the RMS of channel 0 is taken over the remaining 9984.
    for (int block = 0; block < 47; ++block)
    {
        rig.block();
        if (block < 8)
            continue;  // past the attack
        for (int i = 0; i < rig.buffer.getNumSamples(); ++i, ++samples)
            sum += (double) rig.buffer.getSample (0, i) * rig.buffer.getSample (0, i);
    }
    return std::sqrt (sum / samples);
}
} // namespace

TEST (RoutingRow, EditingARowChangesTheSound)
{
    const auto untouched = renderedLevel ([] (RoutingRow&) {});
    ASSERT_GT (untouched, 1.0e-3);

    const auto dragged = renderedLevel ([] (RoutingRow& row)
    {
        MouseDriver mouse { row.getAmountBar(), {} };
        // Pressing at 80 px, the track's zero, and dragging to 0 px sets the amount to -100 %.
        mouse.down (80.0f, 22.0f);
        mouse.drag (0.0f, 22.0f);  // velocity now takes level away
        mouse.up (0.0f, 22.0f);
    });
    const auto cleared = renderedLevel ([] (RoutingRow& row) { row.getClearButton().triggerClick(); });

    EXPECT_LT (dragged, untouched * 0.8) << "amount -100 % against +40 %";
    // The check uses the absolute difference, so a change of more than 5 % in either direction
    // passes.
    EXPECT_GT (std::abs (cleared - untouched), untouched * 0.05) << "no velocity on the level any more";
}
