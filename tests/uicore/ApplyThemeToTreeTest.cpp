/*
 * Tests for applyThemeToTree, which recolours a component tree from theme tokens stored in each
 * component's properties. The ThemeTree fixture installs the default builtin theme and syncs the
 * kit palette before and after each test, because ThemePalette's colours are global state shared
 * by every test. A typical test tags components with token names, switches to another theme with
 * switchTo, applies the theme to the root, and compares findColour against ThemePalette's current
 * values. It covers labels, a combo box's inner label, text editors and a kit SectionFrame.
 */
#include <gtest/gtest.h>

#include "uicore/Formatting.h"
#include "uicore/ThemePalette.h"
#include "support/ComponentTestAids.h"
#include "widgetkit/SectionFrame.h"
#include "widgetkit/Theme.h"

namespace
{
using namespace brennix::ui;
using lustav::widgets::ColourRole;

// Every test starts from the default theme, so token names written by tagThemeToken refer to that
// theme's colours.
struct ThemeTree : ::testing::Test
{
    void SetUp() override
    {
        applyBuiltinTheme (defaultBuiltinTheme());
        // Syncing the kit palette keeps widget-kit colour roles in step with ThemePalette. The
        // SectionFrame test depends on this.
        syncKitPalette();
    }
    // Restoring the default here stops a theme switched to in one test from leaking into the
    // palette that the next test reads.
    void TearDown() override { SetUp(); }

    // Another theme, installed the way the editor does before it recolours its canvas.
    static void switchTo (const char* id)
    {
        // The id must name a builtin theme, or the test stops here. The kit palette is synced
        // afterwards, which is the order the editor uses before applyThemeToTree.
        ASSERT_TRUE (applyBuiltinThemeById (id));
        syncKitPalette();
    }
};

TEST_F (ThemeTree, LabelsFollowTheirTokenOrTheUpperCaseRule)
{
    // Expectations are pointers into ThemePalette, not copies. They are read only after switchTo,
    // so they compare against the switched theme's values.
    struct Case
    {
        const char* text;
        const char* token;  // empty: no property
        juce::Colour* expected;
    };
    // The untagged cases expect textSecondary for text with no lower-case letter ("LFO 1", "
    // DRIVE  ", the empty text) and textTertiary otherwise ("Rate", "12.5 dB"). A token, when
    // present, overrides that rule.
    const Case cases[] = {
        { "LFO 1", "", &ThemePalette::textSecondary },
        { "Rate", "", &ThemePalette::textTertiary },
        { "  DRIVE  ", "", &ThemePalette::textSecondary },
        { "", "", &ThemePalette::textSecondary },
        { "12.5 dB", "", &ThemePalette::textTertiary },
        { "Rate", "accent.primary", &ThemePalette::accentPrimary },
        { "LFO 1", "text.primary", &ThemePalette::textPrimary },
    };

    // Labels sit two levels below root, so the test fails unless applyThemeToTree walks
    // grandchildren and not only direct children.
    juce::Component root, middle;
    root.addAndMakeVisible (middle);
    std::vector<std::unique_ptr<juce::Label>> labels;
    for (const auto& c : cases)
    {
        labels.push_back (std::make_unique<juce::Label> ("", c.text));
        // Red is set first, so a label the theme left alone shows up as a mismatch rather than
        // passing by chance.
        labels.back()->setColour (juce::Label::textColourId, juce::Colours::red);
        // An empty token string means no property is set at all, which is different from a
        // property holding "".
        if (*c.token != 0)
            labels.back()->getProperties().set (themeProperty::label, c.token);
        middle.addAndMakeVisible (*labels.back());
    }

    switchTo ("oxbloodTape");
    applyThemeToTree (root);

    for (size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ (labels[i]->findColour (juce::Label::textColourId), *cases[i].expected)
            << "\"" << cases[i].text << "\" token \"" << cases[i].token << "\"";
}

TEST_F (ThemeTree, ComboBoxTextTakesTheControlTextColourAndKeepsItWhenMoved)
{
    // Returns the first Label child of the combo box, the component that draws the selected item's
    // text, or null if there is none.
    const auto labelOf = [] (juce::ComboBox& box) -> juce::Label* {
        for (auto* child : box.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    };

    // Four themes are tried, so the control-text colour has to come from each theme rather than
    // match one theme by coincidence.
    for (const auto* id : { "ferrowEraDay", "saveIconSticker", "vaporDaydream", "dark" })
    {
        juce::Component root, elsewhere;
        juce::ComboBox box;
        box.addItem ("LADDER", 1);
        box.setSelectedId (1, juce::dontSendNotification);
        root.addAndMakeVisible (box);

        switchTo (id);
        applyThemeToTree (root);
        // The inner label is looked up again after reparenting, in case the box replaced it when
        // it moved.
        ASSERT_NE (labelOf (box), nullptr);
        EXPECT_EQ (labelOf (box)->findColour (juce::Label::textColourId), ThemePalette::controlText) << id;

        // A window taking the editor as its content moves every box in the tree.
        elsewhere.addAndMakeVisible (box);
        ASSERT_NE (labelOf (box), nullptr);
        EXPECT_EQ (labelOf (box)->findColour (juce::Label::textColourId), ThemePalette::controlText) << id;
        // The selected text must also survive the move, not only its colour.
        EXPECT_EQ (labelOf (box)->getText(), "LADDER");
    }
}

// "source.lfo1" is not a colour token, so applying the theme must leave the label's own red
// unchanged.
TEST_F (ThemeTree, UnknownTokenKeepsTheLabelColour)
{
    juce::Label label ("", "Rate");
    label.setColour (juce::Label::textColourId, juce::Colours::red);
    label.getProperties().set (themeProperty::label, "source.lfo1");
    applyThemeToTree (label);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colours::red);
}

TEST_F (ThemeTree, TextEditorFollowsItsFiveProperties)
{
    juce::TextEditor editor;
    editor.setText ("my preset");
    // The tags are taken under the default theme. They store token names, so after the switch they
    // resolve to cobaltCathedral's colours.
    tagThemeToken (editor, themeProperty::editorBackground, ThemePalette::bgPanel);
    tagThemeToken (editor, themeProperty::editorOutline, ThemePalette::borderHair);
    tagThemeToken (editor, themeProperty::editorFocus, ThemePalette::accentPrimary);
    tagThemeToken (editor, themeProperty::editorText, ThemePalette::textPrimary);

    switchTo ("cobaltCathedral");
    applyThemeToTree (editor);

    EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId), ThemePalette::bgPanel);
    EXPECT_EQ (editor.findColour (juce::TextEditor::outlineColourId), ThemePalette::borderHair);
    EXPECT_EQ (editor.findColour (juce::TextEditor::focusedOutlineColourId), ThemePalette::accentPrimary);
    EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId), ThemePalette::textPrimary);
    // The highlighted-text colour has no property of its own; the test expects it to follow the
    // text token.
    EXPECT_EQ (editor.findColour (juce::TextEditor::highlightedTextColourId), ThemePalette::textPrimary);
    // Likewise, the caret colour is expected to follow the focus-outline token.
    EXPECT_EQ (editor.findColour (juce::CaretComponent::caretColourId), ThemePalette::accentPrimary);
    // Pins one palette value to a literal, so the comparisons above are tied to a concrete value
    // of the switched-to theme.
    EXPECT_EQ (ThemePalette::bgPanel.getARGB(), 0xFF03060Fu);
}

