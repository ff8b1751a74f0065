/*
 * Tests SettingsPanel at 420 by 636. It covers every child's bounds and divider, layout at tiny
 * sizes, file drops, the scale and tooltip tab pairs, the theme combo, and the buttons' callbacks,
 * texts and colours. The panel reports user actions through its on... callbacks, while the state
 * it shows follows only its setters. The tests show both halves: a click reports, and a setter
 * lights the tab without reporting. One test builds a full Editor and checks that scale, tooltips
 * and theme apply at once and are restored by a second editor on the same processor. Theme tests
 * change the global palette and set "dark" back afterwards.
 */
#include "EditorTestAids.h"

#include "editor/SettingsPanel.h"
#include "uicore/ThemePalette.h"

namespace
{
using namespace brennix::test;
using brennix::ui::widgets::SettingsPanel;

struct SettingsPage : ::testing::Test
{
    SettingsPanel panel;
    SettingsPage() { panel.setSize (420, 636); }

    // Toggle states of the four scale tabs, in the order 75, 100, 125 and 150 percent.
    std::vector<bool> litScaleTabs()
    {
        std::vector<bool> lit;
        for (int i = 0; i < 4; ++i)
            lit.push_back (panel.getScaleTab (i).getToggleState());
        return lit;
    }
};
} // namespace

