/*
 * Maps colours back to palette tokens by exact ARGB match and stores them as component properties,
 * so a theme change can resolve them again.
 */
#include "uicore/Formatting.h"

#include "uicore/ThemePalette.h"

namespace brennix::ui
{
juce::String colourTokenName (juce::Colour colour)
{
    for (const auto& token : paletteTokens())
        if (paletteColourForToken (token, {}).getARGB() == colour.getARGB())
            return token;

    // Checked after the palette scan, so a token holding transparent black is returned in its
    // place.
    if (colour.getARGB() == 0)
        return "transparent";

    return {};
}

void tagThemeToken (juce::Component& component, const char* propertyName, juce::Colour colour)
{
    const auto token = colourTokenName (colour);
    if (token.isNotEmpty())
        component.getProperties().set (juce::Identifier (propertyName), token);
}

void setLabelColour (juce::Label& label, juce::Colour colour)
{
    tagThemeToken (label, themeProperty::label, colour);
    label.setColour (juce::Label::textColourId, colour);
}
} // namespace brennix::ui
