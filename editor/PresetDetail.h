#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/BrowserButton.h"
#include "processor/PresetCatalogue.h"

#include <functional>
#include <memory>

namespace brennix::ui::views
{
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

// The detail column's info chips: the category name, then the signature values.
juce::StringArray presetInfoChips (const presets::Catalogue::Entry& entry, const juce::String& categoryName);

// The detail column's preset title laid out in its box: one line in the title style when
// it fits the width, else wrapped onto two lines in a smaller size; cut with an ellipsis
// only when even that fails.
juce::GlyphArrangement layoutDetailTitle (const juce::String& title, juce::Rectangle<int> box);

// The browser's right column: the selected preset's name, description, chips, badges,
// preview picture and signature, with LOAD and the favourite star.
class PresetDetailPanel : public juce::Component
{
public:
    explicit PresetDetailPanel (PreviewSearchRoots roots);
    ~PresetDetailPanel() override = default;

    std::function<void()> onLoadClicked;
    std::function<void()> onFavouriteClicked;
    const presets::Catalogue::Entry* entry = nullptr;
    juce::String categoryName;
    juce::Image previewImage;
    std::unique_ptr<BrowserButton> loadButton;
    std::unique_ptr<BrowserButton> favouriteButton;

    void setPreset (const presets::Catalogue::Entry* newEntry, const juce::String& newCategoryName);
    // While a star's change cannot be saved, a line under the buttons says so with the
    // system's reason; an empty reason takes it away.
    void setSaveProblem (const juce::String& reason);
    const juce::String& getSaveProblem() const noexcept { return saveProblem; }
    static juce::String unsavedMessage (const juce::String& reason);
    void resized() override;
    void paint (juce::Graphics& g) override;

    // The FLAG badge's text on its tint over the column's ground: the accent, moved
    // towards the primary text where the theme's accent does not read on its own tint.
    static juce::Colour flagBadgeText();

private:
    // The lower half of the column, top to bottom, each clear of the one above: the
    // badges end at y 214, then the preview box with its caption and the picture, the
    // signature pairs (three rows of 44 for six pairs), and LOAD with the star.
    static constexpr int previewTop = 224;
    static constexpr int previewHeight = 126;
    static constexpr int signatureTop = 362;
    static constexpr int buttonsTop = 510;
    inline static const juce::Rectangle<int> saveProblemBox { 24, 562, 372, 22 };
    // The title takes the column's width, as the description below it does.
    inline static const juce::Rectangle<int> titleBox { 24, 62, 372, 44 };

    PreviewSearchRoots previewRoots;
    juce::String saveProblem;

    void paintInfoChips (juce::Graphics& g);
    void paintBadges (juce::Graphics& g);
    void paintPreview (juce::Graphics& g);
    void paintSignature (juce::Graphics& g);
};
} // namespace brennix::ui::views
