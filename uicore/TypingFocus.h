#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brennix::ui
{
// Gives a text field the keyboard focus, also inside a host's window.
//
// The framework hands a component the keyboard focus only when, at that instant, the
// window system's input focus is inside the component's own window; and when the window
// gets the input focus back it returns the keyboard focus to the component that had it
// when the window lost it. A host whose window takes the input focus on a click (Ardour's
// GTK window moves it to its own focus window for a moment) makes the framework refuse a
// field that asks in that moment, or hand the focus back to the control clicked before
// right after the field got it: typed keys then never reach the field. So the keeper
// repeats the field's request on the next turns of the message loop for half a second,
// until the user clicks or presses a key that reaches the editor (which may move the
// focus on purpose) or the field is no longer showing. The click that opened the field
// (a field opens in a press, or in a double-click's second press) does not end it. While
// the framework holds the window as unfocused (it has read the window's focus-out and not
// yet its focus-in), the keeper only asks for the window's focus: the framework's own
// hand-over at the focus-in would take the keys from a field that had them already.
//
// One keeper belongs to an editor and watches the clicks and keys of its whole tree; it
// keeps one field at a time, and its destruction ends the request.
class TypingFocusKeeper : private juce::MouseListener,
                          private juce::KeyListener,
                          private juce::ComponentListener,
                          private juce::Timer
{
public:
    explicit TypingFocusKeeper (juce::Component& editorToWatch);
    ~TypingFocusKeeper() override;

    // Gives the field the keyboard focus now and keeps it there as above. A field outside
    // the editor's tree (a dialog's) has its window's clicks and keys watched as well, for
    // as long as the request lasts.
    void keepTyping (juce::Component& field);

    // Whether a field's request is still being repeated.
    bool isKeeping() const noexcept { return isTimerRunning(); }

    // The keeper of the editor this component lies in, or null.
    static TypingFocusKeeper* forComponent (const juce::Component& component);

private:
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;
    void timerCallback() override;

    void stopKeeping();
    void watchWindow (juce::Component* window);

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> field;
    juce::Component::SafePointer<juce::Component> fieldWindow; // watched when outside the editor
    juce::Time openingPress;
    int checksLeft = 0;

    JUCE_DECLARE_NON_COPYABLE (TypingFocusKeeper)
};

// Gives a text field the keyboard focus through the keeper of the editor it lies in, or
// once, as the framework does, when it lies in none.
void grabTypingFocus (juce::Component& field);
} // namespace brennix::ui
