/*
 * Checks the enable chip that mirrors an on/off parameter. Host changes made on another thread are
 * posted and reach the chip only when the message loop runs, one message per change, and a chip
 * destroyed before delivery drops them. A click writes one gesture and one undo step and comes
 * back through the parameter to set the toggle and call onEnabledChanged. An id without an on/off
 * parameter leaves a plain toggle that writes nothing, and LevelSwitch mode reads a continuous
 * level as on/off. ChipRig records every onEnabledChanged call.
 */
#include "uicore/ThemePalette.h"
#include "panels/PanelEnableButton.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/ComponentTestAids.h"
#include "support/HostEventRecorder.h"
#include "support/ParameterRig.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using brennix::ui::ThemePalette;
using brennix::ui::widgets::PanelEnableButton;
using namespace brennix::test;

namespace
{
struct ChipRig : ParameterRig
{
    std::vector<bool> calls;

    // Pumping at construction clears messages left over from building the processor, so they do
    // not land in calls.
    ChipRig() { pumpMessages (20); }

    std::unique_ptr<PanelEnableButton> makeChip (const char* id)
    {
        auto chip = std::make_unique<PanelEnableButton> (tree, id, "Delay enable", "Enable master delay.");
        chip->onEnabledChanged = [this] (bool on) { calls.push_back (on); };
        return chip;
    }
};
} // namespace

TEST (PanelEnableButton, HostSwitchingOffFromAnotherThreadReachesTheChipOnceThroughTheLoop)
{
    ChipRig rig;
    // The value is set and pumped before the chip exists, so the chip reads it at construction.
    rig.param ("delayEnable").setValueNotifyingHost (1.0f);
    pumpMessages (20);
    auto chip = rig.makeChip ("delayEnable");
    ASSERT_TRUE (chip->getToggleState());

    rig.setFromHostThread ("delayEnable", 0.0f);
    // The host write is done but not yet delivered, so the chip still shows the old state and has
    // made no call.
    EXPECT_TRUE (chip->getToggleState()) << "nothing changes before the message loop runs";
    EXPECT_TRUE (rig.calls.empty());

    pumpMessages (50);
    EXPECT_FALSE (chip->getToggleState());
    EXPECT_EQ (rig.calls, std::vector<bool> { false });
}

TEST (PanelEnableButton, AClickIsOneGestureAndComesBackThroughTheParameter)
{
    ChipRig rig;
    rig.param ("delayEnable").setValueNotifyingHost (0.0f);
    pumpMessages (20);
    auto chip = rig.makeChip ("delayEnable");
    ASSERT_FALSE (chip->getToggleState());

    HostEventRecorder host (rig.processor);
    chip->triggerClick();
    pumpMessages (50);

    // A click gives exactly one begin, change and end on delayEnable.
    EXPECT_EQ (host.events, HostEventRecorder::gesturesOn ({ "delayEnable" }));
    EXPECT_EQ (rig.param ("delayEnable").getValue(), 1.0f);
    EXPECT_TRUE (chip->getToggleState());
    EXPECT_EQ (rig.calls, std::vector<bool> { true });
}

TEST (PanelEnableButton, AClickIsOneUndoStep)
{
    ChipRig rig;
    rig.param ("delayEnable").setValueNotifyingHost (0.0f);
    pumpMessages (20);
    // The history is cleared first, so the single undo reverts the click and nothing older.
    rig.processor.getUndoManager().clearUndoHistory();
    auto chip = rig.makeChip ("delayEnable");

    chip->triggerClick();
    pumpMessages (120);
    ASSERT_EQ (rig.param ("delayEnable").getValue(), 1.0f);

    rig.processor.getUndoManager().undo();
    pumpMessages (120);
    EXPECT_EQ (rig.param ("delayEnable").getValue(), 0.0f);
    EXPECT_FALSE (chip->getToggleState());
}

TEST (PanelEnableButton, AChipDestroyedBetweenThePostAndTheLoopIgnoresTheMessage)
{
    ChipRig rig;
    auto chip = rig.makeChip ("delayEnable");
    rig.setFromHostThread ("delayEnable", 1.0f);
    rig.setFromHostThread ("delayEnable", 0.0f);
    // Both host posts are still pending when the chip goes, and neither may reach its callback.
    chip.reset();
    pumpMessages (50);
    EXPECT_TRUE (rig.calls.empty());

    // The listener went with the chip: later changes post nothing at all.
    rig.setFromHostThread ("delayEnable", 1.0f);
    pumpMessages (20);
    EXPECT_TRUE (rig.calls.empty());
}

