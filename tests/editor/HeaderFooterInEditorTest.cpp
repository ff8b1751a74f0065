/*
 * Runs the full Editor, shown and driven only through its message loop, to check its Header and
 * StatusFooter once they are wired to the processor: what the periodic poll repaints, which tempo
 * is shown, how a footer macro writes parameters, how the preset strip renames and steps presets,
 * and which page each button opens. No audio is processed, so values that block processing would
 * publish are written straight into processor fields. Every action is followed by pumpMessages so
 * the poll and posted callbacks run before the checks.
 */
#include <gtest/gtest.h>

#include "HeaderFooterTestAids.h"

#include "editor/Editor.h"

using namespace brennix::test;
using brennix::ui::Editor;

namespace
{
// The real editor with its 20 Hz poll; no audio block is ever processed.
struct HeaderFooterInEditor : ::testing::Test
{
    BrennixAudioProcessor processor;
    // Initialised from processor, which is declared first and so is built first.
    juce::AudioProcessorValueTreeState& state = processor.getParameterTree();
    std::unique_ptr<Editor> editor;

    HeaderFooterInEditor()
    {
        editor = std::make_unique<Editor> (processor);
        editor->setVisible (true);
        pumpMessages (200);
    }

    ~HeaderFooterInEditor() override
    {
        // The editor is destroyed before the loop is pumped, so messages it posted while closing
        // are dispatched while the processor still exists.
        editor.reset();
        pumpMessages (20);
    }

    brennix::ui::Header& header() { return editor->getHeader(); }
    brennix::ui::widgets::StatusFooter& footer() { return editor->getFooter(); }

    // Period of the 20 Hz poll; each wait is a count of ticks plus 20 of slack so that the last
    // poll has surely run.
    static constexpr int tick = 50;
};
} // namespace

TEST_F (HeaderFooterInEditor, IdleTicksRepaintNeitherHeaderNorFooter)
{
    auto& headerLog = logRepaints (header());
    auto& footerLog = logRepaints (footer());

    // About ten idle polls: with nothing changed, neither component may request any repaint.
    pumpMessages (10 * tick + 20);
    EXPECT_EQ (headerLog.count(), 0);
    EXPECT_EQ (footerLog.count(), 0);

    // A moving level repaints the meter's column and nothing else.
    processor.peakDb = -20.0f;
    // Each level change is picked up at the next poll and repaints only the master chip's column
    // (x 1080, 96 wide, the full 82 high), so two changes give exactly two areas.
    pumpMessages (2 * tick + 20);
    processor.peakDb = -12.0f;
    pumpMessages (2 * tick + 20);

    EXPECT_EQ (headerLog.whole, 0);
    ASSERT_EQ (headerLog.areas.size(), 2u);
    for (const auto& area : headerLog.areas)
        EXPECT_EQ (area, juce::Rectangle<int> (1080, 0, 96, 82));
    EXPECT_EQ (footerLog.count(), 0);
}

TEST_F (HeaderFooterInEditor, TypedParameterTempoShowsAtTheNextTickWithoutAudio)
{
    // Without a host tempo the poll reads the typed lfoSyncBpm value, so it shows within one tick
    // even though no block has run.
    ASSERT_FALSE (processor.hostSuppliesTempo.load());
    setParameter (state, "lfoSyncBpm", 87.5f);
    pumpMessages (tick + 20);
    EXPECT_EQ (header().bpmDisplay.getShownText(), "87.5");

    // A host tempo published by block processing wins, clamped to the range.
    processor.blockTempoBpm = 300.0;
    processor.hostSuppliesTempo = true;
    pumpMessages (tick + 20);
    EXPECT_EQ (header().bpmDisplay.getShownText(), "240");
}

