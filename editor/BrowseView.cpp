#include "editor/BrowseView.h"

#include "editor/BrowseSidebar.h"
#include "editor/PresetList.h"
#include "editor/SettingsStore.h"
#include "uicore/ThemePalette.h"
#include "processor/BrennixAudioProcessor.h"

#include <utility>

namespace brennix::ui::views
{
namespace
{
using Entry = presets::Catalogue::Entry;
} // namespace

void focusBrowsePage (juce::Component& column)
{
    if (auto* page = column.findParentComponentOfClass<BrowseView>())
        if (page->isShowing())
            page->grabKeyboardFocus();
}

//==============================================================================
struct BrowseView::Impl : public juce::Component
{
    Impl (BrowseView& o, BrennixAudioProcessor& p, const presets::Catalogue& c, Services s)
        : owner (o), processor (p), catalogue (c), favourites (s.settings), presetFiles (std::move (s.presetFiles))
    {
        setComponentID ("body");
        setMouseClickGrabsKeyboardFocus (false);
        sidebar = std::make_unique<BrowseSidebar>();
        list = std::make_unique<PresetList>();
        detail = std::make_unique<PresetDetailPanel> (std::move (s.previewRoots));
        addAndMakeVisible (*sidebar);
        addAndMakeVisible (*list);
        addAndMakeVisible (*detail);

        sidebar->categories = buildSidebarModel (catalogue);
        for (int i = 0; i < (int) sidebar->categories.size(); ++i)
            if (sidebar->categories[(size_t) i].id == "reese-jungle-dnb")
            {
                sidebar->selected = i;
                break;
            }

        sidebar->onCategorySelected = [this] (int item)
        {
            sidebar->selected = item;
            rebuildList();
        };
        list->onRowSelected = [this] (int row)
        {
            list->selection = row;
            refreshDetail();
        };
        list->onRowActivated = [this] (int row) { loadRow (row); };
        list->onAuditionToggled = [this] (int row) { audition (row); };
        list->onSearchChanged = [this] (juce::String text)
        {
            searchText = text;
            rebuildList();
        };
        list->onSortClicked = [this] { toggleSort(); };
        detail->onLoadClicked = [this]
        {
            if (list->selection >= 0)
                loadRow (list->selection);
        };
        detail->onFavouriteClicked = [this] { toggleFavourite(); };

        list->showSortOrder (sortAlphabetical);

        rebuildList();
    }

    void paint (juce::Graphics& g) override { g.fillAll (ThemePalette::bgGround); }

    void resized() override
    {
        const auto b = getLocalBounds();
        sidebar->setBounds (b.getX(), b.getY(), 204, b.getHeight());
        list->setBounds (b.getX() + 204, b.getY(), 660, b.getHeight());
        detail->setBounds (b.getX() + 864, b.getY(), 420, b.getHeight());
    }

    void rebuildList()
    {
        std::vector<const Entry*> rows;
        const auto& item = sidebar->categories[(size_t) juce::jlimit (0, (int) sidebar->categories.size() - 1,
                                                                      sidebar->selected)];
        for (const auto* entry : item.entries)
            if (entry != nullptr && presetMatchesSearch (*entry, searchText))
                rows.push_back (entry);

        if (sortAlphabetical)
            sortPresetsByName (rows);

        list->setRows (std::move (rows));
        refreshDetail();
    }

    void toggleSort()
    {
        sortAlphabetical = ! sortAlphabetical;
        list->showSortOrder (sortAlphabetical);
        rebuildList();
    }

    void refreshDetail()
    {
        const auto row = list->selection;
        if (row < 0 || row >= list->numRows())
        {
            selectedEntry = nullptr;
            detail->setPreset (nullptr, {});
            return;
        }

        selectedEntry = list->entries[(size_t) row];
        detail->setPreset (selectedEntry, categoryNameOf (selectedEntry));
        detail->favouriteButton->setToggleState (isFavourite (*selectedEntry), juce::dontSendNotification);
    }

    juce::String categoryNameOf (const Entry* entry) const
    {
        for (const auto& category : catalogue.getCategories())
            for (const auto& candidate : category.entries)
                if (&candidate == entry)
                    return category.name;
        return {};
    }

    void moveSelection (int delta)
    {
        if (list->moveSelection (delta))
            refreshDetail();
    }

    bool loadEntry (const Entry& entry)
    {
        const auto xml = presets::loadEmbeddedPresetXml (entry.xml, presetFiles);
        return xml != nullptr && processor.applyPresetState (*xml);
    }

    void loadRow (int row)
    {
        if (row < 0 || row >= list->numRows() || ! list->entries[(size_t) row]->available)
            return;

        const auto xmlName = list->entries[(size_t) row]->xml;
        const auto applied = loadEntry (*list->entries[(size_t) row]);
        list->auditionRow = -1;
        list->repaint();

        // The loaded preset stays. A load that failed leaves the last audition playing,
        // so closing the page then puts the sound from before the auditions back.
        if (applied && auditioning)
        {
            processor.endTrialWithCurrentSound();
            auditioning = false;
        }

        // A preset that did not load must not be reported: the header would show its name
        // as clean over the sound that is still playing.
        if (applied && owner.onPresetLoaded)
            owner.onPresetLoaded (xmlName);
        if (owner.onClose)
            owner.onClose();
    }

