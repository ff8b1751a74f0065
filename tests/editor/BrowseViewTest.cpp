/*
 * Tests the preset browser page, first on its own and then inside the editor. A Page builds the
 * view on a real processor, either with the factory catalogue or with a small fixture manifest
 * whose files come from an in-memory lookup, some of them pointing at embedded factory presets.
 * The tests drive the page through keys, synthetic mouse events, the wheel, and its text box and
 * buttons, then check its rows, selection, scroll offset, callbacks and the processor's state. The
 * editor tests add the header, the settings file and auditions, whose sound must come back when
 * the page closes without a load.
 */
#include <gtest/gtest.h>

#include "editor/BrowseView.h"
#include "editor/PresetList.h"
#include "editor/Editor.h"
#include "editor/SettingsStore.h"
#include "uicore/ThemePalette.h"
#include "processor/BrennixAudioProcessor.h"
#include "processor/PresetCatalogue.h"
#include "support/ComponentTestAids.h"
#include "HeaderFooterTestAids.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

using brennix::presets::Catalogue;
using brennix::ui::views::BrowseView;
using Entry = Catalogue::Entry;

namespace juce
{
// Readable failure messages for lists of names.
inline void PrintTo (const StringArray& names, std::ostream* out)
{
    *out << "[" << names.joinIntoString (", ").toStdString() << "]";
}
} // namespace juce

namespace
{
// The size the editor gives the page; every coordinate below assumes it.
constexpr int viewWidth = 1284;
constexpr int viewHeight = 842;
// Page::child coordinates are relative to the list, while clicks sent through the window are
// relative to the view, so those add this offset.
constexpr float listX = 204.0f; // the list column's left edge in the view

// Files of a fixture deliverable: each name maps to its text, or, after a leading '=',
// to the embedded file of that resource name.
brennix::presets::ResourceLookup filesNamed (std::map<std::string, std::string> files)
{
    // The map is shared so that every copy of the returned lookup keeps it alive and the pointers
    // it hands out stay valid.
    auto shared = std::make_shared<std::map<std::string, std::string>> (std::move (files));
    return [shared] (const char* name, int& size) -> const char*
    {
        // A name that is not found reports size 0 and nullptr.
        size = 0;
        const auto it = name != nullptr ? shared->find (name) : shared->end();
        if (it == shared->end())
            return nullptr;
        // A leading '=' forwards to the embedded file named by the rest, so a fixture entry can
        // load a real factory preset.
        if (! it->second.empty() && it->second[0] == '=')
            return brennix::presets::findEmbeddedResource (it->second.c_str() + 1, size);
        // Otherwise the text itself is the file; the pointer lives as long as the shared map.
        size = (int) it->second.size();
        return it->second.data();
    };
}

// The "lab" category holds five presets: one flagship, and "Pad 10" against "pad 2" to test
// natural, case-blind order; "ghost.xml" has no file below, so it is listed but unavailable. The
// "faulty" category holds three presets that each fail to load in their own way.
const char* fixtureManifest = R"(<?xml version="1.0" encoding="UTF-8"?>
<presetManifest version="1">
  <category id="lab" name="LAB" displayCount="9">
    <preset xml="monster.xml" displayName="Reese Monster" flagship="true"><description>sub clean drive fold</description></preset>
    <preset xml="buzz.xml" displayName="Buzz"><description>a diode ladder</description></preset>
    <preset xml="pad_10.xml" displayName="Pad 10"><description>slow swell</description></preset>
    <preset xml="pad_2.xml" displayName="pad 2"><description>slow swell</description></preset>
    <preset xml="ghost.xml" displayName="Ghost"><description>never shipped</description></preset>
  </category>
  <category id="faulty" name="FAULTY">
    <preset xml="absent.xml" displayName="Absent"><description>listed but gone</description></preset>
    <preset xml="garbled.xml" displayName="Garbled"><description>not a document</description></preset>
    <preset xml="foreign.xml" displayName="Foreign"><description>a document but no preset</description></preset>
  </category>
</presetManifest>)";

// Keys are the manifest file names with '.' turned into '_'.
std::map<std::string, std::string> fixtureFiles()
{
    return { { "monster_xml", "=reese_classic_xml" },
             { "buzz_xml", "=acid_diode_squelch_xml" },
             { "pad_10_xml", "=tine_ep_xml" },
             { "pad_2_xml", "=vibraphone_xml" },
             { "absent_xml", "<PARAMS/>" },
             { "garbled_xml", "this is not a document" },
             { "foreign_xml", "<presetManifest/>" } };
}

// The fixture as the catalogue sees it; the deliverable the browser loads from has lost
// "absent.xml" since.
std::unique_ptr<Catalogue> makeFixtureCatalogue()
{
    // The catalogue sees every file, including "absent.xml", so all three faulty entries count as
    // available.
    return std::make_unique<Catalogue> (fixtureManifest, filesNamed (fixtureFiles()));
}

// The load side lacks "absent_xml", so that entry is available in the list but fails when loaded.
brennix::presets::ResourceLookup fixtureDeliverable()
{
    auto files = fixtureFiles();
    files.erase ("absent_xml");
    return filesNamed (files);
}

// A browser page on the real processor, sized as the editor places it, recording its
// callbacks in order.
struct Page
{
    // With no catalogue given, the factory one is used, which has 68 presets. The view's
    // constructor needs both the processor and the catalogue, so those two members are declared,
    // and thus built, before it.
    explicit Page (std::unique_ptr<Catalogue> c = std::make_unique<Catalogue>(), BrowseView::Services services = {})
        : catalogue (std::move (c)), view (processor, *catalogue, std::move (services))
    {
        view.setSize (viewWidth, viewHeight);
    }

    void watchCallbacks()
    {
        // Callbacks are recorded as text in the order they come, so a test can check that "loaded"
        // comes before "close".
        view.onPresetLoaded = [this] (juce::String file) { events.add ("loaded " + file); };
        view.onClose = [this] { events.add ("close"); };
    }

    // Returns whether the view took the key.
    bool press (int keyCode) { return view.keyPressed (juce::KeyPress (keyCode)); }

    juce::Component& child (const char* id) { return *view.findChildWithID ("body")->findChildWithID (id); }
    juce::Component& list() { return child ("list"); }
    juce::Component& sidebar() { return child ("sidebar"); }
    juce::Component& detail() { return child ("detail"); }
    juce::TextEditor& searchBox() { return dynamic_cast<juce::TextEditor&> (*list().findChildWithID ("search")); }

    void search (const juce::String& text)
    {
        // The text box reports its changes through a posted message.
        searchBox().setText (text, true);
        // Thirty message pumps let the posted change notice reach the page.
        brennix::test::pumpMessages (30);
    }

    // Sidebar row 0 is "All", so catalogue category i sits in sidebar row i + 1; rows are 44 px
    // from y 84, and the click lands 20 px in. For i = 0 that is y 148. The assertion uses the
    // same shift back from the selected sidebar row.
    void selectCategory (const juce::String& id)
    {
        const auto& categories = catalogue->getCategories();
        for (int i = 0; i < (int) categories.size(); ++i)
            if (categories[(size_t) i].id == id)
                brennix::test::click (sidebar(), { 100.0f, 84.0f + 44.0f * (float) (i + 1) + 20.0f });
        ASSERT_EQ (catalogue->getCategories()[(size_t) view.getSelectedCategory() - 1].id, id);
    }

