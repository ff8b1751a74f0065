/*
 * Checks ChoiceDropdown and HeaderChoice, combo boxes built from a choice parameter in a
 * ParameterHost state or filled by hand. Items are upper-cased and given ids of index + 1. The
 * attachment keeps the box and the parameter in step in both directions: updates from the
 * parameter arrive through the message loop, so tests call pumpMessages before reading the box.
 * Edits from the box arrive as one begin/end gesture. Other tests cover unknown and non-choice
 * parameters, the box's text and focus set-up, ideal width, the compact style properties and
 * changes to the parameter after the dropdown is gone.
 */
#include <gtest/gtest.h>

#include "KitControlTestHost.h"

#include "widgetkit/ChoiceDropdown.h"
#include "widgetkit/Compat.h"
#include "widgetkit/TextStyle.h"

#include <thread>

using lustav::widgets::ChoiceDropdown;
using lustav::widgets::HeaderChoice;

TEST (ChoiceDropdown, ItemsAreUpperCasedAndStillSelectedByIndex)
{
    kittest::ParameterHost host;
    auto& mode = host.choice ("mode");
    ChoiceDropdown dropdown (host.state, "mode", "Effect mode");
    auto& box = dropdown.getComboBox();

    ASSERT_EQ (box.getNumItems(), 3);
    EXPECT_EQ (box.getItemText (0), "CHORUS");
    EXPECT_EQ (box.getItemText (2), "PHASER");
    // Item ids are 1-based, so id = index + 1: index 2 is id 3.
    EXPECT_EQ (box.getItemId (0), 1);
    EXPECT_EQ (box.getItemId (2), 3);
    EXPECT_TRUE (dropdown.isAttached());

    mode.setValueNotifyingHost (mode.convertTo0to1 (1.0f));
    // The parameter-to-box update is asynchronous, so the box reflects index 1 (id 2) only after
    // messages are pumped.
    kittest::pumpMessages();
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_EQ (box.getText(), "FLANGER");

    kittest::GestureCounter gestures (mode);
    // A synchronous selection of id 3 writes index 2 inside exactly one begin/end gesture pair.
    box.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (mode.getIndex(), 2);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
}

TEST (ChoiceDropdown, UnknownParameterGivesEmptyBoxWithoutAttachment)
{
    kittest::ParameterHost host;
    ChoiceDropdown dropdown (host.state, "noSuchParameter", "Mode");

    // An id the state does not know leaves the box unattached and empty, but still visible.
    EXPECT_FALSE (dropdown.isAttached());
    EXPECT_EQ (dropdown.getComboBox().getNumItems(), 0);
    EXPECT_TRUE (dropdown.getComboBox().isVisible());
}

TEST (ChoiceDropdown, NonChoiceParameterShowsNoItems)
{
    kittest::ParameterHost host;
    // "level" is not a choice parameter, so no items are listed.
    ChoiceDropdown dropdown (host.state, "level", "Level");
    EXPECT_EQ (dropdown.getComboBox().getNumItems(), 0);
}

TEST (ChoiceDropdown, CommonSetUpOfTheBox)
{
    kittest::ParameterHost host;
    ChoiceDropdown dropdown (host.state, "mode", "Wave Shape");
    auto& box = dropdown.getComboBox();

    EXPECT_EQ (box.getTitle(), "Wave Shape");
    EXPECT_EQ (box.getTooltip(), "Wave Shape");
    // The help text is built from the name, lower-cased into a sentence: "Wave Shape" becomes
    // "Choose wave shape.".
    EXPECT_EQ (box.getHelpText(), "Choose wave shape.");
    EXPECT_EQ (box.getJustificationType().getFlags(), juce::Justification::centredLeft);
    EXPECT_TRUE (box.getWantsKeyboardFocus());

    dropdown.setSize (120, 30);
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, 120, 30));

    // The wheel does not step through the items (a scrolling page would change them).
    box.setSelectedId (1, juce::sendNotificationSync);
    juce::MouseWheelDetails wheel { 0.0f, -1.0f, false, false, false };
    // Two wheel moves must leave the selection at id 1.
    box.mouseWheelMove (kittest::mouseAt (box, { 5.0f, 5.0f }), wheel);
    box.mouseWheelMove (kittest::mouseAt (box, { 5.0f, 5.0f }), wheel);
    EXPECT_EQ (box.getSelectedId(), 1);
}

