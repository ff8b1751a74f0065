/*
 * Turns a surface kind and state into a resolved style and paints it, and does the same for
 * chip-shaped buttons. kindStyle gives a kind's base colours and geometry from the palette,
 * surfaceStyleRecord applies one state on top, and paintSurface draws the result in a fixed
 * back-to-front order. paintChip paints a raised surface in the state chipSurfaceState picks, then
 * layers the variant's overlays and border. Colours are read from ThemePalette at each call, so a
 * theme change shows on the next paint. A chip's variant is stored by name as a component
 * property.
 */
#include "uicore/Surfaces.h"

#include "uicore/ThemePalette.h"

namespace brennix::ui
{
namespace
{
// Indexed by the SurfaceVariant value, so the order must match the enum; both name lookups rely on
// it.
constexpr const char* variantNames[numSurfaceVariants] = {
    "commandButton", "choiceField", "stepper", "toggle", "valueField",
    "iconButton", "waveCell", "plotPanel", "statusChip"
};

// Records are filled in field order: fill, top edge, bottom edge, border, shadow, corner radius,
// shadow offset Y, shadow spread, inset.
SurfaceStyle kindStyle (SurfaceKind kind)
{
    using P = ThemePalette;
    const auto black = juce::Colours::black;
    SurfaceStyle s;
    // Starts everything transparent, so a kind outside the switch gives an invisible surface with
    // radius 0 and only what a state sets shows.
    s.fill = s.topEdge = s.bottomEdge = s.border = s.shadow = juce::Colours::transparentBlack;

    switch (kind)
    {
        case SurfaceKind::card:
            s = { P::bgSurface, P::bgSurface.brighter (0.08f), P::bgSurface.darker (0.46f),
                  P::borderHair.withAlpha (0.42f), black.withAlpha (0.16f), 8, 2, 2, false };
            break;
        case SurfaceKind::raised:
            s = { P::bgSurface2, P::bgSurface2.brighter (0.12f), P::bgSurface2.darker (0.5f),
                  P::borderHair, black.withAlpha (0.24f), 4, 1, 1, false };
            break;
        case SurfaceKind::inset:
            s = { P::bgPanel, P::bgPanel.darker (0.4f), P::bgSurface.brighter (0.1f),
                  P::borderHair.withAlpha (0.7f), black.withAlpha (0.34f), 4, 0, 0, true };
            break;
        case SurfaceKind::page:
            s = { P::bgSurface, P::bgSurface2.brighter (0.06f), P::bgPanel,
                  P::borderHair, black.withAlpha (0.30f), 8, 6, 4, false };
            break;
        case SurfaceKind::modulated:
            s = { P::bgSurface2, P::accentModRing.withAlpha (0.72f), P::bgPanel,
                  P::accentModRing, P::accentModRing.withAlpha (0.32f), 4, 4, 3, false };
            break;
        default:
            break;
    }
    return s;
}

// Insets by half a pixel so a 1-px stroke centred on the outline stays inside the bounds: (0, 0,
// 10, 20) becomes (0.5, 0.5, 9, 19). Sizes under 1 clamp to 0.
juce::Rectangle<float> outlineRect (const juce::Rectangle<float>& r)
{
    return { r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f),
             juce::jmax (0.0f, r.getHeight() - 1.0f) };
}
} // namespace

const char* surfaceVariantName (SurfaceVariant variant) noexcept
{
    const auto index = static_cast<int> (variant);
    // An integer cast to the enum outside 0..8 gets the empty name instead of reading past the
    // table.
    return index >= 0 && index < numSurfaceVariants ? variantNames[index] : "";
}

SurfaceVariant surfaceVariantFromName (const juce::String& name) noexcept
{
    for (int i = 0; i < numSurfaceVariants; ++i)
        if (name == variantNames[i])
            return static_cast<SurfaceVariant> (i);
    // Unknown and empty names fall back to the first variant, which is also what an unset property
    // reads as.
    return SurfaceVariant::commandButton;
}

