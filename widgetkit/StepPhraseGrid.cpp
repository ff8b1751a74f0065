/*
 * Edits and paints a monophonic phrase held in a fixed array of 32 steps, of which only the first
 * stepCount are shown and edited. Mouse events go through editAt, which maps a point to a step and
 * a row. It changes steps through setStep, which clamps the note and velocity and reports each
 * change to onStepChanged. Hit testing and painting both call computeLayout, so they share one
 * geometry. Notes are drawn as runs that merge tied steps. Hover, playhead, gesture and
 * velocity-drag state are kept in fields that the mouse handlers and setters update before
 * repainting.
 */
#include "widgetkit/StepPhraseGrid.h"

#include "widgetkit/FramePainters.h"
#include "widgetkit/TextStyle.h"
#include "widgetkit/Theme.h"

namespace lustav::widgets
{
namespace
{
juce::Colour role (ColourRole r) { return getDefaultTheme().getColour (r); }
constexpr float corner = 2.0f;

const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// Wraps negative notes too: -1 gives 11, and 13 gives 1.
int pitchClass (int n) { return ((n % 12) + 12) % 12; }
// These five pitch classes are the black keys of a piano, which are shaded darker in paint.
bool isBlack (int n) { const auto pc = pitchClass (n); return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10; }
} // namespace

StepPhraseGrid::StepPhraseGrid()
{
    setSize (824, 412);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Step phrase grid");
    setHelpText ("Edit a short monophonic audition phrase. Drag up on a placed note to raise its velocity.");
    setWantsKeyboardFocus (true);
}

//==============================================================================
StepPhraseGrid::Step StepPhraseGrid::getStep (int index) const
{
    // An index outside the live steps reads as a default step: a rest at velocity 0.72.
    return juce::isPositiveAndBelow (index, stepCount) ? steps[(size_t) index] : Step {};
}

void StepPhraseGrid::setStep (int index, Step step)
{
    if (! juce::isPositiveAndBelow (index, stepCount))
        return;

    // Any negative note becomes a rest, and other notes are clamped into the rows shown. With
    // lowest 36 and 13 rows, note 60 is stored as 48.
    step.note = step.note < 0 ? -1 : juce::jlimit (lowestNote, lowestNote + rows - 1, step.note);
    // The velocity is kept at or above 0.05, so a placed note never goes silent.
    step.velocity = juce::jlimit (0.05f, 1.0f, step.velocity);
    steps[(size_t) index] = step;
    repaint();

    // This fires for the owner's own setStep calls as well as for mouse edits. clearSteps does not
    // fire it.
    if (onStepChanged)
        onStepChanged (index, step);
}

void StepPhraseGrid::clearSteps()
{
    steps.fill (Step {});
    // Clearing also hides the playhead, and the owner hears no per-step changes.
    playheadStep = -1;
    repaint();
}

void StepPhraseGrid::setPitchRange (int lowest, int rowCount)
{
    lowestNote = juce::jlimit (0, 127, lowest);
    // The rows stop at note 127 and at maxRows: lowest 120 with 13 rows gives 8 rows. Notes
    // already stored are not re-clamped.
    rows = rowCount < 1 ? 1 : juce::jmin (rowCount, 128 - lowestNote, maxRows);
    repaint();
}

void StepPhraseGrid::setStepCount (int n)
{
    // Steps beyond a smaller count stay in the array and reappear if the count grows again.
    stepCount = juce::jlimit (1, maxSteps, n);
    if (playheadStep >= stepCount)
        playheadStep = -1;
    repaint();
}

void StepPhraseGrid::setStepsPerBeat (int n) { stepsPerBeat = juce::jmax (n, 1); repaint(); }
void StepPhraseGrid::setBeatsPerBar (int n) { beatsPerBar = juce::jmax (n, 1); repaint(); }

void StepPhraseGrid::setPlayheadStep (int step)
{
    // Any negative step hides the playhead, and steps past the end land on the last step.
    const auto next = step < 0 ? -1 : juce::jmin (step, stepCount - 1);
    if (next != playheadStep)
    {
        playheadStep = next;
        repaint();
    }
}

void StepPhraseGrid::setScale (int root, int mask)
{
    scaleRoot = pitchClass (root);
    // Only 12 bits are kept. Bit k means the pitch class k semitones above the root is in the
    // scale, and 0xfff marks every note as in scale.
    scaleMask = mask & 0xfff;
    repaint();
}

void StepPhraseGrid::setShowStepNumbers (bool show)
{
    if (show != showStepNumbers)
    {
        showStepNumbers = show;
        repaint();
    }
}

void StepPhraseGrid::setEditMode (int mode)
{
    if (mode == editMode)
        return;

    editMode = mode;
    // Erase mode gets a crosshair cursor, and every other mode gets the pointing hand.
    setMouseCursor (mode == erase ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::PointingHandCursor);
    repaint();
}

//==============================================================================
StepPhraseGrid::Layout StepPhraseGrid::computeLayout() const
{
    Layout l;
    auto area = getLocalBounds().toFloat();

    if (showStepNumbers)
        l.stepNumbers = area.removeFromTop (juce::jmin (area.getHeight(), 20.0f));

    // The note-name column is the smallest of 18% of the width, 56 px, and the whole width. At 824
    // px, 18% is 148, so the column is 56 px.
    l.nameColumn = area.removeFromLeft (juce::jmin (area.getWidth(), 0.18f * area.getWidth(), 56.0f));
    l.grid = area;

    if (area.getWidth() > 0.0f && area.getHeight() > 0.0f && stepCount > 0 && rows > 0)
    {
        // A cell is the largest square that fits both the rows and the steps. At the default 824 ×
        // 412 with 13 rows and 16 steps, this is min(392 / 13, 768 / 16) ≈ 30.2 px.
        l.cell = juce::jmin (area.getHeight() / (float) rows, area.getWidth() / (float) stepCount);

        if (squareCells && l.cell > 0.0f)
        {
            // The grid shrinks to whole square cells and is centred in the area, and the name
            // column is cut to the grid's height.
            l.grid = juce::Rectangle<float> ((float) stepCount * l.cell, (float) rows * l.cell).withCentre (area.getCentre());
            l.nameColumn = l.nameColumn.withY (l.grid.getY()).withHeight (l.grid.getHeight());
        }
    }
    else
    {
        l.cell = 0.0f;
    }

    // The beat-number strip is kept over the grid's columns only.
    l.stepNumbers = l.stepNumbers.withX (l.grid.getX()).withWidth (l.grid.getWidth());
    return l;
}

int StepPhraseGrid::stepAtX (int x) const
{
    const auto grid = computeLayout().grid;
    // Points left of the grid hit no step, while points right of it map to the last step.
    if (grid.getWidth() <= 0.0f || (float) x < grid.getX())
        return -1;
    return juce::jmin (stepCount - 1, (int) (((float) x - grid.getX()) / grid.getWidth() * (float) stepCount));
}

int StepPhraseGrid::rowAtY (int y) const
{
    const auto grid = computeLayout().grid;
    if (grid.getHeight() <= 0.0f)
        return 0;
    // Rows are clamped on both sides, so a point above or below the grid maps to the top or bottom
    // row.
    return juce::jlimit (0, rows - 1, (int) (((float) y - grid.getY()) / grid.getHeight() * (float) rows));
}

//==============================================================================
void StepPhraseGrid::editAt (const juce::MouseEvent& e, bool down)
{
    const auto pos = e.getPosition();
    const int step = stepAtX (pos.x);
    if (step < 0)
        return;

    auto cur = getStep (step);

    if (down)
    {
        // A new press clears the last step acted on, so the first step touched always acts.
        gestureStep = -1;
        dragStartVelocity = cur.velocity;
        // A velocity drag can start only on a step that already holds a note.
        velocityDragStep = cur.note >= 0 ? step : -1;
        dragStart = pos;
    }
    else if (step == velocityDragStep)
    {
        const auto dy = (float) (dragStart.y - pos.y);
        // Moves of 3 px or less fall through to the normal edit, so a slight shake does not change
        // the velocity.
        if (std::abs (dy) > 3.0f)
        {
            // Four cells of vertical travel span the whole velocity range. With 30 px cells, 120
            // px moves it from 0 to 1, and the scale never drops below 20 px.
            const auto scale = juce::jmax (4.0f * computeLayout().cell, 20.0f);
            cur.velocity = juce::jlimit (0.05f, 1.0f, dragStartVelocity + dy / scale);
            setStep (step, cur);
            // A velocity drag changes only the velocity, so the step is not toggled or moved.
            return;
        }
    }

    // Each step is acted on once per gesture, so dragging within one column does not toggle it
    // again.
    if (step == gestureStep)
        return;

    gestureStep = step;

    // Alt or erase mode wins first, then Shift or tie mode on a note, then the right button or
    // accent mode, and otherwise a note is placed.
    if (e.mods.isAltDown() || editMode == erase)
    {
        setStep (step, Step {});
        velocityDragStep = -1;
    }
    else if ((e.mods.isShiftDown() || editMode == tie) && cur.note >= 0)
    {
        cur.tie = ! cur.tie;
        setStep (step, cur);
    }
    else if (e.mods.isRightButtonDown() || editMode == accent)
    {
        cur.accent = ! cur.accent;
        setStep (step, cur);
    }
    else
    {
        // Row 0 is the top row, so it holds the highest note: with lowest 36 and 13 rows, row 0 is
        // 48.
        cur.note = juce::jlimit (0, 127, lowestNote + rows - 1 - rowAtY (pos.y));
        // A step with a velocity under 0.1 gets the default 0.72 when a note is placed on it.
        if (cur.velocity < 0.1f)
            cur.velocity = 0.72f;
        setStep (step, cur);
        // Placing a note arms a velocity drag from the same press, so dragging up right away sets
        // its loudness.
        velocityDragStep = step;
        dragStart = pos;
        dragStartVelocity = cur.velocity;
    }
}

void StepPhraseGrid::updateHover (juce::Point<int> pos)
{
    const auto s = stepAtX (pos.x);
    const auto r = rowAtY (pos.y);
    if (s != hoverStep || r != hoverRow)
    {
        hoverStep = s;
        hoverRow = r;
        repaint();
    }
}

void StepPhraseGrid::mouseDown (const juce::MouseEvent& e) { editAt (e, true); }

void StepPhraseGrid::mouseDrag (const juce::MouseEvent& e)
{
    editAt (e, false);
    updateHover (e.getPosition());
}

void StepPhraseGrid::mouseMove (const juce::MouseEvent& e) { updateHover (e.getPosition()); }

void StepPhraseGrid::mouseExit (const juce::MouseEvent&)
{
    if (hoverStep != -1 || hoverRow != -1)
    {
        hoverStep = hoverRow = -1;
        repaint();
    }
}

//==============================================================================
std::vector<StepPhraseGrid::Run> StepPhraseGrid::noteRuns() const
{
    std::vector<Run> runs;
    for (int s = 0; s < stepCount; ++s)
    {
        const auto& st = steps[(size_t) s];
        if (st.note < 0)
            continue;

        // A tied step that continues the previous step's note belongs to that run and
        // is not a bar of its own.
        if (st.tie && s > 0 && steps[(size_t) s - 1].note == st.note)
            continue;

        int length = 1;
        // A run grows over each following tied step with the same note. Steps 0 C, 1 C tied, 2 C
        // tied, 3 D give runs (0, 3, C) and (3, 1, D).
        while (s + length < stepCount && steps[(size_t) (s + length)].tie && steps[(size_t) (s + length)].note == st.note)
            ++length;

        runs.push_back ({ s, length, st.note });
    }
    return runs;
}

void StepPhraseGrid::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (role (ColourRole::bgPanel));
    g.fillRoundedRectangle (bounds, corner);