TEST (ChoiceDropdown, IdealWidthHasAFloorAndFollowsTheLongestItem)
{
    using lustav::widgets::getStringWidthInt;
    using lustav::widgets::kitFontForStyle;
    using lustav::widgets::TextStyle;

    ChoiceDropdown shortItems ("Slope");
    shortItems.addItem ("A", 1);
    // One short item gives the floor width: 88 px normally and 56 px in compact style.
    EXPECT_EQ (shortItems.getIdealWidth(), 88);
    shortItems.setCompactStyle (true);
    EXPECT_EQ (shortItems.getIdealWidth(), 56);

    const juce::String longest = "A VERY LONG ITEM TEXT FOR WIDTH";
    ChoiceDropdown longItems ("Mode");
    longItems.addItem ("SHORT", 1);
    longItems.addItem (longest, 2);
    // Above the floor, the width is the longest item's text width plus 42 px in the numeric style,
    // or plus 28 px in the caption style when compact.
    EXPECT_EQ (longItems.getIdealWidth(), getStringWidthInt (kitFontForStyle (TextStyle::numeric), longest) + 42);
    longItems.setCompactStyle (true);
    EXPECT_EQ (longItems.getIdealWidth(), getStringWidthInt (kitFontForStyle (TextStyle::caption), longest) + 28);
}

TEST (ChoiceDropdown, CompactStyleSetsBothPropertiesOnTheBox)
{
    ChoiceDropdown dropdown ("Mode");
    auto& props = dropdown.getComboBox().getProperties();
    EXPECT_FALSE (props.contains ("lustav.compactChoice"));

    dropdown.setCompactStyle (true);
    // Both property names are set on the inner combo box, not on the dropdown component.
    EXPECT_TRUE ((bool) props["lustav.compactChoice"]);
    EXPECT_TRUE ((bool) props["brennix.compactChoice"]);
    EXPECT_FALSE (dropdown.getProperties().contains ("lustav.compactChoice"));

    dropdown.setCompactStyle (false);
    EXPECT_FALSE ((bool) props["lustav.compactChoice"]);
    EXPECT_FALSE ((bool) props["brennix.compactChoice"]);
}

TEST (HeaderChoice, IsCompactAndLeftJustified)
{
    kittest::ParameterHost host;
    HeaderChoice choice (host.state, "slope", "Slope");
    auto& box = choice.getComboBox();

    EXPECT_TRUE ((bool) box.getProperties()["lustav.compactChoice"]);
    EXPECT_TRUE ((bool) box.getProperties()["brennix.compactChoice"]);
    EXPECT_EQ (box.getJustificationType().getFlags(), juce::Justification::centredLeft);
    EXPECT_EQ (box.getNumItems(), 2);
    // The "slope" parameter has two items, and its current index 1 shows as id 2.
    EXPECT_EQ (box.getSelectedId(), 2);
}

TEST (ChoiceDropdown, ParameterChangesAfterDestructionAreHarmless)
{
    kittest::ParameterHost host;
    auto& mode = host.choice ("mode");
    {
        ChoiceDropdown dropdown (host.state, "mode", "Mode");
        // The change happens on another thread while the dropdown is alive; the dropdown is then
        // destroyed before messages are pumped, so its pending update must not reach it.
        std::thread audio ([&] { mode.setValueNotifyingHost (mode.convertTo0to1 (2.0f)); });
        audio.join();
    }
    kittest::pumpMessages();
    EXPECT_EQ (mode.getIndex(), 2);
}
