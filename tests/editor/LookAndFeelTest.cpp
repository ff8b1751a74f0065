/*
 * Tests the editor's LookAndFeel across built-in themes. It covers caption styles and colours, how
 * the surface-variant and compact-choice properties are read, and where combo-box text and its
 * chevron sit. It also covers fonts, the caption mark, chip painting and popup list sizing, and
 * the palette colours given to menus, tooltips, dialogs and the framework's file dialog, with
 * their contrast. The palette colours are static ThemePalette members that every test shares, so
 * SetUp applies the dark theme and syncs the kit palette before each test. Any component given the
 * look and feel has it removed before the end of its scope.
 */
#include <gtest/gtest.h>

#include "EditorTestAids.h"
#include "editor/LookAndFeel.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"
#include "support/ComponentTestAids.h"
#include "widgetkit/Theme.h"

namespace
{
using brennix::ui::LookAndFeel;
using brennix::ui::SurfaceVariant;
using brennix::ui::TextStyleId;
using brennix::ui::ThemePalette;

// lookAndFeel is constructed with the fixture, before SetUp applies the dark theme; tests that
// check its colours against a theme call applyPalette after switching.
struct EditorLookAndFeel : ::testing::Test
{
    void SetUp() override
    {
        brennix::ui::applyBuiltinThemeById ("dark");
        brennix::ui::syncKitPalette();
    }

    LookAndFeel lookAndFeel;
};

TEST_F (EditorLookAndFeel, TextButtonCaptionsPickTheirStyleByTextAndHeight)
{
    struct Case
    {
        const char* text;
        int height;
        TextStyleId style;
        float fontHeight; // 0: the style's own height
    };
    constexpr auto body = TextStyleId::body, chip = TextStyleId::chipCaption;
    // The expectations, by example: at height 44, Save and Cancel take body, LOAD and OK take
    // chipCaption, and SETTINGS stays body. Import theme moves from body at 25 to chipCaption at
    // 24. Save gets chipCaption at 10, 8 and 11 units for heights 18, 12 and 19, and the style's
    // own height at 20.
    const Case cases[] = {
        { "Save", 44, body, 0 }, { "LOAD", 44, chip, 0 },   { "OK", 44, chip, 0 },     { "Cancel", 44, body, 0 },
        { "Import theme", 25, body, 0 }, { "Import theme", 24, chip, 0 }, { "SETTINGS", 44, body, 0 },
        { "Save", 18, chip, 10 },  { "Save", 12, chip, 8 }, { "Save", 19, chip, 11 }, { "Save", 20, chip, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + " at " + juce::String (c.height));
        EXPECT_EQ (LookAndFeel::textButtonStyleFor (c.text, c.height), c.style);

        juce::TextButton button (c.text);
        const auto font = lookAndFeel.getTextButtonFont (button, c.height);
        const auto expected = brennix::ui::makeStyledFont (c.style);
        EXPECT_FLOAT_EQ (font.getHeight(), c.fontHeight > 0 ? c.fontHeight : expected.getHeight());
        // Kerning must match the style even when the height is overridden.
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), expected.getExtraKerningFactor());
    }
}

TEST_F (EditorLookAndFeel, TextButtonCaptionColourFollowsEnabledHighlightAndToggle)
{
    struct Case
    {
        bool enabled, toggled, highlighted;
        juce::Colour* expected;
    };
    // Disabled wins over toggle and highlight; an enabled button takes controlText when toggled or
    // highlighted and textSecondary otherwise.
    const Case cases[] = {
        { false, true, true, &ThemePalette::textDisabled },
        { true, true, false, &ThemePalette::controlText },
        { true, false, true, &ThemePalette::controlText },
        { true, false, false, &ThemePalette::textSecondary },
    };
    for (const auto& c : cases)
    {
        juce::TextButton button ("Save");
        button.setEnabled (c.enabled);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        EXPECT_EQ (LookAndFeel::textButtonColourFor (button, c.highlighted), *c.expected)
            << c.enabled << c.toggled << c.highlighted;
    }
}

