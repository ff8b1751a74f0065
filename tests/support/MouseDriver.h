/*
 * Headless mouse input: the driver builds each juce::MouseEvent itself and calls the target's
 * handler directly, so the target receives exactly the calls made here and nothing from the
 * desktop.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Synthesised mouse events delivered straight to a component, for headless tests:
// down, drag and up with the press position carried along.
namespace brennix::test
{
struct MouseDriver
{
    juce::Component& target;
    // Set by down and reported as the press position of every later event, so drags measure their
    // distance from it; call down before drag.
    juce::Point<float> downAt {};

    juce::MouseEvent event (juce::Point<float> p, juce::ModifierKeys mods, bool dragged = false) const
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        // Both the event and originating component are the target, the press time equals the event
        // time, and the click count is 1.
        return juce::MouseEvent (source, p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target,
                                 now, downAt, now, 1, dragged);
    }

    static juce::ModifierKeys left (juce::ModifierKeys extra = {})
    {
        return extra.withFlags (juce::ModifierKeys::leftButtonModifier);
    }

    void down (float x, float y, juce::ModifierKeys mods = left())
    {
        downAt = { x, y };
        target.mouseDown (event (downAt, mods));
    }
    void drag (float x, float y, juce::ModifierKeys mods = left()) { target.mouseDrag (event ({ x, y }, mods, true)); }
    void up (float x, float y, juce::ModifierKeys mods = {}) { target.mouseUp (event ({ x, y }, mods)); }
    void move (float x, float y) { target.mouseMove (event ({ x, y }, {})); }
    void exit (float x, float y, juce::ModifierKeys mods = {}) { target.mouseExit (event ({ x, y }, mods)); }
    void click (float x, float y, juce::ModifierKeys mods = left())
    {
        down (x, y, mods);
        // The release carries no button flags, matching up's default.
        up (x, y);
    }
};
} // namespace brennix::test