TEST_F (SettingsPage, ChildBoundsAtItsSizeFollowTheLayout)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        const char* name;
        juce::Component* child;
        R bounds;
    };
    // A 16 margin on each side of 420 leaves 388. That width is split as four 94-wide tabs with
    // three gaps of 4, two 192-wide tabs with one gap of 4, 256 + 4 + 128, or 190 + 8 + 190.
    const Case cases[] = {
        { "close", &panel.getCloseButton(), { 360, 16, 44, 44 } },
        { "page header", &panel.getPageHeader(), { 16, 16, 344, 44 } },
        { "subtitle", &panel.getSubtitle(), { 16, 60, 388, 22 } },
        { "DISPLAY", &panel.getSectionHeader (0), { 16, 98, 388, 22 } },
        { "APPEARANCE", &panel.getSectionHeader (1), { 16, 292, 388, 22 } },
        { "PRESETS", &panel.getSectionHeader (2), { 16, 456, 388, 22 } },
        { "ABOUT", &panel.getSectionHeader (3), { 16, 568, 388, 22 } },
        { "75%", &panel.getScaleTab (0), { 16, 150, 94, 44 } },
        { "100%", &panel.getScaleTab (1), { 114, 150, 94, 44 } },
        { "125%", &panel.getScaleTab (2), { 212, 150, 94, 44 } },
        { "150%", &panel.getScaleTab (3), { 310, 150, 94, 44 } },
        { "ON", &panel.getTooltipsOnTab(), { 16, 224, 192, 44 } },
        { "OFF", &panel.getTooltipsOffTab(), { 212, 224, 192, 44 } },
        { "theme combo", &panel.getThemeCombo(), { 16, 344, 388, 44 } },
        { "import", &panel.getImportThemeButton(), { 16, 396, 256, 44 } },
        { "themes folder", &panel.getRevealThemesButton(), { 276, 396, 128, 44 } },
        { "user presets", &panel.getRevealUserPresetsButton(), { 16, 508, 388, 44 } },
        { "version", &panel.getVersionLabel(), { 16, 598, 190, 22 } },
        { "framework", &panel.getFrameworkLabel(), { 214, 598, 190, 22 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.child->getBounds(), c.bounds) << c.name;

    ASSERT_EQ (panel.getDividerCount(), 4);
    // Each divider sits 8 above the section header that follows it: 90 and 98, 284 and 292, 448
    // and 456, 560 and 568.
    const int dividers[] = { 90, 284, 448, 560 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (panel.getDividerY (i), dividers[i]);
}

TEST_F (SettingsPage, ASmallPanelLaysOutWithoutNegativeSizes)
{
    // Sizes down to 0 by 0, smaller than the margins, must leave every child with no negative
    // width or height.
    for (const auto size : { juce::Point<int> { 0, 0 }, { 40, 30 }, { 120, 200 } })
    {
        panel.setSize (size.x, size.y);
        for (auto* child : panel.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
        }
    }
}

TEST_F (SettingsPage, DroppingFilesReportsOnlyTheFirstJsonFile)
{
    std::vector<juce::File> dropped;
    panel.onThemeFileDropped = [&] (const juce::File& f) { dropped.push_back (f); };

    // A drag interests the panel when at least one of its files ends in .json.
    EXPECT_FALSE (panel.isInterestedInFileDrag ({ "/tmp/a.txt" }));
    EXPECT_TRUE (panel.isInterestedInFileDrag ({ "/tmp/a.txt", "/tmp/b.json" }));

    panel.filesDropped ({ "/tmp/a.txt" }, 10, 10);
    EXPECT_TRUE (dropped.empty());
    // Of several .json files, only the first reaches onThemeFileDropped; a drop without any
    // reports nothing.
    panel.filesDropped ({ "/tmp/a.txt", "/tmp/b.json", "/tmp/c.json" }, 10, 10);
    ASSERT_EQ (dropped.size(), 1u);
    EXPECT_EQ (dropped[0].getFileName(), "b.json");
}

TEST_F (SettingsPage, AScaleTabLightsOnlyOnceTheScaleIsConfirmed)
{
    std::vector<float> asked;
    panel.onScaleChanged = [&] (float s) { asked.push_back (s); };

    panel.setScale (1.0f);
    EXPECT_EQ (litScaleTabs(), (std::vector<bool> { false, true, false, false }));

    // The click only asks for 1.25 through onScaleChanged. The lit tab changes when the host
    // confirms through setScale.
    click (panel.getScaleTab (2), { 10.0f, 10.0f });
    EXPECT_EQ (asked, std::vector<float> { 1.25f });
    EXPECT_EQ (litScaleTabs(), (std::vector<bool> { false, true, false, false })) << "100% stays lit until confirmed";

    panel.setScale (1.25f);
    EXPECT_EQ (litScaleTabs(), (std::vector<bool> { false, false, true, false }));
    // A scale matching no tab, such as 1.1 or NaN, lights none of them.
    panel.setScale (1.1f);
    EXPECT_EQ (litScaleTabs(), (std::vector<bool> { false, false, false, false }));
    panel.setScale (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (litScaleTabs(), (std::vector<bool> { false, false, false, false }));
}

TEST_F (SettingsPage, TooltipTabsAreOppositesAndReportTheirSide)
{
    std::vector<bool> asked;
    panel.onTooltipsChanged = [&] (bool on) { asked.push_back (on); };
    // The setters never report, so asked ends up holding only the two clicks' values.
    for (const auto on : { true, false, true })
    {
        panel.setTooltipsEnabled (on);
        EXPECT_EQ (panel.getTooltipsOnTab().getToggleState(), on);
        EXPECT_NE (panel.getTooltipsOffTab().getToggleState(), panel.getTooltipsOnTab().getToggleState());
    }
    click (panel.getTooltipsOffTab(), { 5.0f, 5.0f });
    click (panel.getTooltipsOnTab(), { 5.0f, 5.0f });
    EXPECT_EQ (asked, (std::vector<bool> { false, true }));
    EXPECT_EQ (panel.getTooltipsOnTab().getButtonText(), "On");
    EXPECT_EQ (panel.getTooltipsOffTab().getTitle(), "Hide tooltips");
}

TEST_F (SettingsPage, TheThemeComboShowsTheThemeAndReportsIds)
{
    std::vector<juce::String> chosen;
    panel.onThemeChosen = [&] (juce::String id) { chosen.push_back (id); };
    auto& combo = panel.getThemeCombo();
    // The combo lists 18 themes. An item's id is its index in builtinThemes plus one, and id 0
    // means nothing is selected.
    ASSERT_EQ (combo.getNumItems(), 18);

    const auto& themes = brennix::ui::builtinThemes();
    const auto velvet = (int) std::distance (themes.begin(), std::find_if (themes.begin(), themes.end(),
                                                                           [] (auto& t) { return juce::String (t.id) == "velvetReactor"; }));
    struct Case
    {
        const char* id;
        int selected;
        const char* shown;
    };
    // "dark" selects id 1, the first theme, and "untitled" is expected to select velvetReactor.
    // "custom" selects nothing and shows "Custom", while an unknown id selects nothing and leaves
    // the empty-selection text "Theme".
    const Case cases[] = {
        { "dark", 1, nullptr }, { "untitled", velvet + 1, nullptr }, { "custom", 0, "Custom" }, { "nothing", 0, "Theme" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        panel.setTheme (c.id);
        EXPECT_EQ (combo.getSelectedId(), c.selected);
        if (c.shown != nullptr)
        {
            // For "Theme" the text shown with no selection is compared, because getText is empty
            // then.
            EXPECT_EQ (juce::String (c.shown) == "Theme" ? combo.getTextWhenNothingSelected() : combo.getText(), juce::String (c.shown));
        }
    }
    EXPECT_TRUE (chosen.empty()) << "setTheme never reports";

    // Id 3 stands for themes[2]; the value reported must be that theme's id.
    combo.setSelectedId (3, juce::sendNotificationSync);
    ASSERT_EQ (chosen.size(), 1u);
    EXPECT_EQ (chosen[0], juce::String::fromUTF8 (themes[2].id)) << "the ID, not the display name";
}

TEST_F (SettingsPage, ButtonsReportAndTheAboutLinesNameTheVersions)
{
    int imports = 0, themesFolder = 0, userFolder = 0, closes = 0;
    panel.onImportTheme = [&] { ++imports; };
    panel.onRevealThemes = [&] { ++themesFolder; };
    panel.onRevealUserPresets = [&] { ++userFolder; };
    panel.onClose = [&] { ++closes; };

    click (panel.getImportThemeButton(), { 5.0f, 5.0f });
    click (panel.getRevealThemesButton(), { 5.0f, 5.0f });
    click (panel.getRevealUserPresetsButton(), { 5.0f, 5.0f });
    click (panel.getCloseButton(), { 5.0f, 5.0f });
    // Each button's callback must fire exactly once for its own click.
    EXPECT_EQ ((std::array<int, 4> { imports, themesFolder, userFolder, closes }), (std::array<int, 4> { 1, 1, 1, 1 }));

    EXPECT_EQ (panel.getFrameworkLabel().getText(), juce::SystemStats::getJUCEVersion());
    EXPECT_EQ (panel.getVersionLabel().getText(), "Brennix 0.2.44");
    EXPECT_EQ (panel.getCloseButton().getButtonText(), juce::String::fromUTF8 ("\xe2\x9c\x95"));
    EXPECT_EQ (panel.getCloseButton().getHelpText(), "Close the settings panel.");
    EXPECT_EQ (panel.getScaleTab (0).getTitle(), "75% editor scale");
    // The two tab sets use different radio group ids, so choosing a scale never unticks a tooltip
    // tab.
    EXPECT_EQ (panel.getScaleTab (0).getRadioGroupId(), 7331);
    EXPECT_EQ (panel.getTooltipsOnTab().getRadioGroupId(), 7332);
    EXPECT_EQ (panel.getRevealUserPresetsButton().findColour (juce::TextButton::buttonColourId),
               brennix::ui::ThemePalette::controlFill);
}

TEST_F (SettingsPage, InTheEditorScaleTooltipsAndThemeTakeEffectAtOnceAndPersist)
{
    // Both editors use this folder's settings, so the second can see only what the first stored.
    FreshSettingsFolder folder;
    BrennixAudioProcessor processor;
    {
        brennix::ui::Editor e (processor);
        e.setActivePanel (brennix::ui::Editor::Panel::Settings);
        auto& page = e.getSettingsPanel();

        click (page.getScaleTab (2), { 10.0f, 10.0f });
        // At 125% the width is 1665, which is 1.25 times 1332; the store test's 1998 is 1.5 times
        // 1332.
        EXPECT_EQ (e.getWidth(), 1665);
        EXPECT_TRUE (page.getScaleTab (2).getToggleState());

        click (page.getTooltipsOffTab(), { 10.0f, 10.0f });
        EXPECT_FALSE (e.hasTooltipWindow());

        page.getThemeCombo().setSelectedId (3, juce::sendNotificationSync);
        EXPECT_EQ (e.getThemeName(), juce::String::fromUTF8 (brennix::ui::builtinThemes()[2].id));
        // The theme stores colours without alpha, so the expected colour ORs in a full alpha byte.
        EXPECT_EQ (brennix::ui::ThemePalette::bgGround, juce::Colour (0xff000000u | brennix::ui::builtinThemes()[2].colours[0]));
    }
    // Resets the global palette so the second editor's theme can only come from the stored
    // settings.
    brennix::ui::applyBuiltinThemeById ("dark");

    brennix::ui::Editor again (processor);
    EXPECT_EQ (again.getWidth(), 1665);
    EXPECT_FALSE (again.getShowTooltips());
    EXPECT_EQ (again.getThemeName(), juce::String::fromUTF8 (brennix::ui::builtinThemes()[2].id));
    // Puts scale and theme back in the store and the globals so later tests start from the
    // defaults.
    again.setDisplayScale (1.0f);
    brennix::ui::applyBuiltinThemeById ("dark");
    brennix::ui::syncKitPalette();
}

TEST_F (SettingsPage, TheCloseMarkIsTenUnitsAcrossInEveryTheme)
{
    for (const auto* id : { "dark", "saveIconSticker" })
    {
        SCOPED_TRACE (id);
        brennix::ui::applyBuiltinThemeById (id);
        // Read after applying the theme, because the mark is drawn in that theme's secondary text
        // colour.
        const auto colour = brennix::ui::ThemePalette::textSecondary;
        const auto image = snapshot (panel.getCloseButton());

        juce::Rectangle<int> box;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // A pixel belongs to the mark when its red, green and blue differ from the colour
                // by less than 60 in total.
                if (std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                        + std::abs (p.getBlue() - colour.getBlue())
                    < 60)
                    box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });
            }

        // The box must be 10 to 13 wide, at least 10 high, and centred within 1 of (22, 22), the
        // middle of the 44-square button.
        EXPECT_GE (box.getWidth(), 10) << box.toString();
        EXPECT_LE (box.getWidth(), 13) << box.toString();
        EXPECT_GE (box.getHeight(), 10) << box.toString();
        EXPECT_NEAR (box.getCentreX(), 22, 1) << box.toString();
        EXPECT_NEAR (box.getCentreY(), 22, 1) << box.toString();
    }
    brennix::ui::applyBuiltinThemeById ("dark");
}