TEST_F (EditorLookAndFeel, TheSurfaceVariantPropertyMatchesExactNamesOnly)
{
    struct Case
    {
        const char* value; // null: no property
        SurfaceVariant expected;
    };
    // Matching is exact and case-sensitive: no property, an empty value, "Toggle", a leading space
    // and "commandButton" all fall back to the default passed in.
    const Case cases[] = {
        { nullptr, SurfaceVariant::choiceField }, { "", SurfaceVariant::choiceField },
        { "toggle", SurfaceVariant::toggle },     { "Toggle", SurfaceVariant::choiceField },
        { "statusChip", SurfaceVariant::statusChip }, { "plotPanel", SurfaceVariant::plotPanel },
        { "commandButton", SurfaceVariant::choiceField }, { " stepper", SurfaceVariant::choiceField },
    };
    for (const auto& c : cases)
    {
        juce::Component component;
        if (c.value != nullptr)
            component.getProperties().set (brennix::ui::surfaceVariantProperty, juce::String (c.value));
        EXPECT_EQ (LookAndFeel::surfaceVariantOf (component, SurfaceVariant::choiceField), c.expected)
            << (c.value != nullptr ? c.value : "(none)");
    }
}

TEST_F (EditorLookAndFeel, ComboBoxTextSitsInsideTheChipAndCompactOnlyWhenAsked)
{
    struct Case
    {
        const char* name;
        // A void var leaves that property unset, so the first case checks the behaviour with
        // neither present.
        juce::var lustav, brennix; // void: not set
        bool compact;
    };
    // Either property set true makes the box compact; both false or both unset leave it normal.
    const Case cases[] = {
        { "no properties", {}, {}, false },
        { "kit compact", true, {}, true },
        { "editor compact", false, true, true },
        { "both off", false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ComboBox box;
        box.setSize (160, 44);
        if (! c.lustav.isVoid())
            box.getProperties().set ("lustav.compactChoice", c.lustav);
        if (! c.brennix.isVoid())
            box.getProperties().set ("brennix.compactChoice", c.brennix);
        // Justification is set before positioning so the test can check that the label inherits
        // it.
        box.setJustificationType (juce::Justification::centred);

        juce::Label label;
        lookAndFeel.positionComboBoxText (box, label);
        EXPECT_EQ (LookAndFeel::isCompactChoice (box), c.compact);
        // In a 160 by 44 box, compact text starts 4 in and is 146 wide, while normal text starts 8
        // in and is 130 wide; both sit one unit inside the top and bottom.
        EXPECT_EQ (label.getBounds(), c.compact ? juce::Rectangle<int> (4, 1, 146, 42) : juce::Rectangle<int> (8, 1, 130, 42));
        const auto style = c.compact ? TextStyleId::smallCaption : TextStyleId::numeric;
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), brennix::ui::makeStyledFont (style).getHeight());
        EXPECT_FLOAT_EQ (label.getFont().getExtraKerningFactor(),
                         brennix::ui::makeStyledFont (style).getExtraKerningFactor());
        EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
    }
}

TEST_F (EditorLookAndFeel, TheComboBoxChevronSitsFourteenOrEightUnitsFromTheRightEdge)
{
    for (const auto compact : { false, true })
    {
        SCOPED_TRACE (compact ? "compact" : "normal");
        juce::ComboBox box;
        box.setSize (120, 44);
        box.getProperties().set ("brennix.compactChoice", compact);

        juce::Image image (juce::Image::ARGB, 120, 44, true);
        juce::Graphics g (image);
        lookAndFeel.drawComboBox (g, 120, 44, false, 0, 0, 0, 0, box);

        // The chevron's tip is at (cx, 24); the fill beside it is the chip.
        const auto cx = compact ? 112 : 106;
        const auto tip = image.getPixelAt (cx, 23);
        const auto fill = image.getPixelAt (cx, 34);
        EXPECT_GT (tip.getPerceivedBrightness(), fill.getPerceivedBrightness() + 0.2f);
        const auto other = compact ? 106 : 112;
        // The other variant's column must read as plain fill, so a chevron drawn at the wrong
        // offset fails here as well.
        EXPECT_NEAR (image.getPixelAt (other, 23).getPerceivedBrightness(), fill.getPerceivedBrightness(), 0.05f);
    }
}

