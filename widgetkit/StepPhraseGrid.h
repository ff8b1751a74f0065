#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace lustav::widgets
{
// Editor for a short monophonic phrase: up to 32 steps by up to 36 pitches, each step
// holding at most one note with tie, accent and velocity. It only edits and shows the
// phrase; its owner plays it, moves the playhead and hears every edit through
// onStepChanged.
class StepPhraseGrid : public juce::Component
{
public:
    struct Step
    {
        int note = -1; // -1 is a rest
        bool tie = false;
        bool accent = false;
        float velocity = 0.72f;

        bool operator== (const Step& o) const noexcept
        {
            return note == o.note && tie == o.tie && accent == o.accent && velocity == o.velocity;
        }
    };

    struct Layout
    {
        juce::Rectangle<float> nameColumn, stepNumbers, grid;
        float cell = 0.0f;
    };

    enum EditMode { note = 0, tie = 1, accent = 2, erase = 3 };

    static constexpr int maxSteps = 32;
    static constexpr int maxRows = 36;

    StepPhraseGrid();

    std::function<void (int stepIndex, Step step)> onStepChanged;

    Step getStep (int index) const;
    void setStep (int index, Step step);
    void clearSteps();

    void setPitchRange (int lowest, int rowCount);
    int getLowestNote() const noexcept { return lowestNote; }
    int getRows() const noexcept { return rows; }

    void setStepCount (int n);
    int getStepCount() const noexcept { return stepCount; }

    void setStepsPerBeat (int n);
    void setBeatsPerBar (int n);
    void setPlayheadStep (int step);
    int getPlayheadStep() const noexcept { return playheadStep; }
    void setScale (int root, int mask);
    int getScaleRoot() const noexcept { return scaleRoot; }
    void setShowStepNumbers (bool show);
    void setEditMode (int mode);
    int getEditMode() const noexcept { return editMode; }

    Layout computeLayout() const;
    int stepAtX (int x) const;
    int rowAtY (int y) const;
    int getHoverStep() const noexcept { return hoverStep; }
    int getHoverRow() const noexcept { return hoverRow; }

    // The runs of notes as they are drawn: a note and the tied steps that continue it.
    struct Run { int firstStep, length, note; };
    std::vector<Run> noteRuns() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    // It handles no keys but keeps the page's (Space); the outline shows it has them.
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    void editAt (const juce::MouseEvent&, bool down);
    void updateHover (juce::Point<int>);

    int lowestNote = 36;
    int rows = 13;
    int stepCount = 16;
    int stepsPerBeat = 4;
    int beatsPerBar = 4;
    int playheadStep = -1;
    int gestureStep = -1;
    int velocityDragStep = -1;
    int hoverStep = -1, hoverRow = -1;
    int scaleRoot = 0;
    int scaleMask = 0xfff;
    bool showStepNumbers = true;
    bool showNoteLabels = true;
    bool squareCells = true;
    int editMode = note;
    juce::Point<int> dragStart;
    float dragStartVelocity = 0.72f;
    std::array<Step, maxSteps> steps {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepPhraseGrid)
};
} // namespace lustav::widgets
