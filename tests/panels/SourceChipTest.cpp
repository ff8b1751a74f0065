/*
 * Checks the source chip widget by driving its handlers directly. Synthetic mouse events and key
 * presses go straight to the chip. Its assign menu is walked item by item, and menu results are
 * fed back against a processor's parameter tree while a recorder watches for host events. The chip
 * is also painted into an image whose pixels are sampled. Each test builds its own chip; within a
 * test, steps run on one chip in order and each sees the state the previous one left.
 */
#include <gtest/gtest.h>

#include "uicore/ThemePalette.h"
#include "uicore/ModulationModel.h"
#include "panels/SourceChip.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/HostEventRecorder.h"
#include "support/RepaintCounter.h"

using brennix::ui::widgets::SourceChip;

namespace
{
// Builds a left-button event with the chip as both event and originating component, and the press
// point given separately so the chip can measure how far the pointer moved; the last argument
// marks the event as dragged whenever the two points differ, e.g. (60, 20) against a press at (20,
// 20).
juce::MouseEvent chipMouse (SourceChip& chip, juce::Point<float> at, juce::Point<float> downAt, bool buttonDown)
{
    const auto now = juce::Time::getCurrentTime();
    const auto mods = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &chip, &chip, now, downAt, now, 1, at != downAt);
}

// Sends down, an optional drag and up in that order; when from equals to no drag event is sent at
// all, which is what makes the call a plain click.
void pressAndRelease (SourceChip& chip, juce::Point<float> from, juce::Point<float> to)
{
    chip.mouseDown (chipMouse (chip, from, from, true));
    if (to != from)
        chip.mouseDrag (chipMouse (chip, to, from, true));
    chip.mouseUp (chipMouse (chip, to, from, false));
}

// Expected help texts: the first for a draggable chip, the second once dragging is turned off.
const char* const draggableHelp = "Drag to a destination, or press Return to choose a modulation destination.";
const char* const fixedHelp = "Choose a modulation source.";
} // namespace

TEST (SourceChip, StartsDraggableWithItsTitleHelpAndCursor)
{
    SourceChip chip ("lfo1", "LFO 1");
    EXPECT_EQ (chip.getWidth(), 156);
    EXPECT_EQ (chip.getHeight(), 44);
    EXPECT_TRUE (chip.getWantsKeyboardFocus());
    EXPECT_EQ (chip.getTitle(), "LFO 1");
    EXPECT_EQ (chip.getHelpText(), draggableHelp);
    EXPECT_TRUE (chip.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    EXPECT_TRUE (chip.isDraggable());
    EXPECT_FALSE (chip.isEmpty());
    EXPECT_EQ (chip.getAccent(), brennix::ui::ThemePalette::sourceLfo1);

    // Turning dragging off swaps both the help text and the cursor, from the dragging hand to the
    // pointing hand.
    chip.setDraggable (false);
    EXPECT_EQ (chip.getHelpText(), fixedHelp);
    EXPECT_TRUE (chip.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // setSource replaces title and accent but the chip stays non-draggable, so the fixed help text
    // is kept; the third argument marks the chip empty, as the isEmpty check below shows.
    chip.setSource ("velocity", "Velocity", true);
    EXPECT_EQ (chip.getTitle(), "Velocity");
    EXPECT_EQ (chip.getHelpText(), fixedHelp);
    EXPECT_EQ (chip.getAccent(), brennix::ui::ThemePalette::sourceVelocity);
    EXPECT_TRUE (chip.isEmpty());
}

TEST (SourceChip, SettersRepaintOnlyOnChange)
{
    SourceChip chip ("lfo1", "LFO 1");
    auto& repaints = brennix::test::RepaintCounter::attachTo (chip);

    // Each step names itself for the trace and says whether it should raise the repaint count;
    // unlike the two flag setters, setSource with unchanged values is still expected to repaint.
    struct Step { const char* name; std::function<void()> apply; bool repaints; };
    const Step steps[] = {
        { "draggable again", [&] { chip.setDraggable (true); }, false },
        { "not draggable", [&] { chip.setDraggable (false); }, true },
        { "not empty again", [&] { chip.setEmpty (false); }, false },
        { "empty", [&] { chip.setEmpty (true); }, true },
        { "same source again", [&] { chip.setSource ("lfo1", "LFO 1", true); }, true },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        const auto before = repaints.count;
        step.apply();
        // Only whether the count rose is compared, not by how much, so a setter may repaint more
        // than once.
        EXPECT_EQ (repaints.count > before, step.repaints);
    }
}

TEST (SourceChip, ReturnAndSpaceActivateOtherKeysPass)
{
    SourceChip chip ("lfo1", "LFO 1");
    int activations = 0;
    chip.setOnActivate ([&] { ++activations; });

    // Return and Space must both be consumed and fire the callback once each; any other key
    // returns false and leaves the count unchanged.
    struct Case { juce::KeyPress key; bool consumed; };
    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::returnKey), true },
        { juce::KeyPress (juce::KeyPress::spaceKey), true },
        { juce::KeyPress ('a'), false },
        { juce::KeyPress (juce::KeyPress::escapeKey), false },
        { juce::KeyPress (juce::KeyPress::tabKey), false },
    };

    // Running total of expected activations, e.g. 2 after Return and Space, staying at 2 through
    // the three passed keys.
    int expected = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        EXPECT_EQ (chip.keyPressed (c.key), c.consumed);
        expected += c.consumed ? 1 : 0;
        EXPECT_EQ (activations, expected);
    }
}

