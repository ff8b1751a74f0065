#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brennix::ui
{
// Gives a text field the keyboard focus, also inside a host's window.
//
// The framework hands a component the keyboard focus only when, at that instant, the
// window system's input focus is inside the editor's own window; and when the window gets
// the input focus back it returns the keyboard focus to the component that had it when
// the window lost it. A host whose window takes the input focus on a click (Ardour's GTK
// window moves it to its own focus window for a moment) makes the framework refuse a
// field that asks in that moment, or hand the focus back to the control clicked before
// right after the field got it: typed keys then never reach the field. So the field's
// request is repeated on the next turns of the message loop for half a second, until the
// user clicks or presses a key that reaches the editor (which may move the focus on
// purpose) or the field is no longer showing.
void grabTypingFocus (juce::Component& field);

// Registered on the editor for its whole tree (addMouseListener (&keeper, true) and
// addKeyListener (&keeper)): repeats the focus request of every text field clicked, and
// sees the clicks and keys that end a field's repeated request.
class TypingFocusKeeper : public juce::MouseListener,
                          public juce::KeyListener
{
public:
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
};
} // namespace brennix::ui
