/*
 * Tests how preset names are bounded to 200 characters on every route into the editor. The routes
 * are the header strip's setter and painting, its rename field by paste and by typing, a preset
 * file's displayName or file name, a restored state chunk, and the save-as dialog. A dirty name
 * reads back with " *" after the kept text. nameCases puts names around the bound, including
 * multi-byte characters that end exactly at character 200, so the cut must count characters, not
 * bytes. StripWithName drives a standalone strip, while the editor fixtures open a whole editor,
 * and the save-as case needs a display.
 */
#include "EditorTestAids.h"
#include "HeaderFooterTestAids.h"

#include "editor/PresetNavStrip.h"
#include "editor/SettingsStore.h"
#include "support/TextFit.h"

#include <vector>

// Preset names of any length: what the header shows of them, and how long a name the
// editor keeps from a file, a state, the rename field and the save-as field.
namespace
{
using namespace brennix::test;
using brennix::ui::widgets::PresetNavStrip;

// The fragment is decoded from UTF-8 before repeating, so multi-byte text repeats as whole
// characters.
juce::String repeated (const char* utf8, int times)
{
    return juce::String::repeatedString (juce::String::fromUTF8 (utf8), times);
}

// name is what the code under test is given; kept is what every route must end up holding.
struct NameCase
{
    const char* what;
    juce::String name;
    juce::String kept;
};

// With a bound of 200, a 244-character name keeps its first 200 characters. Names whose 200th
// character takes two or four bytes keep that character whole and drop only the trailing z.
std::vector<NameCase> nameCases()
{
    const auto e = "\xc3\xa9";             // é, two bytes
    const auto keys = "\xf0\x9f\x8e\xb9";  // a musical keyboard, four bytes
    return {
        { "a short name", "Glass Reese", "Glass Reese" },
        { "a name exactly at the bound", repeated ("a", 200), repeated ("a", 200) },
        { "a name of 244 characters", repeated ("b", 244), repeated ("b", 200) },
        { "a two-byte character at the cut", repeated ("c", 199) + juce::String::fromUTF8 (e) + "z",
          repeated ("c", 199) + juce::String::fromUTF8 (e) },
        { "a four-byte character at the cut", repeated ("d", 199) + juce::String::fromUTF8 (keys) + "z",
          repeated ("d", 199) + juce::String::fromUTF8 (keys) },
    };
}

// A strip on its own, sized and shown so it can paint and open its rename field; renames collects
// every name passed to onRename, so a test can see what was committed.
struct StripWithName : ::testing::Test
{
    PresetNavStrip strip;
    juce::StringArray renames;

    StripWithName()
    {
        strip.setBounds (0, 0, 420, 82);
        strip.setVisible (true);
        strip.setPresetName ("Glass Reese");
        strip.onRename = [this] (const juce::String& name) { renames.add (name); };
    }

    juce::TextEditor& openRenameField()
    {
        const juce::Point<float> at (60.0f, 40.0f);
        // A left-button press at this point is expected to open the rename field, as the check
        // below requires.
        strip.mouseDown (mouseEventFor (strip, at, leftButton(), at));
        // The field takes its first text through a posted update: a user types after it.
        pumpMessages (20);
        EXPECT_NE (strip.getRenameEditor(), nullptr);
        return *strip.getRenameEditor();
    }

    // The glyphs the strip itself draws (its arrows and BROWSE chip paint on their own).
    std::vector<textfit::DrawnGlyph> drawnGlyphs()
    {
        // A transparent image of the strip's size; the recorder draws into it while keeping each
        // glyph with its bounds.
        juce::Image image (juce::Image::ARGB, strip.getWidth(), strip.getHeight(), true);
        textfit::GlyphRecorder recorder (image);
        {
            juce::Graphics g (recorder);
            // The Graphics lives in its own block so it is destroyed, and drawing finished, before
            // the recorded glyphs are returned.
            strip.paint (g);
        }
        return recorder.glyphs;
    }
};

struct LongPresetNames : EditorFixture
{
};

// The save-as dialog is a window of its own.
struct LongPresetNamesOnDisplay : EditorFixture
{
};
} // namespace

TEST_F (StripWithName, TheUnsavedMarkAndTheCounterShowWhateverTheNameLength)
{
    struct Case
    {
        const char* what;
        juce::String name;
        bool modified;
        bool nameCut;
    };
    const Case cases[] = {
        { "a short unsaved name", "Glass Reese", true, false },
        { "a 244-character unsaved name", repeated ("Long pad ", 27) + "x", true, true },
        { "a 244-character saved name", repeated ("Long pad ", 27) + "x", false, true },
        { "a 244-character name without spaces", repeated ("W", 244), true, true },
    };

    // Position 7 of 68 is drawn as 07/68, which the counter check matches at the end of the drawn
    // text.
    strip.setPresetPosition (7, 68);
    // Grown by half a unit so glyphs whose edges fall on fractional coordinates at the area's
    // border still count as inside.
    const auto area = strip.getNameArea().toFloat().expanded (0.5f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        strip.setPresetName (c.name, c.modified);
        const auto glyphs = drawnGlyphs();
        const auto text = textfit::textOf (glyphs);

        EXPECT_TRUE (text.endsWith ("07/68")) << "the counter is drawn whole: " << text;
        EXPECT_EQ (text.contains ("..."), c.nameCut) << "the name gives way: " << text;
        EXPECT_EQ (text.containsChar ('*'), c.modified) << text;

        // Name, mark and counter stay inside the name area, one after the other.
        float right = area.getX();
        // right tracks the furthest right edge so far; each glyph may start at most one unit left
        // of it, which allows kerning but not overlap.
        for (const auto& glyph : glyphs)
        {
            EXPECT_TRUE (area.contains (glyph.bounds)) << glyph.bounds.toString() << " in " << text;
            EXPECT_GE (glyph.bounds.getX(), right - 1.0f) << "glyphs overlap in " << text;
            right = juce::jmax (right, glyph.bounds.getRight());
        }
    }
}

