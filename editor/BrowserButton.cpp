/*
 * Draws the browser's three button kinds from a kind fixed at construction. The primary kind fills
 * its own accent shape. The chip and star kinds share a chip surface, on which the chip draws its
 * caption and the star draws a ten-point outline. Only the star toggles on click, and its toggle
 * state fills the star.
 */
#include "editor/BrowserButton.h"

#include "uicore/Surfaces.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"

#include <cmath>

namespace brennix::ui::views
{
BrowserButton::BrowserButton (int k, const juce::String& caption) : juce::Button (caption), kind (k)
{
    setButtonText (caption);
    // Clicks on the chip or the primary button leave their toggle state alone.
    setClickingTogglesState (kind == star);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The star draws no caption, so its title gives it a name.
    setTitle (kind == star ? juce::String ("Favourite preset") : caption);
}

BrowserButton::~BrowserButton() = default;

void BrowserButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto enabled = isEnabled();
    const auto focused = hasKeyboardFocus (false);

    if (kind == primary)
    {
        auto fill = ThemePalette::accentPrimary;
        // A press darkens the fill and wins over hover.
        if (down)
            fill = fill.darker (0.15f);
        else if (highlighted)
            fill = fill.brighter (0.05f);
        g.setColour (fill);
        g.fillRoundedRectangle (bounds, 2.0f);
        g.setColour (focused ? ThemePalette::borderFocus : ThemePalette::accentPrimary);
        g.drawRoundedRectangle (bounds.reduced (0.5f), 2.0f, focused ? 2.0f : 1.5f);
        drawStyledText (g, TextStyleId::emphasis, getButtonText(), getLocalBounds(),
                        enabled ? onAccentColour() : ThemePalette::textDisabled,
                        juce::Justification::centred);
        return;
    }

    // Toggle state counts only for the star, so the other kinds never look toggled.
    const auto toggled = kind == star && getToggleState();
    paintChip (g, bounds, highlighted, down, toggled, focused, enabled, SurfaceVariant::commandButton);

    if (kind == chip)
    {
        const auto colour = ! enabled    ? ThemePalette::textDisabled
                            : highlighted ? ThemePalette::textPrimary
                                          : ThemePalette::textSecondary;
        drawStyledText (g, TextStyleId::chipCaption, getButtonText(), getLocalBounds(), colour, juce::Justification::centred);
        return;
    }

    juce::Path starPath;
    const auto centre = bounds.getCentre();
    for (int k = 0; k < 10; ++k)
    {
        // Points sit 36 degrees apart. Point 0 is at -0.5π, straight up because y grows downward.
        const auto angle = (0.2f * (float) k - 0.5f) * juce::MathConstants<float>::pi;
        // Even points lie on the outer radius and odd points on the inner one, which gives five
        // tips.
        const auto radius = k % 2 == 0 ? 10.0f : 4.0f;
        const juce::Point<float> point { centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle) };
        if (k == 0)
            starPath.startNewSubPath (point);
        else
            starPath.lineTo (point);
    }
    starPath.closeSubPath();

    auto colour = toggled       ? ThemePalette::accentPrimary
                  : highlighted ? ThemePalette::textPrimary
                                : ThemePalette::textSecondary;
    // A disabled star is greyed whatever its toggle or hover state.
    if (! enabled)
        colour = ThemePalette::textDisabled;
    g.setColour (colour);
    // A favourite is filled and any other star is drawn as a 1-pixel outline.
    if (toggled)
        g.fillPath (starPath);
    else
        g.strokePath (starPath, juce::PathStrokeType (1.0f));
}
} // namespace brennix::ui::views