TEST_F (HeaderFooterInEditor, FooterMacroMovesItsTwoParametersInOneGestureEach)
{
    GestureLog log (processor);
    auto& footer = this->footer();
    // The press is at the left edge of macro knob 2 and the drag moves 22 pixels right. That one
    // macro moves subLevel to -45 and monoLowFreq to 140.
    const auto knob = footer.getMacroKnobBounds (2).toFloat();
    const auto y = knob.getCentreY();
    const juce::Point<float> press (knob.getX(), y);
    const juce::Point<float> half (knob.getX() + 22.0f, y);

    footer.mouseDown (mouseEventFor (footer, press, leftButton(), press));
    footer.mouseDrag (mouseEventFor (footer, half, leftButton(), press, 1, true));
    footer.mouseUp (mouseEventFor (footer, half, {}, press));

    EXPECT_NEAR (getParameter (state, "subLevel"), -45.0f, 0.01f);
    EXPECT_NEAR (getParameter (state, "monoLowFreq"), 140.0f, 0.05f);

    for (auto* id : { "subLevel", "monoLowFreq" })
    {
        EXPECT_EQ (log.beginsOf (state, id), 1) << id;
        EXPECT_EQ (log.endsOf (state, id), 1) << id;
    }

    // Totals of two show that no other parameter began or ended a gesture.
    EXPECT_EQ (log.totalBegins(), 2);
    EXPECT_EQ (log.totalEnds(), 2);
}

TEST_F (HeaderFooterInEditor, RenamingInTheStripRenamesThePreset)
{
    auto& strip = header().presetStrip;
    const juce::Point<float> at (60.0f, 40.0f);
    strip.mouseDown (mouseEventFor (strip, at, leftButton(), at));
    auto* field = strip.getRenameEditor();
    ASSERT_NE (field, nullptr);

    // The surrounding spaces must be trimmed before the processor's preset name is set; the
    // strip's label only has to start with the new name.
    field->setText ("  Night Bass ", false);
    field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (50);

    EXPECT_EQ (processor.getPresetName(), "Night Bass");
    EXPECT_TRUE (strip.getPresetName().startsWith ("Night Bass"));
}

TEST_F (HeaderFooterInEditor, NextAndPreviousStepThroughTheFactoryList)
{
    // Each arrow click moves the editor's preset index by exactly one, so next followed by
    // previous returns to the start.
    const auto start = editor->getCurrentPresetIndex();
    header().presetStrip.nextArrow.triggerClick();
    pumpMessages (50);
    EXPECT_EQ (editor->getCurrentPresetIndex(), start + 1);

    header().presetStrip.prevArrow.triggerClick();
    pumpMessages (50);
    EXPECT_EQ (editor->getCurrentPresetIndex(), start);
}

TEST_F (HeaderFooterInEditor, FooterButtonsOpenAndClosePagesAndFollowTheEditor)
{
    struct Case
    {
        const char* name;
        juce::Button& button;
        Editor::Panel panel;
    };

    // Each row holds a reference to a footer button, so one loop can both click it and read its
    // toggle.
    const Case cases[] = {
        { "MATRIX", footer().matrixButton, Editor::Panel::Matrix },
        { "PERFORM", footer().performButton, Editor::Panel::Play },
        { "FX", footer().fxButton, Editor::Panel::Fx },
    };

    for (const auto& c : cases)
    {
        c.button.triggerClick();
        pumpMessages (30);
        EXPECT_EQ (editor->getActivePanel(), c.panel) << c.name;
        EXPECT_TRUE (c.button.getToggleState()) << c.name;

        // A second click on the open page's button returns to Canvas and must clear every footer
        // highlight, not just its own.
        c.button.triggerClick();
        pumpMessages (30);
        EXPECT_EQ (editor->getActivePanel(), Editor::Panel::Canvas) << c.name;

        for (auto* b : { &footer().matrixButton, &footer().performButton, &footer().fxButton })
            EXPECT_FALSE (b->getToggleState()) << c.name;
    }

    // Opening another page from the footer hands the highlight over.
    footer().matrixButton.triggerClick();
    pumpMessages (30);
    footer().fxButton.triggerClick();
    pumpMessages (30);
    EXPECT_EQ (editor->getActivePanel(), Editor::Panel::Fx);
    EXPECT_FALSE (footer().matrixButton.getToggleState());
    EXPECT_TRUE (footer().fxButton.getToggleState());
}

TEST_F (HeaderFooterInEditor, HeaderButtonsOpenTheBrowserAndSettings)
{
    header().presetStrip.browseButton.triggerClick();
    pumpMessages (30);
    EXPECT_EQ (editor->getActivePanel(), Editor::Panel::Browser);
    // Opening the browser page hides the footer.
    EXPECT_FALSE (footer().isVisible());

    header().settingsButton.triggerClick();
    pumpMessages (30);
    EXPECT_EQ (editor->getActivePanel(), Editor::Panel::Settings);
}