TEST_F (EditorLookAndFeel, FontsForAlertsMenusSlidersAndLabels)
{
    EXPECT_FLOAT_EQ (lookAndFeel.getAlertWindowTitleFont().getHeight(),
                     brennix::ui::makeStyledFont (TextStyleId::dialogTitle).getHeight());
    // Alert messages and popup menus are checked against a fixed 14-unit height rather than a text
    // style.
    EXPECT_FLOAT_EQ (lookAndFeel.getAlertWindowMessageFont().getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 14.0f);
    juce::Slider slider;
    const auto numeric = brennix::ui::makeStyledFont (TextStyleId::numeric).getHeight();
    EXPECT_FLOAT_EQ (lookAndFeel.getSliderPopupFont (slider).getHeight(), numeric);
    juce::ComboBox box;
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), numeric);

    juce::Label label;
    label.setFont (juce::Font (23.0f));
    EXPECT_FLOAT_EQ (lookAndFeel.getLabelFont (label).getHeight(), 23.0f) << "a label keeps its own font";
}

TEST_F (EditorLookAndFeel, TheCloseMarkIsDrawnTenUnitsAcrossInTheCaptionColour)
{
    // Bounding box of the pixels close to the caption colour.
    const auto markBox = [] (const juce::Image& image, juce::Colour colour) {
        juce::Rectangle<int> box;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                const auto distance = std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                                      + std::abs (p.getBlue() - colour.getBlue());
                if (distance < 60)
                    box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });
            }
        return box;
    };

    struct Case
    {
        const char* theme;
        int width, height;
    };
    // Themes and sizes vary together, ending with a 16 by 16 button that brings the size limit
    // into play.
    for (const auto& c : { Case { "dark", 44, 44 }, Case { "saveIconSticker", 44, 44 }, Case { "ferrowEraDay", 44, 22 },
                         Case { "vaporDaydream", 16, 16 } })
    {
        SCOPED_TRACE (juce::String (c.theme) + " " + juce::String (c.width) + " x " + juce::String (c.height));
        brennix::ui::applyBuiltinThemeById (c.theme);
        juce::TextButton button (juce::String::fromUTF8 ("\xe2\x9c\x95"));
        button.setSize (c.width, c.height);
        button.setLookAndFeel (&lookAndFeel);

        const auto box = markBox (brennix::test::snapshot (button), ThemePalette::textSecondary);
        // The mark is 10 units across, or the smaller side minus 8 on small buttons. A 44 by 44
        // button gives 10, 44 by 22 gives min(10, 14) = 10, and 16 by 16 gives 8.
        const auto across = std::min (10, std::min (c.width, c.height) - 8);
        EXPECT_GE (box.getWidth(), across) << box.toString();
        // Up to 3 units of anti-aliased spread are allowed past the expected width, and both
        // centres must be within one unit of the button's middle.
        EXPECT_LE (box.getWidth(), across + 3) << box.toString();
        EXPECT_GE (box.getHeight(), across) << box.toString();
        EXPECT_NEAR (box.getCentreX(), c.width / 2, 1) << box.toString();
        EXPECT_NEAR (box.getCentreY(), c.height / 2, 1) << box.toString();
        // Removed before the button goes out of scope at the end of the pass.
        button.setLookAndFeel (nullptr);
    }
}

