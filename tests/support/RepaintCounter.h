#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brennix::test
{
// Counts the repaint requests a component makes, with no window and no display: the
// framework hands every repaint of a visible component to its cached image first. The
// component owns the counter once attached, so keep only the returned pointer.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    static RepaintCounter& attachTo (juce::Component& component)
    {
        auto* counter = new RepaintCounter();
        component.setVisible (true);
        component.setCachedComponentImage (counter);
        counter->count = 0; // attaching repaints once
        return *counter;
    }

    int count = 0;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return false; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return false; }
    void releaseResources() override {}
};
} // namespace brennix::test
