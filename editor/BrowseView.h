#pragma once

#include "editor/PlaceholderPanel.h"

#include <functional>

class BrennixAudioProcessor;

namespace brennix::presets
{
class Catalogue;
}

namespace brennix::ui::views
{
// The preset browser page. Stands in until the real browser lands: a page with a
// close button; Escape closes it too.
class BrowseView : public brennix::ui::PlaceholderPanel
{
public:
    BrowseView (BrennixAudioProcessor& processor, const brennix::presets::Catalogue& catalogue);
    ~BrowseView() override;

    // onClose comes from the page base: asked to close the page.
    // A preset was loaded; the argument is its XML file name.
    std::function<void (juce::String)> onPresetLoaded;

    bool keyPressed (const juce::KeyPress&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowseView)
};
} // namespace brennix::ui::views
