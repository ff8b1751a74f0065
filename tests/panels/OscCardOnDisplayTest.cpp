#include "editor/Editor.h"
#include "editor/EditorTestAids.h"
#include "editor/SingleCanvasView.h"
#include "panels/KnobWiring.h"
#include "panels/ModulationSources.h"
#include "panels/OscCard.h"
#include "panels/SourceChip.h"
#include "processor/BrennixAudioProcessor.h"

#include <gtest/gtest.h>

// The oscillator card inside the real editor window: a source chip dragged by a real
// (peer-driven) mouse onto the card's DCW knob. Skips itself without a display; the xvfb
// twin of this program runs it.
namespace
{

void dragBetween (juce::Component& window, juce::Point<float> from, juce::Point<float> to)
{
    brennix::test::peerDragBetween (window, from, to, 12);
}

int choice (BrennixAudioProcessor& processor, const juce::String& id)
{
    return brennix::ui::widgets::readChoiceIndex (processor.getParameterTree(), id);
}
} // namespace

TEST (OscCardOnDisplay, DroppingTheLfoChipOnTheOsc1DcwKnobOfTheRealEditorRoutesIt)
{
    if (! brennix::test::hasDisplay())
        GTEST_SKIP() << "needs a display; runs in the xvfb twin";

    brennix::test::EditorOnScreen screen;
    ASSERT_NE (screen.editor, nullptr);
    auto& processor = screen.processor;
    auto* editor = screen.editor.get();

    // A chip of the test's own, over the header, is the source dragged: the drop is
    // what is under test, not the LFO card's chip.
    brennix::ui::widgets::SourceChip chip ("lfo1", "LFO 1");
    editor->addAndMakeVisible (chip);
    chip.setBounds (400, 8, 156, 44);

    auto& card = editor->getCanvasView().getOsc1Card();
    auto& knob = card.getDcwKnob();
    ASSERT_TRUE (knob.isShowing());
    ASSERT_FALSE (knob.getHasModulation());
    ASSERT_FALSE (card.getBadge().isVisible());

    const auto from = editor->getLocalPoint (&chip, chip.getLocalBounds().getCentre().toFloat());
    const auto to = editor->getLocalPoint (&knob, juce::Point<float> (knob.getWidth() / 2.0f, 12.0f));
    screen.dragBetween (from, to, 16);

    // The initial preset routes velocity to amp in slot 1, so the drop takes slot 2.
    EXPECT_EQ (choice (processor, "mod1Source"), 1);
    EXPECT_EQ (choice (processor, "mod2Source"), 5);
    EXPECT_EQ (choice (processor, "mod2Dest"), 4);
    EXPECT_NEAR (processor.getParameterTree().getRawParameterValue ("mod2Amount")->load(), 0.35f, 1.0e-6);
    EXPECT_TRUE (knob.getHasModulation());
    EXPECT_FALSE (editor->getCanvasView().getOsc2Card().getDcwKnob().getHasModulation());

    // The card's own tick puts the routing on its badge.
    brennix::test::pumpMessages (200);
    EXPECT_TRUE (card.getBadge().isVisible());
    EXPECT_EQ (card.getBadge().getLabel(), "LFO1+35");
    EXPECT_FALSE (editor->getCanvasView().getOsc2Card().getBadge().isVisible());

    editor->removeChildComponent (&chip);
}