    // Row r's positions in list coordinates, with the list's current scroll.
    juce::Point<float> rowBody (int row) const
    {
        // Rows are 96 px tall from y 84, clicked at their middle: row 2 with no scroll is at 84 +
        // 192 + 48 = 324.
        return { 200.0f, 84.0f + 96.0f * (float) row - (float) view.getScrollOffset() + 48.0f };
    }
    // The audition chip at the row's right, at x 530.
    juce::Point<float> rowChip (int row) const { return rowBody (row).withX (530.0f); }

    // Sends the full down, up and second-click sequence a real double-click produces.
    void doubleClickRow (int row)
    {
        const auto p = rowBody (row);
        list().mouseDown (brennix::test::mouseAt (list(), p));
        list().mouseUp (brennix::test::mouseAt (list(), p, 1, {}));
        list().mouseDoubleClick (brennix::test::mouseAt (list(), p, 2));
    }

    // Exact, case-sensitive match on the display name; -1 when no row has it.
    int rowNamed (const juce::String& name) const
    {
        for (int r = 0; r < view.getNumRows(); ++r)
            if (view.getRowEntry (r)->displayName == name)
                return r;
        return -1;
    }

    juce::StringArray rowNames() const
    {
        juce::StringArray names;
        for (int r = 0; r < view.getNumRows(); ++r)
            names.add (view.getRowEntry (r)->displayName);
        return names;
    }

    BrennixAudioProcessor processor;
    std::unique_ptr<Catalogue> catalogue;
    BrowseView view;
    juce::StringArray events;
};

// The processor's whole state as text, so any change made by a load shows up in a comparison.
juce::String stateText (BrennixAudioProcessor& processor)
{
    return processor.getStateXml()->toString();
}

// Whether every parameter the preset names holds the preset's value, as the parameter
// stores it (limited to its range and steps).
testing::AssertionResult holdsPreset (BrennixAudioProcessor& processor, const juce::String& xmlFileName)
{
    // Reads the preset from the embedded files, not from the catalogue the page uses.
    const auto preset = brennix::presets::loadEmbeddedPresetXml (xmlFileName);
    if (preset == nullptr)
        return testing::AssertionFailure() << xmlFileName << " does not load";

    int compared = 0;
    for (auto* child : preset->getChildWithTagNameIterator ("PARAM"))
    {
        auto* parameter = processor.getParameterTree().getParameter (child->getStringAttribute ("id"));
        const auto stored = (float) child->getDoubleAttribute ("value");
        if (parameter == nullptr || ! std::isfinite (stored))
            continue;

        // The preset's value is round-tripped through the parameter's normalised range, so
        // clamping and step snapping count as a match.
        const auto expected = parameter->convertFrom0to1 (parameter->convertTo0to1 (stored));
        const auto actual = parameter->convertFrom0to1 (parameter->getValue());
        // The tolerance is relative above magnitude 1: an expected 5000 allows 5, an expected 0.2
        // allows 0.001.
        if (std::abs (expected - actual) > 1.0e-3f * std::max (1.0f, std::abs (expected)))
            return testing::AssertionFailure() << xmlFileName << ": " << parameter->getParameterID() << " is "
                                               << actual << ", the preset says " << expected;
        ++compared;
    }
    // A preset with no known parameter fails, so it can never pass without being checked.
    if (compared == 0)
        return testing::AssertionFailure() << xmlFileName << " names no parameter";
    return testing::AssertionSuccess();
}

