/*
 * Both chip buttons first paint the shared chip surface, passing it hover, press, toggle, the
 * button's own keyboard focus, enabled state and variant. They then draw their content on top in a
 * colour chosen from the button's state. Both take keyboard focus and show a pointing-hand cursor.
 */
#include "uicore/ChipButtons.h"

#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"

namespace brennix::ui::primitives::canonical
{
IconButton::IconButton (const juce::String& name, IconPainter painter, SurfaceVariant chipVariant)
    : juce::Button (name), iconPainter (std::move (painter)), variant (chipVariant)
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    paintChip (g, bounds, highlighted, down, getToggleState(), hasKeyboardFocus (false), isEnabled(), variant);

    // A null painter leaves just the bare chip.
    if (iconPainter == nullptr)
        return;

    // Disabled wins over hover; the icon colour ignores the toggle state, which only the chip
    // surface shows.
    const auto colour = ! isEnabled() ? ThemePalette::textDisabled
                        : highlighted ? ThemePalette::textPrimary
                                      : ThemePalette::textSecondary;
    iconPainter (g, bounds, colour);
}

LabeledChipButton::LabeledChipButton (const juce::String& caption, TextStyleId textStyleId, SurfaceVariant chipVariant)
    : juce::Button (caption), textStyle (textStyleId), variant (chipVariant), font (makeStyledFont (textStyleId))
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void LabeledChipButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds();
    const auto toggled = getToggleState();
    paintChip (g, bounds.toFloat(), highlighted, down, toggled, hasKeyboardFocus (false), isEnabled(), variant);

    // The style record decides whether the caption is drawn in upper case; the button text itself
    // keeps its case.
    const auto caption = textStyleRecord (textStyle).upperCase ? getButtonText().toUpperCase() : getButtonText();
    // Precedence runs disabled, then toggled, then hovered, then secondary, so a toggled chip
    // keeps its accent text under the mouse.
    const auto colour = ! isEnabled() ? ThemePalette::textDisabled
                        : toggled     ? ThemePalette::accentPrimaryText
                        : highlighted ? ThemePalette::textPrimary
                                      : ThemePalette::textSecondary;

    g.setFont (font);
    g.setColour (colour);
    // Centred in the whole chip, with ellipses if the caption does not fit.
    g.drawText (caption, bounds, juce::Justification::centred, true);
}
} // namespace brennix::ui::primitives::canonical
