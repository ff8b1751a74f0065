#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace brennix::ui
{
// The editor's keyboard-focus traverser.
//
// Tab and Shift+Tab move through the controls of the page the user sees: the page on
// show when one covers the main page, else the whole canvas; they wrap at its ends and
// never reach a control the page covers (the arrow keys act on the focused control, so
// they cannot either). A focused control outside that page, or the page itself, goes to
// its first (Tab) or last (Shift+Tab) control.
//
// A click on a component that takes no focus gets no default control from here, so the
// framework passes the click's focus up to the nearest ancestor that takes focus (a
// page, or the canvas) and leaves it alone when the focus is already inside; it never
// hands it to the first control inside what was clicked (a header button, an
// envelope's attack knob), where Return and the arrow keys would act unseen.
class PageFocusTraverser : public juce::KeyboardFocusTraverser
{
public:
    // scope gives the component whose controls Tab reaches now; never null.
    explicit PageFocusTraverser (std::function<juce::Component*()> scope);

    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    juce::Component* getDefaultComponent (juce::Component* parentComponent) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parentComponent) override;

    // The Tab stops of the scope now, in order.
    std::vector<juce::Component*> tabStops();

private:
    juce::Component* step (juce::Component* current, bool forwards);

    std::function<juce::Component*()> scope;
};
} // namespace brennix::ui
