/*
 * Loads the built bundle through the framework's VST3 hosting and checks what a host sees: the
 * description, parameters, buses and MIDI, block processing, and state moving between instances.
 * The Host fixture scans the bundle in SetUp, and instantiate creates instances from the one
 * description found without preparing them. Host-added parameters ("Bypass" and those starting
 * "MIDI CC") are told apart by name, so counts and comparisons cover only the synthesizer's own
 * parameters. The state tests edit the plug-in's chunk inside the host wrapper through unwrap and
 * rewrap, then restore it.
 */
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "host/HostPlugin.h"
#include "host/HostState.h"
#include "processor/BrennixAudioProcessor.h"

// The built Brennix.vst3 loaded the way a DAW loads it: through the framework's own
// VST3 hosting classes, from the bundle on disk.
namespace
{
using brennix::test::builtBundle;

class Host : public ::testing::Test
{
protected:
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;

    // A failed assertion here stops the test before its body runs, so the body may index types[0]
    // without a check.
    void SetUp() override
    {
        ASSERT_TRUE (builtBundle().isDirectory()) << builtBundle().getFullPathName();
        format.findAllTypesForFile (types, builtBundle().getFullPathName());
        ASSERT_EQ (types.size(), 1);
    }

    // Uses EXPECT rather than ASSERT, so a failure is recorded and null is returned. Callers
    // assert on the result before they use it.
    std::unique_ptr<juce::AudioPluginInstance> instantiate (double rate = 48000.0, int block = 512)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], rate, block, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }
};

// Counts the parameters whose names are neither "Bypass" nor begin with "MIDI CC".
int countSystemParameters (juce::AudioPluginInstance& instance)
{
    int n = 0;
    for (auto* p : instance.getParameters())
    {
        const auto name = p->getName (100);
        if (name != "Bypass" && ! name.startsWith ("MIDI CC"))
            ++n;
    }
    return n;
}
} // namespace

TEST_F (Host, DescriptionAsAHostSeesIt)
{
    const auto& d = *types[0];
    EXPECT_EQ (d.name, "Brennix");
    EXPECT_EQ (d.manufacturerName, "Ferrow Quandle");
    EXPECT_EQ (d.version, "0.2.44");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_TRUE (d.category.contains ("Instrument"));
    EXPECT_TRUE (d.category.contains ("Synth"));
    EXPECT_EQ (d.numInputChannels, 0);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST_F (Host, ParametersBusesAndMidi)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getName(), "Brennix");
    // 157 is the synthesizer's own parameter count. The state test checks the same number from its
    // own comparison loop.
    EXPECT_EQ (countSystemParameters (*instance), 157);

    bool hasBypass = false;
    for (auto* p : instance->getParameters())
        hasBypass = hasBypass || p->getName (100) == "Bypass";
    EXPECT_TRUE (hasBypass);

    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumInputChannels(), 0);
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);
}

TEST_F (Host, PreparesAndProcessesBlocks)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    // Prepared before processing. The note starts at sample 17 of block 1 and ends at sample 3 of
    // block 30, and every output sample must stay finite.
    instance->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 50; ++block)
    {
        buffer.clear();
        midi.clear();
        if (block == 1)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 17);
        if (block == 30)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 3);
        instance->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
    instance->releaseResources();
}

namespace
{
bool isSystemParameter (juce::AudioProcessorParameter& p)
{
    const auto name = p.getName (100);
    return name == "Bypass" || name.startsWith ("MIDI CC");
}

// First parameter whose 100-character name equals the given name; null when none matches.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (100) == name)
            return p;
    return nullptr;
}

using brennix::test::rewrap;
using brennix::test::unwrap;
} // namespace

