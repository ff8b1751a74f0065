#include "editor/Header.h"

#include "editor/Surfaces.h"
#include "editor/TextStyles.h"
#include "editor/ThemePalette.h"
#include "processor/BrennixAudioProcessor.h"

namespace brennix::ui
{
Header::Header (BrennixAudioProcessor& p) : processor (p)
{
    const auto wire = [this] (juce::TextButton& button, const juce::String& title, std::function<void()> Header::*callback)
    {
        button.setTitle (title);
        button.setWantsKeyboardFocus (true);
        button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button.onClick = [this, callback]
        {
            if (this->*callback)
                (this->*callback)();
        };
        addAndMakeVisible (button);
    };

    wire (previousButton, "Previous preset", &Header::onPreviousPreset);
    wire (nextButton, "Next preset", &Header::onNextPreset);
    wire (browseButton, "Browse presets", &Header::onBrowsePresets);
    wire (workflowButton, "Workflow menu", &Header::onWorkflowMenu);
    wire (settingsButton, "Settings menu", &Header::onOpenSettings);
}

Header::~Header() = default;

void Header::setOutputLevel (float decibels)
{
    // No meter here yet; the value is kept for the real header.
    outputLevelDb = decibels;
}

void Header::refreshSyncDisplay()
{
    juce::ignoreUnused (processor);
}

void Header::setPresetPosition (int index, int count)
{
    if (index == presetIndex && count == presetCount)
        return;

    presetIndex = index;
    presetCount = count;
    repaint();
}

void Header::setPresetName (const juce::String& name)
{
    if (name == presetName)
        return;

    presetName = name;
    repaint();
}

void Header::paint (juce::Graphics& g)
{
    paintSurface (g, getLocalBounds().toFloat(), SurfaceKind::card, SurfaceState::normal);
    drawStyledText (g, 0, "Brennix", { 20, 0, 120, getHeight() }, ThemePalette::textPrimary,
                    juce::Justification::centredLeft);

    const auto position = juce::String (presetIndex).paddedLeft ('0', 3) + " / " + juce::String (presetCount).paddedLeft ('0', 3);
    drawStyledText (g, 7, position, { 248, 22, 120, 16 }, ThemePalette::textTertiary, juce::Justification::centredLeft);
    drawStyledText (g, 2, presetName, { 248, 42, 320, 18 }, ThemePalette::textPrimary, juce::Justification::centredLeft);
}

void Header::resized()
{
    const auto y = (getHeight() - 44) / 2;
    previousButton.setBounds (144, y, 44, 44);
    nextButton.setBounds (196, y, 44, 44);
    browseButton.setBounds (576, y, 112, 44);
    settingsButton.setBounds (getWidth() - 20 - 120, y, 120, 44);
    workflowButton.setBounds (settingsButton.getX() - 8 - 128, y, 128, 44);
}
} // namespace brennix::ui
