#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lustav::widgets
{
// The arrow keys on a focused slider, as one change gesture.
//
// The framework's slider steps its value on the arrow keys, and its parameter attachment
// then writes the parameter with no begin or end of a gesture: a recording host gets a
// change outside any gesture, and the undo history adds it to the edit before. This
// steps the slider the same way inside one drag notification, so the attachment opens a
// new undo step and a gesture, the value changes, and the gesture ends: one gesture and
// one undo step per key press, exactly like a drag. Other keys go to the framework.
bool stepSliderByKey (juce::Slider& slider, const juce::KeyPress& key);
} // namespace lustav::widgets
