/*
 * Checks the preset strip's file menu in two ways. First, the menu that createFileMenu builds is
 * flattened into text lines and compared with the expected order. Second, a strip placed on the
 * desktop is right-clicked, so the real popup can be found among the desktop windows and driven
 * with key presses. StripOnScreen owns that strip, records every file callback into calls, and
 * pumps the message loop after each step so the asynchronously shown menu has opened or closed
 * before anything is checked.
 */
#include <gtest/gtest.h>

#include "HeaderFooterTestAids.h"

#include "editor/PresetNavStrip.h"

using namespace brennix::test;
using brennix::ui::widgets::PresetNavStrip;

namespace
{
// Each item becomes one line: "---" for a separator, otherwise id, text and markers for disabled
// or ticked. One vector comparison then checks order, ids and states together.
std::vector<std::string> describe (const juce::PopupMenu& menu)
{
    std::vector<std::string> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.push_back (item.isSeparator ? std::string ("---")
                                          : std::to_string (item.itemID) + " " + item.text.toStdString()
                                                + (item.isEnabled ? "" : " (off)") + (item.isTicked ? " (ticked)" : ""));
    }
    return lines;
}

// The open popup menu's window, if any.
juce::Component* openMenuWindow()
{
    // Scans every desktop component for a visible one named "menu"; returns null while no popup is
    // shown.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            return c;
    return nullptr;
}

struct StripOnScreen
{
    PresetNavStrip strip;
    juce::StringArray calls;

    StripOnScreen()
    {
        strip.setBounds (100, 100, 420, 82);
        // The strip needs a window of its own so that a real mouse event can open a popup attached
        // to it.
        strip.addToDesktop (0);
        strip.setVisible (true);
        // A menu closes itself when no window of the process has the focus.
        strip.toFront (true);
        strip.setPresetName ("Glass Reese");
        strip.setPresetPosition (7, 68);
        strip.onSave = [this] { calls.add ("save"); };
        strip.onSaveAs = [this] { calls.add ("save as"); };
        strip.onLoadFromFile = [this] { calls.add ("load"); };
        strip.onRevealUserFolder = [this] { calls.add ("reveal"); };
        // Lets the window appear and take the focus before any test clicks.
        pumpMessages (50);
    }

    // Dismissing and then pumping closes the menu's window while the strip it belongs to still
    // exists.
    ~StripOnScreen() { juce::PopupMenu::dismissAllActiveMenus(); pumpMessages (50); }

    // The default y of 44 lies inside the 22 to 66 band that the controls occupy at this size.
    void rightClick (float x, float y = 44.0f)
    {
        const juce::Point<float> at (x, y);
        strip.mouseDown (mouseEventFor (strip, at, rightButton(), at));
        pumpMessages (100);
    }
};
} // namespace

TEST (PresetNavStripMenu, ItemsInOrder)
{
    const std::vector<std::string> expected { "1 Save preset", juce::String::fromUTF8 ("2 Save preset as\xe2\x80\xa6").toStdString(), "---",
                                              juce::String::fromUTF8 ("3 Load preset from file\xe2\x80\xa6").toStdString(), "---",
                                              "4 Reveal user preset folder" };
    EXPECT_EQ (describe (PresetNavStrip::createFileMenu()), expected);
}

TEST (PresetNavStripMenuOnDisplay, RightClickOnTheCounterOpensTheMenuButNotOnAnArrow)
{
    StripOnScreen screen;

    // With the strip 420 wide, x 20 falls on the previous arrow (0 to 44), x 400 on browse (324 to
    // 420) and x 250 in the name area (52 to 272).
    screen.rightClick (20.0f); // the previous arrow's place
    EXPECT_EQ (openMenuWindow(), nullptr);
    screen.rightClick (400.0f); // BROWSE
    EXPECT_EQ (openMenuWindow(), nullptr);
    EXPECT_FALSE (screen.strip.isRenaming());

    screen.rightClick (250.0f); // the counter, inside the name area
    EXPECT_NE (openMenuWindow(), nullptr);
    EXPECT_FALSE (screen.strip.isRenaming());
}

TEST (PresetNavStripMenuOnDisplay, EachItemCallsItsCallback)
{
    const char* expected[] = { "save", "save as", "load", "reveal" };

    // Item n is reached with n down-arrow presses from no highlight. This relies on the menu
    // passing over the two separators, so items 1 to 4 take 1 to 4 presses.
    for (int item = 1; item <= 4; ++item)
    {
        // A fresh strip for each item keeps calls holding only that round's callback.
        StripOnScreen screen;
        screen.rightClick (120.0f);
        auto* menu = openMenuWindow();
        ASSERT_NE (menu, nullptr) << item;

        for (int step = 0; step < item; ++step)
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // The chosen item is reported through the message loop, so the loop runs before calls is
        // read.
        pumpMessages (150);

        EXPECT_EQ (screen.calls, juce::StringArray (expected[item - 1])) << item;
    }
}

TEST (PresetNavStripMenuOnDisplay, DismissedMenuCallsNothing)
{
    StripOnScreen screen;
    screen.rightClick (120.0f);
    ASSERT_NE (openMenuWindow(), nullptr);
    // Closes the menu without choosing an item, so no callback may fire.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (100);
    EXPECT_TRUE (screen.calls.isEmpty());
}
