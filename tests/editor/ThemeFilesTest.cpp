/*
 * Tests how theme colours are read from JSON, how the themes folder gets its template file, and
 * how an imported theme file is stored and restored by the editor. The helpers work on the
 * process-wide ThemePalette. palette snapshots every entry, darkOf looks up an entry's colour in
 * the default built-in theme's table, and darkWith applies dark and then overrides named entries
 * to build an expected palette. Because the palette is global, each test resets it before building
 * its expectations and leaves it on dark.
 */
#include "EditorTestAids.h"

#include "editor/LocalFiles.h"
#include "editor/SettingsStore.h"
#include "support/FileSizeLimit.h"
#include "uicore/ThemePalette.h"

#include <sys/stat.h>

#include <functional>

namespace
{
using namespace brennix::test;
using brennix::ui::ThemePalette;

juce::Colour darkOf (const char* entryName)
{
    // themableEntries gives the order of the theme table's colours, so the index found here
    // selects the matching colour. The table stores RGB only, so alpha is forced to opaque.
    const auto& order = ThemePalette::themableEntries();
    for (size_t i = 0; i < order.size(); ++i)
        if (juce::String (ThemePalette::entryName (order[i])) == entryName)
            return juce::Colour (0xff000000u | brennix::ui::defaultBuiltinTheme().colours[i]);
    // An unknown entry name fails the test and returns a default colour.
    ADD_FAILURE() << entryName;
    return {};
}

std::vector<juce::Colour> palette()
{
    std::vector<juce::Colour> colours;
    for (int i = 0; i < ThemePalette::numEntries; ++i)
        colours.push_back (*ThemePalette::entry (i));
    return colours;
}

// The palette with "dark" applied, then the given entries changed.
std::vector<juce::Colour> darkWith (std::initializer_list<std::pair<const char*, juce::Colour>> changes)
{
    // This changes the global palette as a side effect, so callers that need another start must
    // apply it again afterwards.
    brennix::ui::applyBuiltinThemeById ("dark");
    for (const auto& [name, colour] : changes)
        *ThemePalette::entryNamed (name) = colour;
    return palette();
}

using ThemeFiles = ThemeChangingFixture;
} // namespace

