#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PresetDetail.h"
#include "processor/PresetCatalogue.h"

#include <functional>
#include <memory>
#include <vector>

class BrennixAudioProcessor;

namespace brennix::ui
{
class SettingsStore;
}

namespace brennix::ui::views
{
// A click on a column gives the keyboard to the page, whose keys move the selection,
// load and close. Left to the framework, the click would focus the column's first
// focusable child, the search box, which keeps the cursor keys for itself.
void focusBrowsePage (juce::Component& column);

// The preset browser page: categories on the left, the searchable list of factory
// presets in the middle, the selected preset's details on the right. The editor builds
// one, shows it over the whole canvas and never rebuilds it, so category, search, sort,
// selection and scroll persist while it is hidden.
class BrowseView : public juce::Component
{
public:
    struct Services
    {
        // The editor's settings store, which also holds the favourites; none keeps every
        // flag false and writes nothing.
        SettingsStore* settings = nullptr;
        PreviewSearchRoots previewRoots = PreviewSearchRoots::ofThisProcess();
        presets::ResourceLookup presetFiles = presets::findEmbeddedResource;
    };

    BrowseView (BrennixAudioProcessor& processor, const presets::Catalogue& catalogue);
    BrowseView (BrennixAudioProcessor& processor, const presets::Catalogue& catalogue, Services services);
    ~BrowseView() override;

    std::function<void()> onClose;
    std::function<void (juce::String)> onPresetLoaded;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    // Hiding the page ends a visit: a sound auditioned and not loaded is taken back.
    void visibilityChanged() override;

    // What the page shows, for the editor's tests and the review gallery.
    int getNumRows() const;
    const presets::Catalogue::Entry* getRowEntry (int row) const;
    int getSelectedRow() const;
    int getAuditionRow() const;
    int getScrollOffset() const;
    int getSelectedCategory() const;
    const presets::Catalogue::Entry* getDetailEntry() const;
    juce::String getDetailCategoryName() const;
    bool hasPreviewImage() const;
    bool isFavouriteShown() const;
    // Why the star's last change is not saved yet; empty once saved.
    juce::String getFavouriteSaveProblem() const;

    static juce::String favouriteKey (const juce::String& xmlFileName);

    struct Impl;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowseView)
};
} // namespace brennix::ui::views
