// Every built-in theme, light or dark, keeps its texts readable on the surfaces they are
// drawn on, its source colours on the chips, and its keyboard and bypassed cards the
// right way round. Computed from the theme table, so a new or changed theme that breaks
// one of them fails here.
#include "EditorTestAids.h"

#include "editor/BrowseView.h"
#include "editor/LookAndFeel.h"
#include "editor/PresetDetail.h"
#include "editor/PresetList.h"
#include "uicore/ThemePalette.h"
#include "panels/OscCard.h"
#include "panels/PlayOverlay.h"
#include "panels/SourceChip.h"
#include "panels/SourceUtilityStrip.h"
#include "widgetkit/BypassablePanel.h"
#include "widgetkit/Dimming.h"
#include "widgetkit/SegmentedControl.h"
#include "widgetkit/PianoKeyboard.h"
#include "widgetkit/Theme.h"
#include "support/ParameterRig.h"

#include <functional>
#include <map>
#include <vector>

namespace
{
using namespace brennix::test;
using brennix::ui::BuiltinTheme;
using brennix::ui::ThemePalette;
using brennix::ui::widgets::SourceChip;
namespace kit = lustav::widgets;

// Minimum contrast ratio, as computed by kit::contrastRatio, for body text.
constexpr double bodyText = 4.5;
constexpr double captionText = 3.0; // captions, large text and glyphs

// The light built-in themes, whose source colours differ from the dark default that the tests
// start on.
const char* const lightThemes[] = { "ferrowEraDay", "saveIconSticker", "vaporDaydream" };

// Copies the built-in theme into ThemePalette and then into the widget kit's palette. Both steps
// are needed before kitColour reads anything, or kit roles would still hold the previous theme.
void applyTheme (const BuiltinTheme& theme)
{
    brennix::ui::applyBuiltinTheme (theme);
    brennix::ui::syncKitPalette();
}

// Reads a role from the kit's default theme, which applyTheme has just synchronised.
juce::Colour kitColour (kit::ColourRole role)
{
    return kit::getDefaultTheme().getColour (role);
}

// Leaves the process-wide palette on "dark" for the tests that follow.
struct ThemeReadability : EditorFixture
{
    // Resets after the base teardown, so the next test starts on the default theme whatever this
    // test applied.
    void TearDown() override
    {
        EditorFixture::TearDown();
        applyTheme (brennix::ui::defaultBuiltinTheme());
    }
};

//==============================================================================
struct TextOnGround
{
    const char* what;
    // Either bodyText or captionText, depending on how the text is drawn.
    double minimum;
    // Both colours are functions, so each is read after a theme is applied rather than once when
    // the table is built.
    std::function<juce::Colour()> text, ground;
};

using P = ThemePalette;

// How far a bypassed effect card and a silent source group dim their controls.
constexpr float bypassed = kit::BypassablePanel::bypassedDimming;
// Alpha used to dim a silent NOISE group; it goes through the same text-colour functions as the
// bypassed effect cards.
constexpr float silent = brennix::ui::widgets::SourceUtilityStrip::dimmedAlpha;
using List = brennix::ui::views::PresetList;

const std::vector<TextOnGround>& textsOnGrounds()
{
    // Built once, but its lambdas read the current palette each time they are called, so one table
    // serves every theme.
    static const std::vector<TextOnGround> table {
        { "text.primary on cards", bodyText, [] { return P::textPrimary; }, [] { return P::bgSurface; } },
        { "text.primary on chips", bodyText, [] { return P::textPrimary; }, [] { return P::bgSurface2; } },
        { "text.primary on the browser's ground", bodyText, [] { return P::textPrimary; }, [] { return P::bgGround; } },
        { "text.secondary on cards", bodyText, [] { return P::textSecondary; }, [] { return P::bgSurface; } },
        { "text.secondary on chips (button texts)", bodyText, [] { return P::textSecondary; }, [] { return P::bgSurface2; } },
        { "control.text on chips (combo boxes)", bodyText, [] { return P::controlText; }, [] { return P::bgSurface2; } },
        { "accent.primaryText on toggled chips", bodyText, [] { return P::accentPrimaryText; }, [] { return P::accentSelection; } },
        { "text on an accent fill (LOAD)", bodyText, [] { return brennix::ui::onAccentColour(); }, [] { return P::accentPrimary; } },
        { "text.tertiary on cards (knob captions)", captionText, [] { return P::textTertiary; }, [] { return P::bgSurface; } },
        { "text.tertiary on chips (badges)", captionText, [] { return P::textTertiary; }, [] { return P::bgSurface2; } },
        { "text.tertiary on the browser's ground", captionText, [] { return P::textTertiary; }, [] { return P::bgGround; } },
        { "text.tertiary on inset plots", captionText, [] { return P::textTertiary; }, [] { return P::bgPanel; } },
        { "accent.primary captions on the browser's ground", captionText, [] { return P::accentPrimary; }, [] { return P::bgGround; } },
        { "performance page captions", captionText,
          [] { return kitColour (brennix::ui::widgets::PlayOverlay::captionRole); },
          [] { return kitColour (kit::ColourRole::bgSurface); } },
        { "the selected wave's glyph", captionText,
          [] { return brennix::ui::widgets::WaveCell::glyphColour (true, true, false); },
          [] { return P::accentPrimary; } },
        { "keyboard C labels on white keys", captionText,
          [] { return kit::PianoKeyboard::keyColours (kit::getDefaultTheme()).label; },
          [] {
              // The white key colour is composited over the keyboard background, because the label
              // sits on that blend.
              const auto keys = kit::PianoKeyboard::keyColours (kit::getDefaultTheme());
              return keys.background.overlaidWith (keys.whiteKey);
          } },
        { "keyboard C labels on held keys", captionText,
          [] { return kit::PianoKeyboard::keyColours (kit::getDefaultTheme()).heldLabel; },
          [] { return kitColour (kit::ColourRole::accentPrimary); } },

        // Dimmed sections still take input: their graphics fade, their texts stay readable.
        { "knob and field captions on a bypassed effect card", captionText,
          [] { return kit::cardTextColours (bypassed).caption; }, [] { return kitColour (kit::ColourRole::bgSurface); } },
        { "knob values on a bypassed effect card", bodyText, [] { return kit::cardTextColours (bypassed).value; },
          [] { return kitColour (kit::ColourRole::bgSurface); } },
        { "drop-down values on a bypassed effect card", bodyText,
          [] { return brennix::ui::LookAndFeel::dimmedComboBoxTextColour (P::textSecondary, bypassed); },
          [] { return P::bgSurface.interpolatedWith (P::bgSurface2, bypassed); } },
        { "the title of a silent NOISE group", captionText, [] { return kit::cardTextColours (silent).title; },
          [] { return kitColour (kit::ColourRole::bgSurface); } },
        { "captions of a silent NOISE group", captionText, [] { return kit::cardTextColours (silent).caption; },
          [] { return kitColour (kit::ColourRole::bgSurface); } },
        { "switch labels of a silent NOISE group", captionText,
          [] { return kit::SegmentCell::labelColour (false, false, silent); },
          [] { return kit::SegmentCell::labelGround (false, silent); } },
        { "the chosen switch label of a silent NOISE group", captionText,
          [] { return kit::SegmentCell::labelColour (true, false, silent); },
          [] { return kit::SegmentCell::labelGround (true, silent); } },

        // The browser: flags on their accent tint, descriptions in small body text.
        { "FLAG badges in the browser's list", captionText, [] { return List::rowColours (false, false).flag; },
          [] { return List::rowColours (false, false).flagGround; } },
        { "the FLAG badge on the selected row", captionText, [] { return List::rowColours (true, false).flag; },
          [] { return List::rowColours (true, false).flagGround; } },
        { "the FLAG badge on a hovered row", captionText, [] { return List::rowColours (false, true).flag; },
          [] { return List::rowColours (false, true).flagGround; } },
        { "FLAG badges in the detail column", captionText,
          [] { return brennix::ui::views::PresetDetailPanel::flagBadgeText(); },
          [] { return P::bgGround.overlaidWith (P::accentPrimary.withAlpha (0.18f)); } },
        { "preset descriptions in the list", bodyText, [] { return List::rowColours (false, false).description; },
          [] { return List::rowColours (false, false).ground; } },
        { "the description on the selected row", bodyText, [] { return List::rowColours (true, false).description; },
          [] { return List::rowColours (true, false).ground; } },
    };
    return table;
}

TEST_F (ThemeReadability, EveryTextReadsOnItsSurfaceInEveryTheme)
{
    for (const auto& theme : brennix::ui::builtinThemes())
    {
        applyTheme (theme);
        for (const auto& row : textsOnGrounds())
        {
            // A failure names the theme id and the row, so a broken pair is found without
            // rerunning.
            const auto ratio = kit::contrastRatio (row.text(), row.ground());
            EXPECT_GE (ratio, row.minimum) << theme.id << ": " << row.what;
        }
    }
}

//==============================================================================
TEST_F (ThemeReadability, KeyboardKeysReadTheRightWayRoundInEveryTheme)
{
    kit::PianoKeyboard keyboard; // 616 x 96, 14 white keys of 44 px from note 36
    const juce::Point<int> whiteKey { 66, 75 }; // note 38, below the black keys
    const juce::Point<int> blackKey { 44, 20 }; // note 37

    for (const auto& theme : brennix::ui::builtinThemes())
    {
        applyTheme (theme);
        // Renders the keyboard in the new theme and samples one pixel on each kind of key.
        const auto image = snapshot (keyboard);
        const auto white = image.getPixelAt (whiteKey.x, whiteKey.y);
        const auto black = image.getPixelAt (blackKey.x, blackKey.y);

        // White keys must stay brighter than black keys, with at least caption contrast between
        // them, in light themes as in dark ones.
        EXPECT_GT (white.getPerceivedBrightness(), black.getPerceivedBrightness()) << theme.id;
        EXPECT_GE (kit::contrastRatio (white, black), captionText) << theme.id;
    }
}

TEST_F (ThemeReadability, BypassedCardsKeepTheirTextReadableAfterAThemeChange)
{
    // Starts on the default theme so the 0.4 dimming can be checked before any theme change.
    applyTheme (brennix::ui::defaultBuiltinTheme());
    kit::BypassablePanel panel ("REVERB");
    juce::Component knob;
    panel.addAndMakeVisible (knob);
    // The knob is registered for dimming, so disabling the panel sets its alpha.
    panel.addDimmedChild (knob);
    panel.setEnabledState (false);
    EXPECT_FLOAT_EQ (knob.getAlpha(), 0.4f) << "dark themes dim as designed";

    for (const auto& theme : brennix::ui::builtinThemes())
    {
        applyTheme (theme);
        brennix::ui::applyThemeToTree (panel);

        const auto surface = kitColour (kit::ColourRole::bgSurface);
        // Models the text drawn at the knob's alpha over the card surface and requires caption
        // contrast against that surface.
        const auto dimmed = surface.overlaidWith (kitColour (kit::ColourRole::textPrimary).withAlpha (knob.getAlpha()));
        EXPECT_GE (kit::contrastRatio (dimmed, surface), captionText) << theme.id;
        // A theme may raise the alpha for readability, but it stays below 0.75 so the card still
        // looks bypassed.
        EXPECT_LT (knob.getAlpha(), 0.75f) << theme.id << ": still reads as bypassed";
    }

    // Enabling the panel again restores full alpha.
    panel.setEnabledState (true);
    EXPECT_FLOAT_EQ (knob.getAlpha(), 1.0f);
}

//==============================================================================
// The palette entry of each source's dot, by source id.
const std::map<juce::String, const char*> dotEntryOfSource {
    { "off", "accent.primary" },        { "velocity", "source.velocity" }, { "key", "source.key" },
    { "modwheel", "source.modwheel" },  { "aftertouch", "source.aftertouch" }, { "lfo1", "source.lfo1" },
    { "dcw1Env", "source.dcw1" },       { "dcw2Env", "source.dcw2" },      { "filterEnv", "source.key" },
    { "ampEnv", "source.velocity" },    { "noteRandom", "source.aftertouch" }, { "smoothRandom", "source.modwheel" },
    { "beatPhase", "source.lfo1" },
};

// The theme's own colour for a palette entry, from the theme table.
juce::Colour themeColour (const BuiltinTheme& theme, const juce::String& entry)
{
    // The same lookup as darkOf, but in the given theme's table; the table holds RGB only, so
    // alpha is forced to opaque.
    const auto& order = ThemePalette::themableEntries();
    for (size_t i = 0; i < order.size(); ++i)
        if (entry == ThemePalette::entryName (order[i]))
            return juce::Colour (0xff000000u | theme.colours[i]);
    // An unknown entry fails the test and returns a default colour.
    ADD_FAILURE() << "no entry " << entry;
    return {};
}

void collectChips (juce::Component& root, std::vector<SourceChip*>& chips)
{
    // Depth-first walk over the whole component tree, collecting every SourceChip, including
    // nested ones.
    if (auto* chip = dynamic_cast<SourceChip*> (&root))
        chips.push_back (chip);
    for (auto* child : root.getChildren())
        collectChips (*child, chips);
}

// Every visible chip with a source shows that source's colour of the theme at its dot.
void expectDotsOf (juce::Component& editor, const BuiltinTheme& theme)
{
    std::vector<SourceChip*> chips;
    collectChips (editor, chips);

    int checked = 0;
    for (auto* chip : chips)
    {
        // Chips without a source, hidden chips and chips under 20 px wide are not checked.
        if (chip->isEmpty() || ! chip->isVisible() || chip->getWidth() < 20)
            continue;

        const auto entry = dotEntryOfSource.find (chip->getSourceId());
        // Every shown source id must be in the map; an unknown id ends this call, because ASSERT
        // returns from the function.
        ASSERT_NE (entry, dotEntryOfSource.end()) << chip->getSourceId();
        // Samples x 13 at the chip's vertical centre and compares it with the exact colour from
        // the theme table.
        const auto dot = snapshot (*chip).getPixelAt (13, chip->getHeight() / 2);
        EXPECT_EQ (dot, themeColour (theme, entry->second)) << theme.id << ": the dot of " << chip->getSourceId();
        ++checked;
    }
    // At least eight dots: the LFO card's chip and the seven matrix rows given sources above.
    EXPECT_GE (checked, 8) << "the LFO card's chip and the matrix rows with a source";
}

TEST_F (ThemeReadability, SourceChipDotsFollowTheThemeAtStartAndOnEveryChange)
{
    // Matrix slots 2 to 8 take one source each, so that the rows show seven more dots.
    auto& tree = processor->getParameterTree();
    // Pairs of slot and source index: slots 2 to 8 each get a source, so their matrix rows show a
    // dot.
    const std::pair<int, int> slotSources[] = { { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 6 }, { 6, 7 }, { 7, 8 }, { 8, 12 } };
    for (const auto& [slot, source] : slotSources)
        brennix::test::setParameter (tree, "mod" + juce::String (slot) + "Source", (float) source);

    for (const auto* id : lightThemes)
    {
        SCOPED_TRACE (juce::String ("stored: ") + id);
        // First loop: the palette is reset to the default, then the light theme is stored before
        // the editor opens. The dots can then only follow the stored name restored at startup.
        applyTheme (brennix::ui::defaultBuiltinTheme());
        brennix::ui::SettingsStore (folder.settingsFile()).setString ("themeName", id);
        expectDotsOf (open(), *brennix::ui::findBuiltinTheme (id));
    }

    // Second loop: the editor opens on dark and each light theme is chosen through the settings
    // panel, which checks a change made at run time.
    brennix::ui::SettingsStore (folder.settingsFile()).setString ("themeName", "dark");
    auto& e = open();
    for (const auto* id : lightThemes)
    {
        SCOPED_TRACE (juce::String ("chosen: ") + id);
        e.getSettingsPanel().onThemeChosen (id);
        expectDotsOf (e, *brennix::ui::findBuiltinTheme (id));
    }
}
//==============================================================================
// The editor's look-and-feel hands the palette to menus, tooltips and dialogs when the
// editor opens and again at every theme chosen.
TEST_F (ThemeReadability, MenusAndTooltipsFollowTheThemeAtStartAndOnEveryChange)
{
    // Compares the popup menu and tooltip colours held by the look-and-feel with the current
    // palette entries.
    const auto expectPaletteIn = [] (juce::LookAndFeel& lf, const char* when)
    {
        EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId), P::bgSurface2) << when;
        EXPECT_EQ (lf.findColour (juce::PopupMenu::textColourId), P::textPrimary) << when;
        EXPECT_EQ (lf.findColour (juce::TooltipWindow::backgroundColourId), P::bgSurface2) << when;
        EXPECT_EQ (lf.findColour (juce::TooltipWindow::textColourId), P::textPrimary) << when;
    };

    // Stored before the editor opens, so the first check covers the palette applied at startup.
    brennix::ui::SettingsStore (folder.settingsFile()).setString ("themeName", "saveIconSticker");
    auto& e = open();
    expectPaletteIn (e.getLookAndFeel(), "stored saveIconSticker");

    for (const auto* id : { "dark", "ferrowEraDay", "vaporDaydream" })
    {
        // onThemeChosen is the settings panel's callback; calling it directly stands in for
        // picking an item in its combo box.
        e.getSettingsPanel().onThemeChosen (id);
        expectPaletteIn (e.getLookAndFeel(), id);
    }
}
} // namespace