juce::File makeTempFolder (const juce::String& name)
{
    // The random suffix keeps concurrent runs in separate folders.
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("brennix-browser-" + name + "-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    return folder;
}

// A 40 x 20 PNG of one colour, with its folders created first.
void writePicture (const juce::File& file, juce::Colour colour)
{
    file.getParentDirectory().createDirectory();
    juce::Image image (juce::Image::RGB, 40, 20, true);
    juce::Graphics (image).fillAll (colour);
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

//==============================================================================
TEST (BrowseView, OpensOnAllWithEveryFactoryPresetAndNoPreviews)
{
    // The page opens on "All" (category 0) with the first row selected.
    Page page;
    EXPECT_EQ (page.view.getSelectedCategory(), 0);
    ASSERT_EQ (page.view.getNumRows(), 68);
    EXPECT_EQ (page.view.getSelectedRow(), 0);

    // The loop asserts the selection before each down key, so every key press must move exactly
    // one row.
    for (int row = 0; row < page.view.getNumRows(); ++row)
    {
        ASSERT_EQ (page.view.getSelectedRow(), row);
        const auto* entry = page.view.getDetailEntry();
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry, page.view.getRowEntry (row));
        EXPECT_FALSE (page.view.hasPreviewImage()) << entry->xml;
        // No factory preset carries info chips beyond its category name.
        EXPECT_EQ (brennix::ui::views::presetInfoChips (*entry, page.view.getDetailCategoryName()),
                   juce::StringArray (page.view.getDetailCategoryName()))
            << entry->xml;
        EXPECT_TRUE (page.view.getDetailCategoryName().isNotEmpty()) << entry->xml;
        page.press (juce::KeyPress::downKey);
    }
}

TEST (BrowseView, ReturnLoadsTheSelectedPresetThenReportsAndCloses)
{
    Page page;
    page.watchCallbacks();

    const auto row = page.rowNamed ("reese classic");
    // The row must be past 0 so that the cursor key is used, and the start sound must differ from
    // the preset so that the load is observable.
    ASSERT_GT (row, 0);
    for (int r = 0; r < row; ++r)
        page.press (juce::KeyPress::downKey);
    ASSERT_EQ (page.view.getSelectedRow(), row);
    ASSERT_FALSE (holdsPreset (page.processor, "reese_classic.xml")) << "the preset must differ from the start";

    EXPECT_TRUE (page.press (juce::KeyPress::returnKey));

    EXPECT_TRUE (holdsPreset (page.processor, "reese_classic.xml"));
    EXPECT_EQ (page.events, juce::StringArray ("loaded reese_classic.xml", "close"));
}

TEST (BrowseView, DoubleClickLoadsTheRowUnderThePointer)
{
    Page page;
    page.watchCallbacks();

    // Row 3 of the factory list lies in view without scrolling.
    page.doubleClickRow (3);
    const auto xml = page.view.getRowEntry (3)->xml;
    EXPECT_TRUE (holdsPreset (page.processor, xml));
    EXPECT_EQ (page.events, juce::StringArray ("loaded " + xml, "close"));
}

//==============================================================================
TEST (BrowseView, SearchFindsNamesDescriptionsAndBadgesInNaturalOrder)
{
    // Services hold a settings store, the preview search roots and the resource lookup; here there
    // is no store, the default roots, and the fixture's files.
    Page page (makeFixtureCatalogue(), { nullptr, {}, fixtureDeliverable() });
    page.selectCategory ("lab");

    struct Case
    {
        const char* name;
        const char* search;
        juce::StringArray rows;
    };
    const Case cases[] = {
        { "nothing typed lists the category, 2 before 10, case ignored", "",
          { "Buzz", "Ghost", "pad 2", "Pad 10", "Reese Monster" } },
        { "a search of spaces lists everything", "   ", { "Buzz", "Ghost", "pad 2", "Pad 10", "Reese Monster" } },
        { "names match in any case", "PAD", { "pad 2", "Pad 10" } },
        { "descriptions match", "ladder", { "Buzz" } },
        { "a diode is found as dirty through its badge, a drive cut from the badges is not", "dirty", { "Buzz" } },
        { "the flagship badge is searched", "flag", { "Reese Monster" } },
        { "the search is trimmed", "  reese ", { "Reese Monster" } },
        { "unavailable entries are listed", "ghost", { "Ghost" } },
        { "no match leaves the list empty", "zzz", {} },
    };

    for (const auto& c : cases)
    {
        page.search (c.search);
        EXPECT_EQ (page.rowNames(), c.rows) << c.name;
        // Every rebuilt list selects its first row, or nothing when it is empty, and the detail
        // column follows.
        EXPECT_EQ (page.view.getSelectedRow(), c.rows.isEmpty() ? -1 : 0) << c.name;
        EXPECT_EQ (page.view.getDetailEntry(), c.rows.isEmpty() ? nullptr : page.view.getRowEntry (0)) << c.name;
    }
}

TEST (BrowseView, SortToggleKeepsCatalogueOrderAndBack)
{
    Page page (makeFixtureCatalogue(), { nullptr, {}, fixtureDeliverable() });
    page.selectCategory ("lab");
    auto& sort = dynamic_cast<juce::Button&> (*page.list().findChildWithID ("sort"));

    // The sort starts on A to Z, so the first click switches to the catalogue's order, that is,
    // the manifest's order.
    sort.triggerClick();
    brennix::test::pumpMessages (10);
    EXPECT_EQ (sort.getButtonText(), juce::String::fromUTF8 ("SORT \xc2\xb7 RECENT"));
    EXPECT_EQ (page.rowNames(), juce::StringArray ("Reese Monster", "Buzz", "Pad 10", "pad 2", "Ghost"));

    sort.triggerClick();
    brennix::test::pumpMessages (10);
    EXPECT_EQ (sort.getButtonText(), juce::String::fromUTF8 ("SORT \xc2\xb7 A\xe2\x86\x92Z"));
    EXPECT_EQ (page.rowNames(), juce::StringArray ("Buzz", "Ghost", "pad 2", "Pad 10", "Reese Monster"));
}

TEST (BrowseView, BadgesOfTheFixtureEntries)
{
    const auto catalogue = makeFixtureCatalogue();
    struct Case
    {
        const char* xml;
        juce::StringArray all;
        juce::StringArray inRow;
    };
    const Case cases[] = {
        { "monster.xml", { "FLAG", "REESE", "SUB", "CLEAN" }, { "FLAG", "REESE" } },
        { "buzz.xml", { "DIRTY" }, { "DIRTY" } },
        { "pad_10.xml", {}, {} },
    };
    // rowBadges keeps the first two badges, as each case shows: four become two, one stays one,
    // none stays none.
    for (const auto& c : cases)
    {
        const auto* entry = catalogue->findByXml (c.xml);
        ASSERT_NE (entry, nullptr) << c.xml;
        const auto badges = brennix::ui::views::presetBadges (*entry);
        EXPECT_EQ (badges, c.all) << c.xml;
        EXPECT_EQ (brennix::ui::views::rowBadges (badges), c.inRow) << c.xml;
    }

    // A hand-made entry whose name and description hold more keywords than a row shows.
    Entry manyKeywords;
    manyKeywords.displayName = "wide glide acid noise";
    manyKeywords.description = "s&h random pluck";
    EXPECT_EQ (brennix::ui::views::rowBadges (brennix::ui::views::presetBadges (manyKeywords)),
               juce::StringArray ("WIDE", "GLIDE"));
}

TEST (BrowseView, CursorKeysStopAtTheEnds)
{
    Page page (makeFixtureCatalogue(), { nullptr, {}, fixtureDeliverable() });
    page.selectCategory ("lab");

    // A key at either end is still taken, so it goes no further, but the selection stays put.
    EXPECT_TRUE (page.press (juce::KeyPress::upKey));
    EXPECT_EQ (page.view.getSelectedRow(), 0);
    EXPECT_EQ (page.view.getScrollOffset(), 0);

    for (int i = 0; i < 4; ++i)
        page.press (juce::KeyPress::downKey);
    EXPECT_EQ (page.view.getSelectedRow(), 4);
    EXPECT_TRUE (page.press (juce::KeyPress::downKey));
    EXPECT_EQ (page.view.getSelectedRow(), 4);
    // Five rows take 480 px, which fits the 714 px of list, so nothing scrolls.
    EXPECT_EQ (page.view.getScrollOffset(), 0);
    EXPECT_EQ (page.view.getDetailEntry(), page.view.getRowEntry (4));
}

TEST (BrowseView, EscapeIsTakenOnlyWhenTheOwnerListens)
{
    Page page;
    // Without an onClose callback, Escape is left for the owner; a letter key is never taken.
    EXPECT_FALSE (page.press (juce::KeyPress::escapeKey));
    EXPECT_FALSE (page.press ('a'));

    page.watchCallbacks();
    EXPECT_TRUE (page.press (juce::KeyPress::escapeKey));
    EXPECT_EQ (page.events, juce::StringArray ("close"));
}

TEST (BrowseView, UnavailableEntryNeitherLoadsNorAuditions)
{
    Page page (makeFixtureCatalogue(), { nullptr, {}, fixtureDeliverable() });
    page.watchCallbacks();
    page.selectCategory ("lab");
    const auto ghost = page.rowNamed ("Ghost");
    ASSERT_GE (ghost, 0);
    const auto before = stateText (page.processor);

    // An unavailable row can be selected; the double-click, Return, LOAD and the chip that follow
    // must leave the sound and the callbacks alone.
    page.doubleClickRow (ghost);
    EXPECT_EQ (page.view.getSelectedRow(), ghost);
    EXPECT_TRUE (page.press (juce::KeyPress::returnKey));
    dynamic_cast<juce::Button&> (*page.detail().findChildWithID ("load")).triggerClick();
    brennix::test::pumpMessages (10);
    brennix::test::click (page.list(), page.rowChip (ghost));
    // The chip toggles its audition state even when nothing plays.
    EXPECT_EQ (page.view.getAuditionRow(), ghost) << "the chip still shows its own state";

    EXPECT_TRUE (page.events.isEmpty()) << page.events.joinIntoString (", ");
    EXPECT_EQ (stateText (page.processor), before);
    EXPECT_FALSE (page.processor.presetDirty.load());
}

TEST (BrowseView, AFailedLoadReportsNothingAndClosesThePage)
{
    // A fresh page for each entry, so one failed load cannot affect the next.
    for (const auto* name : { "Absent", "Garbled", "Foreign" })
    {
        Page page (makeFixtureCatalogue(), { nullptr, {}, fixtureDeliverable() });
        page.watchCallbacks();
        page.selectCategory ("faulty");
        const auto row = page.rowNamed (name);
        ASSERT_GE (row, 0) << name;
        ASSERT_TRUE (page.view.getRowEntry (row)->available) << name;

        const auto before = stateText (page.processor);
        const auto presetName = page.processor.getPresetName();
        const auto presetSource = page.processor.getPresetSource();

        page.doubleClickRow (row);

        // A failed load still closes the page, but reports no "loaded" event and changes neither
        // the state nor the identity.
        EXPECT_EQ (page.events, juce::StringArray ("close")) << name;
        EXPECT_EQ (stateText (page.processor), before) << name;
        EXPECT_EQ (page.processor.getPresetName(), presetName) << name;
        EXPECT_EQ (page.processor.getPresetSource(), presetSource) << name;
        EXPECT_FALSE (page.processor.presetDirty.load()) << name;
    }
}

//==============================================================================
namespace
{
// Whether anything but the list's background shows in the band.
bool showsSomething (const juce::Image& image, juce::Rectangle<int> band)
{
    // The band's top-left pixel is taken as the background.
    const auto background = image.getPixelAt (band.getX(), band.getY());
    for (int y = band.getY(); y < band.getBottom(); ++y)
        for (int x = band.getX(); x < band.getRight(); ++x)
            if (image.getPixelAt (x, y) != background)
                return true;
    return false;
}
} // namespace

TEST (BrowseView, ASearchWhileScrolledShowsTheRowsOrTheEmptyText)
{
    Page page;
    for (int i = 0; i < 60; ++i)
        page.press (juce::KeyPress::downKey);
    // Row 60 ends at 61 x 96 = 5856, so with 714 px in view the scroll is 5856 - 714 = 5142.
    ASSERT_GT (page.view.getScrollOffset(), 5000);

    page.search ("reese");
    ASSERT_GE (page.view.getNumRows(), 2);
    ASSERT_LE (page.view.getNumRows(), 7);
    // A search resets the scroll, so the few matches are not left above the view.
    EXPECT_EQ (page.view.getScrollOffset(), 0);
    // The band covers row 0's place, from y 84, 96 px tall.
    EXPECT_TRUE (showsSomething (brennix::test::snapshot (page.list()), { 24, 84, 612, 96 }))
        << "the first row shows";

    page.search ("");
    for (int i = 0; i < 60; ++i)
        page.press (juce::KeyPress::downKey);
    page.search ("no such sound");
    EXPECT_EQ (page.view.getNumRows(), 0);
    EXPECT_EQ (page.view.getScrollOffset(), 0);
    // With no rows, the band at y 112 must show the empty-list text.
    EXPECT_TRUE (showsSomething (brennix::test::snapshot (page.list()), { 0, 112, 660, 30 }))
        << "the empty-list text shows";
}

TEST (BrowseView, RowsTakeClicksOnlyWhereTheyAreDrawn)
{
    Page page;
    page.watchCallbacks();
    for (int i = 0; i < 10; ++i)
        page.press (juce::KeyPress::downKey);
    const auto scroll = page.view.getScrollOffset();
    // Selecting row 10 scrolls to 11 x 96 - 714 = 342, so rows 0 to 3 lie partly above y 84.
    ASSERT_GT (scroll, 96) << "rows lie behind the strip above the list";
    ASSERT_EQ (page.view.getSelectedRow(), 10);

    struct Case
    {
        const char* name;
        float y;
    };
    // The list shows rows from y 84 to 84 + 714 = 798; these points lie above that or in the 44 px
    // below it.
    const Case cases[] = {
        { "strip above the first row", 76.0f },
        { "under the search box", 40.0f },
        { "bottom margin", (float) viewHeight - 20.0f },
        { "last pixel row of the bottom margin", (float) viewHeight - 1.0f },
    };
    for (const auto& c : cases)
    {
        brennix::test::click (page.list(), { 200.0f, c.y });
        page.list().mouseDoubleClick (brennix::test::mouseAt (page.list(), { 200.0f, c.y }, 2));
        EXPECT_EQ (page.view.getSelectedRow(), 10) << c.name;
        EXPECT_TRUE (page.events.isEmpty()) << c.name;
    }

    // At y 84 the click lands at list offset 342, that is, in row 3, so the selection leaves row
    // 10.
    brennix::test::click (page.list(), { 200.0f, 84.0f });
    EXPECT_NE (page.view.getSelectedRow(), 10) << "the first drawn pixel row takes the click";
    EXPECT_EQ (page.view.getScrollOffset(), scroll) << "a click does not scroll";
}

namespace
{
// The row the list shows first, whole or in part.
int firstShownRow (const BrowseView& view) { return view.getScrollOffset() / 96; }

void turnWheel (juce::Component& list, float deltaY, bool smooth = false)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = smooth;
    wheel.isInertial = false;
    // A single vertical wheel event at (300, 300) in the list; smooth marks it as coming from a
    // touch pad.
    list.mouseWheelMove (brennix::test::mouseAt (list, { 300.0f, 300.0f }, 1, {}), wheel);
}

constexpr float notchDown = -50.0f / 256.0f; // one notch towards the list's end, as X11 reports it
} // namespace