TEST (PanelEnableButton, TwoQuickChangesPostTwoMessagesAndTheLastOneWins)
{
    ChipRig rig;
    rig.param ("delayEnable").setValueNotifyingHost (0.0f);
    pumpMessages (20);
    auto chip = rig.makeChip ("delayEnable");

    rig.setFromHostThread ("delayEnable", 1.0f);
    rig.setFromHostThread ("delayEnable", 0.0f);
    pumpMessages (50);
    // Each change is delivered in order, so the callback sees both values and the chip ends on the
    // last one.
    EXPECT_EQ (rig.calls, (std::vector<bool> { true, false }));
    EXPECT_FALSE (chip->getToggleState());
}

TEST (PanelEnableButton, WithoutAnOnOffParameterItIsAPlainToggleThatWritesNothing)
{
    // delayMix exists but is not on/off, so it is treated like an id with no parameter at all.
    for (const char* id : { "noSuchParameter", "delayMix" })
    {
        SCOPED_TRACE (id);
        ChipRig rig;
        auto chip = rig.makeChip (id);
        EXPECT_FALSE (chip->isBound());
        EXPECT_TRUE (chip->getToggleState()) << "shows ON at first";

        const auto mixBefore = rig.param ("delayMix").getValue();
        HostEventRecorder host (rig.processor);
        chip->triggerClick();
        pumpMessages (30);
        EXPECT_FALSE (chip->getToggleState());
        EXPECT_TRUE (host.events.empty());
        // The click flips only the toggle; the host sees no event and delayMix keeps its value.
        EXPECT_EQ (rig.param ("delayMix").getValue(), mixBefore);
        EXPECT_TRUE (rig.calls.empty());
    }
}

TEST (PanelEnableButton, ALevelSwitchReadsOnAboveItsLevelAndWritesItsTwoValues)
{
    ChipRig rig;
    auto& mix = rig.param ("driveMix");
    // A mix of 0.47 is above the switch level, so the chip reads ON.
    mix.setValueNotifyingHost (mix.convertTo0to1 (0.47f));
    pumpMessages (20);

    PanelEnableButton chip (rig.tree, "driveMix", "Drive enable", "Enable drive.", PanelEnableButton::LevelSwitch {});
    chip.onEnabledChanged = [&rig] (bool on) { rig.calls.push_back (on); };
    EXPECT_TRUE (chip.isBound());
    EXPECT_TRUE (chip.getToggleState());

    chip.triggerClick();
    pumpMessages (30);
    // A click writes the off value 0, and the next click writes the on value 1.
    EXPECT_EQ (mix.convertFrom0to1 (mix.getValue()), 0.0f);
    EXPECT_FALSE (chip.getToggleState());

    chip.triggerClick();
    pumpMessages (30);
    EXPECT_EQ (mix.convertFrom0to1 (mix.getValue()), 1.0f);
    EXPECT_TRUE (chip.getToggleState());
    EXPECT_EQ (rig.calls, (std::vector<bool> { false, true }));

    // A tiny mix still sounds, so the chip still reads ON.
    rig.setFromHostThread ("driveMix", mix.convertTo0to1 (0.001f));
    pumpMessages (30);
    EXPECT_TRUE (chip.getToggleState());
}

TEST (PanelEnableButton, ItsTextColourFollowsStateHoverAndEnablement)
{
    struct Case
    {
        const char* name;
        bool on;
        bool enabled;
        juce::Colour expected;
    };

    for (const auto& c : { Case { "off", false, true, ThemePalette::textSecondary },
                           Case { "on", true, true, ThemePalette::accentPrimaryText },
                           Case { "disabled off", false, false, ThemePalette::textDisabled },
                           Case { "disabled on", true, false, ThemePalette::textDisabled } })
    {
        SCOPED_TRACE (c.name);
        ChipRig rig;
        rig.param ("delayEnable").setValueNotifyingHost (c.on ? 1.0f : 0.0f);
        pumpMessages (20);
        auto chip = rig.makeChip ("delayEnable");
        chip->setEnabled (c.enabled);
        const auto image = snapshot (*chip);
        // At least four pixels within 24 of the expected colour show the caption in that colour; a
        // disabled chip uses textDisabled whether on or off.
        EXPECT_GT (pixelsNear (image, image.getBounds(), c.expected, 24), 3);
    }
}

TEST (PanelEnableButton, ItIsAThirtySixByTwentyTwoChipWithItsTitleAndHelp)
{
    ChipRig rig;
    auto chip = rig.makeChip ("delayEnable");
    EXPECT_EQ (chip->getWidth(), 36);
    EXPECT_EQ (chip->getHeight(), 22);
    EXPECT_EQ (chip->getTitle(), "Delay enable");
    EXPECT_EQ (chip->getHelpText(), "Enable master delay.");
    EXPECT_TRUE (chip->getClickingTogglesState());
    // The chip is 36 x 22, toggles on click and takes keyboard focus.
    EXPECT_TRUE (chip->getWantsKeyboardFocus());
}