TEST (ThemeJson, FixturesGiveTheirPalettes)
{
    struct Case
    {
        const char* name;
        juce::String json;
        bool applies;
        std::vector<juce::Colour> expected; // empty: the palette stays as it was
    };

    // A start that is not "dark", so that a fixture that applies shows it.
    const auto start = [] { brennix::ui::applyBuiltinThemeById ("velvetReactor"); return palette(); };
    // The velvetReactor palette, which any input that is not an object must leave untouched.
    const auto velvet = start();

    // Each applying case expects dark with only the listed entries changed. Keys that are absent
    // keep dark. A group given as a string is ignored. The number 123456 gives the colour
    // 0x123456. Eight digits carry alpha. Three digits change nothing. Spaces around a value are
    // trimmed.
    const Case cases[] = {
        { "empty object", "{}", true, darkWith ({}) },
        { "the template", brennix::ui::themeTemplateText(), true, darkWith ({}) },
        { "accent only", R"({"accent":{"primary":"#FF0000"}})", true,
          darkWith ({ { "accent.primary", juce::Colour (0xffff0000) } }) },
        { "a group as text", R"({"bg":"#000000","text":{"primary":"#123456"}})", true,
          darkWith ({ { "text.primary", juce::Colour (0xff123456) } }) },
        { "a number", R"({"bg":{"ground":123456}})", true, darkWith ({ { "bg.ground", juce::Colour (0xff123456) } }) },
        { "8 digits with alpha", R"({"bg":{"ground":"#80FF0000"}})", true,
          darkWith ({ { "bg.ground", juce::Colour (0x80ff0000) } }) },
        { "3 digits", R"({"bg":{"ground":"F00"}})", true, darkWith ({}) },
        { "spaces around", R"({"source":{"lfo1":"  #00ff00  "}})", true,
          darkWith ({ { "source.lfo1", juce::Colour (0xff00ff00) } }) },
        { "an array", "[1, 2, 3]", false, {} },
        { "invalid", "{ not json", false, {} },
        { "a bare number", "42", false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Reset to velvetReactor before each case, so a case that applies shows up as a move to
        // dark.
        start();
        juce::String error;
        EXPECT_EQ (brennix::ui::applyThemeJson (juce::JSON::parse (c.json), &error), c.applies);
        if (c.applies)
        {
            EXPECT_TRUE (error.isEmpty());
            EXPECT_EQ (palette(), c.expected);
        }
        else
        {
            // Arrays, unparsable text and bare numbers are all rejected with the same message.
            EXPECT_EQ (error, "Theme JSON must be an object.");
            EXPECT_EQ (palette(), velvet) << "the palette is not touched";
        }
    }

    // Overriding accent.primary must not have changed control.value in the dark theme's own table.
    EXPECT_EQ (darkOf ("control.value"), juce::Colour (0xffc8f500)) << "nothing derived from the accent";
    // Leaves the global palette on dark for the tests that follow.
    brennix::ui::applyBuiltinThemeById ("dark");
}

TEST (ThemeJson, TheTemplateHoldsEveryKeyWithTheDarkColours)
{
    const auto text = brennix::ui::themeTemplateText();
    // The exact length and line count pin the template text, so adding or reformatting a key
    // changes these numbers.
    EXPECT_EQ (text.length(), 815);
    const auto lines = juce::StringArray::fromLines (text);
    ASSERT_EQ (lines.size(), 10);
    EXPECT_EQ (lines[0], "{");
    EXPECT_EQ (lines[1], "  \"name\": \"Custom\",");
    EXPECT_TRUE (lines[2].startsWith ("  \"bg\": { \"ground\": \"#0b0b0a\", "));
    EXPECT_TRUE (lines[8].endsWith ("\"value\": \"#c8f500\" }"));
    EXPECT_EQ (lines[9], "}");
}

TEST_F (ThemeFiles, TheTemplateIsWrittenWheneverItIsMissingAndAFailedWriteSaysWhy)
{
    const auto themes = brennix::ui::SettingsStore::getThemesFolder();
    const auto file = themes.getChildFile ("custom-theme-template.json");
    // Counts every entry in the themes folder, so a leftover partial copy would show up here.
    const auto names = [&themes] { return themes.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(); };

    struct Case
    {
        const char* when;
        std::function<void()> before;
        bool diskFull, written;
        juce::int64 size;
    };
    // The cases run in order and share the folder. The full-disk case deletes the file so that a
    // write is needed and fails, and the next case finds it missing and writes it. An edited file
    // stays at 2 bytes, because only a missing template is written.
    const Case cases[] = {
        { "a fresh folder", [] {}, false, true, 824 },
        { "a full disk", [&] { file.deleteFile(); }, true, false, 0 },
        { "space returned", [] {}, false, true, 824 },
        { "the user deleted it", [&] { file.deleteFile(); }, false, true, 824 },
        { "the user edited it", [&] { file.replaceWithText ("{}"); }, false, true, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.when);
        c.before();
        juce::Result opened = juce::Result::ok();
        {
            // The FileSizeLimit of 64 exists only in the full-disk case and only until the block
            // ends, so it spans the ensureThemesFolder call alone.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.diskFull)
                limit = std::make_unique<FileSizeLimit> (64);
            opened = brennix::ui::ensureThemesFolder();
        }
        EXPECT_EQ (opened.wasOk(), c.written);
        EXPECT_TRUE (themes.isDirectory());
        EXPECT_EQ (file.existsAsFile(), c.written);
        EXPECT_EQ (file.getSize(), c.size);
        EXPECT_EQ (names(), c.written ? 1 : 0) << "no half-written copy is left";
        const auto says = "\"" + file.getFullPathName() + "\" could not be written: ";
        // Only a failed write returns an error, and its message starts with the quoted path.
        EXPECT_EQ (opened.getErrorMessage().startsWith (says), ! c.written) << opened.getErrorMessage();
    }
}

TEST_F (ThemeFiles, ImportingTheTemplateEqualsDarkAndStoresCustom)
{
    auto& e = open();
    // darkWith applies dark itself, so ferrowEraDay is chosen again afterwards and the import
    // starts from a palette that is not dark.
    e.chooseBuiltinTheme ("ferrowEraDay");
    const auto dark = darkWith ({});
    e.chooseBuiltinTheme ("ferrowEraDay");

    ASSERT_TRUE (brennix::ui::ensureThemesFolder().wasOk());
    const auto file = brennix::ui::SettingsStore::getThemesFolder().getChildFile ("custom-theme-template.json");
    e.importThemeFile (file);

    EXPECT_EQ (palette(), dark);
    // An imported file takes the name custom, and its raw text is stored under themeJson in the
    // settings file.
    EXPECT_EQ (e.getThemeName(), "custom");
    EXPECT_EQ (folder.valueOnDisk ("themeName"), "custom");
    EXPECT_EQ (folder.valueOnDisk ("themeJson"), file.loadFileAsString());
    EXPECT_EQ (e.getSettingsPanel().getThemeCombo().getText(), "Custom");
    // Id 0 means that no combo item is selected; the box only shows the text Custom.
    EXPECT_EQ (e.getSettingsPanel().getThemeCombo().getSelectedId(), 0);

    // The next editor brings the custom theme back.
    const auto red = folder.root.getChildFile ("red.json");
    ASSERT_TRUE (red.replaceWithText (R"({"accent":{"primary":"#FF0000"}})"));
    e.importThemeFile (red);
    // The palette is reset to dark before the next editor opens, so a red accent afterwards can
    // only come from the stored themeJson.
    brennix::ui::applyBuiltinThemeById ("dark");
    open();
    EXPECT_EQ (ThemePalette::accentPrimary, juce::Colour (0xffff0000));
}

TEST_F (ThemeFiles, FilesThatAreNoThemeChangeNothing)
{
    auto& e = open();
    e.chooseBuiltinTheme ("ferrowEraDay");
    const auto before = palette();

    const auto array = folder.root.getChildFile ("array.json");
    ASSERT_TRUE (array.replaceWithText ("[1,2]"));
    const auto fifo = folder.root.getChildFile ("fifo.json");
    // Opening a FIFO for reading blocks until a writer appears, and /dev/zero never ends. Each of
    // these, like a missing file and an empty File, must leave the palette and the stored name
    // unchanged.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);

    for (const auto& file : { array, fifo, folder.root.getChildFile ("missing.json"), juce::File ("/dev/zero"), juce::File() })
    {
        SCOPED_TRACE (file.getFullPathName());
        e.importThemeFile (file);
        EXPECT_EQ (palette(), before);
        EXPECT_EQ (e.getThemeName(), "ferrowEraDay");
        EXPECT_EQ (folder.valueOnDisk ("themeName"), "ferrowEraDay");
    }
}

TEST_F (ThemeFiles, TheLargestThemeFileReadIsStoredWholeAndComesBack)
{
    // Every byte of its one value becomes five in the settings file ("&amp;").
    const auto head = juce::String (R"({"accent":{"primary":"#ff0000"},"note":")"), tail = juce::String ("\"}");
    // The value is padded with & so that the file is exactly maxThemeFileBytes long.
    const auto text = head + juce::String::repeatedString ("&", (int) brennix::ui::maxThemeFileBytes - head.length() - tail.length()) + tail;
    const auto file = folder.root.getChildFile ("largest.json");
    ASSERT_TRUE (file.replaceWithText (text));
    ASSERT_EQ (file.getSize(), brennix::ui::maxThemeFileBytes);

    open().importThemeFile (file);
    EXPECT_EQ (folder.valueOnDisk ("themeJson"), text);
    // No damaged copy of the settings file appears, so the escaped text was written and read back
    // whole.
    EXPECT_FALSE (folder.settingsFile().getSiblingFile ("Brennix.settings.damaged").exists());

    brennix::ui::applyBuiltinThemeById ("dark");
    open();
    EXPECT_EQ (ThemePalette::accentPrimary, juce::Colour (0xffff0000)) << "the next editor brings it back";
}
