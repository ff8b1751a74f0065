/*
 * Checks SegmentedControl, a row of SegmentCell radio buttons bound either to a choice parameter
 * or, without one, to an index the owner sets. Parameter changes reach the cells only through the
 * message loop, so tests pump messages before reading which cell is lit. Two tests destroy the
 * control while updates are still posted, to show those updates never touch it. Others cover click
 * gestures, radio group ids, cell layout and ideal widths, painting, and undo transactions when an
 * undo manager is given.
 */
#include <gtest/gtest.h>

#include "KitControlTestHost.h"

#include "widgetkit/Compat.h"
#include "widgetkit/SegmentedControl.h"
#include "widgetkit/TextStyle.h"
#include "widgetkit/Theme.h"

#include <cstring>
#include <thread>

using lustav::widgets::SegmentCell;
using lustav::widgets::SegmentedControl;

namespace
{
const juce::StringArray modeLabels { "Chorus", "Flanger", "Phaser" };

// Returns the index of the one lit cell, -1 if no cell is lit and -2 if more than one is, so a
// broken radio group fails any comparison.
int litCell (SegmentedControl& control)
{
    int lit = -1;
    for (int i = 0; i < control.getNumCells(); ++i)
        if (control.getCell (i).getToggleState())
        {
            if (lit >= 0)
                return -2; // more than one
            lit = i;
        }
    return lit;
}

// Sets the parameter on a new thread and joins it, so the change has happened and any update it
// posts is queued before this returns.
void setIndexFromAnotherThread (juce::AudioParameterChoice& parameter, int index)
{
    std::thread audio ([&] { parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) index)); });
    audio.join();
}
} // namespace

TEST (SegmentedControl, ClickOnThirdCellWritesIndexTwoInOneGesture)
{
    kittest::ParameterHost host;
    auto& mode = host.choice ("mode");
    SegmentedControl control (mode, modeLabels);
    control.setSize (300, 44);

    std::vector<int> changes;
    control.onChange = [&] (int index) { changes.push_back (index); };

    kittest::GestureCounter gestures (mode);
    // One click on cell 2 wraps the write in exactly one gesture begin and end and calls onChange
    // once with 2.
    kittest::click (control.getCell (2), { 10.0f, 10.0f });

    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (mode.getIndex(), 2);
    EXPECT_EQ (changes, std::vector<int> { 2 });

    // The lit cell follows the parameter through the message loop, so messages are pumped before
    // checking it.
    kittest::pumpMessages();
    EXPECT_EQ (litCell (control), 2);

    // The selected cell clicked again changes nothing and tells nobody.
    kittest::click (control.getCell (2), { 10.0f, 10.0f });
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (changes.size(), 1u);
    EXPECT_EQ (litCell (control), 2);
}

TEST (SegmentedControl, ParameterChangedOnAnotherThreadLightsCellThroughMessageLoop)
{
    kittest::ParameterHost host;
    auto& mode = host.choice ("mode");
    SegmentedControl control (mode, modeLabels);
    ASSERT_EQ (litCell (control), 0);

    setIndexFromAnotherThread (mode, 2);

    // Cells change on the message thread only.
    EXPECT_EQ (litCell (control), 0);
    kittest::pumpMessages();
    EXPECT_EQ (litCell (control), 2);
}

TEST (SegmentedControl, HiddenControlStillFollowsTheParameter)
{
    kittest::ParameterHost host;
    auto& mode = host.choice ("mode");
    SegmentedControl control (mode, modeLabels);
    // A hidden control still handles posted updates; the lit cell is checked only after the
    // control is shown again.
    control.setVisible (false);

    mode.setValueNotifyingHost (mode.convertTo0to1 (1.0f));
    kittest::pumpMessages();
    control.setVisible (true);

    EXPECT_EQ (litCell (control), 1);
}

