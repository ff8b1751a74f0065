#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/BrowserButton.h"
#include "processor/PresetCatalogue.h"

#include <functional>
#include <memory>
#include <vector>

namespace brennix::ui::views
{
// Up to four upper-case keywords that the rows show, the search finds and the detail
// column lists; a flagship's "FLAG" comes first.
juce::StringArray presetBadges (const presets::Catalogue::Entry& entry);

// The badges a row has room for (the detail column shows them all).
juce::StringArray rowBadges (const juce::StringArray& badges);

// Whether the entry is listed for this search text (trimmed, any case; empty lists all).
bool presetMatchesSearch (const presets::Catalogue::Entry& entry, const juce::String& searchText);

// By display name, digits as numbers ("2" before "10"), case ignored.
void sortPresetsByName (std::vector<const presets::Catalogue::Entry*>& entries);

// The browser's middle column: the search field and the SORT chip over the rows of the
// presets listed, one selected, one perhaps auditioned. It draws and reports; the page
// decides what a selection, a load or an audition does.
class PresetList : public juce::Component
{
public:
    PresetList();
    ~PresetList() override = default;

    // The SORT chip's caption for the order the rows are in.
    void showSortOrder (bool alphabetical);

    std::function<void (int)> onRowSelected;
    std::function<void (int)> onRowActivated;
    std::function<void (int)> onAuditionToggled;
    std::vector<const presets::Catalogue::Entry*> entries;
    int selection = -1;
    int auditionRow = -1;
    int hoverAudition = -1;
    int hoverRow = -1;
    int scrollOffset = 0;
    float wheelTravel = 0.0f; // a touch pad's travel not yet turned into rows
    static constexpr float smoothTravelPerRow = 0.2f; // about one notch of a wheel
    std::function<void (juce::String)> onSearchChanged;
    std::function<void()> onSortClicked;
    std::unique_ptr<juce::TextEditor> searchBox;
    std::unique_ptr<BrowserButton> sortButton;

    // The colours of a row on the list's ground, selected, hovered or neither: the row's
    // ground, its description (small body text), and the FLAG badge's tint and text.
    struct RowColours
    {
        juce::Colour ground, description, flagGround, flag;
    };
    static RowColours rowColours (bool selected, bool hovered);

    int numRows() const noexcept { return (int) entries.size(); }
    int visibleHeight() const noexcept;

    // A rebuilt list shows its first row, which the rebuild also selects.
    void setRows (std::vector<const presets::Catalogue::Entry*> rows);
    void clampScroll();

    // Moves the selection and scrolls it into view; true when it moved.
    bool moveSelection (int delta);

    int rowTop (int row) const noexcept;

    // The wheel scrolls by whole rows and leaves the selection where it is. A notched
    // wheel moves one row per notch whatever delta its system reports; the small deltas
    // of a touch pad add up to a row each.
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // Rows take clicks only where they are drawn: not in the strip under the search box
    // and not in the bottom margin, where rows scrolled out of sight would lie.
    int rowAt (juce::Point<int> p) const;

    static juce::Rectangle<int> chipBounds (int top);
    bool isOnChip (int row, juce::Point<int> p) const;

    void mouseMove (const juce::MouseEvent& e) override;

    // The row and audition chip under the pointer; true when either changed.
    bool updateHover (juce::Point<int> p);
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;
    void resized() override;
    void applySearchBoxColours();
    void paint (juce::Graphics& g) override;
    void paintRow (juce::Graphics& g, int row, int top);
};
} // namespace brennix::ui::views