TEST (BrowseView, TheWheelScrollsTheListByRowsAndLeavesTheSelection)
{
    Page page;
    ASSERT_EQ (page.view.getNumRows(), 68);
    // 68 x 96 - 714 = 6528 - 714 = 5814, the largest scroll.
    const auto lastScroll = 68 * 96 - (viewHeight - 84 - 44);

    struct Step
    {
        const char* name;
        float deltaY;
        bool smooth;
        int firstRow;
    };
    // A notched wheel moves one row however large its delta; smooth deltas add up until they make
    // a row, and neither kind moves the selection.
    const Step steps[] = {
        { "up at the top stays", -notchDown, false, 0 },
        { "a notch down", notchDown, false, 1 },
        { "a larger notch down is still one row", 4.0f * notchDown, false, 2 },
        { "a notch up", -notchDown, false, 1 },
        { "a small touch-pad move is not yet a row", 0.1f * notchDown, true, 1 },
        { "touch-pad moves add up to a row", -0.9f, true, 5 },
    };
    for (const auto& s : steps)
    {
        turnWheel (page.list(), s.deltaY, s.smooth);
        EXPECT_EQ (firstShownRow (page.view), s.firstRow) << s.name;
        // The step moves keep the scroll on row boundaries; the end value 5814 is not one, so this
        // check stays inside the loop.
        EXPECT_EQ (page.view.getScrollOffset() % 96, 0) << s.name;
        EXPECT_EQ (page.view.getSelectedRow(), 0) << s.name;
    }

    // A hundred notches overshoot; the scroll stops at the end.
    for (int i = 0; i < 100; ++i)
        turnWheel (page.list(), notchDown);
    EXPECT_EQ (page.view.getScrollOffset(), lastScroll) << "the last row ends at the bottom margin";
    turnWheel (page.list(), -notchDown);
    EXPECT_LT (page.view.getScrollOffset(), lastScroll);

    // A row brought in by the wheel takes the click the pointer gives it.
    const auto first = firstShownRow (page.view);
    brennix::test::click (page.list(), page.rowBody (first));
    EXPECT_EQ (page.view.getSelectedRow(), first);
}

TEST (BrowseView, ARebuiltListShowsItsFirstRow)
{
    struct Case
    {
        const char* name;
        void (*rebuild) (Page&);
    };
    // Each rebuild (a new category, a search or a sort change) must bring back the top of the
    // list.
    const Case cases[] = {
        { "category", [] (Page& p) { p.selectCategory ("textures"); } },
        { "search", [] (Page& p) { p.search ("a"); } },
        { "sort", [] (Page& p) { dynamic_cast<juce::Button&> (*p.list().findChildWithID ("sort")).triggerClick(); } },
    };
    for (const auto& c : cases)
    {
        // A fresh page per case, scrolled well down by both keys and wheel before the rebuild.
        Page page;
        for (int i = 0; i < 40; ++i)
            page.press (juce::KeyPress::downKey);
        for (int i = 0; i < 3; ++i)
            turnWheel (page.list(), notchDown);
        ASSERT_GT (page.view.getScrollOffset(), 3000) << c.name;

        c.rebuild (page);
        brennix::test::pumpMessages (10);
        // More than eight rows means the list cannot show them all in 714 px, so a scroll reset is
        // observable.
        ASSERT_GT (page.view.getNumRows(), 8) << c.name << ": more rows than the list shows";
        EXPECT_EQ (page.view.getScrollOffset(), 0) << c.name;
        EXPECT_EQ (page.view.getSelectedRow(), 0) << c.name;
        EXPECT_EQ (page.view.getDetailEntry(), page.view.getRowEntry (0)) << c.name;
    }
}