TEST_F (EditorLookAndFeel, AButtonIsPaintedAsAChipOfItsVariant)
{
    juce::TextButton plain ("Save"), toggled ("Save");
    for (auto* b : { &plain, &toggled })
    {
        b->setSize (96, 44);
        b->setLookAndFeel (&lookAndFeel);
    }
    toggled.setToggleState (true, juce::dontSendNotification);

    const auto a = brennix::test::snapshot (plain);
    const auto b = brennix::test::snapshot (toggled);
    // The toggled chip's bar is expected at row 1 of the middle column: the plain chip must differ
    // there and the toggled one must be exactly accentPrimary.
    EXPECT_NE (a.getPixelAt (48, 1), b.getPixelAt (48, 1)) << "a toggled chip shows its accent bar";
    EXPECT_EQ (b.getPixelAt (48, 1), ThemePalette::accentPrimary) << "command buttons bar in accent.primary";

    plain.setLookAndFeel (nullptr);
    toggled.setLookAndFeel (nullptr);
}
} // namespace

// The matrix's destination list (35 items in a 56-px box) fits in the editor's height
// and opens at the chosen item.
TEST_F (EditorLookAndFeel, AComboBoxListOfThirtyFiveItemsFitsTheWindow)
{
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    for (int i = 1; i <= 35; ++i)
        box.addItem ("Destination " + juce::String (i), i);
    box.setSelectedId (20, juce::dontSendNotification);
    box.setBounds (0, 0, 148, 56);

    juce::Label label;
    label.setSize (148, 56);
    // The options come from a 148 by 56 box whose selected item has ID 20.
    const auto options = lookAndFeel.getOptionsForComboBoxPopupMenu (box, label);
    // Together the bounds pin the row height to 20 through 24: 35 rows of 24 make 840, within 842,
    // while 25 would make 875.
    EXPECT_LE (options.getStandardItemHeight() * 35, 842);
    EXPECT_GE (options.getStandardItemHeight(), 20);
    EXPECT_EQ (options.getItemThatMustBeVisible(), 20);
    box.setLookAndFeel (nullptr);
}

