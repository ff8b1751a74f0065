#include "editor/Editor.h"
#include "editor/EditorTestAids.h"
#include "editor/SingleCanvasView.h"
#include "panels/KnobWiring.h"
#include "panels/LfoCard.h"
#include "panels/ModulationSources.h"
#include "panels/VoiceFilterPanel.h"
#include "processor/BrennixAudioProcessor.h"

#include <gtest/gtest.h>

// The LFO card inside the real editor window: its chip dragged by a real (peer-driven)
// mouse onto the filter's CUTOFF knob. Skips itself without a display; the xvfb twin of
// this program runs it.
namespace
{
int choice (BrennixAudioProcessor& processor, const juce::String& id)
{
    return brennix::ui::widgets::readChoiceIndex (processor.getParameterTree(), id);
}
} // namespace

TEST (LfoCardOnDisplay, DraggingTheLfoChipOntoTheCutoffKnobOfTheRealEditorRoutesIt)
{
    if (! brennix::test::hasDisplay())
        GTEST_SKIP() << "needs a display; runs in the xvfb twin";

    brennix::test::EditorOnScreen screen;
    ASSERT_NE (screen.editor, nullptr);
    auto& processor = screen.processor;
    auto* editor = screen.editor.get();

    auto& chip = editor->getCanvasView().getLfoCard().getSourceChip();
    auto& knob = editor->getCanvasView().getVoiceFilterPanel().getCutoffKnob();
    ASSERT_TRUE (chip.isShowing());
    ASSERT_TRUE (knob.isShowing());
    ASSERT_FALSE (knob.getHasModulation());

    const auto from = editor->getLocalPoint (&chip, chip.getLocalBounds().getCentre().toFloat());
    const auto to = editor->getLocalPoint (&knob, juce::Point<float> (knob.getWidth() / 2.0f, 16.0f));
    screen.dragBetween (from, to, 16);

    // The initial preset routes velocity to amp in slot 1, so the drop takes slot 2.
    EXPECT_EQ (choice (processor, "mod1Source"), 1);
    EXPECT_EQ (choice (processor, "mod2Source"), 5);
    EXPECT_EQ (choice (processor, "mod2Dest"), 1);
    EXPECT_NEAR (processor.getParameterTree().getRawParameterValue ("mod2Amount")->load(), 0.35f, 1.0e-6);
    EXPECT_TRUE (knob.getHasModulation());

    const auto menu = knob.buildContextMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_TRUE (items.getItem().isSectionHeader);
    EXPECT_EQ (items.getItem().text, juce::String::fromUTF8 ("Modulating: LFO 1 \xc2\xb7 +35 %"));

}
