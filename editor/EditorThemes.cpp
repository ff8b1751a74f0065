// The editor's theme operations: the start-up theme, the settings page's choice, and
// theme files (import, the themes folder).
#include "editor/Editor.h"

#include "editor/ThemePalette.h"

namespace brennix::ui
{
void Editor::restoreTheme()
{
    if (applyBuiltinThemeById (themeName))
    {
        if (themeName == "untitled")
            themeName = "velvetReactor";
    }
    else if (! (themeName == "custom" && applyStoredThemeJson (settings->getString ("themeJson"))))
    {
        applyBuiltinThemeById ("dark");
        themeName = "dark";
    }

    syncKitPalette();
    applyThemeToTree (canvas);
    repaint();
}

void Editor::chooseBuiltinTheme (const juce::String& themeId)
{
    const auto ok = applyBuiltinThemeById (themeId);
    if (! ok)
        applyBuiltinThemeById ("dark");

    syncKitPalette();
    persistTheme (ok ? themeId : juce::String ("dark"), {});
    applyThemeToTree (canvas);
    repaint();
}

void Editor::persistTheme (const juce::String& name, const juce::String& json)
{
    themeName = name;

    if (json.isNotEmpty())
        settings->setValues ({ { "themeName", name }, { "themeJson", json } });
    else
        settings->setString ("themeName", name);

    settingsPanel.setTheme (themeName);
}

// Theme files: not built yet. A stored custom theme falls back to "dark" meanwhile.
bool Editor::applyStoredThemeJson (const juce::String&)
{
    return false;
}

void Editor::chooseThemeJson() {}

void Editor::importThemeFile (const juce::File&) {}

void Editor::revealThemesFolder() {}
} // namespace brennix::ui
