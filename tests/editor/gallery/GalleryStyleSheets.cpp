/*
 * Paints the shared style helpers into reference sheets. The first shows every text style as a
 * caption and a sample inside a box of its measured width. The others are a grid of surface kinds
 * by states and a grid of chip variants by interaction cases. Each sheet is drawn through
 * paintAtScale at a fixed size that fits its rows and columns. The light-theme exhibits use
 * ThemeForPainting to apply a built-in theme for one paint, and its destructor puts the default
 * theme back for later exhibits.
 */
#include "editor/gallery/EditorGallery.h"

#include "uicore/Surfaces.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"

// The style helpers themselves: the ten text styles, the five surface kinds in every
// state and every chip variant in its states, in the default theme and in a light one.
namespace
{
using namespace brennix::ui;

// Applies a built-in theme for one painting and restores "dark" after it.
struct ThemeForPainting
{
    // The theme holds from construction until the object is destroyed at the end of the exhibit's
    // lambda, after the image is made.
    explicit ThemeForPainting (const char* id) { applyBuiltinThemeById (id); }
    ~ThemeForPainting() { applyBuiltinTheme (defaultBuiltinTheme()); }
};

// Indexed by a style's typefaceSlot. Slots 4 and 5 are the wide cuts that sampleFor tests for.
const char* const slotNames[] = { "sans book", "sans italic", "sans semibold", "sans bold", "wide book", "wide bold" };

juce::String sampleFor (TextStyleId style)
{
    // The sans cuts hold no multiplication x sign; only the wide cuts may draw it.
    const auto slot = textStyleRecord (style).typefaceSlot;
    // The sample is spelled as UTF-8 byte escapes so its non-ASCII glyphs reach juce::String as
    // written.
    const auto sans = juce::String::fromUTF8 ("Osc 1 Rate \xe2\x88\x92" "12.5 dB \xc2\xb7 A\xe2\x86\x92" "B\xe2\x80\xa6 45\xc2\xb0");
    // Only slots 4 and up get the extra glyphs appended.
    return slot >= 4 ? sans + juce::String::fromUTF8 (" \xe2\x9c\x95 \xe2\x88\x9e") : sans;
}

void paintTextStyles (juce::Graphics& g)
{
    constexpr int rowHeight = 44, captionWidth = 220, sampleWidth = 560;
    for (int index = 0; index < numTextStyles; ++index)
    {
        const auto style = static_cast<TextStyleId> (index);
        const auto& record = textStyleRecord (style);
        const int y = 8 + index * rowHeight;
        // The caption gives the index, the slot name, the height with no decimals and the tracking
        // with two, then "caps" for upper-case styles. Height 12 with tracking 0.5 reads "12 /
        // 0.50".
        editorgallery::drawCaption (g, juce::String (index) + "  " + slotNames[record.typefaceSlot] + "  "
                                           + juce::String (record.height, 0) + " / " + juce::String (record.tracking, 2)
                                           + (record.upperCase ? "  caps" : ""),
                                    { 8, y, captionWidth, rowHeight });

        // The measured width as a box: the glyphs must sit inside it, the tracking after
        // the last character included.
        const auto text = sampleFor (style);
        const juce::Rectangle<int> area (captionWidth + 16, y + 4, sampleWidth, rowHeight - 8);
        const auto width = styledTextWidth (style, text);
        g.setColour (ThemePalette::accentModRing.withAlpha (0.35f));
        // The box is clamped to the 560 px area, so a wider measurement is drawn at the area's
        // width.
        g.drawRect (area.withWidth (juce::jmin (width, area.getWidth())), 1);
        drawStyledText (g, style, text, area, ThemePalette::textPrimary, juce::Justification::centredLeft);
    }

    // A too-narrow box shows the ellipsis.
    const int y = 8 + numTextStyles * rowHeight;
    editorgallery::drawCaption (g, "3 in 120 px (ellipsis)", { 8, y, captionWidth, rowHeight });
    g.setColour (ThemePalette::accentModRing.withAlpha (0.35f));
    // The body sample is drawn into a 120 px box to show how the text is cut there.
    g.drawRect (juce::Rectangle<int> (captionWidth + 16, y + 4, 120, rowHeight - 8), 1);
    drawStyledText (g, TextStyleId::body, sampleFor (TextStyleId::body),
                    { captionWidth + 16, y + 4, 120, rowHeight - 8 },
                    ThemePalette::textPrimary, juce::Justification::centredLeft);
}

const char* const stateNames[] = { "normal", "hover", "pressed", "selected", "focused", "disabled", "modulated", "live" };
const char* const kindNames[] = { "card", "raised", "inset", "page", "modulated" };

void paintSurfaces (juce::Graphics& g)
{
    constexpr int cellW = 112, cellH = 72, labelW = 90, top = 24;
    // The state captions run across the top in 112 px columns starting after the 90 px label
    // column.
    for (int state = 0; state < numSurfaceStates; ++state)
        editorgallery::drawCaption (g, stateNames[state], { labelW + state * cellW, 4, cellW, 18 },
                                    juce::Justification::centred);

    for (int kind = 0; kind < numSurfaceKinds; ++kind)
    {
        const int y = top + kind * cellH;
        editorgallery::drawCaption (g, kindNames[kind], { 8, y, labelW - 8, cellH });
        for (int state = 0; state < numSurfaceStates; ++state)
        {
            // Each surface is inset 12 px left, right and top and 16 px at the bottom, leaving 88
            // by 44 inside the 112 by 72 cell.
            const juce::Rectangle<float> r ((float) (labelW + state * cellW + 12), (float) (y + 12),
                                            (float) (cellW - 24), (float) (cellH - 28));
            paintSurface (g, r, static_cast<SurfaceKind> (kind), static_cast<SurfaceState> (state));
        }
    }
}

struct ChipCase
{
    // One column of the chip sheet: the name heads the column and the flags go straight to
    // paintChip.
    const char* name;
    bool highlighted, down, toggled, focused, enabled;
};

// Nine cases, matching the nine columns that the style-chips exhibit width allows for.
const ChipCase chipCases[] = {
    { "normal", false, false, false, false, true },
    { "hover", true, false, false, false, true },
    { "down", true, true, false, false, true },
    { "toggled", false, false, true, false, true },
    { "toggled hover", true, false, true, false, true },
    { "focused", false, false, false, true, true },
    { "toggled focus", false, false, true, true, true },
    { "disabled", false, false, false, false, false },
    { "toggled off", false, false, true, false, false },
};

void paintChips (juce::Graphics& g)
{
    constexpr int cellW = 112, cellH = 44, labelW = 110, top = 24;
    constexpr int numCases = (int) std::size (chipCases);
    for (int c = 0; c < numCases; ++c)
        editorgallery::drawCaption (g, chipCases[c].name, { labelW + c * cellW, 4, cellW, 18 },
                                    juce::Justification::centred);

    for (int v = 0; v < numSurfaceVariants; ++v)
    {
        const auto variant = static_cast<SurfaceVariant> (v);
        const int y = top + v * cellH;
        editorgallery::drawCaption (g, surfaceVariantName (variant), { 8, y, labelW - 8, cellH });
        for (int c = 0; c < numCases; ++c)
        {
            const auto& k = chipCases[c];
            const juce::Rectangle<float> r ((float) (labelW + c * cellW + 8), (float) (y + 8), (float) (cellW - 16),
                                            (float) (cellH - 16));
            paintChip (g, r, k.highlighted, k.down, k.toggled, k.focused, k.enabled, variant);
            // The caption colour follows the chip: disabled chips take the disabled text colour,
            // toggled ones primary, the rest secondary.
            const auto text = k.enabled ? (k.toggled ? ThemePalette::textPrimary : ThemePalette::textSecondary)
                                        : ThemePalette::textDisabled;
            drawStyledText (g, TextStyleId::chipCaption, "chip", r.toNearestInt(), text, juce::Justification::centred);
        }
    }
}

EDITOR_GALLERY_EXHIBIT ("style-text-styles", [] (float scale) {
    // Eleven rows of 44 px between 8 px margins: 8 + 484 + 8 = 500 high.
    return editorgallery::paintAtScale (800, 8 + 11 * 44 + 8, scale, paintTextStyles);
});

EDITOR_GALLERY_EXHIBIT ("style-surfaces", [] (float scale) {
    // Eight state columns after the 90 px labels give 90 + 896 + 8 = 994 wide, and five kind rows
    // give 392 high.
    return editorgallery::paintAtScale (90 + 8 * 112 + 8, 24 + 5 * 72 + 8, scale, paintSurfaces);
});

EDITOR_GALLERY_EXHIBIT ("style-chips", [] (float scale) {
    // Nine case columns and nine variant rows give 1126 by 428.
    return editorgallery::paintAtScale (110 + 9 * 112 + 8, 24 + 9 * 44 + 8, scale, paintChips);
});

EDITOR_GALLERY_EXHIBIT ("style-surfaces-ferrowEraDay", [] (float scale) {
    // The light theme is applied before painting and replaced by the default when the lambda
    // returns.
    const ThemeForPainting theme ("ferrowEraDay");
    return editorgallery::paintAtScale (90 + 8 * 112 + 8, 24 + 5 * 72 + 8, scale, paintSurfaces);
});

EDITOR_GALLERY_EXHIBIT ("style-chips-ferrowEraDay", [] (float scale) {
    const ThemeForPainting theme ("ferrowEraDay");
    return editorgallery::paintAtScale (110 + 9 * 112 + 8, 24 + 9 * 44 + 8, scale, paintChips);
});
} // namespace