TEST (BrowseView, TheCursorKeysKeepTheSelectionInView)
{
    Page page;
    // 714 px of list; a row is in view when all of its 96 px lie inside.
    const auto visible = viewHeight - 84 - 44;
    const auto inView = [&page, visible]
    {
        const auto top = 96 * page.view.getSelectedRow() - page.view.getScrollOffset();
        return top >= 0 && top + 96 <= visible;
    };

    for (int i = 0; i < 30; ++i)
    {
        page.press (juce::KeyPress::downKey);
        ASSERT_TRUE (inView()) << "down to row " << page.view.getSelectedRow();
    }
    // The wheel takes the view away from the selection; the next key brings it back.
    for (int i = 0; i < 20; ++i)
        turnWheel (page.list(), -notchDown);
    ASSERT_FALSE (inView());
    page.press (juce::KeyPress::upKey);
    EXPECT_TRUE (inView()) << "up to row " << page.view.getSelectedRow();
}

//==============================================================================
TEST (BrowseView, TheDetailTitleUsesTheColumnsWidthAndWrapsBeforeItCuts)
{
    using brennix::ui::views::layoutDetailTitle;
    // The detail column's title box: 372 px wide and 44 px tall.
    const juce::Rectangle<int> box { 24, 62, 372, 44 };

    struct Case
    {
        const char* title;
        int lines;
    };
    const Case cases[] = {
        { "house filtered pump", 1 },
        { "a much longer preset name that needs two", 2 },
    };
    for (const auto& c : cases)
    {
        // Each line of the laid-out title has its own baseline, so the count of distinct rounded
        // baselines is the count of lines.
        auto glyphs = layoutDetailTitle (c.title, box);
        juce::String drawn;
        juce::SortedSet<int> baselines;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            const auto& glyph = glyphs.getGlyph (i);
            if (! glyph.isWhitespace())
                drawn += juce::String::charToString (glyph.getCharacter());
            baselines.add (juce::roundToInt (glyph.getBaselineY()));
        }
        // Comparing without spaces shows that every letter is drawn and none is replaced.
        EXPECT_EQ (drawn, juce::String (c.title).removeCharacters (" ")) << c.title << ": every letter, no ellipsis";
        EXPECT_EQ (baselines.size(), c.lines) << c.title;

        const auto bounds = glyphs.getBoundingBox (0, -1, true);
        // Half a pixel of slack for glyph edges that round past the box.
        EXPECT_TRUE (box.toFloat().expanded (0.5f).contains (bounds)) << c.title << ": " << bounds.toString();
    }

    // The column draws the longest factory name whole, past where a 232-px box would end.
    Page page;
    const auto row = page.rowNamed ("house filtered pump");
    ASSERT_GE (row, 0);
    while (page.view.getSelectedRow() < row)
        page.press (juce::KeyPress::downKey);
    // The band starts at x 262, right of where a 232 px box from x 24 would end.
    EXPECT_TRUE (showsSomething (brennix::test::snapshot (page.detail()), { 262, 62, 134, 44 }));
}

//==============================================================================
TEST (BrowseView, PreviewUnderTheWorkingDirectoryWinsOverTheModulesOwn)
{
    const auto root = makeTempFolder ("preview");
    // The working directory sits two levels below "work", whose "presets/previews" folder holds
    // the red picture.
    const auto work = root.getChildFile ("work/deep/er");
    const auto module = root.getChildFile ("install/bin/Brennix");
    work.createDirectory();
    // An empty file at the module's path; its folder's parent "install" holds the blue pictures.
    module.create();
    writePicture (root.getChildFile ("work/presets/previews/wave.png"), juce::Colours::red);
    writePicture (root.getChildFile ("install/presets/previews/wave.png"), juce::Colours::blue);
    writePicture (root.getChildFile ("install/presets/previews/only-module.png"), juce::Colours::blue);

    using brennix::ui::views::findPreviewFile;
    const brennix::ui::views::PreviewSearchRoots roots { work, module };
    struct Case
    {
        const char* name;
        const char* source;
        juce::File expected;
    };
    const Case cases[] = {
        { "found in a parent of the working directory first", "wave.png",
          root.getChildFile ("work/presets/previews/wave.png") },
        { "else beside the module", "only-module.png", root.getChildFile ("install/presets/previews/only-module.png") },
        { "no file", "nothing.png", {} },
        { "no source", "", {} },
    };
    // A file under the working directory's parents comes first, then the one beside the module; a
    // missing file or an empty source gives an empty File.
    for (const auto& c : cases)
        EXPECT_EQ (findPreviewFile (c.source, roots), c.expected) << c.name;

    // Six steps up from the working directory only: "deep/er" plus four more does not
    // reach a folder six levels up.
    const auto far = root.getChildFile ("work/a/b/c/d/e/f");
    far.createDirectory();
    EXPECT_EQ (findPreviewFile ("wave.png", { far, module }), root.getChildFile ("install/presets/previews/wave.png"));

    // The temporary tree is removed at the end.
    root.deleteRecursively();
}

TEST (BrowseView, TheWorkingDirectoryIsTakenWhenTheBrowserIsBuilt)
{
    const auto root = makeTempFolder ("cwd");
    writePicture (root.getChildFile ("first/presets/previews/one.png"), juce::Colours::red);
    root.getChildFile ("second").createDirectory();
    const auto previous = juce::File::getCurrentWorkingDirectory();

    // Both entries name the same preview, so the second row can show whether the search roots
    // still hold after the working directory moves.
    const auto manifest = juce::String (R"(<presetManifest><category id="c" name="C">
        <preset xml="one.xml" displayName="one"><preview src="one.png"/></preset>
        <preset xml="two.xml" displayName="two"><preview src="one.png"/></preset>
        </category></presetManifest>)");
    // Both entries load the same embedded clean preset.
    const auto files = filesNamed ({ { "one_xml", "=init_clean_xml" }, { "two_xml", "=init_clean_xml" } });

    root.getChildFile ("first").setAsCurrentWorkingDirectory();
    // The search roots are taken from the process while the working directory is "first", which
    // holds the preview.
    Page page (std::make_unique<Catalogue> (manifest, files), { nullptr, brennix::ui::views::PreviewSearchRoots::ofThisProcess(), files });
    EXPECT_TRUE (page.view.hasPreviewImage());

    // A file dialog moves the working directory; the browser keeps looking where it began.
    root.getChildFile ("second").setAsCurrentWorkingDirectory();
    page.press (juce::KeyPress::downKey);
    EXPECT_TRUE (page.view.hasPreviewImage());

    // The old working directory is set back before the folder is deleted, so the process is not
    // left in a removed folder.
    previous.setAsCurrentWorkingDirectory();
    root.deleteRecursively();
}