// The control lives in storage the test owns: after its destruction the storage is
// filled with a pattern, so a posted update that still reached the control would read
// garbage (and crash) or overwrite the pattern. Clean also under AddressSanitizer.
TEST (SegmentedControl, DestroyedBetweenPostAndMessageLoopIsNotTouched)
{
    kittest::ParameterHost host;
    auto& mode = host.choice ("mode");

    // Raw storage the test owns, aligned for the control, so its bytes can be inspected after the
    // destructor has run.
    alignas (SegmentedControl) unsigned char storage[sizeof (SegmentedControl)];
    auto* control = new (storage) SegmentedControl (mode, modeLabels);

    // Two updates are still posted when the control is destroyed.
    setIndexFromAnotherThread (mode, 2);
    setIndexFromAnotherThread (mode, 1);

    control->~SegmentedControl();
    constexpr unsigned char pattern = 0xA5;
    std::memset (storage, pattern, sizeof (storage));

    // Messages run in posting order: once this one has run, the control's have too.
    bool markerRan = false;
    juce::MessageManager::callAsync ([&] { markerRan = true; });
    // Pumps at most 100 times for 10 ms each, about a second, until the marker has run.
    for (int i = 0; i < 100 && ! markerRan; ++i)
        kittest::pumpMessages (10);

    ASSERT_TRUE (markerRan);
    for (size_t i = 0; i < sizeof (storage); ++i)
        ASSERT_EQ (storage[i], pattern) << "byte " << i << " of the destroyed control was written";
}

TEST (SegmentedControl, ControlDeletedFromTheHeapBeforeTheLoopIsClean)
{
    kittest::ParameterHost host;
    auto& mode = host.choice ("mode");
    auto control = std::make_unique<SegmentedControl> (mode, modeLabels);

    // An update posted before the heap control is deleted must be harmless when the loop later
    // runs.
    setIndexFromAnotherThread (mode, 2);
    control.reset();
    kittest::pumpMessages();

    // The parameter keeps working without the control.
    setIndexFromAnotherThread (mode, 1);
    kittest::pumpMessages();
    EXPECT_EQ (mode.getIndex(), 1);
}

TEST (SegmentedControl, RadioGroupsCountUpFromTwoThousandAndAreNeverShared)
{
    kittest::ParameterHost host;
    SegmentedControl first (host.choice ("mode"), modeLabels);
    SegmentedControl second (host.choice ("slope"), { "12", "24" });

    // Each control takes the next group id from a shared counter, so two live controls never share
    // a group and the cells join only their own control's group.
    EXPECT_GE (first.getRadioGroupId(), 2000);
    EXPECT_EQ (second.getRadioGroupId(), first.getRadioGroupId() + 1);

    for (int i = 0; i < first.getNumCells(); ++i)
        EXPECT_EQ (first.getCell (i).getRadioGroupId(), first.getRadioGroupId());
    for (int i = 0; i < second.getNumCells(); ++i)
        EXPECT_EQ (second.getCell (i).getRadioGroupId(), second.getRadioGroupId());
}

