/*
 * Tests how the editor loads, steps through and names presets. It covers the header's previous and
 * next buttons, the position restored from a stored factory source, the " *" marker for unsaved
 * edits, renaming, loads from the browser, and loadFactoryEntry's refusal of entries that yield no
 * preset. Positions are 1-based, so position p is entries[p - 1]. The fixture keeps a Catalogue
 * and its entries to compare names and "factory:" sources against.
 */
#include "EditorTestAids.h"

#include "processor/PresetCatalogue.h"
#include "support/ParameterRig.h"

namespace
{
using namespace brennix::test;
using Panel = brennix::ui::Editor::Panel;

struct EditorPresets : EditorFixture
{
    brennix::presets::Catalogue catalogue;
    // Declared after catalogue, so catalogue is already built when its entries are taken.
    std::vector<const brennix::presets::Catalogue::Entry*> entries = catalogue.allEntries();

    float plain (const char* id) { return brennix::test::getParameter (*processor, id); }
};

TEST_F (EditorPresets, PreviousAndNextStepThroughTheCatalogueAndStopAtTheEnds)
{
    ASSERT_GE (entries.size(), 3u);
    const auto count = (int) entries.size();
    auto& e = open();
    auto& header = e.getHeader();

    EXPECT_EQ (header.getPresetCount(), count);

    struct Step
    {
        const char* name;
        void (*act) (brennix::ui::Header&);
        int position;
    };
    const auto previous = [] (brennix::ui::Header& h) { h.onPreviousPreset(); };
    const auto next = [] (brennix::ui::Header& h) { h.onNextPreset(); };

    // The steps start from position 1, so the first step tests previous at the lower end.
    e.loadFactoryPresetAt (1);
    const Step steps[] = {
        { "previous at the first loads the first again", previous, 1 },
        { "next", next, 2 },
        { "next", next, 3 },
        { "previous", previous, 2 },
    };
    // The steps build on each other: 1 stays 1, then 2, 3, and back to 2. Each load leaves the
    // preset clean.
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        s.act (header);
        EXPECT_EQ (e.getCurrentPresetIndex(), s.position);
        EXPECT_EQ (header.getPresetIndex(), s.position);
        const auto* entry = entries[(size_t) s.position - 1];
        EXPECT_EQ (processor->getPresetSource(), "factory:" + entry->xml);
        EXPECT_EQ (processor->getPresetName(), entry->displayName);
        EXPECT_EQ (header.getPresetName(), entry->displayName);
        EXPECT_FALSE (processor->presetDirty.load());
    }

    // Positions out of range clamp to the ends: count + 5 loads the last entry and -4 loads the
    // first.
    e.loadFactoryPresetAt (count + 5);
    EXPECT_EQ (e.getCurrentPresetIndex(), count);
    header.onNextPreset();
    EXPECT_EQ (e.getCurrentPresetIndex(), count) << "no wrap-around";
    EXPECT_EQ (processor->getPresetSource(), "factory:" + entries.back()->xml);

    e.loadFactoryPresetAt (-4);
    EXPECT_EQ (e.getCurrentPresetIndex(), 1);
}

TEST_F (EditorPresets, AFactoryIdSelectsItsPositionAndShowsAStarWhenDirty)
{
    ASSERT_GE (entries.size(), 3u);
    const auto* third = entries[2];

    for (const auto dirty : { false, true })
    {
        SCOPED_TRACE (dirty ? "dirty" : "clean");
        // An empty name is passed in, so the header must take its name from the catalogue entry
        // that the source points to.
        processor->setPresetInfo ({}, "factory:" + third->xml);
        processor->presetDirty = dirty;

        auto& e = open();
        EXPECT_EQ (e.getCurrentPresetIndex(), 3);
        EXPECT_EQ (e.getHeader().getPresetIndex(), 3);
        EXPECT_EQ (e.getHeader().getPresetName(), third->displayName + (dirty ? " *" : ""));
        // Closes the editor so the next round opens a fresh one, which reads the new source and
        // flag.
        editor.reset();
    }

    // A source that names no factory preset keeps position 1.
    processor->setPresetInfo ("Mine", "user:/tmp/mine.xml");
    processor->presetDirty = false;
    auto& e = open();
    EXPECT_EQ (e.getCurrentPresetIndex(), 1);
    EXPECT_EQ (e.getHeader().getPresetName(), "Mine");
}

TEST_F (EditorPresets, TheDirtyFlagReachesTheHeaderWithinOneTick)
{
    auto& e = open();
    e.loadFactoryPresetAt (2);
    const auto name = entries[1]->displayName;
    ASSERT_EQ (e.getHeader().getPresetName(), name);

    // A parameter change marks the preset dirty, and the header shows it on its next timer tick
    // rather than at once.
    processor->getParameterTree().getParameter ("drive")->setValueNotifyingHost (0.9f);
    ASSERT_TRUE (processor->presetDirty.load());
    // One tick is 50 ms; a loaded machine may run it late, so wait up to two seconds.
    for (int i = 0; i < 40 && e.getHeader().getPresetName() != name + " *"; ++i)
        pumpMessages (50);
    EXPECT_EQ (e.getHeader().getPresetName(), name + " *");

    // Reloading clears the dirty flag, and the star goes at once, with no tick needed.
    e.loadFactoryPresetAt (2);
    EXPECT_EQ (e.getHeader().getPresetName(), name);
}

