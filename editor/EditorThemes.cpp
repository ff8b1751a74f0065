// The editor's theme operations: the start-up theme, the settings page's choice, and
// theme files (import, the themes folder).
#include "editor/Editor.h"

#include "editor/LocalFiles.h"
#include "uicore/ThemePalette.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace brennix::ui
{
namespace
{
// The keys of a theme file, by group, in the order they are applied, with the palette
// entry each one sets.
struct ThemeGroup
{
    // The top-level key of the theme file under which this group's colours sit; the template
    // writes the same key.
    const char* group;
    // Each key is looked up inside the group's object. Its entry name goes to
    // ThemePalette::entryNamed, and applyThemeJson skips a name that gives no entry.
    std::vector<std::pair<const char*, const char*>> keys; // key, palette entry
};

const std::array<ThemeGroup, 7>& themeFileGroups()
{
    // Built once, on the first call. This order is also the template's group order, and
    // themeTemplateText uses size() to leave the comma off the last group.
    static const std::array<ThemeGroup, 7> groups { {
        { "bg", { { "ground", "bg.ground" }, { "surface", "bg.surface" }, { "surface2", "bg.surface2" },
                  { "panel", "bg.panel" } } },
        { "border", { { "hair", "border.hair" }, { "focus", "border.focus" } } },
        { "text", { { "primary", "text.primary" }, { "secondary", "text.secondary" },
                    { "tertiary", "text.tertiary" }, { "disabled", "text.disabled" } } },
        { "accent", { { "primary", "accent.primary" }, { "primaryText", "accent.primaryText" },
                      { "hero", "accent.hero" }, { "selection", "accent.selection" },
                      { "modRing", "accent.modRing" }, { "ember", "accent.ember" }, { "live", "accent.live" } } },
        { "semantic", { { "warn", "semantic.warn" }, { "error", "semantic.error" } } },
        { "source", { { "velocity", "source.velocity" }, { "key", "source.key" }, { "modwheel", "source.modwheel" },
                      { "aftertouch", "source.aftertouch" }, { "lfo1", "source.lfo1" }, { "dcw1", "source.dcw1" },
                      { "dcw2", "source.dcw2" } } },
        { "control", { { "fill", "control.fill" }, { "fillActive", "control.fillActive" },
                       { "border", "control.border" }, { "borderHover", "control.borderHover" },
                       { "text", "control.text" }, { "value", "control.value" } } },
    } };
    return groups;
}

// The "dark" theme's colour of a palette entry, as 0xRRGGBB.
juce::uint32 darkColourOf (const char* entryName)
{
    const auto& order = ThemePalette::themableEntries();
    const auto& dark = defaultBuiltinTheme();
    // A linear search by name. Index i into themableEntries is taken as the same index into the
    // dark theme's colours, so the two must list entries in the same order.
    for (size_t i = 0; i < order.size(); ++i)
        if (juce::String (ThemePalette::entryName (order[i])) == entryName)
            return dark.colours[i];
    // A name that is not themable trips the debug assertion and gives 0, so the template would
    // show "#000000" for it.
    jassertfalse;
    return 0;
}

// A JSON object; the framework's object test also says yes to arrays.
bool isJsonObject (const juce::var& json)
{
    return json.getDynamicObject() != nullptr;
}

std::optional<juce::var> parseThemeText (const juce::String& text)
{
    auto json = brennix::parseOutsideJson (text);
    // Any top level other than an object gives nullopt, so callers receive only objects.
    if (! isJsonObject (json))
        return std::nullopt;
    return json;
}
} // namespace

//==============================================================================
void readThemeColour (const juce::var& json, const char* group, const char* key, juce::Colour& entry)
{
    // Every early return leaves entry as it was, so a missing group, a missing key or a badly
    // sized value keeps the colour already set.
    if (! isJsonObject (json))
        return;

    const auto& groupValue = json[group];
    if (! isJsonObject (groupValue))
        return;

    const auto* value = groupValue.getDynamicObject()->getProperties().getVarPointer (key);
    if (value == nullptr)
        return;

    // A non-string value goes through toString, so the number 123456 becomes "123456" and is read
    // as hex.
    auto text = value->toString().trim();
    if (text.startsWithChar ('#'))
        text = text.substring (1);

    // "#1a2b3c" loses its '#', has 6 digits and becomes 0xff1a2b3c, fully opaque. "801a2b3c" has 8
    // digits and is read with its own alpha 0x80. "#abc" matches neither length and changes
    // nothing.
    if (text.length() == 6)
        entry = juce::Colour (0xff000000u | (juce::uint32) text.getHexValue32());
    else if (text.length() == 8)
        entry = juce::Colour ((juce::uint32) text.getHexValue32());
}

bool applyThemeJson (const juce::var& json, juce::String* error)
{
    if (! isJsonObject (json))
    {
        if (error != nullptr)
            *error = "Theme JSON must be an object.";
        return false;
    }

    // Resetting to the default theme first makes keys the file leaves out take the dark colours
    // rather than the previous theme's, so one file always gives the same palette.
    applyBuiltinTheme (defaultBuiltinTheme());

    for (const auto& group : themeFileGroups())
        for (const auto& [key, entryName] : group.keys)
            if (auto* entry = ThemePalette::entryNamed (entryName))
                readThemeColour (json, group.group, key, *entry);

    return true;
}

juce::String themeTemplateText()
{
    // The output is "{", the name line, one line per group such as  "border": { "hair": "#rrggbb",
    // "focus": "#rrggbb" }, and then "}".
    juce::StringArray lines { "{", "  \"name\": \"Custom\"," };

    const auto& groups = themeFileGroups();
    for (size_t g = 0; g < groups.size(); ++g)
    {
        juce::StringArray pairs;
        // toHexString drops leading zeros: 0x00ff00 gives "ff00", which paddedLeft turns back into
        // "00ff00".
        for (const auto& [key, entryName] : groups[g].keys)
            pairs.add ("\"" + juce::String (key) + "\": \"#"
                       + juce::String::toHexString ((int) darkColourOf (entryName)).paddedLeft ('0', 6).toLowerCase()
                       + "\"");

        lines.add ("  \"" + juce::String (groups[g].group) + "\": { " + pairs.joinIntoString (", ") + " }"
                   + (g + 1 < groups.size() ? "," : ""));
    }

    lines.add ("}");
    return lines.joinIntoString ("\n");
}

juce::Result ensureThemesFolder()
{
    const auto folder = SettingsStore::getThemesFolder();
    if (! folder.isDirectory())
        if (const auto made = folder.createDirectory(); made.failed())
            return juce::Result::fail ("\"" + folder.getFullPathName() + "\" could not be made: " + made.getErrorMessage());

    // Written whenever it is missing, so a write the disk refused is made once space returns.
    const auto file = folder.getChildFile ("custom-theme-template.json");
    // exists() is also true for a directory of that name. An existing template, even one the user
    // edited, is never overwritten.
    if (file.exists())
        return juce::Result::ok();

    const auto written = replaceTextFile (file, themeTemplateText());
    if (written.failed())
        return juce::Result::fail ("\"" + file.getFullPathName() + "\" could not be written: " + written.getErrorMessage());
    return written;
}

//==============================================================================
void Editor::restoreTheme()
{
    // A built-in id wins. Failing that, "custom" reapplies the stored JSON. Any other failure
    // falls back to "dark".
    if (applyBuiltinThemeById (themeName))
    {
        // Only the in-memory name changes here; nothing is written to the settings.
        if (themeName == "untitled")
            themeName = "velvetReactor";
    }
    else if (! (themeName == "custom" && applyStoredThemeJson (settings->getString ("themeJson"))))
    {
        applyBuiltinThemeById ("dark");
        themeName = "dark";
    }

    // Every path that changes the palette then runs this same sequence: kit palette,
    // look-and-feel, component tree, repaint.
    syncKitPalette();
    lookAndFeel.applyPalette();
    applyThemeToTree (canvas);
    repaint();
}

void Editor::chooseBuiltinTheme (const juce::String& themeId)
{
    // An unknown id falls back to dark, and "dark" is what gets persisted, so the settings never
    // keep an id that failed to apply.
    const auto ok = applyBuiltinThemeById (themeId);
    if (! ok)
        applyBuiltinThemeById ("dark");

    syncKitPalette();
    lookAndFeel.applyPalette();
    persistTheme (ok ? themeId : juce::String ("dark"), {});
    applyThemeToTree (canvas);
    repaint();
}

void Editor::persistTheme (const juce::String& name, const juce::String& json)
{
    themeName = name;

    // An empty json leaves the stored themeJson as it was, so an earlier imported theme stays in
    // the settings file while themeName names a built-in.
    if (json.isNotEmpty())
        settings->setValues ({ { "themeName", name }, { "themeJson", json } });
    else
        settings->setString ("themeName", name);

    settingsPanel.setTheme (themeName);
    showSettingsSaveResult (settings->getLastSaveResult());
}

bool Editor::applyStoredThemeJson (const juce::String& json)
{
    const auto parsed = parseThemeText (json);
    // applyThemeJson runs only on a parsed object, and then returns true. A stored text that is
    // not an object leaves the palette untouched, and restoreTheme falls back to dark.
    return parsed.has_value() && applyThemeJson (*parsed, nullptr);
}

void Editor::openThemesFolder (std::function<void (Editor&)> next)
{
    // The user asked for the folder: a template that cannot be written is said, and what
    // was asked for follows (the folder and other theme files still serve).
    const auto opened = ensureThemesFolder();
    // On failure, next runs from the message's callback once the user dismisses it. It does not
    // run if the editor closes or a newer dialog replaces this one first.
    if (opened.wasOk())
        next (*this);
    else
        tellFailure ("Theme template not written", opened.getErrorMessage() + ".\n" + themeTemplateRetriedText,
                     std::move (next));
}

void Editor::chooseThemeJson()
{
    // The chooser opens only after the folder and template step, so the template is already in the
    // folder it shows.
    openThemesFolder ([] (Editor& editor) { editor.launchThemeChooser(); });
}

void Editor::launchThemeChooser()
{
    const auto folder = SettingsStore::getThemesFolder();
    launchFileChooser (std::make_unique<juce::FileChooser> ("Import Brennix theme", folder, "*.json", true),
                       [] (Editor& editor, const juce::FileChooser& chooser)
                       {
                           const auto result = chooser.getResult();
                           // A cancelled chooser returns an empty File, which imports nothing.
                           if (result != juce::File())
                               editor.importThemeFile (result);
                       });
}

// An imported theme's text is kept whole in the settings file, where one byte of it takes
// at most six ('"' is written "&quot;"): the largest theme file read fills at most half of
// the largest settings file read, leaving the rest to the other keys.
static_assert (maxThemeFileBytes * 6 <= maxSettingsFileBytes / 2, "a stored theme must fit the settings file's cap");

void Editor::importThemeFile (const juce::File& file)
{
    // An unreadable or oversized file, text that is no JSON object, or a failed apply each returns
    // silently, leaving the palette and the settings as they were.
    const auto text = readRegularTextFile (file, maxThemeFileBytes);
    if (! text.has_value())
        return;

    const auto parsed = parseThemeText (*text);
    if (! parsed.has_value() || ! applyThemeJson (*parsed, nullptr))
        return;

    syncKitPalette();
    lookAndFeel.applyPalette();
    // The raw file text is stored rather than the parsed value, so restoreTheme later re-parses
    // exactly what was imported.
    persistTheme ("custom", *text);
    applyThemeToTree (canvas);
    repaint();
}

void Editor::revealThemesFolder()
{
    // The folder is revealed even when the template could not be written, once the message about
    // it is dismissed.
    openThemesFolder ([] (Editor&) { revealFolder (SettingsStore::getThemesFolder()); });
}
} // namespace brennix::ui
