/*
 * Runs a SourceChip's drag and drop and its assign menu in a real desktop window. DropFixture
 * holds an lfo1 chip and a cutoff knob wired to destination 1, and it also serves as the drag
 * container. One test drags the chip onto the knob and checks the new route in slot 2. The others
 * open the chip's menu with a click and check that dismissing it, or destroying the window first,
 * writes nothing. Every test skips itself when no display is available.
 */
#include <gtest/gtest.h>

#include "editor/EditorTestAids.h"
#include "panels/KnobWiring.h"
#include "uicore/ModulationModel.h"
#include "panels/SourceChip.h"
#include "processor/BrennixAudioProcessor.h"

// Tests that need a real window: drag and drop started by a dragging mouse, and popup
// menus. They skip themselves without a display; the xvfb twin of this program runs them.
namespace
{
using namespace brennix::test;

void pump (int ms) { pumpMessages (ms); }

// A window holding an "lfo1" chip and a cutoff knob, as the LFO and filter cards do.
struct DropFixture : juce::Component, juce::DragAndDropContainer
{
    explicit DropFixture (BrennixAudioProcessor& processor)
    {
        addAndMakeVisible (chip);
        addAndMakeVisible (knob);
        chip.setBounds (20, 30, 156, 44);
        knob.setBounds (260, 20, 96, 100);
        chip.setValueTreeState (&processor.getParameterTree());
        knob.attachToParameter (processor.getParameterTree(), "filterCutoff");
        brennix::ui::matrix::wireKnob (knob, processor, "filterCutoff", 1);
        setSize (400, 160);
        setOpaque (true);
        addToDesktop (0);
        setTopLeftPosition (40, 40);
        setVisible (true);
        pump (150);
    }

    ~DropFixture() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void dragBetween (juce::Point<float> from, juce::Point<float> to) { peerDragBetween (*this, from, to, 12); }

    brennix::ui::widgets::SourceChip chip { "lfo1", "LFO 1" };
    lustav::widgets::Knob knob { 1, false, false };
};

int choice (BrennixAudioProcessor& processor, const juce::String& id)
{
    return brennix::ui::widgets::readChoiceIndex (processor.getParameterTree(), id);
}
} // namespace

TEST (PanelsOnDisplay, DraggingTheLfoChipOntoTheCutoffKnobRoutesIt)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display; runs in the xvfb twin";

    // The initial preset routes velocity to amp in slot 1, so the drop takes slot 2.
    BrennixAudioProcessor processor;
    DropFixture window (processor);
    ASSERT_FALSE (window.knob.getHasModulation());

    // The drag ends 26 px above the knob's centre, at (308, 44) in window coordinates.
    window.dragBetween (window.chip.getBounds().getCentre().toFloat(), window.knob.getBounds().getCentre().toFloat()
                                                                           .translated (0.0f, -26.0f));

    // Slot 1 keeps its velocity route, so the drop writes slot 2: source index 5, destination 1,
    // amount 0.35.
    EXPECT_EQ (choice (processor, "mod1Source"), 1);
    EXPECT_EQ (choice (processor, "mod1Dest"), 3);
    EXPECT_EQ (choice (processor, "mod2Source"), 5);
    EXPECT_EQ (choice (processor, "mod2Dest"), 1);
    EXPECT_NEAR (processor.getParameterTree().getRawParameterValue ("mod2Amount")->load(), 0.35f, 1.0e-6);
    EXPECT_EQ (brennix::ui::matrix::describeModulation (processor, 1),
               juce::String::fromUTF8 ("Modulating: LFO 1 \xc2\xb7 +35 %"));
    EXPECT_TRUE (window.knob.getHasModulation());
    EXPECT_FALSE (window.chip.isDragging());
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "a drag opens no menu";
}

TEST (PanelsOnDisplay, ClickingTheChipOpensItsAssignMenu)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display; runs in the xvfb twin";

    BrennixAudioProcessor processor;
    DropFixture window (processor);
    const auto centre = window.chip.getBounds().getCentre().toFloat();

    peerClick (window, centre);
    pump (50);

    // This returns true only because the click left a menu open.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pump (100);
    EXPECT_EQ (choice (processor, "mod2Source"), 0) << "a dismissed menu writes nothing";
}

TEST (PanelsOnDisplay, AMenuAnsweringAfterItsChipIsGoneDoesNothing)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display; runs in the xvfb twin";

    BrennixAudioProcessor processor;
    auto window = std::make_unique<DropFixture> (processor);
    const auto centre = window->chip.getBounds().getCentre().toFloat();
    peerClick (*window, centre);
    pump (50);

    // Destroys the chip while its menu is still open. The later dismissal must leave slot 2's
    // source at index 0.
    window.reset();
    pump (100);
    juce::PopupMenu::dismissAllActiveMenus();
    pump (100);
    EXPECT_EQ (choice (processor, "mod2Source"), 0);
}
