/*
 * Drives StepPhraseGrid with MouseDriver clicks, drags and moves, then checks the stored steps,
 * the onStepChanged calls and the painted bars. LoggedGrid records each callback and finds cell
 * centres from computeLayout, so the tests aim at cells rather than fixed pixels. In the default
 * range of 13 rows, row r places note 48 minus r, and there are 16 step columns.
 */
#include <gtest/gtest.h>

#include "support/MouseDriver.h"
#include "widgetkit/StepPhraseGrid.h"

using lustav::widgets::StepPhraseGrid;
using brennix::test::MouseDriver;
using Step = StepPhraseGrid::Step;

namespace
{
// Appends every (step, Step) pair passed to onStepChanged, in call order; the lambda captures
// this, so a LoggedGrid must stay where it was built.
struct LoggedGrid
{
    StepPhraseGrid grid;
    std::vector<std::pair<int, Step>> changes;

    LoggedGrid()
    {
        grid.onStepChanged = [this] (int i, Step s) { changes.push_back ({ i, s }); };
    }

    // The centre of a cell, in component coordinates.
    juce::Point<float> cellCentre (int step, int row) const
    {
        // Columns and rows split the grid rectangle evenly, so step 2's centre lies 2.5 column
        // widths from the grid's left edge.
        const auto l = grid.computeLayout();
        const auto colW = l.grid.getWidth() / (float) grid.getStepCount();
        const auto rowH = l.grid.getHeight() / (float) grid.getRows();
        return { l.grid.getX() + ((float) step + 0.5f) * colW, l.grid.getY() + ((float) row + 0.5f) * rowH };
    }
};
} // namespace

TEST (StepPhraseGrid, ClickOnTheTopRowPlacesTheHighestNote)
{
    LoggedGrid g;
    MouseDriver mouse { g.grid };
    const auto p = g.cellCentre (0, 0);
    mouse.click (p.x, p.y);

    // The press places the note and the release adds nothing, so one click gives exactly one
    // callback.
    ASSERT_EQ (g.changes.size(), 1u);
    EXPECT_EQ (g.changes[0].first, 0);
    EXPECT_EQ (g.changes[0].second, (Step { 48, false, false, 0.72f }));

    // Row 12 is the bottom of the 13 rows and maps to the lowest note, 36.
    const auto bottom = g.cellCentre (1, 12);
    mouse.click (bottom.x, bottom.y);
    EXPECT_EQ (g.grid.getStep (1).note, 36);
}

TEST (StepPhraseGrid, HorizontalDragEditsEachStepOnce)
{
    LoggedGrid g;
    MouseDriver mouse { g.grid };
    const auto start = g.cellCentre (0, 4);
    mouse.down (start.x, start.y);
    // Three drag points per column, at 30, 50 and 70 percent of its width, all in row 4; the width
    // divides by 16, the default step count.
    for (int s = 0; s < 8; ++s)
        for (float f : { 0.3f, 0.5f, 0.7f })
        {
            const auto p = g.cellCentre (s, 4);
            const auto colW = g.grid.computeLayout().grid.getWidth() / 16.0f;
            mouse.drag (p.x + (f - 0.5f) * colW, p.y);
        }
    mouse.up (g.cellCentre (7, 4).x, start.y);

    // The press and 24 drag events give eight callbacks, one per step crossed, each placing note
    // 44 (48 minus row 4); repeats inside a cell add none.
    ASSERT_EQ (g.changes.size(), 8u);
    for (int s = 0; s < 8; ++s)
    {
        EXPECT_EQ (g.changes[(size_t) s].first, s);
        EXPECT_EQ (g.changes[(size_t) s].second.note, 44);
    }
}

TEST (StepPhraseGrid, VerticalDragOnANoteChangesItsVelocity)
{
    LoggedGrid g;
    g.grid.setSize (824, 280); // cells of 20 px: the drag scale is max(80, 20)
    ASSERT_FLOAT_EQ (g.grid.computeLayout().cell, 20.0f);
    g.grid.setStep (3, { 40, false, false, 0.5f });
    g.changes.clear();

    MouseDriver mouse { g.grid };
    const auto p = g.cellCentre (3, 8);
    mouse.down (p.x, p.y);
    g.changes.clear();                 // the press re-places the note in its row
    mouse.drag (p.x, p.y - 3.0f);      // within the dead zone
    EXPECT_FLOAT_EQ (g.grid.getStep (3).velocity, 0.5f);
    mouse.drag (p.x, p.y - 30.0f);
    // Once past the dead zone, the whole 30 px counts against the 80 px scale: 0.5 + 30 / 80 =
    // 0.875.
    EXPECT_NEAR (g.grid.getStep (3).velocity, 0.875f, 1.0e-5f);
    mouse.up (p.x, p.y - 30.0f);
}

