#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/PresetCatalogue.h"

#include <functional>
#include <vector>

namespace brennix::ui::views
{
// One item of the browser's category column: ALL or a catalogue category, with the
// presets it lists.
struct SidebarCategory
{
    juce::String id;
    juce::String label;
    int count = 0;
    std::vector<const presets::Catalogue::Entry*> entries;
};

// ALL (every preset) first, then the catalogue's categories in their order.
std::vector<SidebarCategory> buildSidebarModel (const presets::Catalogue& catalogue);

// The browser's left column: the categories, one of them selected. A click selects an
// item and gives the keyboard to the page.
class BrowseSidebar : public juce::Component
{
public:
    BrowseSidebar();
    ~BrowseSidebar() override = default;

    std::function<void (int)> onCategorySelected;
    std::vector<SidebarCategory> categories;
    int selected = 0;
    int hovered = -1;

    int itemAt (juce::Point<int> p) const;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;
};
} // namespace brennix::ui::views