TEST (SourceChip, ClickActivatesAMovedPressDoesNot)
{
    // Every case presses at (20, 20); a release at the same point is a click, while (60, 20) is a
    // 40-pixel move that must not activate, whether the chip is draggable, inside a drag container
    // or fixed.
    struct Case { const char* name; bool draggable; bool inContainer; juce::Point<float> to; int activations; };
    const Case cases[] = {
        { "click", true, false, { 20.0f, 20.0f }, 1 },
        { "moved press on a draggable chip", true, false, { 60.0f, 20.0f }, 0 },
        { "moved press inside a drag container", true, true, { 60.0f, 20.0f }, 0 },
        { "moved press on a fixed chip", false, false, { 60.0f, 20.0f }, 0 },
        { "click on a fixed chip", false, false, { 20.0f, 20.0f }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh container and chip per case; the chip is added only in the container case, so
        // the others run with no parent.
        struct Container : juce::Component, juce::DragAndDropContainer {} container;
        SourceChip chip ("lfo1", "LFO 1");
        if (c.inContainer)
            container.addAndMakeVisible (chip);
        chip.setDraggable (c.draggable);
        int activations = 0;
        chip.setOnActivate ([&] { ++activations; });

        pressAndRelease (chip, { 20.0f, 20.0f }, c.to);
        EXPECT_EQ (activations, c.activations);
        // No case may leave the chip in a drag state after release, including the draggable one
        // inside a real drag container.
        EXPECT_FALSE (chip.isDragging());
    }
}

TEST (SourceChip, AssignMenuListsTheTwentyDestinationsUnderItsLabel)
{
    SourceChip chip ("lfo1", "LFO 1");
    const auto menu = chip.buildAssignMenu();

    juce::StringArray texts;
    std::vector<int> ids;
    bool headerFirst = false;
    // Walks the menu in order, recording text and ID of every item, header included, and noting
    // whether the first item is a section header.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        if (texts.isEmpty())
            headerFirst = item.isSectionHeader;
        texts.add (item.text);
        ids.push_back (item.itemID);
        EXPECT_TRUE (item.isSectionHeader || (item.isEnabled && ! item.isTicked)) << item.text;
    }

    // 21 entries are one header plus twenty destinations; the checked pairs, row 6 with ID 106 and
    // row 20 with ID 120, put each item's ID at 100 plus its row.
    ASSERT_EQ (texts.size(), 21);
    EXPECT_TRUE (headerFirst);
    EXPECT_EQ (texts[0], "Assign LFO 1");
    EXPECT_EQ (texts[6], "Filter cutoff");
    EXPECT_EQ (ids[6], 106);
    EXPECT_EQ (texts[20], "Feedback");
    EXPECT_EQ (ids[20], 120);
}

TEST (SourceChip, MenuResultsWithoutADestinationOrTreeWriteNothing)
{
    BrennixAudioProcessor processor;
    // The recorder collects host events from the processor, so an empty list proves none of the
    // calls below wrote a parameter.
    brennix::test::HostEventRecorder host (processor);

    // A chip with no parameter tree ignores even an in-range result.
    SourceChip unbound ("lfo1", "LFO 1");
    unbound.handleAssignMenuResult (106);

    SourceChip chip ("lfo1", "LFO 1");
    chip.setValueTreeState (&processor.getParameterTree());
    // Values outside the menu's IDs 101 to 120 are ignored: 0, 100 just below, 121 just above, and
    // far-off or negative values.
    for (int result : { 0, 100, 121, 999, -1 })
        chip.handleAssignMenuResult (result);

    // An unknown source id has nothing to route, so an in-range result writes nothing either.
    SourceChip noSource ("nonsense", "Nonsense");
    noSource.setValueTreeState (&processor.getParameterTree());
    noSource.handleAssignMenuResult (106);

    EXPECT_TRUE (host.events.empty());

    // After the host-event check, one in-range result on the bound chip does reach the tree, read
    // back as a choice index on mod2Dest.
    chip.handleAssignMenuResult (109);
    EXPECT_EQ (brennix::ui::widgets::readChoiceIndex (processor.getParameterTree(), "mod2Dest"), 2);
}

TEST (SourceChip, PaintsDotGripAndLabel)
{
    SourceChip chip ("lfo1", "LFO 1");
    const auto accent = brennix::ui::ThemePalette::sourceLfo1;
    // Renders the whole chip into a fresh transparent image of its own size, so pixels can be
    // sampled at chip coordinates.
    const auto paint = [&chip] {
        juce::Image image (juce::Image::ARGB, 156, 44, true);
        juce::Graphics g (image);
        chip.paintEntireComponent (g, false);
        return image;
    };

    chip.setSize (156, 44);
    const auto full = paint();
    // Alpha is forced to 255 on both sides so only colour is compared, whatever blending the dot's
    // edge had.
    EXPECT_EQ (full.getPixelAt (13, 22).withAlpha ((juce::uint8) 255), accent.withAlpha ((juce::uint8) 255));
    // The grip's dots, 2 x 2 from x = 132.
    EXPECT_NE (full.getPixelAt (133, 19), full.getPixelAt (131, 19));

    // Empty and not draggable: the dot no longer shows the accent and the grip is gone, so the two
    // grip sample points match.
    chip.setEmpty (true);
    chip.setDraggable (false);
    const auto empty = paint();
    EXPECT_NE (empty.getPixelAt (13, 22).withAlpha ((juce::uint8) 255), accent.withAlpha ((juce::uint8) 255));
    EXPECT_EQ (empty.getPixelAt (133, 19), empty.getPixelAt (131, 19));

    // The label is drawn between the dot and the grip.
    int inked = 0;
    // Counts pixels in the band between dot and grip that differ from the background sampled at
    // (150, 40).
    for (int x = 26; x < 124; ++x)
        for (int y = 10; y < 34; ++y)
            if (full.getPixelAt (x, y) != full.getPixelAt (150, 40))
                ++inked;
    EXPECT_GT (inked, 40);
}
