#include "editor/StatusFooter.h"

#include "editor/Surfaces.h"
#include "editor/TextStyles.h"
#include "editor/ThemePalette.h"
#include "widgetkit/Compat.h"

namespace brennix::ui::widgets
{
StatusFooter::StatusFooter (juce::AudioProcessorValueTreeState&)
{
    const auto wire = [this] (juce::TextButton& button, std::function<void()> StatusFooter::*callback)
    {
        button.getProperties().set (surfaceVariantProperty, "statusChip");
        button.setClickingTogglesState (false);
        button.setWantsKeyboardFocus (true);
        button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button.onClick = [this, callback]
        {
            if (this->*callback)
                (this->*callback)();
        };
        addAndMakeVisible (button);
    };

    wire (matrixButton, &StatusFooter::onToggleMatrix);
    wire (performButton, &StatusFooter::onTogglePerform);
    wire (fxButton, &StatusFooter::onToggleFx);
}

StatusFooter::~StatusFooter() = default;

void StatusFooter::setCpuLoad (float percent)
{
    if (lustav::widgets::approxEqual (percent, cpuLoad))
        return;
    cpuLoad = percent;
    repaint();
}

void StatusFooter::setSampleRate (double hz)
{
    if (lustav::widgets::approxEqual (hz, sampleRate))
        return;
    sampleRate = hz;
    repaint();
}

void StatusFooter::setDirty (bool isDirty)
{
    if (isDirty == dirty)
        return;
    dirty = isDirty;
    repaint();
}

void StatusFooter::setVoiceText (const juce::String& text)
{
    if (text == voiceText)
        return;
    voiceText = text;
    repaint();
}

void StatusFooter::setMatrixActive (bool active) { matrixButton.setToggleState (active, juce::dontSendNotification); }
void StatusFooter::setPerformActive (bool active) { performButton.setToggleState (active, juce::dontSendNotification); }
void StatusFooter::setFxActive (bool active) { fxButton.setToggleState (active, juce::dontSendNotification); }

void StatusFooter::paint (juce::Graphics& g)
{
    paintSurface (g, getLocalBounds().toFloat(), SurfaceKind::card, SurfaceState::normal);

    const auto y = (getHeight() - 16) / 2;
    drawStyledText (g, 7, "VOICE " + voiceText, { 340, y, 300, 16 }, ThemePalette::textSecondary,
                    juce::Justification::centredLeft);
    drawStyledText (g, 7, "CPU " + juce::String (cpuLoad, 1) + "% / " + juce::String (sampleRate / 1000.0, 1) + " KHZ",
                    { 700, y, 300, 16 }, ThemePalette::textSecondary, juce::Justification::centredLeft);
    drawStyledText (g, 7, dirty ? "MODIFIED" : "SAVED", { getWidth() - 20 - 200, y, 200, 16 },
                    dirty ? ThemePalette::semanticWarn : ThemePalette::textTertiary, juce::Justification::centredRight);
}

void StatusFooter::resized()
{
    const auto y = juce::jmax (0, (getHeight() - 44) / 2);
    matrixButton.setBounds (0, y, 96, 44);
    performButton.setBounds (104, y, 96, 44);
    fxButton.setBounds (208, y, 96, 44);
}
} // namespace brennix::ui::widgets