void setSurfaceVariant (juce::Component& component, SurfaceVariant variant)
{
    component.getProperties().set (surfaceVariantProperty, juce::String (surfaceVariantName (variant)));
}

SurfaceVariant surfaceVariantOf (const juce::Component& component)
{
    return surfaceVariantFromName (component.getProperties()[surfaceVariantProperty].toString());
}

SurfaceStyle surfaceStyleRecord (SurfaceKind kind, SurfaceState state)
{
    using P = ThemePalette;
    auto s = kindStyle (kind);

    // Each state changes only some fields; the rest keep the kind's look.
    switch (state)
    {
        case SurfaceState::hover:
            s.fill = s.fill.brighter (0.07f);
            break;
        case SurfaceState::pressed:
            s.fill = s.fill.darker (0.28f);
            // The top edge takes the bottom edge's colour. With offset 0 and inset set,
            // paintSurface skips the shadow and draws the inset band.
            s.topEdge = s.bottomEdge.withAlpha (0.78f);
            s.shadowOffsetY = 0;
            s.inset = true;
            break;
        case SurfaceState::selected:
            s.fill = P::accentSelection;
            s.topEdge = P::accentPrimary.withAlpha (0.54f);
            break;
        case SurfaceState::focused:
            s.border = P::borderFocus;
            break;
        case SurfaceState::disabled:
            s.fill = s.fill.darker (0.32f);
            s.topEdge = s.topEdge.withAlpha (0.22f);
            s.bottomEdge = s.bottomEdge.withAlpha (0.22f);
            s.border = s.border.withAlpha (0.28f);
            s.shadow = juce::Colours::transparentBlack;
            break;
        case SurfaceState::modulated:
            s.border = P::accentModRing;
            s.shadow = P::accentModRing.withAlpha (0.28f);
            break;
        case SurfaceState::live:
            s.border = P::accentLive;
            s.shadow = P::accentLive.withAlpha (0.24f);
            break;
        case SurfaceState::normal:
        default:
            break;
    }
    return s;
}

void paintSurface (juce::Graphics& g, const juce::Rectangle<float>& r, SurfaceKind kind, SurfaceState state)
{
    const auto s = surfaceStyleRecord (kind, state);
    const auto radius = (float) s.cornerRadius;

    // Inset surfaces never cast a shadow, and a transparent or zero-spread shadow is skipped.
    if (! s.inset && s.shadow.getAlpha() != 0 && s.shadowSpread > 0)
    {
        const auto spread = (float) s.shadowSpread;
        g.setColour (s.shadow);
        // Grows the rectangle by the spread on every side and shifts it down by the offset. A
        // normal card at (10, 10, 100, 40), with spread 2 and offset 2, gets a shadow at (8, 10,
        // 104, 44).
        g.fillRoundedRectangle ({ r.getX() - spread, r.getY() + (float) s.shadowOffsetY - spread,
                                  juce::jmax (0.0f, r.getWidth() + 2.0f * spread),
                                  juce::jmax (0.0f, r.getHeight() + 2.0f * spread) },
                                radius);
    }

    g.setColour (s.fill);
    g.fillRoundedRectangle (r, radius);

    if (s.inset)
    {
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        g.fillRoundedRectangle ({ r.getX(), r.getY(), r.getWidth(), 2.0f }, radius);
    }

    // The edges are one-pixel rows drawn after the fill and band, so they sit on top.
    g.setColour (s.topEdge);
    g.fillRoundedRectangle ({ r.getX(), r.getY(), r.getWidth(), 1.0f }, radius);
    g.setColour (s.bottomEdge);
    g.fillRoundedRectangle ({ r.getX(), r.getBottom() - 1.0f, r.getWidth(), 1.0f }, radius);

    g.setColour (s.border);
    g.drawRoundedRectangle (outlineRect (r), radius, 1.0f);

    // The focused state's border is already the focus colour; this adds a 2-px ring over the 1-px
    // border.
    if (state == SurfaceState::focused)
    {
        g.setColour (ThemePalette::borderFocus);
        g.drawRoundedRectangle (outlineRect (r), radius, 2.0f);
    }
}