TEST_F (ThemeTree, TextAlreadyInTheEditorTakesTheNewTextColour)
{
    // Counts pixels whose red exceeds their green by more than 60. The editor's background is
    // black, so these pixels come only from the red text.
    const auto reddish = [] (const juce::Image& image) {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getRed() > p.getGreen() + 60)
                    ++count;
        return count;
    };

    juce::TextEditor editor;
    editor.setSize (200, 30);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::red);
    editor.setText ("my preset");
    editor.getProperties().set (themeProperty::editorText, "text.primary");
    // The text must actually draw reddish before the theme is applied; otherwise a count of 0
    // afterwards would prove nothing.
    ASSERT_GT (reddish (brennix::test::snapshot (editor)), 10);

    applyThemeToTree (editor);
    // A rendered snapshot is checked, not findColour. The test is about text already in the editor
    // being repainted in the token's colour, not just the editor's default colour.
    EXPECT_EQ (reddish (brennix::test::snapshot (editor)), 0);
}

TEST_F (ThemeTree, TextEditorWithoutPropertiesKeepsItsColours)
{
    juce::TextEditor editor;
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::red);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::green);
    // An empty token is treated as no token: the outline colour must stay unspecified rather than
    // be set.
    editor.getProperties().set (themeProperty::editorOutline, "");

    switchTo ("halogenMint");
    applyThemeToTree (editor);

    EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId), juce::Colours::red);
    EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId), juce::Colours::green);
    EXPECT_FALSE (editor.isColourSpecified (juce::TextEditor::outlineColourId));
}

TEST_F (ThemeTree, SectionFrameTakesTheNewKitColours)
{
    juce::Component root;
    lustav::widgets::SectionFrame frame;
    root.addAndMakeVisible (frame);
    // The fill role is set before the theme switch. Its colour is expected to come from the synced
    // kit palette when the tree is themed.
    frame.setFillRole (ColourRole::bgPanel);

    switchTo ("saveIconSticker");
    applyThemeToTree (root);

    EXPECT_EQ (frame.getFillColour().getARGB(), 0xFFF5F6F9u);     // bg.surface of the theme
    EXPECT_EQ (frame.getOutlineColour().getARGB(), 0xFF8898B0u);  // its border.hair
}
} // namespace
