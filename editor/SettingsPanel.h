#pragma once

#include "editor/PlaceholderPanel.h"

#include <array>
#include <functional>

namespace brennix::ui::widgets
{
// The settings page. Stands in until the real page lands: the four scale steps and
// tooltips on or off as plain buttons, and a close button.
class SettingsPanel : public brennix::ui::PlaceholderPanel,
                      public juce::FileDragAndDropTarget
{
public:
    SettingsPanel();
    ~SettingsPanel() override;

    std::function<void (float)> onScaleChanged;
    std::function<void (bool)> onTooltipsChanged;
    std::function<void()> onRevealUserPresets;
    std::function<void (juce::String)> onThemeChosen;
    std::function<void()> onImportTheme;
    std::function<void()> onRevealThemes;
    std::function<void (const juce::File&)> onThemeFileDropped;
    // onClose comes from the page base.

    void setScale (float scale);
    void setTooltipsEnabled (bool on);
    void setTheme (const juce::String& themeId);

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void resized() override;

private:
    static constexpr std::array<float, 4> scaleSteps { 0.75f, 1.0f, 1.25f, 1.5f };

    std::array<juce::TextButton, 4> scaleButtons;
    juce::TextButton tooltipsOnButton { "On" }, tooltipsOffButton { "Off" };
    juce::String themeId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
} // namespace brennix::ui::widgets