// Any value outside the nine variants gets the value-field look.
ChipStyle chipStyleRecord (SurfaceVariant variant)
{
    using P = ThemePalette;
    switch (variant)
    {
        case SurfaceVariant::commandButton: return { P::borderHair, P::accentPrimary, 4, false };
        case SurfaceVariant::choiceField:   return { P::borderHair, P::textPrimary, 2, true };
        case SurfaceVariant::stepper:       return { P::borderHair, P::accentPrimary, 2, false };
        case SurfaceVariant::toggle:        return { P::borderHair, P::textPrimary, 4, true };
        case SurfaceVariant::valueField:    return { P::controlBorder, P::controlValue, 2, false };
        case SurfaceVariant::iconButton:    return { P::borderHair, P::accentPrimary, 2, false };
        case SurfaceVariant::waveCell:      return { P::borderHair, P::textPrimary, 2, true };
        case SurfaceVariant::plotPanel:     return { P::borderHair, P::accentPrimary, 4, false };
        case SurfaceVariant::statusChip:    return { P::borderHair, P::accentPrimary, 2, true };
        default:                            return { P::controlBorder, P::controlValue, 2, false };
    }
}

// Order decides combined flags. A disabled chip that is focused and down shows disabled. A focused
// chip that is down shows focused, though paintChip still adds the press overlay.
SurfaceState chipSurfaceState (bool highlighted, bool down, bool toggled, bool focused, bool enabled) noexcept
{
    if (! enabled)
        return SurfaceState::disabled;
    if (focused)
        return SurfaceState::focused;
    if (down)
        return SurfaceState::pressed;
    if (toggled)
        return SurfaceState::selected;
    if (highlighted)
        return SurfaceState::hover;
    return SurfaceState::normal;
}

void paintChip (juce::Graphics& g, const juce::Rectangle<float>& r, bool highlighted, bool down,
                bool toggled, bool focused, bool enabled, SurfaceVariant variant)
{
    using P = ThemePalette;
    const auto chip = chipStyleRecord (variant);
    const auto radius = (float) chip.cornerRadius;

    // Chips always use the raised kind; the variant only picks the border, accent bar and corner
    // radius of the overlays.
    paintSurface (g, r, SurfaceKind::raised, chipSurfaceState (highlighted, down, toggled, focused, enabled));

    // Overlays follow the surface in toggle, hover, press, disabled order, so several can stack.
    if (toggled)
    {
        g.setColour (P::overlayLime);
        g.fillRoundedRectangle (r, radius);
        g.setColour (chip.accent);
        // An inset bar sits 1 px in from the top, left and right; otherwise it spans the full top
        // edge.
        if (chip.barInset)
            g.fillRect (juce::Rectangle<float> (r.getX() + 1.0f, r.getY() + 1.0f, juce::jmax (0.0f, r.getWidth() - 2.0f), 2.0f));
        else
            g.fillRect (juce::Rectangle<float> (r.getX(), r.getY(), r.getWidth(), 2.0f));
    }

    if (highlighted)
    {
        g.setColour (P::overlayWhite);
        g.fillRoundedRectangle (r, radius);
    }

    if (down)
    {
        g.setColour (P::overlayBlack);
        g.fillRoundedRectangle (r, radius);
    }

    if (! enabled)
    {
        g.setColour (P::overlayBlackStrong);
        g.fillRoundedRectangle (r, radius);
    }

    // A focused chip skips its own border so the focus ring drawn by paintSurface is not covered.
    if (! focused)
    {
        g.setColour (enabled ? chip.border : chip.border.withAlpha (0.28f));
        g.drawRoundedRectangle (outlineRect (r), radius, 1.0f);
    }
}
} // namespace brennix::ui
