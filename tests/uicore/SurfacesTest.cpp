/*
 * Pixel tests for the chip and surface painters. Each case paints onto an image prefilled with the
 * opaque ground colour and reads pixels at named points. The expected colour at each point is
 * rebuilt from ThemePalette by stacking the same layers in the order the painter is expected to
 * use. The tests also cover how chip flags resolve to one state, the style record for each surface
 * kind and state, unknown kinds, states and variants, sub-pixel sizes and variant-name lookup.
 */
#include <gtest/gtest.h>

#include "uicore/Surfaces.h"
#include "uicore/ThemePalette.h"

#include <cstdlib>

namespace
{
using namespace brennix::ui;
using P = ThemePalette;

// The default built-in theme is applied before each test, so palette colours are fixed. It is
// applied again afterwards, so a theme change in one test cannot leak into the next.
struct Surfaces : ::testing::Test
{
    void SetUp() override { applyBuiltinTheme (defaultBuiltinTheme()); }
    void TearDown() override { applyBuiltinTheme (defaultBuiltinTheme()); }
};

// A chip or surface painted at (20, 15, 100 x 30) on an opaque bg.ground image.
const juce::Rectangle<float> area (20.0f, 15.0f, 100.0f, 30.0f);
// The area spans x 20..119 and y 15..44. centre is inside it, topRow is its first row and barRow
// its second. belowChip is the first row under it, where only shadow can fall, and leftEdge is its
// leftmost column.
const juce::Point<int> centre (70, 30), barRow (70, 16), topRow (70, 15), belowChip (70, 46), leftEdge (20, 30);

juce::Image canvas (const std::function<void (juce::Graphics&)>& paint)
{
    // The image is created cleared and then filled opaque, so any pixel the painters leave
    // untouched reads exactly bgGround.
    juce::Image image (juce::Image::ARGB, 140, 64, true);
    juce::Graphics g (image);
    g.fillAll (P::bgGround);
    paint (g);
    return image;
}

::testing::AssertionResult near (juce::Colour actual, juce::Colour expected)
{
    // Each channel, alpha included, may differ by at most 3: for example, 200 against 203 passes
    // and 200 against 204 fails.
    constexpr int tolerance = 3;  // the renderer blends in 8-bit steps, the colour maths in floats
    const auto off = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) > tolerance; };
    if (off (actual.getRed(), expected.getRed()) || off (actual.getGreen(), expected.getGreen())
        || off (actual.getBlue(), expected.getBlue()) || off (actual.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionFailure() << "painted " << actual.toDisplayString (true) << ", expected "
                                             << expected.toDisplayString (true);
    return ::testing::AssertionSuccess();
}

// Folds the overlays left to right, so the last colour in the list ends up on top.
juce::Colour layers (juce::Colour base, std::initializer_list<juce::Colour> over)
{
    for (const auto c : over)
        base = base.overlaidWith (c);
    return base;
}

struct ChipCase
{
    const char* name;
    bool highlighted, down, toggled, focused, enabled;
};

// Ten flag combinations, covering each single state plus toggled combined with hover, pressed,
// disabled and focus.
const ChipCase chipCases[] = {
    { "normal", false, false, false, false, true },
    { "hover", true, false, false, false, true },
    { "pressed", true, true, false, false, true },
    { "toggled", false, false, true, false, true },
    { "toggled hover", true, false, true, false, true },
    { "toggled pressed", true, true, true, false, true },
    { "focused", false, false, false, true, true },
    { "disabled", false, false, false, false, false },
    { "toggled disabled", false, false, true, false, false },
    { "toggled focused", false, false, true, true, true },
};

// What the layers leave at a pixel of the chip's interior, given what lies under the
// overlays there.
juce::Colour overlaysOn (juce::Colour under, const ChipCase& c)
{
    // Lime goes first so that it lies under the white, black and strong-black overlays, matching
    // the bar check in the test below.
    if (c.toggled)
        under = under.overlaidWith (P::overlayLime);
    if (c.highlighted)
        under = under.overlaidWith (P::overlayWhite);
    if (c.down)
        under = under.overlaidWith (P::overlayBlack);
    if (! c.enabled)
        under = under.overlaidWith (P::overlayBlackStrong);
    return under;
}

juce::Colour surfaceFill (const ChipCase& c)
{
    // Only one fill applies, chosen by priority: disabled beats focused, focused beats pressed,
    // pressed beats toggled and toggled beats hover. So "toggled pressed" gets the darker fill
    // rather than accentSelection, and "toggled focused" gets plain bgSurface2.
    if (! c.enabled)
        return P::bgSurface2.darker (0.32f);
    if (c.focused)
        return P::bgSurface2;
    if (c.down)
        return P::bgSurface2.darker (0.28f);
    if (c.toggled)
        return P::accentSelection;
    if (c.highlighted)
        return P::bgSurface2.brighter (0.07f);
    return P::bgSurface2;
}

TEST_F (Surfaces, ChipLayersAtNamedPixels)
{
    struct VariantCase
    {
        SurfaceVariant variant;
        juce::Colour accent, border;
        bool barInset;
    };
    // The last row uses an out-of-range variant and expects the value-field accent and border,
    // with a bar that is not inset.
    const VariantCase variants[] = {
        { SurfaceVariant::commandButton, P::accentPrimary, P::borderHair, false },
        { SurfaceVariant::choiceField, P::textPrimary, P::borderHair, true },
        { SurfaceVariant::stepper, P::accentPrimary, P::borderHair, false },
        { SurfaceVariant::toggle, P::textPrimary, P::borderHair, true },
        { SurfaceVariant::valueField, P::controlValue, P::controlBorder, false },
        { SurfaceVariant::iconButton, P::accentPrimary, P::borderHair, false },
        { SurfaceVariant::waveCell, P::textPrimary, P::borderHair, true },
        { SurfaceVariant::plotPanel, P::accentPrimary, P::borderHair, false },
        { SurfaceVariant::statusChip, P::accentPrimary, P::borderHair, true },
        { static_cast<SurfaceVariant> (42), P::controlValue, P::controlBorder, false },
    };

    for (const auto& v : variants)
        for (const auto& c : chipCases)
        {
            const auto image = canvas ([&] (juce::Graphics& g) {
                paintChip (g, area, c.highlighted, c.down, c.toggled, c.focused, c.enabled, v.variant);
            });
            const auto where = juce::String (surfaceVariantName (v.variant)) + " " + c.name;

            EXPECT_TRUE (near (image.getPixelAt (centre.x, centre.y), overlaysOn (surfaceFill (c), c))) << where << " centre";

            // The accent bar lies over the lime overlay and under the others.
            auto barColour = v.accent;
            if (c.highlighted)
                barColour = barColour.overlaidWith (P::overlayWhite);
            if (c.down)
                barColour = barColour.overlaidWith (P::overlayBlack);
            if (! c.enabled)
                barColour = barColour.overlaidWith (P::overlayBlackStrong);
            if (c.toggled)
            {
                EXPECT_TRUE (near (image.getPixelAt (barRow.x, barRow.y), barColour)) << where << " accent bar";
            }

            // The chip's own border lies over every layer, faded when disabled (seen on
            // the top row where a bar that is not inset lies under it).
            if (c.toggled && ! c.focused && ! v.barInset)
            {
                // A disabled chip's border is drawn at alpha 0.28 rather than in full.
                const auto border = c.enabled ? v.border : v.border.withAlpha (0.28f);
                EXPECT_TRUE (near (image.getPixelAt (topRow.x, topRow.y), barColour.overlaidWith (border))) << where << " top edge";
            }

            // A focused chip shows the surface's focus ring, under the overlays, and no
            // border of its own.
            if (c.focused)
                EXPECT_TRUE (near (image.getPixelAt (leftEdge.x, leftEdge.y), overlaysOn (P::borderFocus, c))) << where << " focus ring";
            else if (! c.toggled)
            {
                EXPECT_FALSE (near (image.getPixelAt (leftEdge.x, leftEdge.y), overlaysOn (P::borderFocus, c))) << where << " no focus ring";
            }

            // Only an enabled chip casts the raised surface's shadow below it.
            const auto below = c.enabled ? P::bgGround.overlaidWith (juce::Colours::black.withAlpha (0.24f)) : P::bgGround;
            EXPECT_TRUE (near (image.getPixelAt (belowChip.x, belowChip.y), below)) << where << " below";
        }
}

TEST_F (Surfaces, ToggledDisabledChipShowsEveryLayerInOrder)
{
    const auto image = canvas ([] (juce::Graphics& g) {
        // The arguments are highlighted false, down false, toggled true, focused false and enabled
        // false.
        paintChip (g, area, false, false, true, false, false, SurfaceVariant::commandButton);
    });
    // Disabled surface, lime overlay, strong black overlay.
    EXPECT_TRUE (near (image.getPixelAt (centre.x, centre.y),
                       layers (P::bgSurface2.darker (0.32f), { P::overlayLime, P::overlayBlackStrong })));
    // Accent bar under the strong black overlay.
    EXPECT_TRUE (near (image.getPixelAt (barRow.x, barRow.y), P::accentPrimary.overlaidWith (P::overlayBlackStrong)));
    // The border at 0.28 over all of it.
    EXPECT_TRUE (near (image.getPixelAt (topRow.x, topRow.y),
                       layers (P::accentPrimary, { P::overlayBlackStrong, P::borderHair.withAlpha (0.28f) })));
}

TEST_F (Surfaces, ChipStatePriority)
{
    struct Case
    {
        bool highlighted, down, toggled, focused, enabled;
        SurfaceState expected;
    };
    // Each row also sets every flag of lower priority, so the expected state can only come from
    // the priority order: disabled, focused, pressed, selected, hover, normal.
    const Case cases[] = {
        { true, true, true, true, false, SurfaceState::disabled },
        { true, true, true, true, true, SurfaceState::focused },
        { true, true, true, false, true, SurfaceState::pressed },
        { true, false, true, false, true, SurfaceState::selected },
        { true, false, false, false, true, SurfaceState::hover },
        { false, false, false, false, true, SurfaceState::normal },
    };
    for (const auto& c : cases)
        EXPECT_EQ (chipSurfaceState (c.highlighted, c.down, c.toggled, c.focused, c.enabled), c.expected)
            << (int) c.expected;
}

TEST_F (Surfaces, PressedAndInsetSurfacesCastNoShadow)
{
    const auto below = [] (SurfaceKind kind, SurfaceState state) {
        // Reads one row below the area, where a shadow would fall.
        return canvas ([&] (juce::Graphics& g) { paintSurface (g, area, kind, state); }).getPixelAt (70, 46);
    };
    EXPECT_NE (below (SurfaceKind::card, SurfaceState::normal), P::bgGround);
    EXPECT_EQ (below (SurfaceKind::card, SurfaceState::pressed), P::bgGround);
    EXPECT_EQ (below (SurfaceKind::inset, SurfaceState::normal), P::bgGround);
    EXPECT_EQ (below (SurfaceKind::inset, SurfaceState::modulated), P::bgGround);
    EXPECT_EQ (below (SurfaceKind::raised, SurfaceState::disabled), P::bgGround);
    // Pressing a card turns it into an inset surface with no vertical shadow offset, which is why
    // the pixel below stays bare.
    EXPECT_TRUE (surfaceStyleRecord (SurfaceKind::card, SurfaceState::pressed).inset);
    EXPECT_EQ (surfaceStyleRecord (SurfaceKind::card, SurfaceState::pressed).shadowOffsetY, 0);
}

TEST_F (Surfaces, StyleRecords)
{
    const auto card = surfaceStyleRecord (SurfaceKind::card, SurfaceState::normal);
    EXPECT_EQ (card.fill, P::bgSurface);
    EXPECT_EQ (card.topEdge, P::bgSurface.brighter (0.08f));
    EXPECT_EQ (card.bottomEdge, P::bgSurface.darker (0.46f));
    EXPECT_EQ (card.border, P::borderHair.withAlpha (0.42f));
    EXPECT_EQ (card.cornerRadius, 8);

    const auto selected = surfaceStyleRecord (SurfaceKind::raised, SurfaceState::selected);
    EXPECT_EQ (selected.fill, P::accentSelection);
    EXPECT_EQ (selected.topEdge, P::accentPrimary.withAlpha (0.54f));

    const auto modulatedLive = surfaceStyleRecord (SurfaceKind::modulated, SurfaceState::live);
    EXPECT_EQ (modulatedLive.border, P::accentLive);
    EXPECT_EQ (modulatedLive.shadow, P::accentLive.withAlpha (0.24f));

    // An unknown kind paints nothing of its own; an unknown state changes nothing.
    const auto unknown = surfaceStyleRecord (static_cast<SurfaceKind> (9), SurfaceState::normal);
    // An unknown kind yields a fully transparent fill and border with zero radius.
    EXPECT_EQ (unknown.fill.getARGB(), 0u);
    EXPECT_EQ (unknown.border.getARGB(), 0u);
    EXPECT_EQ (unknown.cornerRadius, 0);
    const auto odd = surfaceStyleRecord (SurfaceKind::raised, static_cast<SurfaceState> (12));
    // An out-of-range state falls back to the normal state's fill for the same kind.
    EXPECT_EQ (odd.fill, surfaceStyleRecord (SurfaceKind::raised, SurfaceState::normal).fill);

    const auto untouched = canvas ([] (juce::Graphics& g) {
        paintSurface (g, area, static_cast<SurfaceKind> (9), SurfaceState::normal);
    });
    EXPECT_EQ (untouched.getPixelAt (centre.x, centre.y), P::bgGround);
    EXPECT_EQ (untouched.getPixelAt (topRow.x, topRow.y), P::bgGround);
    const auto ring = canvas ([] (juce::Graphics& g) {
        paintSurface (g, area, static_cast<SurfaceKind> (9), SurfaceState::focused);
    });
    // Even with an unknown kind, the focused state still draws the focus ring along the top row.
    EXPECT_TRUE (near (ring.getPixelAt (topRow.x, topRow.y), P::borderFocus));
}

TEST_F (Surfaces, SurfacesNarrowerThanAPixelStayInPlace)
{
    // Covers every kind from 0 to numSurfaceKinds - 1. The chip has zero width and height and has
    // every flag set except focus, including disabled.
    for (int kind = 0; kind < numSurfaceKinds; ++kind)
    {
        const auto image = canvas ([&] (juce::Graphics& g) {
            paintSurface (g, { 20.0f, 15.0f, 0.5f, 30.0f }, static_cast<SurfaceKind> (kind), SurfaceState::normal);
            // Column 30 is ten pixels right of the 0.5-wide surface, and every row of it must
            // remain ground.
            paintChip (g, { 60.0f, 15.0f, 0.0f, 0.0f }, true, true, true, false, false, SurfaceVariant::toggle);
        });
        // Nothing reaches beyond the shadow's spread to the right.
        for (int y = 0; y < image.getHeight(); ++y)
            EXPECT_EQ (image.getPixelAt (30, y), P::bgGround) << kind << " row " << y;
    }
}

TEST_F (Surfaces, VariantNamesRoundTrip)
{
    for (int v = 0; v < numSurfaceVariants; ++v)
    {
        const auto variant = static_cast<SurfaceVariant> (v);
        // Names must round-trip, and so must the variant stored on a component.
        EXPECT_EQ (surfaceVariantFromName (surfaceVariantName (variant)), variant) << v;
        juce::Component c;
        setSurfaceVariant (c, variant);
        EXPECT_EQ (surfaceVariantOf (c), variant) << v;
    }
    EXPECT_STREQ (surfaceVariantName (SurfaceVariant::waveCell), "waveCell");
    // Lookup is case-sensitive: "StatusChip" and the empty string both fall back to commandButton,
    // as does a component that was never given a variant.
    EXPECT_EQ (surfaceVariantFromName ("StatusChip"), SurfaceVariant::commandButton);
    EXPECT_EQ (surfaceVariantFromName (""), SurfaceVariant::commandButton);
    juce::Component plain;
    EXPECT_EQ (surfaceVariantOf (plain), SurfaceVariant::commandButton);
    EXPECT_STREQ (surfaceVariantName (static_cast<SurfaceVariant> (9)), "");
}
} // namespace