//==============================================================================
// Menus, tooltips, dialogs and combo-box lists take the palette's colours, so that they
// follow a light theme as every other surface does.
TEST_F (EditorLookAndFeel, MenusTooltipsAndDialogsTakeThePalettesColoursInDarkAndLightThemes)
{
    using P = ThemePalette;
    // Each entry pairs a framework colour ID with the palette colour findColour must return for
    // it.
    struct Entry
    {
        const char* what;
        int id;
        juce::Colour* palette;
    };
    const Entry entries[] = {
        { "menu ground", juce::PopupMenu::backgroundColourId, &P::bgSurface2 },
        { "menu text", juce::PopupMenu::textColourId, &P::textPrimary },
        { "menu section headers", juce::PopupMenu::headerTextColourId, &P::textTertiary },
        { "menu highlight", juce::PopupMenu::highlightedBackgroundColourId, &P::accentSelection },
        { "menu highlighted text", juce::PopupMenu::highlightedTextColourId, &P::textPrimary },
        { "tooltip ground", juce::TooltipWindow::backgroundColourId, &P::bgSurface2 },
        { "tooltip text", juce::TooltipWindow::textColourId, &P::textPrimary },
        { "dialog ground", juce::AlertWindow::backgroundColourId, &P::bgSurface },
        { "dialog text", juce::AlertWindow::textColourId, &P::textPrimary },
        { "combo box text", juce::ComboBox::textColourId, &P::controlText },
        { "text field ground", juce::TextEditor::backgroundColourId, &P::bgPanel },
        { "text field text", juce::TextEditor::textColourId, &P::textPrimary },
        { "labels (the file dialog's file:)", juce::Label::textColourId, &P::textPrimary },
        { "file dialog ground", juce::ResizableWindow::backgroundColourId, &P::bgSurface },
        { "file dialog title", juce::FileChooserDialogBox::titleTextColourId, &P::textPrimary },
        { "file list ground", juce::ListBox::backgroundColourId, &P::bgPanel },
        { "file names", juce::DirectoryContentsDisplayComponent::textColourId, &P::textPrimary },
        { "the chosen file", juce::DirectoryContentsDisplayComponent::highlightColourId, &P::accentSelection },
        { "the chosen file's name", juce::DirectoryContentsDisplayComponent::highlightedTextColourId, &P::textPrimary },
        { "folder box", juce::FileBrowserComponent::currentPathBoxBackgroundColourId, &P::controlFill },
        { "folder box text", juce::FileBrowserComponent::currentPathBoxTextColourId, &P::controlText },
        { "file name field", juce::FileBrowserComponent::filenameBoxBackgroundColourId, &P::bgPanel },
        { "file name field text", juce::FileBrowserComponent::filenameBoxTextColourId, &P::textPrimary },
    };

    // Each pair names a text colour ID, the ground it sits on and the least contrast ratio
    // allowed: 4.5 for body text and 3.0 for menu section headers.
    struct Pair
    {
        const char* what;
        int text, ground;
        double minimum;
    };
    const Pair pairs[] = {
        { "menu items", juce::PopupMenu::textColourId, juce::PopupMenu::backgroundColourId, 4.5 },
        { "the highlighted item", juce::PopupMenu::highlightedTextColourId,
          juce::PopupMenu::highlightedBackgroundColourId, 4.5 },
        { "menu section headers", juce::PopupMenu::headerTextColourId, juce::PopupMenu::backgroundColourId, 3.0 },
        { "tooltips", juce::TooltipWindow::textColourId, juce::TooltipWindow::backgroundColourId, 4.5 },
        { "dialog messages", juce::AlertWindow::textColourId, juce::AlertWindow::backgroundColourId, 4.5 },
        { "text fields", juce::TextEditor::textColourId, juce::TextEditor::backgroundColourId, 4.5 },
        { "the file dialog's title", juce::FileChooserDialogBox::titleTextColourId,
          juce::ResizableWindow::backgroundColourId, 4.5 },
        { "the file dialog's labels", juce::Label::textColourId, juce::ResizableWindow::backgroundColourId, 4.5 },
        { "file names", juce::DirectoryContentsDisplayComponent::textColourId, juce::ListBox::backgroundColourId, 4.5 },
        { "the chosen file's name", juce::DirectoryContentsDisplayComponent::highlightedTextColourId,
          juce::DirectoryContentsDisplayComponent::highlightColourId, 4.5 },
        { "the folder box", juce::FileBrowserComponent::currentPathBoxTextColourId,
          juce::FileBrowserComponent::currentPathBoxBackgroundColourId, 4.5 },
        { "the file name field", juce::FileBrowserComponent::filenameBoxTextColourId,
          juce::FileBrowserComponent::filenameBoxBackgroundColourId, 4.5 },
    };

    for (const auto* theme : { "dark", "ferrowEraDay", "saveIconSticker", "vaporDaydream" })
    {
        SCOPED_TRACE (theme);
        ASSERT_TRUE (brennix::ui::applyBuiltinThemeById (theme));
        // Called after each switch so findColour reflects the theme just applied.
        lookAndFeel.applyPalette();

        for (const auto& e : entries)
            EXPECT_EQ (lookAndFeel.findColour (e.id), *e.palette) << e.what;
        for (const auto& p : pairs)
            EXPECT_GE (lustav::widgets::contrastRatio (lookAndFeel.findColour (p.text), lookAndFeel.findColour (p.ground)),
                       p.minimum)
                << p.what;
    }

    // Left on dark, the theme the fixture's SetUp applies.
    brennix::ui::applyBuiltinThemeById ("dark");
}

//==============================================================================
namespace
{
// The framework's own file dialog, as it builds one where the desktop has no chooser of
// its own: the browser, then the window in the colour of the framework's default look.
// Here it lies in a parent rather than on the desktop, so that it paints headless.
struct FrameworkFileDialog
{
    // The dialog's background colour is read from the browser here, before the editor's look and
    // feel is set on the dialog.
    explicit FrameworkFileDialog (const juce::File& folder)
        : browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, folder, &filter,
                   nullptr),
          dialog ("Load Brennix preset", {}, browser, false, browser.findColour (juce::AlertWindow::backgroundColourId),
                  &parent)
    {
        // parent matches the 600 by 500 bounds the test gives the dialog.
        parent.setSize (600, 500);
    }

