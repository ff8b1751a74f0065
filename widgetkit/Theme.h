#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace lustav::widgets
{
// The kit's colour roles. The numbers are stable: themes are stored by them.
enum class ColourRole : int
{
    bgGround = 0,
    bgSurface = 1,
    bgPanel = 2,
    bgSurface2 = 3,
    borderHair = 4,
    borderFocus = 5,
    textPrimary = 6,
    textTertiary = 7,
    textDisabled = 8,
    accentPrimary = 9,
    accentPrimaryText = 10,
    accentSecondary = 11,
    accentSelection = 12,
    accentModRing = 13,
    accentEmber = 14,
    accentLive = 15,
    semanticWarn = 16,
    semanticError = 17
};

constexpr int numColourRoles = 18;

// A drop-shadow preset. No kit control draws one; the levels travel with the theme
// for the owners that do.
struct ShadowToken
{
    juce::Colour colour;
    int radius = 0;
    int offsetX = 0;
    int offsetY = 0;
    float opacity = 0.0f;
};

// The colours every kit control paints with. A plain value: the process-wide instance
// (getDefaultTheme) is rewritten by the owner when it applies a theme of its own.
class Theme
{
public:
    Theme();
    Theme (const Theme&) = default;
    Theme (Theme&&) = default;
    Theme& operator= (const Theme&) = default;

    // Takes the source's id, name and maps; the source is left holding this theme's
    // former maps, emptied.
    Theme& operator= (Theme&& source) noexcept;

    // The role's colour here, or the built-in default one when this theme lacks it.
    // The fallback is the fixed default, never the process-wide theme, so a partial
    // theme answers the same whatever was installed since.
    juce::Colour getColour (ColourRole role) const;

    // Installs a theme: the target takes the source's contents, the source goes away.
    static void replace (Theme& target, Theme source);

    juce::String id;
    juce::String name;
    std::map<ColourRole, juce::Colour> colours;
    std::map<int, ShadowToken> shadows;
};

// The contrast ratio of two colours, 1 to 21, from their relative luminance in the sRGB
// space (the accessibility guidelines' measure); alpha is ignored.
double contrastRatio (juce::Colour a, juce::Colour b);

// Whether a theme puts dark text on light grounds: its primary text is darker than its
// ground.
bool isLightTheme (const Theme& theme);

// A theme holding the 18 built-in colours and the four shadow levels.
Theme makeDefaultTheme();

// The process-wide theme that controls paint with. Despite the name it is the current
// theme: the owner replaces its contents when it installs one. Message thread only,
// except for its first construction.
Theme& getDefaultTheme();
} // namespace lustav::widgets
