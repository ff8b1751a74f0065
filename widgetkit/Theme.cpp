/*
 * Holds the built-in colour table and shadow levels, and builds default themes from them.
 * getColour looks in the theme's own map first, then in a private built-in theme that is never
 * written, then gives transparent black. The luminance helpers compare colours through getColour.
 * The process-wide theme is a separate mutable static that replace overwrites by move assignment.
 */
#include "widgetkit/Theme.h"

#include <algorithm>
#include <cmath>

namespace lustav::widgets
{
namespace
{
struct RoleColour
{
    ColourRole role;
    juce::uint32 argb;
};

// Each entry carries its own role, and makeDefaultTheme stores it under that role, so the table's
// order does not decide which colour a role gets.
constexpr RoleColour defaultColours[numColourRoles] = {
    { ColourRole::bgGround, 0xff0b0b0a },
    { ColourRole::bgSurface, 0xff131617 },
    { ColourRole::bgPanel, 0xff070808 },
    { ColourRole::bgSurface2, 0xff1c2122 },
    { ColourRole::borderHair, 0xff556266 },
    { ColourRole::borderFocus, 0xffd7ff37 },
    { ColourRole::textPrimary, 0xfff2f4e8 },
    { ColourRole::textTertiary, 0xff97a4ad },
    { ColourRole::textDisabled, 0xff586264 },
    { ColourRole::accentPrimary, 0xffc8f500 },
    { ColourRole::accentPrimaryText, 0xff0b0b0a },
    { ColourRole::accentSecondary, 0xff55b9ff },
    { ColourRole::accentSelection, 0xff273132 },
    { ColourRole::accentModRing, 0xff55b9ff },
    { ColourRole::accentEmber, 0xffff7a2f },
    { ColourRole::accentLive, 0xffff3c77 },
    { ColourRole::semanticWarn, 0xffffb23e },
    { ColourRole::semanticError, 0xffff5e6c },
};

// The fallback source for missing roles: built once, never written.
const Theme& builtInTheme()
{
    static const Theme theme = makeDefaultTheme();
    return theme;
}
} // namespace

Theme::Theme()
    : id ("lustav.dark"), name ("Lustav Dark")
{
}

Theme& Theme::operator= (Theme&& source) noexcept
{
    // Self-assignment returns at once; otherwise the clear below would empty the maps before the
    // swap.
    if (this == &source)
        return *this;

    id = source.id;
    name = source.name;
    // Clearing before the swap is what leaves the source with empty maps rather than this theme's
    // old entries.
    colours.clear();
    shadows.clear();
    colours.swap (source.colours);
    shadows.swap (source.shadows);
    return *this;
}

juce::Colour Theme::getColour (ColourRole role) const
{
    if (const auto found = colours.find (role); found != colours.end())
        return found->second;

    // The lookup is skipped on the built-in theme itself, since its own map was just searched.
    if (this != &builtInTheme())
        if (const auto& fallback = builtInTheme().colours; fallback.count (role) != 0)
            return fallback.at (role);

    // Not a role of the kit; nothing is painted with it.
    return juce::Colours::transparentBlack;
}

namespace
{
double relativeLuminance (juce::Colour c)
{
    const auto channel = [] (juce::uint8 v) {
        const auto x = v / 255.0;
        // Each channel is linearised by the sRGB curve before weighting. White gives luminance 1
        // and black 0, so contrastRatio returns (1 + 0.05) / (0 + 0.05) = 21.
        return x <= 0.04045 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}
} // namespace

double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a);
    const auto lb = relativeLuminance (b);
    // The larger luminance goes on top, so argument order does not matter and the result is at
    // least 1.
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

bool isLightTheme (const Theme& theme)
{
    return relativeLuminance (theme.getColour (ColourRole::textPrimary))
           < relativeLuminance (theme.getColour (ColourRole::bgGround));
}

void Theme::replace (Theme& target, Theme source)
{
    target = std::move (source);
}

Theme makeDefaultTheme()
{
    Theme theme;

    for (const auto& entry : defaultColours)
        theme.colours[entry.role] = juce::Colour (entry.argb);

    theme.shadows[0] = { juce::Colours::transparentBlack, 0, 0, 0, 0.0f };
    theme.shadows[1] = { juce::Colours::black, 8, 0, 2, 0.18f };
    theme.shadows[2] = { juce::Colours::black, 16, 0, 6, 0.22f };
    theme.shadows[3] = { juce::Colours::black, 28, 0, 12, 0.28f };
    return theme;
}

Theme& getDefaultTheme()
{
    static Theme theme = makeDefaultTheme();
    return theme;
}
} // namespace lustav::widgets