TEST (StepPhraseGrid, ModifiersAndEditModes)
{
    LoggedGrid g;
    MouseDriver mouse { g.grid };
    const auto shift = MouseDriver::left (juce::ModifierKeys::shiftModifier);
    const auto alt = MouseDriver::left (juce::ModifierKeys::altModifier);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    auto p = g.cellCentre (2, 6);
    mouse.click (p.x, p.y, shift); // no note yet: the tie rule needs one, so it places
    EXPECT_EQ (g.grid.getStep (2).note, 42);
    EXPECT_FALSE (g.grid.getStep (2).tie);
    mouse.click (p.x, p.y, shift);
    EXPECT_TRUE (g.grid.getStep (2).tie);

    p = g.cellCentre (5, 6);
    mouse.click (p.x, p.y, right);
    EXPECT_EQ (g.grid.getStep (5).note, -1);
    EXPECT_TRUE (g.grid.getStep (5).accent);

    g.grid.setEditMode (StepPhraseGrid::accent);
    p = g.cellCentre (2, 6);
    mouse.click (p.x, p.y);
    EXPECT_TRUE (g.grid.getStep (2).accent);
    // In accent mode an alt click resets the whole step to a default Step, note and flags
    // included.
    mouse.click (p.x, p.y, alt);
    EXPECT_EQ (g.grid.getStep (2), Step {});

    g.grid.setEditMode (StepPhraseGrid::erase);
    p = g.cellCentre (5, 6);
    mouse.click (p.x, p.y);
    EXPECT_EQ (g.grid.getStep (5), Step {});
}

TEST (StepPhraseGrid, RangeAndCountSetters)
{
    StepPhraseGrid grid;
    // A count of 40 from 100 is cut to 28 rows, which matches a top note of 127 (127 - 100 + 1).
    grid.setPitchRange (100, 40);
    EXPECT_EQ (grid.getRows(), 28);
    grid.setPitchRange (60, 0);
    EXPECT_EQ (grid.getRows(), 1);
    grid.setPitchRange (36, 13);

    grid.setStepCount (32);
    grid.setStep (20, { 40, false, false, 0.9f });
    grid.setPlayheadStep (10);
    // Shrinking to 8 steps sets the playhead at step 10 to -1 rather than clamping it, and hides
    // step 20 without erasing it.
    grid.setStepCount (8);
    EXPECT_EQ (grid.getStepCount(), 8);
    EXPECT_EQ (grid.getPlayheadStep(), -1);
    EXPECT_EQ (grid.getStep (20).note, -1) << "hidden steps read as empty";
    grid.setStepCount (32);
    EXPECT_EQ (grid.getStep (20).note, 40) << "hidden steps keep their notes";

    grid.setStep (0, { 10, false, false, 3.0f });
    EXPECT_EQ (grid.getStep (0).note, 36) << "notes are clamped into the range";
    EXPECT_FLOAT_EQ (grid.getStep (0).velocity, 1.0f);
    // Unlike setStepCount, setPlayheadStep clamps an out-of-range step to the last one, 31 of 32.
    grid.setPlayheadStep (99);
    EXPECT_EQ (grid.getPlayheadStep(), 31);
}

TEST (StepPhraseGrid, TiedStepsDrawAsOneBarPerRun)
{
    StepPhraseGrid grid;
    grid.setStep (0, { 40, false, false, 0.8f });
    grid.setStep (1, { 40, true, false, 0.8f });
    grid.setStep (2, { 40, true, false, 0.8f });
    grid.setStep (3, { 43, true, false, 0.8f }); // a tie to another note starts a new bar
    grid.setStep (5, { 45, false, false, 0.8f });

    // Steps 0 to 2 form one run because 1 and 2 tie to the same note 40; step 3's tie to 43 starts
    // a run, empty step 4 ends it, and step 5 starts the third.
    const auto runs = grid.noteRuns();
    ASSERT_EQ (runs.size(), 3u);
    EXPECT_EQ (runs[0].firstStep, 0);
    EXPECT_EQ (runs[0].length, 3);
    EXPECT_EQ (runs[1].firstStep, 3);
    EXPECT_EQ (runs[1].length, 1);
    EXPECT_EQ (runs[2].firstStep, 5);

    // The continuation steps add no bar edges of their own: the gap between steps 1
    // and 2 is filled by the run's bar.
    juce::Image image (juce::Image::ARGB, grid.getWidth(), grid.getHeight(), true);
    juce::Graphics g (image);
    grid.paintEntireComponent (g, false);
    const auto l = grid.computeLayout();
    const auto colW = l.grid.getWidth() / 16.0f;
    const auto rowH = l.grid.getHeight() / 13.0f;
    // Note 40 is row 12 - (40 - 36) = 8 of the 13 rows, and y is that row's middle.
    const auto y = (int) (l.grid.getY() + (12 - 4 + 0.5f) * rowH);
    const auto boundary = image.getPixelAt ((int) (l.grid.getX() + 2.0f * colW), y);
    const auto inside = image.getPixelAt ((int) (l.grid.getX() + 1.5f * colW), y);
    // The pixel on the border of steps 1 and 2 must match the one mid step 1 in green to within
    // 40, so no edge is drawn between tied steps.
    EXPECT_LT (std::abs (boundary.getGreen() - inside.getGreen()), 40);
}

TEST (StepPhraseGrid, HoverAndExit)
{
    StepPhraseGrid grid;
    MouseDriver mouse { grid };
    mouse.move (10, 10); // over the name column
    EXPECT_EQ (grid.getHoverStep(), -1);
    const auto l = grid.computeLayout();
    mouse.move (l.grid.getX() + 5, l.grid.getY() + 5);
    EXPECT_EQ (grid.getHoverStep(), 0);
    EXPECT_EQ (grid.getHoverRow(), 0);
    mouse.exit (0, 0);
    EXPECT_EQ (grid.getHoverStep(), -1);
    EXPECT_EQ (grid.getHoverRow(), -1);
}
