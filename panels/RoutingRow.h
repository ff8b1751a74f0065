#pragma once

#include "uicore/ParameterGesture.h"
#include "uicore/PostedParameterListener.h"
#include "uicore/TextStyles.h"
#include "panels/SourceChip.h"
#include "widgetkit/BipolarBar.h"
#include "widgetkit/ChoiceDropdown.h"
#include "widgetkit/SegmentedControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace brennix::ui::widgets
{
// One slot of the modulation matrix on one row: the source (a chip with its own menu of
// the thirteen sources), the destination drop-down, the bipolar amount bar, the LIN/EXP
// curve switch and a clear button. The row keeps no matrix state: every control reads
// and writes the slot's parameters, and changes from any thread reach the chip and the
// bar through messages posted to the message thread.
class RoutingRow : public juce::Component
{
public:
    RoutingRow (juce::AudioProcessorValueTreeState& state, int slot);
    ~RoutingRow() override;

    // Called with the slot's destination index on every mouse move or enter over the row
    // or its children, and not at all while the slot has no destination.
    std::function<void (int destination)> onDestinationHover;

    int getSlotNumber() const noexcept { return slotNumber; }

    SourceChip& getSourceChip() noexcept { return *sourceChip; }
    lustav::widgets::ChoiceDropdown& getDestinationDropdown() noexcept { return *destinationDropdown; }
    lustav::widgets::BipolarBar& getAmountBar() noexcept { return amountBar; }
    lustav::widgets::SegmentedControl* getCurveControl() noexcept { return curveControl.get(); }
    juce::TextButton& getClearButton() noexcept { return clearButton; }
    // The listener that reports the pointer over the row and every child.
    juce::MouseListener& getHoverRelay() noexcept { return *hoverRelay; }
    // The slot number's text area, as paint draws it, and its text style: the values'
    // sans cut, whose 0 stays apart from 8 at the 75 % display scale (the captions'
    // dotted 0 closes up into one).
    juce::Rectangle<int> getSlotNumberArea() const;
    static constexpr TextStyleId slotNumberStyle = TextStyleId::numeric;

    // The source menu: one item per source, the current one ticked. Its items write the
    // Source parameter themselves; an empty menu when Source is not a choice parameter.
    juce::PopupMenu buildSourceMenu() const;

    // Empties the slot: source and destination off, amount 0; the curve stays.
    void clearSlot();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    class HoverRelay : public juce::MouseListener
    {
    public:
        explicit HoverRelay (RoutingRow& r) : row (r) {}
        void mouseMove (const juce::MouseEvent&) override { row.notifyDestinationHover(); }
        void mouseEnter (const juce::MouseEvent&) override { row.notifyDestinationHover(); }

    private:
        RoutingRow& row;
    };

    void showSourceMenu();
    void refreshSource();
    void refreshAmount();
    void notifyDestinationHover();

    juce::AudioProcessorValueTreeState& state;
    const int slotNumber;
    const juce::String slotText;
    const juce::String sourceParameterId, destParameterId, amountParameterId, curveParameterId;

    std::unique_ptr<SourceChip> sourceChip;
    std::unique_ptr<lustav::widgets::ChoiceDropdown> destinationDropdown;
    lustav::widgets::BipolarBar amountBar;
    std::unique_ptr<lustav::widgets::SegmentedControl> curveControl;
    juce::TextButton clearButton;
    std::unique_ptr<HoverRelay> hoverRelay;
    // One host gesture and one undo step from the bar's press to its release.
    ParameterDragGesture amountGesture;
    // Declared last, so they stop posting before any control goes.
    std::unique_ptr<PostedParameterListener> sourceListener;
    std::unique_ptr<PostedParameterListener> amountListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingRow)
};
} // namespace brennix::ui::widgets
