#include "widgetkit/Theme.h"

namespace lustav::widgets
{
namespace
{
struct RoleColour
{
    ColourRole role;
    juce::uint32 argb;
};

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
    if (this == &source)
        return *this;

    id = source.id;
    name = source.name;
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

    if (this != &builtInTheme())
        if (const auto& fallback = builtInTheme().colours; fallback.count (role) != 0)
            return fallback.at (role);

    // Not a role of the kit; nothing is painted with it.
    return juce::Colours::transparentBlack;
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
