#pragma once

#include "widgetkit/Spacing.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace lustav::widgets
{
// One cell of a segmented control: a toggle button that paints itself as a chip.
class SegmentCell : public juce::Button
{
public:
    explicit SegmentCell (const juce::String& label);

    // The upper-cased label in the heading3 font plus padding, at least 44 px.
    int getIdealWidth() const;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    // The ground under an enabled cell's label as painted at a dimming (1 for none), on a
    // card, and the label's colour on it.
    static juce::Colour labelGround (bool on, float dimming);
    static juce::Colour labelColour (bool on, bool highlighted, float dimming);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentCell)
};

// A row of cells in one radio group over a choice parameter. A click writes the
// parameter as one host gesture; every change of the parameter, from whatever thread,
// reaches the cells through a message posted to the message thread.
//
// Given the undo manager that records the parameter's tree (as the framework's
// attachments take one), each click begins a new transaction first, so the click is
// one undo step of its own rather than part of the edit before it.
//
// Without a parameter the control only shows and reports: the owner lights a cell with
// setSelectedIndex (no notification) and hears a click on another cell through onChange,
// so it can stand for any value its owner maps onto a few segments.
class SegmentedControl : public juce::Component
{
public:
    SegmentedControl (juce::AudioParameterChoice& parameter, const juce::StringArray& labels,
                      juce::UndoManager* undoManager = nullptr);
    explicit SegmentedControl (const juce::StringArray& labels);

    void setUndoManager (juce::UndoManager* manager) noexcept { undoManager = manager; }
    juce::UndoManager* getUndoManager() const noexcept { return undoManager; }
    ~SegmentedControl() override;

    // Parameter-free mode: lights cell `index` (none when outside the cells) without
    // calling onChange. With a parameter the parameter decides and this does nothing.
    void setSelectedIndex (int index);
    // The lit cell's index, -1 when none.
    int getSelectedIndex() const noexcept;
    bool hasParameter() const noexcept { return parameter != nullptr; }

    void setGap (SpacingToken token);
    int getGap() const noexcept { return gap; }

    // Writes the parameter when the index differs from its current one (parameter-free:
    // lights the cell and calls onChange when it differs from the lit one).
    void selectSegment (int index);

    // Lights the cell of the parameter's current index (parameter-free: of the selected
    // index), without notifications.
    void syncFromParameter();

    int getNumCells() const noexcept { return (int) cells.size(); }
    SegmentCell& getCell (int index) { return *cells[(size_t) index]; }
    int getRadioGroupId() const noexcept { return radioGroupId; }

    std::function<void (int index)> onChange;

    void resized() override;

private:
    // Registered on the parameter for the control's whole life. Parameter callbacks
    // come on any thread (the audio thread for automation), so it only posts.
    class ParamListener : public juce::AudioProcessorParameter::Listener
    {
    public:
        ParamListener (juce::AudioProcessorParameter& parameter, std::function<void()> callback);
        ~ParamListener() override;

        void parameterValueChanged (int parameterIndex, float newValue) override;
        void parameterGestureChanged (int, bool) override {}

    private:
        juce::AudioProcessorParameter& parameter;
        std::function<void()> callback;
    };

    void addCells (const juce::StringArray& labels);
    void updateSize();

    juce::AudioParameterChoice* parameter = nullptr;
    juce::UndoManager* undoManager = nullptr;
    int selectedIndex = -1;
    std::vector<std::unique_ptr<SegmentCell>> cells;
    std::vector<int> cellWidths;
    int gap = 0;
    int totalWidth = 0;
    int radioGroupId = 0;
    std::unique_ptr<ParamListener> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentedControl)
};
} // namespace lustav::widgets
