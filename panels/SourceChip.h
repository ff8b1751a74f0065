#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brennix::ui::widgets
{
// The small chip that stands for one modulation source: a coloured dot and the source's
// label. Dragged onto a knob (inside a DragAndDropContainer) it carries its source id
// as the drag description; a click, Return or Space opens a menu that routes the source
// to one of twenty destinations through matrix slots 1..4, or calls onActivate instead
// when that is set (the routing rows use their own menu).
class SourceChip : public juce::Component
{
public:
    SourceChip (juce::String sourceId, juce::String label);

    // The tree the assign menu writes to; null leaves the menu without effect.
    void setValueTreeState (juce::AudioProcessorValueTreeState* tree) noexcept { valueTreeState = tree; }
    void setOnActivate (std::function<void()> callback) { onActivate = std::move (callback); }
    void setDraggable (bool shouldBeDraggable);
    void setEmpty (bool shouldBeEmpty);
    void setSource (juce::String id, juce::String newLabel, bool isEmpty);

    const juce::String& getSourceId() const noexcept { return sourceId; }
    const juce::String& getLabel() const noexcept { return label; }
    // The dot's colour, read from the palette at each call so that it follows the theme.
    juce::Colour getAccent() const;
    bool isEmpty() const noexcept { return empty; }
    bool isDraggable() const noexcept { return draggable; }
    bool isDragging() const noexcept { return dragging; }

    // The colour of a source's dot (the LFO preview draws its curve in it).
    static juce::Colour colourForSource (const juce::String& id);

    // The assign menu's routing: slots 1..4 only, even when 5..8 are free.
    static bool assignToDestination (juce::AudioProcessorValueTreeState& tree, int sourceIndex, int destIndex);

    // What the menu offers, and what choosing item `result` of it does (0: dismissed).
    juce::PopupMenu buildAssignMenu() const;
    void handleAssignMenuResult (int result);

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    // The focus ring follows the focus: drawn when it arrives, gone when it leaves.
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    void openAssignMenu();
    void updateCursorAndHelp();

    juce::String sourceId;
    juce::String label;
    bool empty = false;
    bool draggable = true;
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    bool dragging = false;
    bool hover = false;
    bool pressed = false;
    std::function<void()> onActivate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceChip)
};
} // namespace brennix::ui::widgets
