#include "editor/BrowseView.h"

#include "processor/BrennixAudioProcessor.h"
#include "processor/PresetCatalogue.h"

namespace brennix::ui::views
{
BrowseView::BrowseView (BrennixAudioProcessor& processor, const brennix::presets::Catalogue& catalogue)
    : PlaceholderPanel ("PRESET BROWSER", brennix::ui::SurfaceKind::page, true)
{
    juce::ignoreUnused (processor, catalogue);
}

BrowseView::~BrowseView() = default;

bool BrowseView::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey && onClose)
    {
        onClose();
        return true;
    }

    return false;
}
} // namespace brennix::ui::views
