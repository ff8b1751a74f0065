/*
 * Checks three sliders, each built a different way: a kit knob, a kit value chip and the header's
 * glide chip. For each one, every arrow-key press must reach the host as its own begin/change/end
 * gesture and land in the undo history as one step. Each case builds a fresh processor and lets
 * the control's factory attach the slider. It then flushes pending tree updates and clears the
 * undo history before recording, so only the key presses are measured. Keys that change nothing,
 * including a step past the maximum, must record no host events.
 */
#include <gtest/gtest.h>

#include "HeaderFooterTestAids.h"
#include "editor/Header.h"
#include "support/HostEventRecorder.h"
#include "widgetkit/Knob.h"
#include "widgetkit/ValueChip.h"

#include <functional>

// The arrow keys on a focused knob or value chip: each press is one host gesture (begin,
// change, end) and one undo step, like a drag.
namespace
{
using namespace brennix::test;

// One row of the table: a trace label, the parameter the control drives, and a factory that builds
// the control, hands its outermost component to owner and returns the slider inside it.
struct KeyedControl
{
    const char* name;
    const char* parameterId;
    // Builds the control on the processor; owner keeps what holds it.
    std::function<juce::Slider& (BrennixAudioProcessor&, std::unique_ptr<juce::Component>& owner)> make;
};

TEST (KeyboardGesture, EachArrowKeyOnAKnobOrValueChipIsOneGestureAndOneUndoStep)
{
    const KeyedControl controls[] = {
        { "kit knob", "filterReso",
          [] (BrennixAudioProcessor& p, std::unique_ptr<juce::Component>& owner) -> juce::Slider&
          {
              auto knob = std::make_unique<lustav::widgets::Knob> (lustav::widgets::Knob::smallDial);
              knob->attachToParameter (p.getParameterTree(), "filterReso");
              auto& slider = *knob;
              // The reference is taken before the move, so it still names the knob that owner now
              // holds.
              owner = std::move (knob);
              return slider;
          } },
        { "kit value chip", "osc1Semitone",
          [] (BrennixAudioProcessor& p, std::unique_ptr<juce::Component>& owner) -> juce::Slider&
          {
              auto chip = std::make_unique<lustav::widgets::ValueChip> (p.getParameterTree(), "osc1Semitone", "SEMI");
              auto& slider = *chip;
              owner = std::move (chip);
              return slider;
          } },
        { "header glide chip", "glideTime",
          [] (BrennixAudioProcessor& p, std::unique_ptr<juce::Component>& owner) -> juce::Slider&
          {
              auto header = std::make_unique<brennix::ui::Header> (p);
              // glideChip is a member of the header, so owner must keep the whole header alive for
              // the returned reference to stay valid.
              auto& slider = header->glideChip;
              owner = std::move (header);
              return slider;
          } },
    };

    for (const auto& control : controls)
    {
        SCOPED_TRACE (control.name);
        BrennixAudioProcessor processor;
        // owner is declared after processor, so at the end of each pass the control is destroyed
        // before the processor it is attached to.
        std::unique_ptr<juce::Component> owner;
        auto& state = processor.getParameterTree();
        auto& slider = control.make (processor, owner);
        // Attaching may post tree updates and push undo transactions; flushing and then clearing
        // the history means the final undo can only reach the key presses.
        flushParameterTree (state);
        processor.getUndoManager().clearUndoHistory();

        const auto start = getParameter (state, control.parameterId);
        // The recorder starts after setup, so attachment does not add events.
        HostEventRecorder host (processor);
        EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
        flushParameterTree (state);
        const auto once = getParameter (state, control.parameterId);
        EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
        flushParameterTree (state);
        // Two presses give two separate gestures on the same parameter, not one merged gesture.
        EXPECT_EQ (host.events, HostEventRecorder::gesturesOn ({ control.parameterId, control.parameterId }));
        ASSERT_GT (getParameter (state, control.parameterId), once);
        ASSERT_GT (once, start);

        // Keys that step nothing send nothing: other keys, and a step past the end.
        host.events.clear();
        EXPECT_FALSE (slider.keyPressed (juce::KeyPress ('x')));
        EXPECT_FALSE (slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
        const auto value = slider.getValue();
        // Parking the slider at its maximum silently makes the right arrow a step past the end.
        // The key is still reported as handled but must send nothing. The old value is then
        // restored silently so the undo check starts from the second press.
        slider.setValue (slider.getMaximum(), juce::dontSendNotification);
        EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
        slider.setValue (value, juce::dontSendNotification);
        EXPECT_TRUE (host.events.empty());

        // Undo must revert only the second press, leaving the value after the first; if both
        // presses shared one transaction it would fall back to start.
        ASSERT_TRUE (processor.getUndoManager().undo());
        flushParameterTree (state);
        EXPECT_FLOAT_EQ (getParameter (state, control.parameterId), once) << "one undo step per key press";
    }
}
} // namespace
