#pragma once

#include "widgetkit/SectionHeader.h"
#include "widgetkit/Tab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace brennix::ui::widgets
{
// The editor's settings page: display scale, tooltips, colour theme (a built-in choice, a
// theme file to import, the themes folder), the user preset folder and an about line.
// A theme file (".json") dropped on it goes to the editor for import.
//
// The page decides nothing: every control reports through a callback the editor assigns,
// and the editor pushes its current values back through the setters whenever it
// opens the page. A scale tab therefore lights only once the editor confirms the scale.
class SettingsPanel : public juce::Component,
                      public juce::FileDragAndDropTarget
{
public:
    // The close button: a command chip whose one mark is drawn large enough to read
    // (the chip caption's 10 px would leave the cross a few pixels wide, and the sans
    // cuts lack the glyph at any size).
    class CloseButton : public juce::TextButton
    {
    public:
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    SettingsPanel();
    ~SettingsPanel() override;

    std::function<void (float)> onScaleChanged;
    std::function<void (bool)> onTooltipsChanged;
    std::function<void()> onRevealUserPresets;
    std::function<void (juce::String)> onThemeChosen;
    std::function<void()> onImportTheme;
    std::function<void()> onRevealThemes;
    std::function<void (const juce::File&)> onThemeFileDropped;
    std::function<void()> onClose;

    static constexpr std::array<float, 4> scaleSteps { 0.75f, 1.0f, 1.25f, 1.5f };
    static constexpr int scaleRadioGroup = 7331;
    static constexpr int tooltipsRadioGroup = 7332;

    void setScale (float scale);
    void setTooltipsEnabled (bool on);
    void setTheme (const juce::String& themeId);
    // While the settings cannot be saved (a full disk, a folder without write permission)
    // the subtitle says so, with the system's reason, in the error colour; an empty reason
    // brings the subtitle back. The editor tells the page after each save.
    void setSaveProblem (const juce::String& reason);
    static const char* const subtitleText;
    static const char* const unsavedText; // the message's lead, before the reason
    static juce::String unsavedMessage (const juce::String& reason);

    // The import and user-folder buttons: command chips in the control colours.
    static void styleCommandButton (juce::TextButton& button);
    // A label in the bodySmall text style, top-left, transparent to the mouse, tagged with the
    // colour's palette token so a theme change recolours it.
    static void styleLabel (juce::Label& label, const juce::String& text, juce::Colour colour);

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The parts, for the editor's tests.
    CloseButton& getCloseButton() noexcept { return closeButton; }
    lustav::widgets::Tab& getScaleTab (int index) { return *scaleTabs[(size_t) index]; }
    lustav::widgets::Tab& getTooltipsOnTab() noexcept { return tooltipsOnTab; }
    lustav::widgets::Tab& getTooltipsOffTab() noexcept { return tooltipsOffTab; }
    juce::ComboBox& getThemeCombo() noexcept { return themeCombo; }
    juce::TextButton& getImportThemeButton() noexcept { return importThemeButton; }
    juce::TextButton& getRevealThemesButton() noexcept { return revealThemesButton; }
    juce::TextButton& getRevealUserPresetsButton() noexcept { return revealUserPresetsButton; }
    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    juce::Label& getFrameworkLabel() noexcept { return frameworkLabel; }
    lustav::widgets::SectionHeader& getPageHeader() noexcept { return pageHeader; }
    juce::Label& getSubtitle() noexcept { return subtitle; }
    lustav::widgets::SectionHeader& getSectionHeader (int index);
    int getDividerCount() const noexcept { return dividerCount; }
    int getDividerY (int index) const noexcept { return dividerYs[(size_t) index]; }

private:
    void themeComboChanged();

    lustav::widgets::SectionHeader pageHeader;
    juce::Label subtitle;
    CloseButton closeButton;
    lustav::widgets::SectionHeader displayHeader;
    juce::Label scaleLabel, tooltipsLabel;
    std::array<std::unique_ptr<lustav::widgets::Tab>, 4> scaleTabs;
    lustav::widgets::Tab tooltipsOnTab { "ON" }, tooltipsOffTab { "OFF" };
    lustav::widgets::SectionHeader appearanceHeader;
    juce::Label themeLabel;
    juce::ComboBox themeCombo;
    juce::TextButton importThemeButton, revealThemesButton;
    lustav::widgets::SectionHeader presetsHeader;
    juce::Label userPresetsLabel;
    juce::TextButton revealUserPresetsButton;
    lustav::widgets::SectionHeader aboutHeader;
    juce::Label versionLabel, frameworkLabel;
    std::array<int, 5> dividerYs {};
    int dividerCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
} // namespace brennix::ui::widgets
