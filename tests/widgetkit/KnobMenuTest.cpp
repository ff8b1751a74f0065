/*
 * Tests the Knob context menu. describe flattens a PopupMenu into text lines, so a whole expected
 * menu can be compared as a vector of strings. The tests set scripted modulation-target fields
 * (sources, header and the offers flags) and check which items appear and in what order. Others
 * check how handleContextMenuResult dispatches each ID, that reset and paste write the parameter
 * inside one host gesture with parsing and clamping, and, only when a display exists, the
 * clipboard round trip and a menu left open after its knob is destroyed.
 */
#include <gtest/gtest.h>

#include "KnobFixtures.h"
#include "ScriptedModulationTarget.h"
#include "widgetkit/Knob.h"

using lustav::widgets::Knob;

namespace
{
// One line per entry: "header X", "sub X [id name, ...]", "id name", "---".
std::vector<std::string> describe (const juce::PopupMenu& menu)
{
    // Submenus are listed inline on a single line, one level deep, and disabled items get " (off)"
    // so enabled state is part of the comparison.
    std::vector<std::string> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.push_back ("---");
        else if (item.isSectionHeader)
            lines.push_back ("header " + item.text.toStdString());
        else if (item.subMenu != nullptr)
        {
            std::string line = "sub " + item.text.toStdString() + " [";
            bool first = true;
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
            {
                // For example, sources "LFO 1" and "DCW 1" produce "sub Modulate from [101 LFO 1,
                // 102 DCW 1]".
                line += (first ? "" : ", ") + std::to_string (sub.getItem().itemID) + " "
                        + sub.getItem().text.toStdString() + (sub.getItem().isEnabled ? "" : " (off)");
                first = false;
            }
            lines.push_back (line + "]");
        }
        else
            lines.push_back (std::to_string (item.itemID) + " " + item.text.toStdString()
                             + (item.isEnabled ? "" : " (off)"));
    }
    return lines;
}

using Lines = std::vector<std::string>;
} // namespace

TEST (KnobMenu, BareKnobOffersResetCopyPaste)
{
    // With no scripted target, only reset (3), copy (4) and paste (5) appear.
    Knob knob (1, false, false);
    EXPECT_EQ (describe (knob.buildContextMenu()), (Lines { "3 Reset to default", "4 Copy value", "5 Paste value" }));
}

TEST (KnobMenu, FullMenuWithHeader)
{
    Knob knob (1, false, true);
    auto& target = kittest::scriptTarget (knob);
    target.sources = { "LFO 1", "DCW 1" };
    target.header = "CUTOFF MOD";
    knob.setExtraMenuItems ([] (juce::PopupMenu& m) { m.addItem (900, "Extra"); });

    // Expected order: header, a source submenu numbered from 101, remove (8), a separator, learn
    // (2), reset, copy and paste, a separator, reveal (7), a separator, and last the items from
    // setExtraMenuItems.
    EXPECT_EQ (describe (knob.buildContextMenu()),
               (Lines { "header CUTOFF MOD", "sub Modulate from [101 LFO 1, 102 DCW 1]", "8 Remove modulation", "---",
                        "2 MIDI learn", "3 Reset to default", "4 Copy value", "5 Paste value", "---",
                        "7 Reveal in matrix", "---", "900 Extra" }));

    // Index 4 is the learn entry; arming it changes only its label, and the test disarms it again
    // afterwards.
    knob.setMidiLearnArmed (true);
    EXPECT_EQ (describe (knob.buildContextMenu())[4], "2 Cancel MIDI learn");
    knob.setMidiLearnArmed (false);
}

TEST (KnobMenu, EmptyHeaderHasOnlyTheSubmenuAndNoSeparator)
{
    Knob knob (1, false, true);
    auto& target = kittest::scriptTarget (knob);
    target.sources = { "LFO 1" };
    target.offersReveal = false;

    // With the header left empty, the expected lines have no header, no remove item and no
    // separator after the submenu; reveal is switched off, so its section is gone too.
    EXPECT_EQ (describe (knob.buildContextMenu()),
               (Lines { "sub Modulate from [101 LFO 1]", "2 MIDI learn", "3 Reset to default", "4 Copy value",
                        "5 Paste value" }));
}

TEST (KnobMenu, HeaderWithoutRemoveHasNoRemoveItem)
{
    Knob knob (1, false, true);
    auto& target = kittest::scriptTarget (knob);
    target.sources = { "LFO 1" };
    target.header = "MOD";
    target.offersRemove = target.offersLearn = target.offersReveal = false;

    // With a header but remove, learn and reveal all off, a separator still follows the submenu
    // and the learn item is absent.
    EXPECT_EQ (describe (knob.buildContextMenu()),
               (Lines { "header MOD", "sub Modulate from [101 LFO 1]", "---", "3 Reset to default", "4 Copy value",
                        "5 Paste value" }));
}

TEST (KnobMenu, NoSourcesToOfferGiveNoModulationPart)
{
    Knob knob (1, false, true);
    auto& target = kittest::scriptTarget (knob);
    target.header = "MOD";
    target.offersLearn = target.offersReveal = false;

    // Without sources the whole modulation part disappears, including the header that was set.
    EXPECT_EQ (describe (knob.buildContextMenu()), (Lines { "3 Reset to default", "4 Copy value", "5 Paste value" }));
}

