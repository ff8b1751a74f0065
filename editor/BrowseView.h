#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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
// The three kinds of button the browser draws for itself: the SORT chip, the LOAD
// button and the favourite star.
class BrowserButton : public juce::Button
{
public:
    enum Kind
    {
        chip = 0,
        primary = 1,
        star = 2
    };

    BrowserButton (int kind, const juce::String& text);
    ~BrowserButton() override;

    int getKind() const noexcept { return kind; }

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    int kind = chip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserButton)
};

// Where preview pictures are looked for: under "presets/previews" beside the working
// directory and then beside the running module, each and its parents. Both are taken
// once, when the editor is built: a native file dialog moves the working directory.
struct PreviewSearchRoots
{
    juce::File workingDirectory;
    juce::File moduleFile;

    static PreviewSearchRoots ofThisProcess();
};

juce::File findPreviewFile (const juce::String& previewSource, const PreviewSearchRoots& roots);

// Up to four upper-case keywords that the rows show, the search finds and the detail
// column lists; a flagship's "FLAG" comes first.
juce::StringArray presetBadges (const presets::Catalogue::Entry& entry);

// The badges a row has room for (the detail column shows them all).
juce::StringArray rowBadges (const juce::StringArray& badges);

// Whether the entry is listed for this search text (trimmed, any case; empty lists all).
bool presetMatchesSearch (const presets::Catalogue::Entry& entry, const juce::String& searchText);

// By display name, digits as numbers ("2" before "10"), case ignored.
void sortPresetsByName (std::vector<const presets::Catalogue::Entry*>& entries);

// The detail column's info chips: the category name, then the signature values.
juce::StringArray presetInfoChips (const presets::Catalogue::Entry& entry, const juce::String& categoryName);

// The detail column's preset title laid out in its box: one line in the title style when
// it fits the width, else wrapped onto two lines in a smaller size; cut with an ellipsis
// only when even that fails.
juce::GlyphArrangement layoutDetailTitle (const juce::String& title, juce::Rectangle<int> box);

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

    static juce::String favouriteKey (const juce::String& xmlFileName);

    struct Impl;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowseView)
};
} // namespace brennix::ui::views
