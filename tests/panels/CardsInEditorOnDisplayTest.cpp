#include <gtest/gtest.h>

#include "editor/EditorTestAids.h"
#include "editor/SingleCanvasView.h"
#include "panels/KnobWiring.h"
#include "panels/LfoCard.h"
#include "uicore/ModulationModel.h"
#include "panels/OscCard.h"
#include "panels/SourceChip.h"
#include "panels/VoiceFilterPanel.h"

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

TEST (CardsOnDisplay, DraggingTheLfoCardsChipOntoTheCutoffKnobRoutesIt)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display; runs in the xvfb twin";

    CardsOnScreen screen;
    auto& chip = screen.editor->getCanvasView().getLfoCard().getSourceChip();
    auto& cutoff = screen.editor->getCanvasView().getVoiceFilterPanel().getCutoffKnob();
    ASSERT_TRUE (chip.isShowing());
    ASSERT_TRUE (cutoff.isShowing());
    ASSERT_FALSE (cutoff.getHasModulation());

    const auto onKnob = screen.editor->getLocalPoint (&cutoff, juce::Point<float> (cutoff.getWidth() / 2.0f, 16.0f));
    screen.dragBetween (screen.inEditor (chip).getCentre(), onKnob, 16);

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

    // The knob's menu heads with the routing.
    const auto menu = cutoff.buildContextMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_TRUE (items.getItem().isSectionHeader);
    EXPECT_EQ (items.getItem().text, juce::String::fromUTF8 ("Modulating: LFO 1 \xc2\xb7 +35 %"));
}

TEST (CardsOnDisplay, DroppingASourceChipOnTheOsc1DcwKnobRoutesItAndShowsOnTheCardsBadge)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display; runs in the xvfb twin";

    CardsOnScreen screen;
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

    const auto onKnob = editor->getLocalPoint (&knob, juce::Point<float> (knob.getWidth() / 2.0f, 12.0f));
    screen.dragBetween (screen.inEditor (chip).getCentre(), onKnob, 16);

    // The initial preset routes velocity to amp in slot 1, so the drop takes slot 2.
    EXPECT_EQ (screen.choice ("mod1Source"), 1);
    EXPECT_EQ (screen.choice ("mod2Source"), 5);
    EXPECT_EQ (screen.choice ("mod2Dest"), 4);
    EXPECT_NEAR (screen.processor.getParameterTree().getRawParameterValue ("mod2Amount")->load(), 0.35f, 1.0e-6);
    EXPECT_TRUE (knob.getHasModulation());
    EXPECT_FALSE (editor->getCanvasView().getOsc2Card().getDcwKnob().getHasModulation());

    // The card's own tick puts the routing on its badge.
    pumpMessages (200);
    EXPECT_TRUE (card.getBadge().isVisible());
    EXPECT_EQ (card.getBadge().getLabel(), "LFO1+35");
    EXPECT_FALSE (editor->getCanvasView().getOsc2Card().getBadge().isVisible());

    editor->removeChildComponent (&chip);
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

// The drive card's typed-value field commits when the player clicks anywhere else, here
// on the bare background of the OSC 1 card (inside the same page, which takes no focus).
TEST (CardsOnDisplay, TheDriveFieldCommitsOnAClickElsewhereOnThePage)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display; runs in the xvfb twin";

    CardsOnScreen screen;
    auto& thumbnail = screen.editor->getCanvasView().getDriveCard().getThumbnail();
    auto& osc1 = screen.editor->getCanvasView().getOsc1Card();
    ASSERT_TRUE (thumbnail.isShowing());
    // The window system's focus events for a window just opened can take the focus once
    // more after the field grabbed it (and so commit it): open it until it stays open.
    for (int attempt = 0; attempt < 5 && thumbnail.getValueEditor() == nullptr; ++attempt)
    {
        thumbnail.showValueEditor();
        pumpMessages (200);
    }
    ASSERT_NE (thumbnail.getValueEditor(), nullptr);
    thumbnail.getValueEditor()->setText ("7", false);

    screen.click (screen.editor->getLocalPoint (&osc1, juce::Point<float> (205.0f, 20.0f)));
    pumpMessages (50);
    EXPECT_EQ (thumbnail.getValueEditor(), nullptr);
    auto* drive = screen.processor.getParameterTree().getParameter ("drive");
    EXPECT_NEAR (drive->convertFrom0to1 (drive->getValue()), 7.0f, 1.0e-4f);
}