TEST (KnobMenu, ResultsCallTheTargetAndSetModulation)
{
    Knob knob (1, false, false);
    std::vector<std::string> calls;
    auto& target = kittest::scriptTarget (knob, &calls);
    target.sources = { "A", "B", "C" };
    target.header = "H";

    // 103 is the third of three sources; it is recorded as "from 3" and turns modulation on. 8
    // removes it and turns it off. 2 and 7 reach learn and reveal. 0, 104 (one past "C") and 100
    // reach nothing, which the calls vector confirms.
    knob.handleContextMenuResult (103);
    EXPECT_TRUE (knob.getHasModulation());
    knob.handleContextMenuResult (8);
    EXPECT_FALSE (knob.getHasModulation());
    knob.handleContextMenuResult (2);
    knob.handleContextMenuResult (7);
    knob.handleContextMenuResult (0);
    knob.handleContextMenuResult (104); // past the last name
    knob.handleContextMenuResult (100);
    EXPECT_FALSE (knob.getHasModulation());

    EXPECT_EQ (calls, (std::vector<std::string> { "from 3", "remove", "learn", "reveal" }));
}

TEST (KnobMenu, ResetItemIsOneGesture)
{
    kittest::TinyProcessor processor;
    // Set before the recorder exists, so this change is not logged.
    processor.setPlain ("cutoff", 5000.0f);
    Knob knob (1, false, false);
    knob.attachToParameter (processor.tree, "cutoff");
    kittest::HostRecorder host (processor);

    // Resetting from 5000 writes the default 1000 between a begin and an end.
    knob.handleContextMenuResult (Knob::menuResetToDefault);

    EXPECT_FLOAT_EQ (processor.valueOf ("cutoff"), 1000.0f);
    EXPECT_EQ (host.events, (std::vector<std::string> { "begin cutoff", "change cutoff", "end cutoff" }));
}

TEST (KnobMenu, PastedTextIsParsedClampedAndWrittenAsOneGesture)
{
    struct Case { const char* id; const char* text; float expected; };
    const Case cases[] = {
        { "pitch", "abc", 0.0f },       // non-numeric gives 0, inside the range
        { "cutoff", "", 20.0f },        // empty clipboard: 0 clamped to the minimum
        { "cutoff", "abc", 20.0f },
        { "cutoff", "440.5", 440.5f },
        { "cutoff", "1e999", 20000.0f }, // overflows to infinity, clamped
        { "pitch", "-99", -12.0f },
        { "pitch", " 3.25 semitones", 3.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " <- '" + c.text + "'");
        kittest::TinyProcessor processor;
        // The starting values 5 and 5000 differ from every expected result, so each paste is a
        // real change that the host must see.
        processor.setPlain (c.id, std::string (c.id) == "pitch" ? 5.0f : 5000.0f);
        Knob knob (1, false, false);
        knob.attachToParameter (processor.tree, c.id);
        kittest::HostRecorder host (processor);

        // The text goes straight to the parser, so the test needs no clipboard.
        knob.pasteValueFromText (c.text);

        EXPECT_NEAR (processor.valueOf (c.id), c.expected, 1.0e-3);
        EXPECT_EQ (host.events, (std::vector<std::string> { std::string ("begin ") + c.id, std::string ("change ") + c.id,
                                                            std::string ("end ") + c.id }));
    }
}

// The clipboard needs a display; under one, copy then paste goes through the menu items.
TEST (KnobMenu, CopyThenPasteThroughTheClipboard)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "the clipboard needs a display";

    kittest::TinyProcessor processor;
    processor.setPlain ("cutoff", 1234.5f);
    Knob source (1, false, false);
    source.attachToParameter (processor.tree, "cutoff");
    // Copying writes text whose numeric value equals the knob's value, 1234.5.
    source.handleContextMenuResult (Knob::menuCopyValue);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard().getDoubleValue(), source.getValue());

    processor.setPlain ("pitch", 5.0f);
    Knob target (1, false, false);
    target.attachToParameter (processor.tree, "pitch");
    kittest::HostRecorder host (processor);
    // The copied 1234.5 is pasted into pitch, whose range is -12..12, so it clamps to 12.
    target.handleContextMenuResult (Knob::menuPasteValue);

    EXPECT_EQ (processor.valueOf ("pitch"), 12.0f);
    EXPECT_EQ (host.events, (std::vector<std::string> { "begin pitch", "change pitch", "end pitch" }));
}

// A menu left open when its knob goes away is dismissed with 0, and must not touch it.
TEST (KnobMenu, MenuOutlivingItsKnobIsHarmless)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "showing a menu needs a display";

    std::vector<std::string> calls;
    {
        // Kept on the heap in an inner scope so the knob is destroyed while its menu stays open.
        auto knob = std::make_unique<Knob> (1, false, false);
        kittest::scriptTarget (*knob, &calls);
        knob->addToDesktop (0);
        knob->setVisible (true);
        // A menu closes itself when no window of the process has the focus.
        knob->toFront (true);
        // Lets the window appear and take focus before the menu is shown.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        knob->showContextMenu();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        // Without an open modal menu, the rest of the test would prove nothing.
        ASSERT_GT (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "the menu closed early";
    }
    juce::PopupMenu::dismissAllActiveMenus();
    // The dismissal result is delivered during this loop, after the knob is gone; the empty calls
    // vector shows no target call was made.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_TRUE (calls.empty());
}
