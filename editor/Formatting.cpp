#include "editor/Formatting.h"

#include "editor/ThemePalette.h"

#include <cmath>
#include <cstdio>

namespace brennix::ui
{
namespace
{
// Fixed notation with exactly this many decimals. The framework's number text falls back
// to its shortest form ("1e+06") for zero decimals, so that case is printed here, halves
// to even like every other rounding of the value texts.
juce::String fixedDecimals (double value, int decimals)
{
    if (decimals > 0)
        return juce::String (value, decimals);

    char buffer[400];
    std::snprintf (buffer, sizeof (buffer), "%.0f", value);
    return juce::String (buffer);
}
} // namespace

juce::String formatNumber (double value, int decimals, bool showPlus, bool unicodeMinus, bool plusOnZero)
{
    decimals = juce::jlimit (0, 20, decimals);

    if (value < 0.0)
    {
        const auto sign = unicodeMinus ? juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) : juce::String ("-");
        return sign + fixedDecimals (-value, decimals);
    }

    const bool plus = showPlus && (value > 0.0 || plusOnZero);
    return (plus ? "+" : "") + fixedDecimals (value, decimals);
}

double shownValue (double value, int decimals)
{
    const auto scale = std::pow (10.0, juce::jlimit (0, 20, decimals));
    return std::nearbyint (value * scale) / scale;
}

juce::String formatGlideTime (double seconds)
{
    if (! (seconds >= 0.0005))
        return "0 ms";

    if (shownValue (seconds * 1000.0, 0) < 1000.0)
        return juce::String (juce::roundToInt (seconds * 1000.0)) + " ms";

    return juce::String (seconds, 2) + " s";
}

juce::String colourTokenName (juce::Colour colour)
{
    for (const auto& token : paletteTokens())
        if (paletteColourForToken (token, {}).getARGB() == colour.getARGB())
            return token;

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