//==============================================================================
TEST (BrowseView, TwoStarClicksStoreTheFavouriteAsFalse)
{
    const auto folder = makeTempFolder ("favourites");
    const auto file = folder.getChildFile ("Brennix.settings");
    brennix::ui::SettingsStore store (file);
    // The store is the first of the services; no catalogue is given, so the factory one is used.
    Page page (std::make_unique<Catalogue>(), { &store });
    const auto xml = page.view.getDetailEntry()->xml;
    auto& star = dynamic_cast<juce::Button&> (*page.detail().findChildWithID ("favourite"));
    EXPECT_FALSE (page.view.isFavouriteShown());

    star.triggerClick();
    brennix::test::pumpMessages (10);
    EXPECT_TRUE (page.view.isFavouriteShown());
    // A new store on the same file reads the favourite back, so the flag reached the disk.
    EXPECT_TRUE (brennix::ui::SettingsStore (file).getBool ("fav_" + xml, false));

    star.triggerClick();
    brennix::test::pumpMessages (10);
    EXPECT_FALSE (page.view.isFavouriteShown());
    const auto onDisk = juce::parseXML (file);
    ASSERT_NE (onDisk, nullptr);
    bool stored = false;
    for (auto* value : onDisk->getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name") == "fav_" + xml)
        {
            stored = true;
            // The default is true, so a missing "val" would fail here as well.
            EXPECT_FALSE (value->getBoolAttribute ("val", true));
        }
    EXPECT_TRUE (stored) << "the key stays, stored as false";

    folder.deleteRecursively();
}

//==============================================================================
// The browser inside the editor, as the user meets it.
namespace
{
// The browser inside a real editor made by the processor. The processor is declared before the
// editor window, so the editor is destroyed first.
struct EditorPage
{
    EditorPage()
    {
        editorWindow.reset (processor.createEditor());
        // A second, typed pointer to the same editor the window owns; it is set to null when the
        // window is reset.
        editor = dynamic_cast<brennix::ui::Editor*> (editorWindow.get());
        editor->setActivePanel (brennix::ui::Editor::Panel::Browser);
    }

    BrowseView& view() { return editor->getBrowseView(); }
    juce::Component& list() { return *view().findChildWithID ("body")->findChildWithID ("list"); }
    juce::Button& star()
    {
        return dynamic_cast<juce::Button&> (*view().findChildWithID ("body")->findChildWithID ("detail")->findChildWithID ("favourite"));
    }

    int rowNamed (const juce::String& name)
    {
        for (int r = 0; r < view().getNumRows(); ++r)
            if (view().getRowEntry (r)->displayName == name)
                return r;
        return -1;
    }

    // Moves the selection down to the row with the cursor key, as the user would.
    void selectRow (int row)
    {
        // Does nothing when the selection is already at or past the row.
        while (view().getSelectedRow() < row)
            view().keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    }

    // Same row geometry as Page::rowBody; x 200 hits the row body, x 530 its audition chip.
    juce::Point<float> rowAt (int row, float x)
    {
        return { x, 84.0f + 96.0f * (float) row - (float) view().getScrollOffset() + 48.0f };
    }

    // Whether the header shows this name after several ticks of the editor's 50 ms poll.
    // (One look only: the look itself hands the name to the header.)
    testing::AssertionResult headerShows (const juce::String& name)
    {
        brennix::test::pumpMessages (300);
        return headerPaintsAs (name);
    }

    // Whether the header paints exactly as it does when given this name.
    testing::AssertionResult headerPaintsAs (const juce::String& name)
    {
        auto& header = editor->getHeader();
        const auto shown = brennix::test::snapshot (header);
        header.setPresetName (name);
        const auto expected = brennix::test::snapshot (header);
        for (int y = 0; y < shown.getHeight(); ++y)
            for (int x = 0; x < shown.getWidth(); ++x)
                if (shown.getPixelAt (x, y) != expected.getPixelAt (x, y))
                    return testing::AssertionFailure() << "the header does not show \"" << name << "\"";
        return testing::AssertionSuccess();
    }

    BrennixAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editorWindow;
    brennix::ui::Editor* editor = nullptr;
};

// "(missing)" when the file does not parse or holds no such key, so a failed comparison says so.
juce::String storedSetting (const juce::File& file, const juce::String& key)
{
    const auto xml = juce::parseXML (file);
    if (xml != nullptr)
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == key)
                return value->getStringAttribute ("val");
    return "(missing)";
}
} // namespace

TEST (BrowseViewInEditor, DoubleClickLoadsClosesAndTheHeaderShowsTheName)
{
    EditorPage page;
    ASSERT_TRUE (page.view().isVisible());
    const auto row = page.rowNamed ("wobble lfo");
    ASSERT_GE (row, 0);
    for (int r = 0; r < row; ++r)
        page.view().keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    const auto p = page.rowAt (row, 200.0f);
    page.list().mouseDown (brennix::test::mouseAt (page.list(), p));
    // A press and a double-click with no release between them.
    page.list().mouseDoubleClick (brennix::test::mouseAt (page.list(), p, 2));
    // Pumping lets the editor switch panels and refresh its header.
    brennix::test::pumpMessages (120);

    EXPECT_EQ (page.editor->getActivePanel(), brennix::ui::Editor::Panel::Canvas);
    EXPECT_FALSE (page.view().isVisible());
    EXPECT_TRUE (holdsPreset (page.processor, "wobble_lfo.xml"));
    EXPECT_EQ (page.processor.getPresetName(), "wobble lfo");
    EXPECT_EQ (page.processor.getPresetSource(), "factory:wobble_lfo.xml");
    EXPECT_TRUE (page.headerShows ("wobble lfo"));
}

TEST (BrowseViewInEditor, AuditionChangesTheSoundButNotTheIdentityAndShowsItDirty)
{
    EditorPage page;
    brennix::test::pumpMessages (120);
    const auto name = page.processor.getPresetName();
    const auto source = page.processor.getPresetSource();
    ASSERT_TRUE (page.headerShows (name));

    const auto row = page.rowNamed ("reese classic");
    ASSERT_GE (row, 0);
    for (int r = 0; r < row; ++r)
        page.view().keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    // A click on the chip auditions the preset: the sound changes, the name and source stay, the
    // preset becomes dirty and the page stays open.
    brennix::test::click (page.list(), page.rowAt (row, 530.0f));
    EXPECT_EQ (page.view().getAuditionRow(), row);
    EXPECT_TRUE (holdsPreset (page.processor, "reese_classic.xml"));
    EXPECT_EQ (page.processor.getPresetName(), name);
    EXPECT_EQ (page.processor.getPresetSource(), source);
    EXPECT_TRUE (page.processor.presetDirty.load());
    EXPECT_EQ (page.editor->getActivePanel(), brennix::ui::Editor::Panel::Browser);
    brennix::test::pumpMessages (120);
    EXPECT_TRUE (page.headerShows (name + " *"));

    // Move the sound away, then the second click loads the preset again and ends the audition.
    auto* cutoff = page.processor.getParameterTree().getParameter ("filterCutoff");
    // The cutoff is moved to whichever end lies far from where it is, so the sound surely differs
    // from the preset.
    cutoff->setValueNotifyingHost (cutoff->getValue() < 0.5f ? 0.9f : 0.1f);
    ASSERT_FALSE (holdsPreset (page.processor, "reese_classic.xml"));
    // A second click on the same chip loads the preset again and ends the audition; the identity
    // is still not taken.
    brennix::test::click (page.list(), page.rowAt (row, 530.0f));
    EXPECT_EQ (page.view().getAuditionRow(), -1);
    EXPECT_TRUE (holdsPreset (page.processor, "reese_classic.xml"));
    EXPECT_TRUE (page.processor.presetDirty.load());
    EXPECT_EQ (page.processor.getPresetSource(), source);
}