TEST_F (EditorPresets, RenamingAModifiedPresetNeverStoresTheUnsavedMarker)
{
    auto& e = open();
    e.loadFactoryPresetAt (2);
    const auto name = entries[1]->displayName;
    processor->getParameterTree().getParameter ("drive")->setValueNotifyingHost (0.9f);
    // Updates the header at once instead of waiting for a tick.
    e.refreshPresetDisplay();
    ASSERT_EQ (e.getHeader().getPresetName(), name + " *");

    struct Step
    {
        const char* what;
        const char* typed; // null: the text as the field opened with it
        int key;
        juce::String stored;
    };
    // The steps build on each other. Escape keeps the old name, Return with the text unchanged
    // stores it without the star, then a new name is stored and committed again.
    const Step steps[] = {
        { "cancelled", nullptr, juce::KeyPress::escapeKey, name },
        { "committed as opened", nullptr, juce::KeyPress::returnKey, name },
        { "committed with a new name", "Night Bass", juce::KeyPress::returnKey, "Night Bass" },
        { "committed again", nullptr, juce::KeyPress::returnKey, "Night Bass" },
    };
    auto& strip = e.getHeader().presetStrip;
    for (const auto& s : steps)
    {
        const auto at = strip.getNameArea().getCentre().toFloat();
        // A click on the name area opens the rename field.
        strip.mouseDown (mouseAt (strip, at));
        auto* field = strip.getRenameEditor();
        ASSERT_NE (field, nullptr) << s.what;
        EXPECT_FALSE (field->getText().contains ("*")) << s.what << ": the field opens with \"" << field->getText() << "\"";
        if (s.typed != nullptr)
            field->setText (s.typed, false);
        field->keyPressed (juce::KeyPress (s.key));
        pumpMessages (50);

        EXPECT_EQ (processor->getPresetName(), s.stored) << s.what;
        EXPECT_TRUE (processor->presetDirty.load()) << s.what << ": a rename keeps the sound unsaved";
        EXPECT_EQ (e.getHeader().getPresetName(), s.stored + " *") << s.what;
    }
}

TEST_F (EditorPresets, TheBrowsersLoadNamesThePresetAndSelectsItsPosition)
{
    auto& e = open();
    const auto* entry = entries[4];
    ASSERT_TRUE (e.getBrowseView().onPresetLoaded);
    e.getBrowseView().onPresetLoaded (entry->xml);

    EXPECT_EQ (e.getCurrentPresetIndex(), 5);
    EXPECT_EQ (processor->getPresetName(), entry->displayName);
    EXPECT_EQ (processor->getPresetSource(), "factory:" + entry->xml);
    EXPECT_EQ (e.getHeader().getPresetName(), entry->displayName);

    // A file that is not in the catalogue is still recorded as the source, but the position stays
    // where it was.
    e.getBrowseView().onPresetLoaded ("not_in_the_catalogue.xml");
    EXPECT_EQ (e.getCurrentPresetIndex(), 5) << "unchanged";
    EXPECT_EQ (processor->getPresetSource(), "factory:not_in_the_catalogue.xml");
}

TEST_F (EditorPresets, AnEntryWhoseFileIsMissingOrNoPresetChangesNothing)
{
    processor->setPresetInfo ("Before", "user:/tmp/before.xml");
    processor->getParameterTree().getParameter ("drive")->setValueNotifyingHost (0.3f);
    processor->presetDirty = true;
    const auto drive = plain ("drive");

    brennix::presets::Catalogue::Entry entry;
    entry.xml = "reese_classic.xml";
    entry.displayName = "Reese Classic";
    entry.available = true;

    struct Case
    {
        const char* name;
        brennix::ui::PresetXmlLoader load;
    };
    // Three ways a loader can fail: no XML at all, XML whose root is not a preset, and no loader.
    // Each must leave the name, source, dirty flag and drive untouched.
    const Case cases[] = {
        { "missing", [] (const juce::String&) { return std::unique_ptr<juce::XmlElement>(); } },
        { "not a preset", [] (const juce::String&) { return juce::parseXML ("<presetManifest/>"); } },
        { "no loader", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FALSE (brennix::ui::loadFactoryEntry (*processor, entry, c.load));
        EXPECT_EQ (processor->getPresetName(), "Before");
        EXPECT_EQ (processor->getPresetSource(), "user:/tmp/before.xml");
        EXPECT_TRUE (processor->presetDirty.load());
        EXPECT_EQ (plain ("drive"), drive);
    }

    // With the embedded loader the entry loads, takes its display name and factory source, and
    // clears the dirty flag.
    const auto embedded = [] (const juce::String& name) { return brennix::presets::loadEmbeddedPresetXml (name); };
    EXPECT_TRUE (brennix::ui::loadFactoryEntry (*processor, entry, embedded));
    EXPECT_EQ (processor->getPresetName(), "Reese Classic");
    EXPECT_EQ (processor->getPresetSource(), "factory:reese_classic.xml");
    EXPECT_FALSE (processor->presetDirty.load());
}
} // namespace