    const auto l = computeLayout();
    const auto grid = l.grid;

    if (grid.getWidth() > 0.0f && grid.getHeight() > 0.0f)
    {
        const auto colW = grid.getWidth() / (float) stepCount;
        const auto rowH = grid.getHeight() / (float) rows;

        for (int r = 0; r < rows; ++r)
        {
            const int n = lowestNote + rows - 1 - r;
            const juce::Rectangle<float> row (grid.getX(), grid.getY() + (float) r * rowH, grid.getWidth(), rowH);
            // The note's distance from the root selects the mask bit. With root 2, note 62 has
            // pitch class 0 and tests bit 0.
            const bool outOfScale = scaleMask != 0xfff && (scaleMask & (1 << pitchClass (n - scaleRoot))) == 0;

            if (outOfScale)
            {
                g.setColour (role (ColourRole::bgGround).withAlpha (0.55f));
                g.fillRect (row);
            }
            else if (isBlack (n))
            {
                g.setColour (role (ColourRole::bgGround).withAlpha (0.32f));
                g.fillRect (row);
            }
            else if (pitchClass (n) == 0)
            {
                g.setColour (role (ColourRole::accentPrimary).withAlpha (0.14f));
                g.fillRect (row);
                g.setColour (role (ColourRole::accentPrimary).withAlpha (0.55f));
                // A C row that is in scale gets an accent line along its top edge.
                g.fillRect (row.withHeight (1.0f));
            }

            if (pitchClass (n) == 0)
            {
                const auto label = l.nameColumn.withY (row.getY()).withHeight (rowH).toNearestInt();
                // C rows are labelled with octave n / 12 − 1, so note 60 reads C4. Out-of-scale C
                // rows are labelled too.
                drawKitText (g, TextStyle::caption, "C" + juce::String (n / 12 - 1), label,
                             role (ColourRole::textPrimary), juce::Justification::centred);
            }
        }

        g.setColour (role (ColourRole::borderHair).withAlpha (0.6f));
        // A hairline separates the name column from the grid.
        g.fillRect (juce::Rectangle<float> (l.nameColumn.getRight() - 1.0f, grid.getY(), 1.0f, grid.getHeight()));

        if (showStepNumbers && l.stepNumbers.getHeight() > 0.0f)
            for (int i = 0; i < stepCount; i += stepsPerBeat)
            {
                // Beats are numbered within the bar: with 4 steps per beat and 4 beats per bar,
                // steps 0, 4 and 16 show 1, 2 and 1.
                const auto beat = (i / stepsPerBeat) % beatsPerBar + 1;
                const juce::Rectangle<float> box (grid.getX() + (float) i * colW, l.stepNumbers.getY(),
                                                  (float) stepsPerBeat * colW, l.stepNumbers.getHeight());
                drawKitText (g, TextStyle::caption, juce::String (beat), box.toNearestInt(),
                             role (ColourRole::textTertiary), juce::Justification::centred);
            }

        g.setColour (role (ColourRole::borderHair).withAlpha (0.18f));
        for (int r = 1; r < rows; ++r)
            g.fillRect (juce::Rectangle<float> (grid.getX(), grid.getY() + (float) r * rowH - 0.5f, grid.getWidth(), 1.0f));

        for (int i = 0; i <= stepCount; ++i)
        {
            // Bar lines are drawn widest and darkest, then beat lines, then plain step lines.
            const bool bar = i % (stepsPerBeat * beatsPerBar) == 0;
            const bool beat = i % stepsPerBeat == 0;
            const auto width = bar ? 2.5f : (beat ? 1.4f : 1.0f);
            g.setColour (role (ColourRole::borderHair).withAlpha (bar ? 0.85f : (beat ? 0.55f : 0.18f)));
            g.fillRect (juce::Rectangle<float> (grid.getX() + (float) i * colW - width * 0.5f, grid.getY(), width, grid.getHeight()));
        }

        if (playheadStep >= 0)
        {
            const juce::Rectangle<float> column (grid.getX() + (float) playheadStep * colW, grid.getY(), colW, grid.getHeight());
            g.setColour (role (ColourRole::accentLive).withAlpha (0.16f));
            g.fillRect (column);
            g.setColour (role (ColourRole::accentLive));
            g.fillRect (column.withWidth (2.0f));
        }

        if (hoverStep >= 0 && hoverRow >= 0)
        {
            // Hover shows four corner brackets inset in the cell, each 35% of the cell's shorter
            // side long.
            const juce::Rectangle<float> cell (grid.getX() + (float) hoverStep * colW + 2.0f,
                                               grid.getY() + (float) hoverRow * rowH + 1.5f, colW - 4.0f, rowH - 3.0f);
            const auto arm = juce::jmin (cell.getWidth(), cell.getHeight()) * 0.35f;
            g.setColour (editMode == erase ? role (ColourRole::semanticError).withAlpha (0.7f)
                                           : role (ColourRole::borderFocus).withAlpha (0.7f));
            const auto x0 = cell.getX(), y0 = cell.getY(), x1 = cell.getRight(), y1 = cell.getBottom();
            g.fillRect (juce::Rectangle<float> (x0, y0, arm, 1.0f));
            g.fillRect (juce::Rectangle<float> (x0, y0, 1.0f, arm));
            g.fillRect (juce::Rectangle<float> (x1 - arm, y0, arm, 1.0f));
            g.fillRect (juce::Rectangle<float> (x1 - 1.0f, y0, 1.0f, arm));
            g.fillRect (juce::Rectangle<float> (x0, y1 - 1.0f, arm, 1.0f));
            g.fillRect (juce::Rectangle<float> (x0, y1 - arm, 1.0f, arm));
            g.fillRect (juce::Rectangle<float> (x1 - arm, y1 - 1.0f, arm, 1.0f));
            g.fillRect (juce::Rectangle<float> (x1 - 1.0f, y1 - arm, 1.0f, arm));
        }

        for (const auto& run : noteRuns())
        {
            // A run takes its accent and velocity from its first step only.
            const auto& st = steps[(size_t) run.firstStep];
            const int row = rows - 1 - juce::jlimit (0, rows - 1, run.note - lowestNote);
            const float v = st.accent ? 1.0f : juce::jlimit (0.2f, 1.0f, st.velocity);
            // The bar's height grows with velocity from 45% of the row: velocity 0.72 gives about
            // 85%, and an accented note fills the row.
            const float bh = juce::jlimit (0.45f, 1.0f, 0.45f + 0.55f * v) * rowH;
            const auto rowCentre = grid.getY() + ((float) row + 0.5f) * rowH;
            const juce::Rectangle<float> bar ((float) run.firstStep * colW + grid.getX() + 2.0f, rowCentre - bh * 0.5f + 1.5f,
                                              juce::jmax (0.0f, (float) run.length * colW - 4.0f), juce::jmax (0.0f, bh - 3.0f));

            g.setColour (role (ColourRole::accentPrimary));
            g.fillRoundedRectangle (bar, corner);

            if (st.accent)
            {
                g.setColour (role (ColourRole::accentLive));
                g.fillRect (bar.withWidth (juce::jmin (3.0f, bar.getWidth())));
            }

            // Note names appear only on bars at least 24 × 14 px, and the octave is added only
            // from 36 px wide.
            if (showNoteLabels && bar.getWidth() >= 24.0f && bar.getHeight() >= 14.0f)
            {
                auto name = juce::String (noteNames[pitchClass (run.note)]);
                if (bar.getWidth() >= 36.0f)
                    name << (run.note / 12 - 1);
                drawKitText (g, TextStyle::caption, name, bar.reduced (4.0f, 0.0f).toNearestInt(),
                             role (ColourRole::bgGround), juce::Justification::centred);
            }
        }
    }

    // When focused, the focus outline replaces the usual hairline border.
    if (hasKeyboardFocus (false))
    {
        paintFocusOutline (g, bounds, corner);
        return;
    }

    g.setColour (role (ColourRole::borderHair));
    g.drawRoundedRectangle (bounds.reduced (0.5f), corner, 1.0f);
}
} // namespace lustav::widgets