namespace
{
// What an audition must not take away: every parameter, the macros, the identity and the
// dirty flag.
struct Sound
{
    // Captures the plain parameter values, the four macros as text, the preset identity and the
    // dirty flag.
    explicit Sound (BrennixAudioProcessor& p)
        : values (brennix::test::plainValues (p)), name (p.getPresetName()), source (p.getPresetSource()),
          dirty (p.presetDirty.load())
    {
        for (int i = 0; i < 4; ++i)
        {
            const auto macro = p.getMacro (i);
            macros.add (macro.name + " " + macro.destination + " " + juce::String (macro.depth));
        }
    }

    std::vector<float> values;
    juce::StringArray macros;
    juce::String name, source;
    bool dirty;
};

testing::AssertionResult sameSound (BrennixAudioProcessor& p, const Sound& expected)
{
    const Sound now (p);
    // Values are compared exactly, index by index, and a mismatch is named by the parameter at
    // that index.
    for (size_t i = 0; i < expected.values.size(); ++i)
        if (now.values[i] != expected.values[i])
            return testing::AssertionFailure() << p.getSynthParameter ((int) i)->getParameterID() << " is "
                                               << now.values[i] << ", was " << expected.values[i];
    if (now.macros != expected.macros)
        return testing::AssertionFailure() << "macros " << now.macros.joinIntoString (", ");
    if (now.name != expected.name || now.source != expected.source || now.dirty != expected.dirty)
        return testing::AssertionFailure() << "identity \"" << now.name << "\" " << now.source
                                           << (now.dirty ? " dirty" : " clean");
    return testing::AssertionSuccess();
}

// The user's own sound: a user preset's identity, an edited parameter and macro, dirty or clean.
void makeOwnSound (BrennixAudioProcessor& p, bool dirty)
{
    juce::ValueTree state ("PARAMS");
    juce::ValueTree macros ("MACROS");
    // One macro at index 1, so the macros differ from every factory default.
    macros.appendChild (juce::ValueTree ("MACRO", { { "index", 1 }, { "name", "SWELL" }, { "dest", "filterCutoff" },
                                                    { "depth", -0.25 } }),
                        nullptr);
    state.appendChild (macros, nullptr);
    p.readMacros (state);

    auto* cutoff = p.getParameterTree().getParameter ("filterCutoff");
    // An odd normalised value, unlikely to match any preset.
    cutoff->setValueNotifyingHost (0.3141f);
    p.setPresetInfo ("Mine", "user:/presets/Mine.xml");
    p.presetDirty = dirty;
}

// A new instance given the state this one reports now (a host's save, the standalone
// program's save at quit).
std::unique_ptr<BrennixAudioProcessor> restoredFromReport (BrennixAudioProcessor& p)
{
    // Round-trips the reported state through a fresh processor, as a host's save and reload would.
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    auto restored = std::make_unique<BrennixAudioProcessor>();
    restored->setStateInformation (chunk.getData(), (int) chunk.getSize());
    return restored;
}
} // namespace

TEST (BrowseViewInEditor, ClosingWithoutALoadPutsTheSoundFromBeforeTheAuditionsBack)
{
    using Panel = brennix::ui::Editor::Panel;
    struct Case
    {
        const char* name;
        bool dirty;
        void (*close) (EditorPage&);
        Panel after;
    };
    // Four ways to leave the page, alternating dirty and clean so both identities are checked.
    const Case cases[] = {
        { "Escape on the page", true, [] (EditorPage& p) { p.view().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); },
          Panel::Canvas },
        { "Escape on the editor", false, [] (EditorPage& p) { p.editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); },
          Panel::Canvas },
        { "another page opens", true, [] (EditorPage& p) { p.editor->setActivePanel (Panel::Matrix); }, Panel::Matrix },
        { "the editor closes", false,
          [] (EditorPage& p)
          {
              p.editorWindow.reset();
              p.editor = nullptr;
          },
          Panel::Canvas },
    };
    for (const auto& c : cases)
    {
        EditorPage page;
        makeOwnSound (page.processor, c.dirty);
        // The header is refreshed first, so it shows "Mine" before the auditions begin.
        page.editor->refreshPresetDisplay(); // as after the user preset's load
        const Sound before (page.processor);

        // Two auditions in a row; closing must still bring back the sound from before the first.
        for (const auto* preset : { "reese classic", "wobble lfo" })
        {
            const auto row = page.rowNamed (preset);
            ASSERT_GE (row, 0) << preset;
            page.selectRow (row);
            brennix::test::click (page.list(), page.rowAt (row, 530.0f));
        }
        ASSERT_TRUE (holdsPreset (page.processor, "wobble_lfo.xml")) << c.name << ": the last audition plays";
        // While the audition plays, the reported state is already the sound from before it.
        EXPECT_TRUE (sameSound (*restoredFromReport (page.processor), before))
            << c.name << ": a save during the audition stores the sound closing the page brings back";

        c.close (page);
        brennix::test::pumpMessages (120);
        EXPECT_TRUE (sameSound (page.processor, before)) << c.name;
        EXPECT_TRUE (sameSound (*restoredFromReport (page.processor), before)) << c.name;
        // When the editor itself is closed, there is no panel or header left to check.
        if (page.editor != nullptr)
        {
            EXPECT_EQ (page.editor->getActivePanel(), c.after) << c.name;
            EXPECT_EQ (page.view().getAuditionRow(), -1) << c.name;
            EXPECT_TRUE (page.headerShows (c.dirty ? "Mine *" : "Mine")) << c.name;

            // The next visit starts afresh: closing it again changes nothing.
            page.editor->setActivePanel (Panel::Browser);
            page.editor->setActivePanel (Panel::Canvas);
            EXPECT_TRUE (sameSound (page.processor, before)) << c.name;
        }
    }
}

TEST (BrowseViewInEditor, ALoadAfterAnAuditionKeepsTheLoadedPreset)
{
    struct Case
    {
        const char* name;
        void (*load) (EditorPage&, int row);
    };
    // Three ways to load the selected row after auditioning another one.
    const Case cases[] = {
        { "LOAD", [] (EditorPage& p, int)
          {
              dynamic_cast<juce::Button&> (*p.view().findChildWithID ("body")->findChildWithID ("detail")->findChildWithID ("load")).triggerClick();
          } },
        { "Return", [] (EditorPage& p, int) { p.view().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); } },
        { "double-click", [] (EditorPage& p, int row)
          {
              const auto at = p.rowAt (row, 200.0f);
              p.list().mouseDown (brennix::test::mouseAt (p.list(), at));
              p.list().mouseDoubleClick (brennix::test::mouseAt (p.list(), at, 2));
          } },
    };
    for (const auto& c : cases)
    {
        EditorPage page;
        makeOwnSound (page.processor, true);

        const auto auditioned = page.rowNamed ("reese classic");
        const auto loaded = page.rowNamed ("wobble lfo");
        ASSERT_GE (auditioned, 0);
        // The loaded row lies below the auditioned one, so selectRow can reach it by moving down.
        ASSERT_GT (loaded, auditioned);
        page.selectRow (auditioned);
        brennix::test::click (page.list(), page.rowAt (auditioned, 530.0f));
        page.selectRow (loaded);

        c.load (page, loaded);
        brennix::test::pumpMessages (120);
        ASSERT_EQ (page.editor->getActivePanel(), brennix::ui::Editor::Panel::Canvas) << c.name;
        const auto expectLoaded = [&page, &c]
        {
            EXPECT_TRUE (holdsPreset (page.processor, "wobble_lfo.xml")) << c.name;
            EXPECT_EQ (page.processor.getPresetName(), "wobble lfo") << c.name;
            EXPECT_EQ (page.processor.getPresetSource(), "factory:wobble_lfo.xml") << c.name;
            // A load makes the preset clean and takes its identity, unlike an audition.
            EXPECT_FALSE (page.processor.presetDirty.load()) << c.name;
            const auto saved = restoredFromReport (page.processor);
            EXPECT_TRUE (holdsPreset (*saved, "wobble_lfo.xml")) << c.name << ": a save stores the loaded preset";
            EXPECT_EQ (saved->getPresetName(), "wobble lfo") << c.name;
            EXPECT_FALSE (saved->presetDirty.load()) << c.name;
        };
        expectLoaded();

        // The audition before the load is over: the next visit leaves the sound alone.
        page.editor->setActivePanel (brennix::ui::Editor::Panel::Browser);
        // A later visit closed with Escape must not restore the sound from before the earlier
        // audition.
        page.view().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        expectLoaded();
    }
}

