/*
 * Tests how the processor keeps its preset identity: a name, a source ID and an atomic dirty flag.
 * A new instance starts from the factory initial preset, clean and with no undo history. Moving a
 * parameter from any thread, or renaming, marks it dirty, while setPresetInfo and applyPresetState
 * clear the flag. The tree's own timed flush must change neither the flag nor the undo history.
 */
#include <gtest/gtest.h>

#include "processor/BrennixAudioProcessor.h"
#include "support/ParameterRig.h"

#include <thread>

using brennix::test::getParameter;

TEST (PresetIdentity, ANewInstanceStartsFromTheInitialPreset)
{
    BrennixAudioProcessor processor;
    EXPECT_EQ (processor.getPresetName(), "init clean");
    EXPECT_EQ (processor.getPresetSource(), "factory:init_clean.xml");
    EXPECT_FALSE (processor.presetDirty.load());
    // Loading the initial preset during construction leaves nothing to undo.
    EXPECT_FALSE (processor.getUndoManager().canUndo());

    // The initial preset's own values, and what it leaves out at its defaults.
    EXPECT_NEAR (getParameter (processor, "ampRelease"), 0.18f, 1.0e-5f);
    EXPECT_NEAR (getParameter (processor, "mod1Amount"), 0.4f, 1.0e-5f);
    EXPECT_EQ (getParameter (processor, "osc2Level"), -60.0f) << "the stored -90 is limited to the range";
    EXPECT_EQ (getParameter (processor, "outputGain"), -6.0f);
    EXPECT_EQ (getParameter (processor, "reverbMix"), 0.25f);
    EXPECT_EQ (getParameter (processor, "stereoWidth"), 0.0f);

    EXPECT_EQ (processor.getMacro (0).name, "GROW");
    EXPECT_EQ (processor.getMacro (3).destination, "noiseLevel");

    // The parameter tree writes pending values into the state on its own timer; that
    // must not bring back undo steps or dirty the preset.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_FALSE (processor.getUndoManager().canUndo()) << "undo steps appeared once the tree flushed";
    EXPECT_FALSE (processor.presetDirty.load());
}

TEST (PresetIdentity, CleanDirtyRenameAndSave)
{
    BrennixAudioProcessor processor;
    ASSERT_FALSE (processor.presetDirty.load());

    auto* drive = processor.getParameterTree().getParameter ("drive");
    // The value is normalized 0 to 1, not in the parameter's own units.
    drive->setValueNotifyingHost (0.3f);
    EXPECT_TRUE (processor.presetDirty.load()) << "moving a parameter";

    processor.setPresetName ("renamed");
    EXPECT_TRUE (processor.presetDirty.load()) << "renaming keeps it dirty";
    EXPECT_EQ (processor.getPresetName(), "renamed");
    // A rename changes only the name; the source still names the factory file.
    EXPECT_EQ (processor.getPresetSource(), "factory:init_clean.xml");

    // Setting name and source together, as a save does, clears the flag.
    processor.setPresetInfo ("saved", "user:/tmp/saved.xml");
    EXPECT_FALSE (processor.presetDirty.load()) << "saving makes it clean";
    EXPECT_EQ (processor.getPresetName(), "saved");
    EXPECT_EQ (processor.getPresetSource(), "user:/tmp/saved.xml");
}

TEST (PresetIdentity, HostAutomationFromTheAudioThreadMarksDirty)
{
    BrennixAudioProcessor processor;
    ASSERT_FALSE (processor.presetDirty.load());

    // The move comes from a thread other than the message thread, so the flag must be set from
    // there; it is read through load() after the join.
    std::thread audio ([&processor]
    {
        processor.getParameterTree().getParameter ("filterCutoff")->setValueNotifyingHost (0.2f);
    });
    audio.join();

    EXPECT_TRUE (processor.presetDirty.load());
}

TEST (PresetIdentity, LoadsDoNotMarkDirty)
{
    BrennixAudioProcessor processor;
    // The copy is taken before drive moves, with its drive set to 12, so the state applied later
    // differs from the live one.
    auto xml = processor.getStateXml();
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == "drive")
            child->setAttribute ("value", 12.0);

    processor.getParameterTree().getParameter ("drive")->setValueNotifyingHost (0.9f);
    ASSERT_TRUE (processor.presetDirty.load());

    // Applying the state clears the dirty flag and sets drive to the stored plain value.
    ASSERT_TRUE (processor.applyPresetState (*xml));
    EXPECT_FALSE (processor.presetDirty.load());
    EXPECT_EQ (getParameter (processor, "drive"), 12.0f);
}