TEST (SegmentedControl, CellLayout)
{
    struct Case
    {
        const char* name;
        juce::StringArray labels;
        int gapToken;
        int width;
        std::vector<juce::Rectangle<int>> expected;
    };

    // Gap token 1 is 4 px, so (200 - 4) / 2 = 98 per cell and the second cell starts at 98 + 4 =
    // 102. Three cells in 100 px get 33 each, with the 1 px remainder going to the first. With
    // token 5 the gaps alone exceed 40 px, so cell widths floor at 0 while the cells still step 24
    // px apart.
    const Case cases[] = {
        { "two cells in 200 px, gap 4", { "A", "B" }, 1, 200, { { 0, 0, 98, 44 }, { 102, 0, 98, 44 } } },
        { "three cells in 100 px, no gap", { "A", "B", "C" }, 0, 100,
          { { 0, 0, 34, 44 }, { 34, 0, 33, 44 }, { 67, 0, 33, 44 } } },
        { "gap wider than the control", { "A", "B", "C" }, 5, 40,
          { { 0, 0, 0, 44 }, { 24, 0, 0, 44 }, { 48, 0, 0, 44 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        kittest::ParameterHost host;
        SegmentedControl control (host.choice ("mode"), c.labels);
        // setGap takes a token, not pixels; getGap returns the pixel width.
        control.setGap (c.gapToken);
        control.setSize (c.width, 44);

        ASSERT_EQ (control.getNumCells(), (int) c.expected.size());
        for (int i = 0; i < control.getNumCells(); ++i)
            EXPECT_EQ (control.getCell (i).getBounds(), c.expected[(size_t) i]) << "cell " << i;
    }
}

TEST (SegmentedControl, OwnSizeComesFromTheCellsIdealWidthsAndGap)
{
    kittest::ParameterHost host;
    SegmentedControl control (host.choice ("mode"), modeLabels);

    // With no gap set, the control sizes itself to exactly the sum of its cells' ideal widths at
    // 44 px high; a gap then adds to the width once between each pair of cells, twice for three
    // cells.
    int sum = 0;
    for (auto& label : modeLabels)
        sum += SegmentCell (label).getIdealWidth();

    EXPECT_EQ (control.getWidth(), sum);
    EXPECT_EQ (control.getHeight(), 44);

    control.setGap (6); // 8 px
    EXPECT_EQ (control.getWidth(), sum + 2 * 8);
    EXPECT_EQ (control.getGap(), 8);
}

TEST (SegmentCell, IdealWidthIsUpperCasedLabelPlusPaddingAndAtLeast44)
{
    const auto font = lustav::widgets::kitFontForStyle (lustav::widgets::TextStyle::heading3);

    SegmentCell narrow ("a");
    // A one-letter label falls below the 44 px minimum, and a new cell sizes itself to its ideal
    // width by 44.
    EXPECT_EQ (narrow.getIdealWidth(), 44);
    EXPECT_EQ (narrow.getWidth(), 44);
    EXPECT_EQ (narrow.getHeight(), 44);

    SegmentCell lower ("flanger");
    SegmentCell upper ("FLANGER");
    // The width is measured on the upper-cased label in the heading3 font plus 24, so case doesn't
    // change it, while the button text and title keep the original case.
    EXPECT_EQ (lower.getIdealWidth(), upper.getIdealWidth());
    EXPECT_EQ (lower.getIdealWidth(), lustav::widgets::getStringWidthInt (font, "FLANGER") + 24);
    EXPECT_GT (lower.getIdealWidth(), 44);
    EXPECT_EQ (lower.getButtonText(), "flanger");
    EXPECT_EQ (lower.getTitle(), "flanger");
}

TEST (SegmentCell, SelectedCellShowsBarAcrossTheTop)
{
    using lustav::widgets::ColourRole;
    const auto& theme = lustav::widgets::getDefaultTheme();

    SegmentCell cell ("saw");
    cell.setSize (80, 44);

    cell.setToggleState (true, juce::dontSendNotification);
    auto on = kittest::snapshot (cell);
    // Selected: the top two rows form the textPrimary bar and the body is accentSelection.
    // Unselected: there is no bar and the body is bgSurface2.
    EXPECT_EQ (on.getPixelAt (40, 0), theme.getColour (ColourRole::textPrimary));
    EXPECT_EQ (on.getPixelAt (40, 1), theme.getColour (ColourRole::textPrimary));
    EXPECT_EQ (on.getPixelAt (40, 40), theme.getColour (ColourRole::accentSelection));

    cell.setToggleState (false, juce::dontSendNotification);
    auto off = kittest::snapshot (cell);
    EXPECT_NE (off.getPixelAt (40, 1), theme.getColour (ColourRole::textPrimary));
    EXPECT_EQ (off.getPixelAt (40, 40), theme.getColour (ColourRole::bgSurface2));
}

namespace
{
// The parameter host with an undo manager recording its tree, as a plug-in's has.
class UndoableHost : public kittest::BareProcessor
{
public:
    // Builds a parameter tree with the layout ParameterHost uses and records it into this host's
    // own undo manager.
    UndoableHost() : state (*this, &undo, "TEST", kittest::ParameterHost::makeLayout()) {}
    const juce::String getName() const override { return "KitUndoHost"; }

    juce::UndoManager undo;
    juce::AudioProcessorValueTreeState state;
};
} // namespace

TEST (SegmentedControl, AClickIsAnUndoStepOfItsOwnWhenGivenTheUndoManager)
{
    for (const auto withManager : { true, false })
    {
        SCOPED_TRACE (withManager ? "with the undo manager" : "without");
        UndoableHost host;
        // The parameter comes from the undoable tree, so its changes reach the undo manager once
        // the state is copied.
        auto& mode = *dynamic_cast<juce::AudioParameterChoice*> (host.state.getParameter ("mode"));
        auto& level = *host.state.getParameter ("level");
        SegmentedControl control (mode, modeLabels, withManager ? &host.undo : nullptr);
        control.setSize (300, 44);
        EXPECT_EQ (control.getUndoManager(), withManager ? &host.undo : nullptr);

        // A first edit in a transaction of its own, written into the tree.
        host.undo.beginNewTransaction();
        level.setValueNotifyingHost (level.convertTo0to1 (-12.0f));
        host.state.copyState();

        kittest::click (control.getCell (2), { 10.0f, 10.0f });
        // copyState writes the parameter values into the tree, so the undo manager records the
        // click as a tree change.
        host.state.copyState();
        ASSERT_EQ (mode.getIndex(), 2);

        // With the manager, the click begins its own transaction, so one undo reverts only the
        // click and level stays at -12. Without it, the click joins the level edit, and undo
        // reverts both, so level returns to 0.
        host.undo.undo();
        EXPECT_EQ (mode.getIndex(), 0) << "undo reverts the click";
        if (withManager)
            EXPECT_FLOAT_EQ (level.convertFrom0to1 (level.getValue()), -12.0f) << "and only the click";
        else
            EXPECT_FLOAT_EQ (level.convertFrom0to1 (level.getValue()), 0.0f) << "the click joined the edit before it";
        // Drains the updates the undo posted while this iteration's control still exists.
        kittest::pumpMessages();
    }
}

TEST (SegmentedControl, WithoutAParameterShowsTheOwnersIndexAndReportsClicksOnOtherCells)
{
    SegmentedControl control ({ "Pre", "Post" });
    control.setSize (200, 44);
    // Without a parameter, no cell is lit until the owner picks an index.
    EXPECT_FALSE (control.hasParameter());
    EXPECT_EQ (litCell (control), -1);

    std::vector<int> changes;
    control.onChange = [&] (int index) { changes.push_back (index); };

    // Set by the owner: lit, no callback; an index outside the cells lights none.
    control.setSelectedIndex (1);
    EXPECT_EQ (litCell (control), 1);
    control.setSelectedIndex (5);
    EXPECT_EQ (litCell (control), -1);
    // An out-of-range index is read back as -1, not 5.
    EXPECT_EQ (control.getSelectedIndex(), -1);
    control.setSelectedIndex (0);
    EXPECT_TRUE (changes.empty());

    kittest::click (control.getCell (0), { 10.0f, 10.0f });
    EXPECT_TRUE (changes.empty()) << "the lit cell reports nothing";

    // A click on an unlit cell lights it, updates the selected index and calls onChange once.
    kittest::click (control.getCell (1), { 10.0f, 10.0f });
    EXPECT_EQ (changes, std::vector<int> { 1 });
    EXPECT_EQ (litCell (control), 1);
    EXPECT_EQ (control.getSelectedIndex(), 1);
}
