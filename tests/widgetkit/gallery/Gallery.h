#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The review gallery: every kit control painted in its main states, written as PNG
// files at 1x and 2x so that the kit can be looked at without a host.
namespace kitgallery
{
struct State
{
    juce::String name;
    // Puts a freshly made control into the state. Runs after the control is on screen
    // (when there is a display), so it may move the mouse over it or press it.
    std::function<void (juce::Component&)> apply;
};

struct Entry
{
    juce::String name;
    std::function<std::unique_ptr<juce::Component>()> make;
    // States beyond the four every control gets: normal, hover, pressed, disabled.
    std::vector<State> extraStates;
};

class Gallery
{
public:
    void add (juce::String name, std::function<std::unique_ptr<juce::Component>()> make,
              std::vector<State> extraStates = {})
    {
        entries.push_back ({ std::move (name), std::move (make), std::move (extraStates) });
    }

    const std::vector<Entry>& getEntries() const noexcept { return entries; }

private:
    std::vector<Entry> entries;
};

// Adds every kit control; one line per control (GalleryControls.cpp).
void addKitControls (Gallery& gallery);
} // namespace kitgallery