    // Members are built in declaration order. The filter and parent come before the browser, which
    // takes the filter, and the browser comes before the dialog, which takes the browser and
    // parent.
    juce::WildcardFileFilter filter { "*.xml", {}, {} };
    juce::Component parent;
    juce::FileBrowserComponent browser;
    juce::FileChooserDialogBox dialog;
};

// Whether the dialog's picture shows the palette: its ground round the list, the list's
// own ground, and the title's ink.
void expectPaletteDialog (juce::Component& dialog)
{
    const auto picture = brennix::test::snapshot (dialog);
    const auto h = picture.getHeight();
    // Samples x = 8 at mid-height for the surrounding ground and the centre for the list. The
    // title check needs more than 20 pixels within 24 of textPrimary in the top 40 rows.
    EXPECT_EQ (picture.getPixelAt (8, h / 2), ThemePalette::bgSurface) << "the ground beside the list";
    EXPECT_EQ (picture.getPixelAt (picture.getWidth() / 2, h / 2), ThemePalette::bgPanel) << "the empty list";
    EXPECT_GT (brennix::test::pixelsNear (picture, { 0, 0, picture.getWidth(), 40 }, ThemePalette::textPrimary, 24), 20)
        << "the title";
}
} // namespace

// The framework's file dialog in the editor's look follows the theme: a light theme shows
// a light dialog, not the framework's dark slate.
TEST_F (EditorLookAndFeel, TheFrameworksFileDialogTakesThePaletteInDarkAndLightThemes)
{
    // createTempFile gives an unused path; making it a directory hands the browser an empty
    // folder, so the list paints only its ground.
    const auto folder = juce::File::createTempFile ("empty-folder");
    ASSERT_TRUE (folder.createDirectory());

    for (const auto* theme : { "dark", "ferrowEraDay" })
    {
        SCOPED_TRACE (theme);
        ASSERT_TRUE (brennix::ui::applyBuiltinThemeById (theme));
        lookAndFeel.applyPalette();

        // Built inside the loop, after applyPalette, so each theme gets a fresh browser and
        // dialog.
        FrameworkFileDialog built (folder);
        built.dialog.setLookAndFeel (&lookAndFeel);
        built.dialog.setBounds (0, 0, 600, 500);
        expectPaletteDialog (built.dialog);
        built.dialog.setLookAndFeel (nullptr);
    }

    // The temporary folder is removed and the dark theme restored once both themes have been
    // checked.
    folder.deleteRecursively();
    brennix::ui::applyBuiltinThemeById ("dark");
}

// Where the desktop has no file chooser of its own, "Load preset from file..." and
// "Import theme" open the framework's dialog, a window of its own: it opens in the
// editor's look, in the theme on show.
struct FileDialogOnDisplay : brennix::test::ThemeChangingFixture
{
};

TEST_F (FileDialogOnDisplay, LoadPresetAndImportThemeOpenInTheEditorsLookInDarkAndLightThemes)
{
    // The dialog opens as a window of its own, so a display is needed.
    ASSERT_TRUE (brennix::test::hasDisplay());
    auto& e = open();

    for (const auto* theme : { "dark", "ferrowEraDay" })
        for (const auto importTheme : { false, true })
        {
            SCOPED_TRACE (juce::String (theme) + (importTheme ? ", Import theme" : ", Load preset from file"));
            e.chooseBuiltinTheme (theme);
            if (importTheme)
                e.chooseThemeJson();
            else
                e.loadPresetFromFile();
            // Pumped so the chooser opens and becomes the modal component.
            brennix::test::pumpMessages (100);

            auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
            if (dialog == nullptr)
                GTEST_SKIP() << "the desktop's own file chooser ran";

            // The dialog must use the editor's own look-and-feel object, not merely matching
            // colours.
            EXPECT_EQ (&dialog->getLookAndFeel(), &e.getLookAndFeel());
            expectPaletteDialog (*dialog);

            // Dismissing with 0 cancels, so nothing is loaded or imported before the next pass.
            dialog->exitModalState (0);
            brennix::test::pumpMessages (100);
        }
}