TEST (BrowseViewInEditor, FavouritesAndDisplayScaleShareTheSettingsFile)
{
    EditorPage page;
    const auto file = page.editor->getSettings().getFile();
    // The tests run with XDG_CONFIG_HOME set, so the settings file lands in the test's own folder.
    const auto home = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}));
    ASSERT_TRUE (home.isDirectory()) << "the tests run with a settings folder of their own";
    ASSERT_TRUE (file.isAChildOf (home)) << file.getFullPathName();

    const auto key = BrowseView::favouriteKey (page.view().getDetailEntry()->xml);
    page.star().triggerClick();
    brennix::test::pumpMessages (10);
    page.editor->setDisplayScale (1.25f);
    // The favourite is stored as "1" and the display scale as "1.25", in the same file.
    EXPECT_EQ (storedSetting (file, key), "1");
    EXPECT_EQ (storedSetting (file, "displayScale"), "1.25");

    page.star().triggerClick();
    brennix::test::pumpMessages (10);
    EXPECT_EQ (storedSetting (file, key), "0") << "cleared, the key stays";
    EXPECT_EQ (storedSetting (file, "displayScale"), "1.25");
    // A later save of the display scale leaves the cleared favourite at "0".
    page.editor->setDisplayScale (1.0f);
    EXPECT_EQ (storedSetting (file, key), "0");

    // A new editor reads the flag back.
    page.star().triggerClick();
    brennix::test::pumpMessages (10);
    EditorPage second;
    EXPECT_TRUE (second.view().isFavouriteShown());
    second.star().triggerClick();
    brennix::test::pumpMessages (10);
    EXPECT_EQ (storedSetting (file, key), "0");
}

//==============================================================================
namespace
{
// A press and release delivered through the window, as the framework's focus rules see it.
void clickThroughWindow (juce::Component& window, juce::Point<float> position)
{
    // Events sent through the peer pass the framework's focus handling, which calling mouseDown
    // directly skips.
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                            juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, now);
    // The release comes 20 ms after the press.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            now + 20);
    brennix::test::pumpMessages (30);
}
} // namespace

TEST (BrowseViewOnDisplay, AClickOnARowGivesTheKeysBackToThePage)
{
    Page page;
    page.watchCallbacks();
    // The page becomes its own desktop window so that real focus changes can happen.
    page.view.addToDesktop (0);
    page.view.setVisible (true);
    // The window must hold the display's input focus before any component can.
    page.view.toFront (true);
    // Waits up to fifty rounds of pumping for the window to take focus.
    for (int i = 0; i < 50 && ! page.view.getPeer()->isFocused(); ++i)
        brennix::test::pumpMessages (20);
    ASSERT_TRUE (page.view.getPeer()->isFocused());

    // List point (300, 46) lies in the search box.
    clickThroughWindow (page.view, { listX + 300.0f, 46.0f });
    ASSERT_TRUE (page.searchBox().hasKeyboardFocus (false)) << "the search box takes a click";

    // Row 2's middle: 84 + 2 x 96 + 48 = 324, in view coordinates.
    clickThroughWindow (page.view, { listX + 200.0f, 84.0f + 96.0f * 2.0f + 48.0f });
    EXPECT_EQ (page.view.getSelectedRow(), 2);
    EXPECT_TRUE (page.view.hasKeyboardFocus (false)) << "the cursor keys reach the page";

    // Sidebar row 3 is at 84 + 3 x 44 + 20 = 236, so the selected category becomes 3.
    clickThroughWindow (page.view, { 100.0f, 84.0f + 44.0f * 3.0f + 20.0f });
    EXPECT_EQ (page.view.getSelectedCategory(), 3);
    EXPECT_TRUE (page.view.hasKeyboardFocus (false));
    page.view.removeFromDesktop();
}

TEST (BrowseView, EscapeAndReturnPassFromTheSearchBoxToThePage)
{
    Page page;
    // The search box leaves Escape and Return untaken, so they reach the page.
    EXPECT_FALSE (page.searchBox().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (page.searchBox().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
}

TEST (BrowseView, TheSearchBoxFollowsATheme)
{
    Page page;
    auto& box = page.searchBox();
    // Any built-in theme other than the default, to see the box follow it.
    const auto& other = brennix::ui::builtinThemes()[1];
    ASSERT_NE (juce::String (other.id), juce::String (brennix::ui::defaultBuiltinTheme().id));

    brennix::ui::applyBuiltinTheme (other);
    brennix::ui::applyThemeToTree (page.view);
    const auto background = box.findColour (juce::TextEditor::backgroundColourId);
    const auto highlight = box.findColour (juce::TextEditor::highlightColourId);
    const auto surface = brennix::ui::ThemePalette::bgSurface;
    const auto accent = brennix::ui::ThemePalette::accentPrimary;
    // The default theme is restored before the checks run, so later tests start on it whatever the
    // results.
    brennix::ui::applyBuiltinTheme (brennix::ui::defaultBuiltinTheme());
    brennix::ui::applyThemeToTree (page.view);

    EXPECT_EQ (background, surface);
    EXPECT_EQ (highlight, accent.withAlpha (0.3f));
    // After the restore, the box's highlight must have changed back.
    EXPECT_NE (highlight, box.findColour (juce::TextEditor::highlightColourId)) << "the themes differ in accent";
}

TEST (BrowseView, TheSelectedRowIsTintedWithTheThemesAccent)
{
    Page page;
    for (const auto* id : { "ferrowEraDay", "saveIconSticker", "vaporDaydream", "dark" })
    {
        ASSERT_TRUE (brennix::ui::applyBuiltinThemeById (id));
        using P = brennix::ui::ThemePalette;
        // The tint the selected row should show: the ground colour with the accent laid over it at
        // the lime overlay's alpha.
        const auto tint = P::bgGround.overlaidWith (P::accentPrimary.withAlpha (P::overlayLime.getAlpha()));

        // Row 0 is selected; (30, 90) lies inside it, clear of its texts and outline.
        const auto shown = brennix::test::snapshot (page.list()).getPixelAt (30, 90);
        const auto off = std::max ({ std::abs (shown.getRed() - tint.getRed()), std::abs (shown.getGreen() - tint.getGreen()),
                                     std::abs (shown.getBlue() - tint.getBlue()) });
        // Two levels per channel allow for rounding in the blend.
        EXPECT_LE (off, 2) << id << ": " << shown.toDisplayString (false) << " for " << tint.toDisplayString (false);
    }
}