TEST_F (StripWithName, KeepsABoundedNameHoweverLongTheNameItIsGiven)
{
    // Every paint measures the name the strip holds.
    strip.setPresetName (repeated ("n", 20 * 1000 * 1000), true);
    // Twenty million characters go in, 200 are kept, and the dirty flag adds " *" after them in
    // what getPresetName returns.
    EXPECT_EQ (strip.getPresetName(), repeated ("n", 200) + " *");
}

TEST_F (StripWithName, TypingOrPastingANameStopsAtTheBound)
{
    for (const auto& c : nameCases())
    {
        SCOPED_TRACE (c.what);
        // The field is opened afresh for each route: Escape drops the pasted attempt without
        // committing, and Return commits the typed one.
        auto& pasted = openRenameField();
        pasted.selectAll();
        pasted.insertTextAtCaret (c.name);
        EXPECT_EQ (pasted.getText(), c.kept) << "pasted";
        pressKey (pasted, juce::KeyPress (juce::KeyPress::escapeKey));
        // Messages are pumped so the closed field is gone before the next open.
        pumpMessages (100);

        auto& typed = openRenameField();
        typed.selectAll();
        typeText (typed, c.name);
        EXPECT_EQ (typed.getText(), c.kept) << "typed";
        pressKey (typed, juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages (100);

        ASSERT_FALSE (renames.isEmpty());
        // Only the typed attempt is committed, so the last rename and the strip's name are both
        // the bounded text.
        EXPECT_EQ (renames.strings.getLast(), c.kept) << "committed";
        EXPECT_EQ (strip.getPresetName(), c.kept);
    }
}

TEST_F (LongPresetNames, ANameFromAFileIsBounded)
{
    auto& e = open();
    // One state is reused; each case only changes its displayName before writing the same file.
    const auto state = processor->getStateXml();

    for (const auto& c : nameCases())
    {
        SCOPED_TRACE (c.what);
        state->setAttribute ("displayName", c.name);
        const auto file = folder.root.getChildFile ("named.xml");
        ASSERT_TRUE (file.replaceWithText (state->toString()));
        ASSERT_TRUE (e.applyPresetFile (file));
        EXPECT_EQ (processor->getPresetName(), c.kept);
        EXPECT_EQ (e.getHeader().getPresetName(), c.kept);
    }

    // Without a displayName the file name is the name; a file name can be longer too.
    state->removeAttribute ("displayName");
    // 230 f's plus ".xml": with no displayName the name comes from the file name without its
    // extension, cut to 200 characters.
    const auto longFile = folder.root.getChildFile (repeated ("f", 230) + ".xml");
    ASSERT_TRUE (longFile.replaceWithText (state->toString()));
    ASSERT_TRUE (e.applyPresetFile (longFile));
    EXPECT_EQ (processor->getPresetName(), repeated ("f", 200));
}

TEST_F (LongPresetNames, AHugeNameInAStateReachesTheHeaderBounded)
{
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);
    // The chunk is unpacked so UISTATE can get a name far past the bound, then repacked and
    // restored before the editor opens.
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    auto* ui = xml->getChildByName ("UISTATE");
    ui->setAttribute ("presetName", repeated ("n", 20 * 1000 * 1000));
    ui->setAttribute ("presetDirty", true);
    chunk.reset();
    juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());

    // The strip measures the name it holds at every paint; it holds the bounded one.
    auto& e = open();
    // The state was restored dirty, so the header holds the 200 kept characters followed by the
    // unsaved mark.
    EXPECT_EQ (e.getHeader().getPresetName(), repeated ("n", 200) + " *");
}

TEST_F (LongPresetNamesOnDisplay, TheSaveAsFieldStopsAtTheBound)
{
    ASSERT_TRUE (hasDisplay());
    auto& e = open();
    const auto userFolder = brennix::ui::SettingsStore::getUserPresetFolder();

    for (const auto& c : nameCases())
    {
        SCOPED_TRACE (c.what);
        // Passing true leads to the save-as dialog, which must exist straight after.
        e.saveCurrentPreset (true);
        auto* dialog = e.getSaveDialog();
        ASSERT_NE (dialog, nullptr);
        // Pumped so the field has its first text before the test replaces it.
        pumpMessages (20);
        auto* field = dialog->getTextEditor ("name");
        field->selectAll();
        field->insertTextAtCaret (c.name);
        EXPECT_EQ (field->getText(), c.kept);

        // Ending the modal state with 1 accepts the dialog, which names the preset and writes its
        // file.
        dialog->exitModalState (1);
        pumpMessages (100);
        EXPECT_EQ (processor->getPresetName(), c.kept);

        // The file is found under the name safePresetFileName gives the kept name, and its
        // displayName must still be the kept name unchanged.
        const auto file = userFolder.getChildFile (brennix::ui::safePresetFileName (c.kept) + ".xml");
        const auto saved = juce::parseXML (file);
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getStringAttribute ("displayName"), c.kept);
    }
}