TEST_F (Host, StateMovesFromOneInstanceToAnother)
{
    auto first = instantiate();
    auto second = instantiate();
    ASSERT_TRUE (first && second);

    // Every parameter of the synthesizer moves; discrete ones land on one of their steps,
    // so what comes back can be compared exactly. The host sees the whole-step tuning
    // knobs as continuous, so they are given whole steps here (-12 .. 12 and -50 .. 50).
    juce::Random random (0xbee5);
    for (auto* p : first->getParameters())
    {
        if (isSystemParameter (*p))
            continue;
        const auto name = p->getName (100);
        int steps = p->getNumSteps();
        // Name suffixes pick the tuning knobs. With 25 steps, nextInt(25)/24 gives multiples of
        // 1/24, whole semitones over -12..12, and 101 steps gives hundredths over -50..50.
        if (name.endsWith (" semitone"))
            steps = 25;
        else if (name.endsWith (" fine"))
            steps = 101;
        // Parameters reporting fewer than 2 or at least 1000 steps count as continuous and get any
        // float in 0..1.
        const auto value = steps >= 2 && steps < 1000 ? (float) random.nextInt (steps) / (float) (steps - 1)
                                                      : random.nextFloat();
        p->setValueNotifyingHost (value);
    }

    auto* bypass = findParameter (*first, "Bypass");
    ASSERT_NE (bypass, nullptr);
    // Bypass is set so the check after the restore shows it travels with the state, in the trailer
    // that follows the chunk.
    bypass->setValueNotifyingHost (1.0f);

    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 0u);

    // The instance's own identity travels in the chunk; a song saved after a user preset
    // load carries that preset's name and source.
    auto wrapped = unwrap (saved);
    ASSERT_NE (wrapped.chunk, nullptr);
    EXPECT_TRUE (wrapped.chunk->hasTagName ("PARAMS"));
    auto* ui = wrapped.chunk->getChildByName ("UISTATE");
    ASSERT_NE (ui, nullptr);
    EXPECT_EQ (ui->getStringAttribute ("presetName"), "init clean");
    EXPECT_EQ (ui->getStringAttribute ("presetSource"), "factory:init_clean.xml");
    EXPECT_TRUE (ui->getBoolAttribute ("presetDirty")) << "every parameter moved since the initial preset";
    // The name and source are changed in the chunk so the resave from the second instance can show
    // they came through the restore.
    ui->setAttribute ("presetName", "song sound");
    ui->setAttribute ("presetSource", "user:/home/someone/Brennix/User/song sound.xml");
    EXPECT_GT (wrapped.trailer.getSize(), 0u) << "the framework's bypass data follows the chunk";

    const auto state = rewrap (wrapped);
    second->setStateInformation (state.getData(), (int) state.getSize());

    const auto firstParameters = first->getParameters();
    const auto secondParameters = second->getParameters();
    ASSERT_EQ (firstParameters.size(), secondParameters.size());
    int compared = 0;
    // Compares by position, skipping system parameters. Values must agree within 1e-5 and the
    // displayed texts exactly.
    for (int i = 0; i < firstParameters.size(); ++i)
    {
        auto* a = firstParameters[i];
        if (isSystemParameter (*a))
            continue;
        EXPECT_EQ (a->getName (100), secondParameters[i]->getName (100));
        EXPECT_NEAR (secondParameters[i]->getValue(), a->getValue(), 1.0e-5f) << a->getName (100);
        EXPECT_EQ (secondParameters[i]->getCurrentValueAsText(), a->getCurrentValueAsText()) << a->getName (100);
        ++compared;
    }
    // 157 compared confirms that no synthesizer parameter was skipped.
    EXPECT_EQ (compared, 157);
    EXPECT_EQ (findParameter (*second, "Bypass")->getValue(), 1.0f);

    juce::MemoryBlock resaved;
    // Saving again from the restored instance must carry the edited UISTATE and a MACROS child.
    second->getStateInformation (resaved);
    const auto again = unwrap (resaved);
    ASSERT_NE (again.chunk, nullptr);
    const auto* restoredUi = again.chunk->getChildByName ("UISTATE");
    ASSERT_NE (restoredUi, nullptr);
    EXPECT_EQ (restoredUi->getStringAttribute ("presetName"), "song sound");
    EXPECT_EQ (restoredUi->getStringAttribute ("presetSource"), "user:/home/someone/Brennix/User/song sound.xml");
    EXPECT_TRUE (restoredUi->getBoolAttribute ("presetDirty"));
    EXPECT_NE (again.chunk->getChildByName ("MACROS"), nullptr);
}

TEST_F (Host, DamagedStateLeavesTheInstanceAsItWas)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    auto* cutoff = findParameter (*instance, "cutoff");
    ASSERT_NE (cutoff, nullptr);
    cutoff->setValueNotifyingHost (0.3f);

    juce::MemoryBlock saved;
    instance->getStateInformation (saved);
    auto wrapped = unwrap (saved);
    ASSERT_NE (wrapped.chunk, nullptr);

    // A chunk of another type inside an intact wrapper.
    wrapped.chunk = std::make_unique<juce::XmlElement> ("SOMETHING_ELSE");
    const auto foreign = rewrap (wrapped);
    instance->setStateInformation (foreign.getData(), (int) foreign.getSize());
    EXPECT_NEAR (cutoff->getValue(), 0.3f, 1.0e-5f);
}

// A host may write any value to an on/off parameter (0.28 means off). What it reads back
// after a state restore is what the state holds, exactly 0 or 1, whatever it wrote in
// between.
TEST_F (Host, OnOffParametersReadBackExactlyWhatTheRestoredStateHolds)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    // The on/off parameters, by the display names the processor gives them.
    BrennixAudioProcessor local;
    juce::Array<juce::AudioProcessorParameter*> toggles;
    // The on/off parameters are the local processor's AudioParameterBool ones, found in the hosted
    // instance by display name.
    for (int i = 0; i < local.getNumSynthParameters(); ++i)
        if (auto* own = dynamic_cast<juce::AudioParameterBool*> (local.getSynthParameter (i)))
        {
            auto* hosted = findParameter (*instance, own->getName (100));
            ASSERT_NE (hosted, nullptr) << own->getParameterID();
            toggles.add (hosted);
        }
    // 13 such parameters; each must exist in the hosted instance.
    ASSERT_EQ (toggles.size(), 13);

    struct Case
    {
        float stored, writtenAfterSaving;
    };
    // Per case: write the stored value, save, write an in-between value, restore, then expect
    // exactly the stored 0 or 1. For example, 0 is stored, 0.28 is written, and 0 must read back.
    for (const auto c : { Case { 0.0f, 0.28f }, Case { 1.0f, 0.72f } })
    {
        for (auto* p : toggles)
            p->setValueNotifyingHost (c.stored);
        juce::MemoryBlock saved;
        instance->getStateInformation (saved);

        for (auto* p : toggles)
            p->setValueNotifyingHost (c.writtenAfterSaving);
        instance->setStateInformation (saved.getData(), (int) saved.getSize());

        for (auto* p : toggles)
            EXPECT_EQ (p->getValue(), c.stored) << p->getName (100) << " written " << c.writtenAfterSaving;
    }
}
