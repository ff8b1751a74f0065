#include "editor/SettingsPanel.h"

#include "widgetkit/Compat.h"

namespace brennix::ui::widgets
{
SettingsPanel::SettingsPanel() : PlaceholderPanel ("SETTINGS", brennix::ui::SurfaceKind::page, true)
{
    setOpaque (true);

    for (size_t i = 0; i < scaleButtons.size(); ++i)
    {
        auto& button = scaleButtons[i];
        const auto percent = juce::roundToInt (scaleSteps[i] * 100.0f);
        button.setButtonText (juce::String (percent) + "%");
        button.setTitle (juce::String (percent) + "% editor scale");
        button.getProperties().set (surfaceVariantProperty, "toggle");
        button.setClickingTogglesState (false);
        button.onClick = [this, i]
        {
            if (onScaleChanged)
                onScaleChanged (scaleSteps[i]);
        };
        addAndMakeVisible (button);
    }

    for (auto* button : { &tooltipsOnButton, &tooltipsOffButton })
    {
        button->getProperties().set (surfaceVariantProperty, "toggle");
        button->setClickingTogglesState (false);
        addAndMakeVisible (*button);
    }

    tooltipsOnButton.setTitle ("Show tooltips");
    tooltipsOffButton.setTitle ("Hide tooltips");
    tooltipsOnButton.onClick = [this] { if (onTooltipsChanged) onTooltipsChanged (true); };
    tooltipsOffButton.onClick = [this] { if (onTooltipsChanged) onTooltipsChanged (false); };
}

SettingsPanel::~SettingsPanel() = default;

void SettingsPanel::setScale (float scale)
{
    for (size_t i = 0; i < scaleButtons.size(); ++i)
        scaleButtons[i].setToggleState (lustav::widgets::approxEqual (scaleSteps[i], scale), juce::dontSendNotification);
}

void SettingsPanel::setTooltipsEnabled (bool on)
{
    tooltipsOnButton.setToggleState (on, juce::dontSendNotification);
    tooltipsOffButton.setToggleState (! on, juce::dontSendNotification);
}

void SettingsPanel::setTheme (const juce::String& id)
{
    themeId = id;
}

bool SettingsPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
        if (juce::File (path).hasFileExtension (".json"))
            return true;
    return false;
}

void SettingsPanel::filesDropped (const juce::StringArray& files, int, int)
{
    for (const auto& path : files)
    {
        const juce::File file (path);
        if (file.hasFileExtension (".json"))
        {
            if (onThemeFileDropped)
                onThemeFileDropped (file);
            return;
        }
    }
}

void SettingsPanel::resized()
{
    PlaceholderPanel::resized();

    auto x = 16;
    for (auto& button : scaleButtons)
    {
        button.setBounds (x, 72, 88, 44);
        x += 96;
    }

    tooltipsOnButton.setBounds (16, 128, 88, 44);
    tooltipsOffButton.setBounds (112, 128, 88, 44);
}
} // namespace brennix::ui::widgets
