#include <gtest/gtest.h>

#include "editor/EditorTestAids.h"
#include "panels/KnobWiring.h"
#include "panels/ModulationSources.h"
#include "panels/SourceChip.h"

// The cards inside the real editor window, driven by real mouse events through the
// window's peer. They skip themselves without a display; the xvfb twin runs them.
namespace
{
using namespace brennix::test;

// The editor on screen, with its parameters' choice indices at hand.
struct CardsOnScreen : EditorOnScreen
{
    int choice (const juce::String& id) { return brennix::ui::widgets::readChoiceIndex (processor.getParameterTree(), id); }
};
} // namespace

TEST (CardsOnDisplay, DraggingTheLfoChipOntoTheEditorsCutoffKnobRoutesIt)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display; runs in the xvfb twin";

    CardsOnScreen screen;
    auto& cutoff = screen.editor->getCanvasView().getVoiceFilterPanel().getCutoffKnob();
    ASSERT_TRUE (cutoff.isShowing());
    ASSERT_FALSE (cutoff.getHasModulation());

    // The LFO card is not on the page yet: a chip of its own stands in, over the editor.
    brennix::ui::widgets::SourceChip chip ("lfo1", "LFO 1");
    chip.setValueTreeState (&screen.processor.getParameterTree());
    screen.editor->addAndMakeVisible (chip);
    chip.setBounds (1100, 560, 156, 44);
    pumpMessages (50);

    screen.dragBetween (screen.inEditor (chip).getCentre(), screen.inEditor (cutoff).getCentre().translated (0.0f, -26.0f));

    // The initial preset routes velocity to amp in slot 1, so the drop takes slot 2.
    EXPECT_EQ (screen.choice ("mod1Source"), 1);
    EXPECT_EQ (screen.choice ("mod1Dest"), 3);
    EXPECT_EQ (screen.choice ("mod2Source"), 5);
    EXPECT_EQ (screen.choice ("mod2Dest"), 1);
    EXPECT_NEAR (screen.processor.getParameterTree().getRawParameterValue ("mod2Amount")->load(), 0.35f, 1.0e-6);
    EXPECT_EQ (brennix::ui::matrix::describeModulation (screen.processor, 1),
               juce::String::fromUTF8 ("Modulating: LFO 1 \xc2\xb7 +35 %"));
    EXPECT_TRUE (cutoff.getHasModulation());
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "a drag opens no menu";

    screen.editor->removeChildComponent (&chip);
}

TEST (CardsOnDisplay, DraggingTheResponseHandleInTheEditorMovesCutoffAndResonance)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display; runs in the xvfb twin";

    CardsOnScreen screen;
    auto& tree = screen.processor.getParameterTree();
    auto& strip = screen.editor->getCanvasView().getVoiceFilterPanel().getResponseStrip();
    const auto handle = strip.cutoffMarkerPosition();
    const auto plot = strip.getPlot().toFloat();
    const auto from = screen.editor->getLocalPoint (&strip, handle);
    const auto to = screen.editor->getLocalPoint (&strip, juce::Point<float> (plot.getX() + plot.getWidth() / 3.0f,
                                                                              plot.getY() + plot.getHeight() / 2.0f));
    screen.dragBetween (from, to);

    auto* cutoff = tree.getParameter ("filterCutoff");
    auto* reso = tree.getParameter ("filterReso");
    EXPECT_NEAR (cutoff->convertFrom0to1 (cutoff->getValue()), 200.0f, 2.0f);
    EXPECT_NEAR (reso->getValue(), 0.5f, 0.02f);
}

TEST (CardsOnDisplay, TheFooterFxButtonShowsTheSixEffectCardsAndTheirChipsSwitchTheirEffects)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display; runs in the xvfb twin";

    CardsOnScreen screen;
    auto* fx = findButton (*screen.editor, "FX");
    ASSERT_NE (fx, nullptr);
    screen.click (screen.inEditor (*fx).getCentre());

    auto& page = screen.editor->getFxSlideOut();
    ASSERT_TRUE (page.isShowing());
    auto& delay = page.getDelayCard();
    EXPECT_TRUE (delay.isShowing());
    EXPECT_TRUE (page.getBitCrushCard().isShowing());
    ASSERT_FALSE (delay.isEnabledState()) << "the initial preset has the delay off";

    auto& chip = delay.getEnableButton();
    screen.click (screen.inEditor (chip).getCentre());
    EXPECT_EQ (screen.processor.getParameterTree().getParameter ("delayEnable")->getValue(), 1.0f);
    EXPECT_TRUE (delay.isEnabledState());
}