    void audition (int row)
    {
        if (row < 0 || row >= list->numRows() || ! list->entries[(size_t) row]->available)
            return;

        // The first audition of a visit keeps the sound it replaces, with its identity and
        // dirty flag: the page puts them back when it closes without a load. Until then a
        // host's save (or the standalone program's, at quit) stores the kept sound.
        processor.keepSoundBeforeTrial();
        auditioning = true;

        // The identity stays with the preset loaded last, so the sound now differs from it:
        // marked dirty, the header shows that and a save asks before replacing that preset.
        if (loadEntry (*list->entries[(size_t) row]))
            processor.presetDirty = true;
    }

    // The page closes (or goes) without a load: an audition must not outlive it.
    void endVisit()
    {
        if (list->auditionRow >= 0)
        {
            list->auditionRow = -1;
            list->repaint();
        }

        // Restoring is one more whole-state load: MIDI learn and the sounding note stay,
        // the undo history starts afresh. After a host's state load nothing is kept: the
        // host's sound stays.
        if (std::exchange (auditioning, false))
            processor.restoreSoundBeforeTrial();
    }

    bool isFavourite (const Entry& entry) const
    {
        return favourites != nullptr && favourites->getBool (favouriteKey (entry.xml), false);
    }

    void toggleFavourite()
    {
        if (selectedEntry == nullptr)
            return;

        const auto flag = ! isFavourite (*selectedEntry);
        if (favourites != nullptr)
        {
            // A flag the disk did not take is held and saved later, so the star shows it,
            // with the reason it is not saved yet; a refused one is not held.
            const auto saved = favourites->setBool (favouriteKey (selectedEntry->xml), flag);
            detail->setSaveProblem (saved.getErrorMessage());
            detail->favouriteButton->setToggleState (isFavourite (*selectedEntry), juce::dontSendNotification);
            return;
        }
        detail->favouriteButton->setToggleState (flag, juce::dontSendNotification);
    }

    // A star's change a failed save held back is tried again when the page opens.
    void retryFavouriteSave()
    {
        if (favourites != nullptr && detail->getSaveProblem().isNotEmpty())
            detail->setSaveProblem (favourites->savePending().getErrorMessage());
    }

    BrowseView& owner;
    BrennixAudioProcessor& processor;
    const presets::Catalogue& catalogue;
    std::unique_ptr<BrowseSidebar> sidebar;
    std::unique_ptr<PresetList> list;
    std::unique_ptr<PresetDetailPanel> detail;
    juce::String searchText;
    bool sortAlphabetical = true;
    const Entry* selectedEntry = nullptr;
    SettingsStore* favourites = nullptr;
    presets::ResourceLookup presetFiles;
    bool auditioning = false; // this visit kept the processor's sound for its auditions
};

//==============================================================================
BrowseView::BrowseView (BrennixAudioProcessor& processor, const presets::Catalogue& catalogue)
    : BrowseView (processor, catalogue, Services {})
{
}

BrowseView::BrowseView (BrennixAudioProcessor& processor, const presets::Catalogue& catalogue, Services services)
{
    setComponentID ("browser");
    setWantsKeyboardFocus (true);
    impl = std::make_unique<Impl> (*this, processor, catalogue, std::move (services));
    addAndMakeVisible (*impl);
}

BrowseView::~BrowseView()
{
    // A host may close the editor during an audition.
    impl->endVisit();
}

void BrowseView::visibilityChanged()
{
    if (! isVisible())
        impl->endVisit();
    else
        impl->retryFavouriteSave();
}

void BrowseView::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::bgGround);
}

void BrowseView::resized()
{
    impl->setBounds (getLocalBounds());
}

bool BrowseView::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (! onClose)
            return false;
        onClose();
        return true;
    }
    if (key == juce::KeyPress::upKey)
    {
        impl->moveSelection (-1);
        return true;
    }
    if (key == juce::KeyPress::downKey)
    {
        impl->moveSelection (1);
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        if (impl->list->selection >= 0)
            impl->loadRow (impl->list->selection);
        return true;
    }
    return false;
}

int BrowseView::getNumRows() const { return impl->list->numRows(); }

const presets::Catalogue::Entry* BrowseView::getRowEntry (int row) const
{
    return juce::isPositiveAndBelow (row, getNumRows()) ? impl->list->entries[(size_t) row] : nullptr;
}

int BrowseView::getSelectedRow() const { return impl->list->selection; }
int BrowseView::getAuditionRow() const { return impl->list->auditionRow; }
int BrowseView::getScrollOffset() const { return impl->list->scrollOffset; }
int BrowseView::getSelectedCategory() const { return impl->sidebar->selected; }
const presets::Catalogue::Entry* BrowseView::getDetailEntry() const { return impl->detail->entry; }
juce::String BrowseView::getDetailCategoryName() const { return impl->detail->categoryName; }
bool BrowseView::hasPreviewImage() const { return impl->detail->previewImage.isValid(); }
bool BrowseView::isFavouriteShown() const { return impl->detail->favouriteButton->getToggleState(); }
juce::String BrowseView::getFavouriteSaveProblem() const { return impl->detail->getSaveProblem(); }

juce::String BrowseView::favouriteKey (const juce::String& xmlFileName) { return "fav_" + xmlFileName; }
} // namespace brennix::ui::views
