/*
 * Holds the editor's palette as mutable static colours, with the ways to read and change them.
 * Each entry starts from a load value computed once. entry(), entryNames and loadValues share one
 * index order, so a colour can be reached by index, by dotted name or, for a subset, by token.
 * Themes overwrite only the themable entries, always opaque, and the overlay and grid entries are
 * never themed. syncKitPalette copies the palette into the widget kit's default theme, and
 * applyThemeToTree recolours a component tree from tokens stored as component properties.
 */
#include "uicore/ThemePalette.h"

#include "widgetkit/BypassablePanel.h"
#include "widgetkit/SectionFrame.h"
#include "widgetkit/Theme.h"

namespace brennix::ui
{
namespace
{
// Forces full alpha and drops the top byte, so every colour given as an RGB integer comes out
// opaque.
juce::Colour opaque (juce::uint32 rgb)
{
    return juce::Colour (0xff000000u | (rgb & 0x00ffffffu));
}

// The values the palette holds when the module is loaded, in entry order. The derived
// entries copy the load value of their source entry once and never follow it.
const std::array<juce::Colour, ThemePalette::numEntries>& loadValues()
{
    // A function-local static, so the table is built on first use, before any class static below
    // reads it.
    static const auto values = [] {
        std::array<juce::Colour, ThemePalette::numEntries> v;
        v[0] = opaque (0x0B0B0A);
        v[1] = opaque (0x131617);
        v[2] = opaque (0x1C2122);
        v[3] = opaque (0x070808);
        v[4] = opaque (0x556266);
        v[5] = opaque (0xD7FF37);
        v[6] = opaque (0xF2F4E8);
        v[7] = opaque (0xC5CDD3);
        v[8] = opaque (0x97A4AD);
        v[9] = opaque (0x586264);
        v[10] = opaque (0xC8F500);
        v[11] = opaque (0xEDFF77);
        v[12] = opaque (0xD7FF37);
        v[13] = opaque (0x1A2700);
        v[14] = opaque (0x55B9FF);
        v[15] = opaque (0xFF7A1A);
        v[16] = opaque (0xFF3C77);
        v[17] = juce::Colours::white.withAlpha (0.07f);
        v[18] = juce::Colour::fromFloatRGBA (0.78f, 0.96f, 0.0f, 0.12f);
        v[19] = juce::Colours::black.withAlpha (0.24f);
        v[20] = juce::Colours::black.withAlpha (0.40f);
        v[21] = opaque (0xFFB23E);
        v[22] = opaque (0xFF5E6C);
        v[23] = opaque (0x32E6FF);
        v[24] = opaque (0xFF499A);
        v[25] = opaque (0xFFD24A);
        // These copy other entries' load values: gridLabel takes text.primary's, and the control
        // entries take surface2, border, accent and text values, with control.fillActive slightly
        // brightened.
        v[26] = v[6];
        v[27] = opaque (0xF2F4E8);
        v[28] = opaque (0xA8B2BE);
        v[29] = opaque (0x39D4FF);
        v[30] = opaque (0xFF6AC1);
        v[31] = opaque (0xC8F500);
        v[32] = opaque (0x7AB8FF);
        v[33] = opaque (0xB98CFF);
        v[34] = v[2];
        v[35] = v[2].brighter (0.08f);
        v[36] = v[4];
        v[37] = v[10];
        v[38] = v[6];
        v[39] = v[10];
        return v;
    }();
    return values;
}

// Same order as loadValues and the entry pointers: entryNames[i] names entry(i).
constexpr const char* entryNames[ThemePalette::numEntries] = {
    "bg.ground", "bg.surface", "bg.surface2", "bg.panel", "border.hair", "border.focus",
    "text.primary", "text.secondary", "text.tertiary", "text.disabled",
    "accent.primary", "accent.primaryText", "accent.hero", "accent.selection", "accent.modRing",
    "accent.ember", "accent.live",
    "overlayWhite", "overlayLime", "overlayBlack", "overlayBlackStrong",
    "semantic.warn", "semantic.error",
    "gridCyan", "gridMagenta", "gridAmber", "gridLabel",
    "source.velocity", "source.key", "source.modwheel", "source.aftertouch", "source.lfo1",
    "source.dcw1", "source.dcw2",
    "control.fill", "control.fillActive", "control.border", "control.borderHover", "control.text",
    "control.value"
};

// Token search order: the reverse lookup returns the first match in this order.
constexpr int tokenEntries[] = { 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15, 16,
                                 21, 22, 34, 35, 36, 37, 38, 39 };
} // namespace

juce::Colour ThemePalette::bgGround = loadValues()[0];
juce::Colour ThemePalette::bgSurface = loadValues()[1];
juce::Colour ThemePalette::bgSurface2 = loadValues()[2];
juce::Colour ThemePalette::bgPanel = loadValues()[3];
juce::Colour ThemePalette::borderHair = loadValues()[4];
juce::Colour ThemePalette::borderFocus = loadValues()[5];
juce::Colour ThemePalette::textPrimary = loadValues()[6];
juce::Colour ThemePalette::textSecondary = loadValues()[7];
juce::Colour ThemePalette::textTertiary = loadValues()[8];
juce::Colour ThemePalette::textDisabled = loadValues()[9];
juce::Colour ThemePalette::accentPrimary = loadValues()[10];
juce::Colour ThemePalette::accentPrimaryText = loadValues()[11];
juce::Colour ThemePalette::accentHero = loadValues()[12];
juce::Colour ThemePalette::accentSelection = loadValues()[13];
juce::Colour ThemePalette::accentModRing = loadValues()[14];
juce::Colour ThemePalette::accentEmber = loadValues()[15];
juce::Colour ThemePalette::accentLive = loadValues()[16];
juce::Colour ThemePalette::overlayWhite = loadValues()[17];
juce::Colour ThemePalette::overlayLime = loadValues()[18];
juce::Colour ThemePalette::overlayBlack = loadValues()[19];
juce::Colour ThemePalette::overlayBlackStrong = loadValues()[20];
juce::Colour ThemePalette::semanticWarn = loadValues()[21];
juce::Colour ThemePalette::semanticError = loadValues()[22];
juce::Colour ThemePalette::gridCyan = loadValues()[23];
juce::Colour ThemePalette::gridMagenta = loadValues()[24];
juce::Colour ThemePalette::gridAmber = loadValues()[25];
juce::Colour ThemePalette::gridLabel = loadValues()[26];
juce::Colour ThemePalette::sourceVelocity = loadValues()[27];
juce::Colour ThemePalette::sourceKey = loadValues()[28];
juce::Colour ThemePalette::sourceModwheel = loadValues()[29];
juce::Colour ThemePalette::sourceAftertouch = loadValues()[30];
juce::Colour ThemePalette::sourceLfo1 = loadValues()[31];
juce::Colour ThemePalette::sourceDcw1 = loadValues()[32];
juce::Colour ThemePalette::sourceDcw2 = loadValues()[33];
juce::Colour ThemePalette::controlFill = loadValues()[34];
juce::Colour ThemePalette::controlFillActive = loadValues()[35];
juce::Colour ThemePalette::controlBorder = loadValues()[36];
juce::Colour ThemePalette::controlBorderHover = loadValues()[37];
juce::Colour ThemePalette::controlText = loadValues()[38];
juce::Colour ThemePalette::controlValue = loadValues()[39];

juce::Colour* ThemePalette::entry (int index) noexcept
{
    // Built once; its index order matches entryNames and loadValues.
    static juce::Colour* const entries[numEntries] = {
        &bgGround, &bgSurface, &bgSurface2, &bgPanel, &borderHair, &borderFocus,
        &textPrimary, &textSecondary, &textTertiary, &textDisabled,
        &accentPrimary, &accentPrimaryText, &accentHero, &accentSelection, &accentModRing,
        &accentEmber, &accentLive,
        &overlayWhite, &overlayLime, &overlayBlack, &overlayBlackStrong,
        &semanticWarn, &semanticError,
        &gridCyan, &gridMagenta, &gridAmber, &gridLabel,
        &sourceVelocity, &sourceKey, &sourceModwheel, &sourceAftertouch, &sourceLfo1,
        &sourceDcw1, &sourceDcw2,
        &controlFill, &controlFillActive, &controlBorder, &controlBorderHover, &controlText,
        &controlValue
    };
    // An index out of range gives nullptr.
    return index >= 0 && index < numEntries ? entries[index] : nullptr;
}

const char* ThemePalette::entryName (int index) noexcept
{
    return index >= 0 && index < numEntries ? entryNames[index] : "";
}

const std::array<int, ThemePalette::numThemable>& ThemePalette::themableEntries() noexcept
{
    // 32 entries: every index except the overlays (17..20) and the grid colours (23..26). A theme
    // lists its colours in this order.
    static constexpr std::array<int, numThemable> indices { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                                            11, 12, 13, 14, 15, 16, 21, 22, 27,
                                                            28, 29, 30, 31, 32, 33, 34, 35, 36,
                                                            37, 38, 39 };
    return indices;
}

juce::Colour* ThemePalette::entryNamed (const juce::String& dottedName) noexcept
{
    // Searches all forty names, overlays and grid colours included, unlike the token lookup.
    for (int i = 0; i < numEntries; ++i)
        if (dottedName == entryNames[i])
            return entry (i);
    return nullptr;
}

juce::Colour ThemePalette::loadValue (int index) noexcept
{
    // An invalid index gives a default-constructed colour.
    return index >= 0 && index < numEntries ? loadValues()[(size_t) index] : juce::Colour();
}

const juce::StringArray& paletteTokens()
{
    // Built once, in tokenEntries order.
    static const juce::StringArray tokens = [] {
        juce::StringArray t;
        for (const auto index : tokenEntries)
            t.add (entryNames[index]);
        return t;
    }();
    return tokens;
}

juce::Colour paletteColourForToken (const juce::String& token, juce::Colour fallback)
{
    // Only the token subset is searched, so an overlay, grid or source name falls through to the
    // fallback. "text.secondary" gives the current entry, after any theme has been applied.
    for (const auto index : tokenEntries)
        if (token == entryNames[index])
            return *ThemePalette::entry (index);

    // "transparent" is a token with no palette entry.
    if (token == "transparent")
        return juce::Colours::transparentBlack;

    return fallback;
}

void applyBuiltinTheme (const BuiltinTheme& theme)
{
    const auto& targets = ThemePalette::themableEntries();
    // theme.colours[i] goes to the i-th themable entry, made opaque: colours[0] becomes bg.ground
    // and colours[17] becomes semantic.warn.
    for (size_t i = 0; i < targets.size(); ++i)
        *ThemePalette::entry (targets[i]) = opaque (theme.colours[i]);
}

bool applyBuiltinThemeById (const juce::String& id)
{
    if (const auto* theme = findBuiltinTheme (id))
    {
        applyBuiltinTheme (*theme);
        return true;
    }

    // "untitled" is treated as another name for the velvetReactor theme.
    if (id == "untitled")
    {
        applyBuiltinTheme (*findBuiltinTheme ("velvetReactor"));
        return true;
    }

    return false;
}

juce::Colour readableOn (juce::Colour colour, juce::Colour ground, double minimumContrast)
{
    // Moves toward text.primary in 20 steps of 5 %, starting with the colour itself at step 0;
    // step 3 is 15 % of the way. The first step that reaches the contrast is returned. The last
    // step tried is 95 %, and if none is enough, text.primary itself is returned.
    constexpr int steps = 20;
    for (int step = 0; step < steps; ++step)
    {
        const auto moved = colour.interpolatedWith (ThemePalette::textPrimary, (float) step / (float) steps);
        if (lustav::widgets::contrastRatio (moved, ground) >= minimumContrast)
            return moved;
    }
    return ThemePalette::textPrimary;
}

void syncKitPalette()
{
    using lustav::widgets::ColourRole;
    using P = ThemePalette;

    // Role order; text.secondary and accent.hero have no kit role, and the mod ring
    // colour serves both the secondary accent and the mod ring.
    const juce::Colour roleColours[lustav::widgets::numColourRoles] = {
        P::bgGround, P::bgSurface, P::bgPanel, P::bgSurface2, P::borderHair, P::borderFocus,
        P::textPrimary, P::textTertiary, P::textDisabled, P::accentPrimary, P::accentPrimaryText,
        P::accentModRing, P::accentSelection, P::accentModRing, P::accentEmber, P::accentLive,
        P::semanticWarn, P::semanticError
    };

    // Starts from the kit's default theme, so anything besides the colour roles keeps its default
    // values.
    auto theme = lustav::widgets::makeDefaultTheme();
    // The cast relies on the roles being numbered 0 to numColourRoles - 1 in the order of
    // roleColours.
    for (int role = 0; role < lustav::widgets::numColourRoles; ++role)
        theme.colours[static_cast<ColourRole> (role)] = roleColours[role];

    lustav::widgets::Theme::replace (lustav::widgets::getDefaultTheme(), std::move (theme));
}

void applyTokenColour (juce::Component& component, const char* propertyName, int colourId)
{
    // An absent property reads as empty text and leaves the colour unchanged.
    const auto token = component.getProperties()[juce::Identifier (propertyName)].toString();
    if (token.isEmpty())
        return;

    // An unknown token falls back to the current colour, so the component keeps what it has.
    component.setColour (colourId, paletteColourForToken (token, component.findColour (colourId)));
}

void applyThemeToTree (juce::Component& root)
{
    // Each component is handled by the first type it matches; its children are visited afterwards.
    if (auto* label = dynamic_cast<juce::Label*> (&root))
    {
        const auto token = label->getProperties()[juce::Identifier (themeProperty::label)].toString();
        if (token.isNotEmpty())
        {
            label->setColour (juce::Label::textColourId,
                              paletteColourForToken (token, label->findColour (juce::Label::textColourId)));
        }
        else
        {
            // Without a token, the case of the text picks the colour. "GAIN" and "12" equal their
            // upper-case form and get text.secondary; "Gain" gets text.tertiary.
            const auto text = label->getText().trim();
            label->setColour (juce::Label::textColourId,
                              text == text.toUpperCase() ? ThemePalette::textSecondary : ThemePalette::textTertiary);
        }
    }
    else if (auto* editor = dynamic_cast<juce::TextEditor*> (&root))
    {
        applyTokenColour (*editor, themeProperty::editorBackground, juce::TextEditor::backgroundColourId);
        applyTokenColour (*editor, themeProperty::editorOutline, juce::TextEditor::outlineColourId);
        applyTokenColour (*editor, themeProperty::editorFocus, juce::TextEditor::focusedOutlineColourId);
        applyTokenColour (*editor, themeProperty::editorText, juce::TextEditor::textColourId);
        // Selected text follows the text token, and the caret follows the focus token.
        applyTokenColour (*editor, themeProperty::editorText, juce::TextEditor::highlightedTextColourId);
        applyTokenColour (*editor, themeProperty::editorFocus, juce::CaretComponent::caretColourId);

        // The text colour applies only to text typed after it is set; the text already
        // in the editor keeps the colour it was inserted with unless it is recoloured.
        if (editor->getProperties()[juce::Identifier (themeProperty::editorText)].toString().isNotEmpty())
            editor->applyColourToAllText (editor->findColour (juce::TextEditor::textColourId), true);
    }
    else if (auto* box = dynamic_cast<juce::ComboBox*> (&root))
    {
        // A combo box rebuilds its text label from its own text colour whenever it moves in
        // the component tree (the framework's default is white, unreadable on a light
        // theme's chips), so the colour goes on the box and its label is left to it.
        box->setColour (juce::ComboBox::textColourId, ThemePalette::controlText);
        // Returns before the child loop, so a combo box's own children are not recoloured here.
        return;
    }
    else if (auto* frame = dynamic_cast<lustav::widgets::SectionFrame*> (&root))
    {
        // Frames take kit colour roles rather than palette colours directly.
        frame->setFillRole (lustav::widgets::ColourRole::bgSurface);
        frame->setOutlineRole (lustav::widgets::ColourRole::borderHair);
        // Bypassable panels also recompute their dimming after the roles change.
        if (auto* panel = dynamic_cast<lustav::widgets::BypassablePanel*> (frame))
            panel->refreshDimming();
    }

    // Recurses depth-first through every child.
    for (auto* child : root.getChildren())
        applyThemeToTree (*child);
}
} // namespace brennix::ui
