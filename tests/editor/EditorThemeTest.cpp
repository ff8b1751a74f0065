/*
 * Checks that the editor applies the theme named in the stored settings when it opens, and that
 * choosing a theme on the settings page applies and stores it. Each case writes the settings file,
 * opens the editor, and compares the palette's ground colour, the editor's theme name, the text on
 * disk and a rendered pixel. The fixture puts the built-in dark theme back after each test.
 */
#include "EditorTestAids.h"

#include "uicore/ThemePalette.h"

namespace
{
using namespace brennix::test;
using brennix::ui::ThemePalette;

struct EditorTheme : ThemeChangingFixture
{
    // The ground colour of a built-in theme: its first palette entry with the alpha byte forced to
    // 0xff, so it compares equal to the opaque colour the editor paints.
    static juce::Colour groundOf (const char* id)
    {
        return juce::Colour (0xff000000u | brennix::ui::findBuiltinTheme (id)->colours[0]);
    }

    void store (const juce::String& key, const juce::String& value)
    {
        // Writes one key through a store that lives only for this statement, on the same settings
        // file the editor reads.
        brennix::ui::SettingsStore (folder.settingsFile()).setString (key, value);
    }
};

TEST_F (EditorTheme, TheStoredThemeIsAppliedAtStart)
{
    struct Case
    {
        const char* stored;
        const char* applied; // theme whose colours show
        const char* name;    // the editor's theme name
    };
    // Unknown or empty stored text falls back to the dark theme, yet the file keeps the text as it
    // was.
    const Case cases[] = {
        { "ferrowEraDay", "ferrowEraDay", "ferrowEraDay" },
        { "untitled", "velvetReactor", "velvetReactor" },
        { "Dark", "dark", "dark" },
        { "custom", "dark", "dark" }, // no stored theme text
        { "", "dark", "dark" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        // Dark is applied before each row, so a row's expected colours cannot come from the theme
        // the previous row left.
        brennix::ui::applyBuiltinThemeById ("dark");
        store ("themeName", c.stored);

        auto& e = open();
        EXPECT_EQ (ThemePalette::bgGround, groundOf (c.applied));
        EXPECT_EQ (e.getThemeName(), c.name);
        EXPECT_EQ (folder.valueOnDisk ("themeName"), c.stored) << "the file keeps what it said";
        EXPECT_EQ (snapshot (e).getPixelAt (4, 4), groundOf (c.applied));
        editor.reset();
    }
}

TEST_F (EditorTheme, ChoosingAThemeOnTheSettingsPageAppliesAndStoresItKeepingTheImportedText)
{
    store ("themeJson", "{\"name\": \"kept\"}");
    auto& e = open();
    ASSERT_TRUE (e.getSettingsPanel().onThemeChosen);

    e.getSettingsPanel().onThemeChosen ("ferrowEraDay");
    EXPECT_EQ (ThemePalette::bgGround, groundOf ("ferrowEraDay"));
    EXPECT_EQ (e.getThemeName(), "ferrowEraDay");
    EXPECT_EQ (folder.valueOnDisk ("themeName"), "ferrowEraDay");
    EXPECT_EQ (folder.valueOnDisk ("themeJson"), "{\"name\": \"kept\"}");

    // An empty id falls back to dark and stores "dark" in place of the previous name.
    e.getSettingsPanel().onThemeChosen ({});
    EXPECT_EQ (ThemePalette::bgGround, groundOf ("dark"));
    EXPECT_EQ (folder.valueOnDisk ("themeName"), "dark");
}
} // namespace
