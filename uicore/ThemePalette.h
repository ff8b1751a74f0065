#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace brennix::ui
{
// The process-wide colours every editor and panel paints with. 32 entries are written by
// each theme; the four overlays and the four layout-grid colours are fixed. Painting code
// reads the entries directly (ThemePalette::textPrimary); only theme application writes
// them. Message thread only.
struct ThemePalette
{
    static juce::Colour bgGround;            //  0
    static juce::Colour bgSurface;           //  1
    static juce::Colour bgSurface2;          //  2
    static juce::Colour bgPanel;             //  3
    static juce::Colour borderHair;          //  4
    static juce::Colour borderFocus;         //  5
    static juce::Colour textPrimary;         //  6
    static juce::Colour textSecondary;       //  7
    static juce::Colour textTertiary;        //  8
    static juce::Colour textDisabled;        //  9
    static juce::Colour accentPrimary;       // 10
    static juce::Colour accentPrimaryText;   // 11
    static juce::Colour accentHero;          // 12
    static juce::Colour accentSelection;     // 13
    static juce::Colour accentModRing;       // 14
    static juce::Colour accentEmber;         // 15
    static juce::Colour accentLive;          // 16
    static juce::Colour overlayWhite;        // 17 fixed
    static juce::Colour overlayLime;         // 18 fixed
    static juce::Colour overlayBlack;        // 19 fixed
    static juce::Colour overlayBlackStrong;  // 20 fixed
    static juce::Colour semanticWarn;        // 21
    static juce::Colour semanticError;       // 22
    static juce::Colour gridCyan;            // 23 fixed
    static juce::Colour gridMagenta;         // 24 fixed
    static juce::Colour gridAmber;           // 25 fixed
    static juce::Colour gridLabel;           // 26 fixed
    static juce::Colour sourceVelocity;      // 27
    static juce::Colour sourceKey;           // 28
    static juce::Colour sourceModwheel;      // 29
    static juce::Colour sourceAftertouch;    // 30
    static juce::Colour sourceLfo1;          // 31
    static juce::Colour sourceDcw1;          // 32
    static juce::Colour sourceDcw2;          // 33
    static juce::Colour controlFill;         // 34
    static juce::Colour controlFillActive;   // 35
    static juce::Colour controlBorder;       // 36
    static juce::Colour controlBorderHover;  // 37
    static juce::Colour controlText;         // 38
    static juce::Colour controlValue;        // 39

    static constexpr int numEntries = 40;
    static constexpr int numThemable = 32;

    // The entry at a table position 0..39; nullptr outside.
    static juce::Colour* entry (int index) noexcept;

    // The dotted name of the entry at a table position ("bg.ground", "overlayWhite",
    // "source.lfo1"); empty outside 0..39.
    static const char* entryName (int index) noexcept;

    // The table positions of the 32 themable entries, in the order a built-in theme
    // lists its colours (0 to 16, 21, 22, 27 to 39).
    static const std::array<int, numThemable>& themableEntries() noexcept;

    // The entry named by its dotted table name, the source.* names included; nullptr for
    // any other text. For theme files; token lookup is paletteColourForToken.
    static juce::Colour* entryNamed (const juce::String& dottedName) noexcept;

    // The value each entry held when the module was loaded.
    static juce::Colour loadValue (int index) noexcept;
};

// One built-in theme: 32 colours as 0xRRGGBB in the order of
// ThemePalette::themableEntries().
struct BuiltinTheme
{
    const char* id;            // UTF-8
    const char* displayName;   // UTF-8
    juce::uint32 colours[ThemePalette::numThemable];
};

constexpr int numBuiltinThemes = 18;

// The colour of text and glyphs drawn on an accent.primary fill: bg.panel, which reads
// on the accent in every built-in theme (accent.primaryText reads on accent.selection,
// not on the accent itself).
inline juce::Colour onAccentColour() { return ThemePalette::bgPanel; }

// The colour moved towards text.primary just far enough to keep the contrast on the
// ground; the colour itself when it does already. A quiet text or an accent keeps its
// look where the theme allows and still reads where it does not (a light theme's
// accent on its own tint, say).
juce::Colour readableOn (juce::Colour colour, juce::Colour ground, double minimumContrast);

// The 18 built-in themes in the order the settings page lists them; the first, "dark",
// is the default and the base of every custom theme.
const std::array<BuiltinTheme, numBuiltinThemes>& builtinThemes() noexcept;

// The built-in theme with exactly this ID (case-sensitive); nullptr when none has it.
const BuiltinTheme* findBuiltinTheme (const juce::String& id) noexcept;

// The theme "dark".
const BuiltinTheme& defaultBuiltinTheme() noexcept;

// The current colour of the palette entry a token names, "transparent" for transparent
// black, else the fallback. The source.* names are not tokens.
juce::Colour paletteColourForToken (const juce::String& token, juce::Colour fallback);

// The 25 tokens in their search order (text.primary first, control.value last).
const juce::StringArray& paletteTokens();

// Writes the 32 themable entries, each made opaque. The fixed entries are untouched.
void applyBuiltinTheme (const BuiltinTheme& theme);

// Applies the built-in theme with this ID; "untitled" applies "velvetReactor". Returns
// false, leaving the palette unchanged, for any other text.
bool applyBuiltinThemeById (const juce::String& id);

// Copies the palette into the kit's process-wide theme roles.
void syncKitPalette();

// Component properties holding the palette token of a colour given to a component, so
// that applying another theme re-resolves it.
namespace themeProperty
{
constexpr const char* label = "brennix.theme.label";
constexpr const char* editorBackground = "brennix.theme.editor.bg";
constexpr const char* editorOutline = "brennix.theme.editor.outline";
constexpr const char* editorFocus = "brennix.theme.editor.focus";
constexpr const char* editorText = "brennix.theme.editor.text";
} // namespace themeProperty

// Recolours a component tree, depth first: labels by their token or by the upper-case
// rule, text editors by their five token properties, kit section frames by their roles
// (a bypassable panel also re-dims its children for the theme).
void applyThemeToTree (juce::Component& root);

// Sets one colour ID of the component from the token held in the named property; an empty
// or missing property leaves the colour as it is.
void applyTokenColour (juce::Component& component, const char* propertyName, int colourId);
} // namespace brennix::ui
