/*
 * Drives a routing row through a real desktop window. RowWindow puts slot 2's row on the desktop,
 * and a peer click on the row's source chip opens its popup menu. The menu's window is then found
 * by scanning the desktop. One test picks an item with key presses and checks the parameter, the
 * chip and the amount bar. The other destroys the row while its menu is still open and checks that
 * slot 2's source stays at index 0. Both tests skip themselves when no display is available.
 */
#include "editor/EditorTestAids.h"
#include "uicore/ModulationModel.h"
#include "panels/RoutingRow.h"
#include "processor/BrennixAudioProcessor.h"

#include <gtest/gtest.h>

// The routing row's source menu, opened by a real click in a real window. These tests
// skip themselves without a display; the xvfb twin of this program runs them.
namespace
{
using namespace brennix::test;

void pump (int ms) { pumpMessages (ms); }

// A top-level window exactly the size of one row. Building it puts it on the desktop, makes it
// visible and pumps messages, so the window is shown before any click arrives.
struct RowWindow : juce::Component
{
    RowWindow (BrennixAudioProcessor& processor, int slot) : row (processor.getParameterTree(), slot)
    {
        addAndMakeVisible (row);
        row.setTopLeftPosition (0, 0);
        setSize (row.getWidth(), row.getHeight());
        addToDesktop (0);
        setTopLeftPosition (60, 60);
        setVisible (true);
        pump (150);
    }

    ~RowWindow() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void clickChip()
    {
        // The row sits at the window's origin, so the chip's bounds in row coordinates are also
        // window coordinates for the click.
        peerClick (*this, row.getSourceChip().getBounds().getCentre().toFloat());
        pump (100);
    }

    brennix::ui::widgets::RoutingRow row;
};

// The open menu's window: the desktop's newest component that is not the row's window.
juce::Component* openMenuWindow (juce::Component& notThis)
{
    auto& desktop = juce::Desktop::getInstance();
    // Walks from the newest desktop component backwards, so a menu opened after the window is
    // found first. Returns null when no other visible component exists.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != &notThis && c->isVisible())
            return c;
    return nullptr;
}
} // namespace

TEST (RoutingRowOnDisplay, ChoosingLfoOneInTheSourceMenuWritesItAndShowsTheBar)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display; runs in the xvfb twin";

    BrennixAudioProcessor processor;
    auto& tree = processor.getParameterTree();
    RowWindow window (processor, 2);
    ASSERT_FALSE (window.row.getAmountBar().isVisible());

    window.clickChip();
    auto* menu = openMenuWindow (window);
    ASSERT_NE (menu, nullptr) << "a click on the chip opens the source menu";

    // OFF is the first item: six steps down reach LFO 1.
    for (int i = 0; i < 6; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump (200);

    // The raw value 5/12 is index 5 of a choice parameter whose last index is 12; the next check
    // reads it back.
    EXPECT_EQ (brennix::ui::widgets::readChoiceIndex (tree, "mod2Source"), 5);
    EXPECT_FLOAT_EQ (tree.getParameter ("mod2Source")->getValue(), 5.0f / 12.0f);
    EXPECT_EQ (window.row.getSourceChip().getLabel(), "LFO 1");
    EXPECT_FALSE (window.row.getSourceChip().isEmpty());
    EXPECT_TRUE (window.row.getAmountBar().isVisible());
    // dismissAllActiveMenus returns false when there was no menu left to dismiss.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "the menu closed";
}

TEST (RoutingRowOnDisplay, AMenuOutlivingItsRowChangesNothingAndTouchesNoRow)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display; runs in the xvfb twin";

    BrennixAudioProcessor processor;
    auto window = std::make_unique<RowWindow> (processor, 2);
    window->clickChip();
    ASSERT_NE (openMenuWindow (*window), nullptr);

    // Destroys the row while its menu is still open. The later dismissal must not write slot 2's
    // source.
    window.reset();
    pump (200);
    juce::PopupMenu::dismissAllActiveMenus();
    pump (100);
    EXPECT_EQ (brennix::ui::widgets::readChoiceIndex (processor.getParameterTree(), "mod2Source"), 0);
}
