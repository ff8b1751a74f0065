#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

// The built Brennix.vst3 loaded the way a DAW loads it: through the framework's own
// VST3 hosting classes, from the bundle on disk.
namespace
{
juce::File bundle()
{
    // .../Brennix.vst3/Contents/x86_64-linux/Brennix.so
    return juce::File (BRENNIX_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

class Host : public ::testing::Test
{
protected:
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;

    void SetUp() override
    {
        ASSERT_TRUE (bundle().isDirectory()) << bundle().getFullPathName();
        format.findAllTypesForFile (types, bundle().getFullPathName());
        ASSERT_EQ (types.size(), 1);
    }

    std::unique_ptr<juce::AudioPluginInstance> instantiate (double rate = 48000.0, int block = 512)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], rate, block, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }
};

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

TEST_F (Host, StateMovesFromOneInstanceToAnother)
{
    auto first = instantiate();
    auto second = instantiate();
    ASSERT_TRUE (first && second);

    auto find = [] (juce::AudioPluginInstance& instance, const juce::String& name) -> juce::AudioProcessorParameter*
    {
        for (auto* p : instance.getParameters())
            if (p->getName (100) == name)
                return p;
        return nullptr;
    };

    auto* cutoff = find (*first, "cutoff");
    auto* wave = find (*first, "osc 2 wave");
    ASSERT_TRUE (cutoff && wave);
    cutoff->setValueNotifyingHost (0.25f);
    wave->setValueNotifyingHost (5.0f / 9.0f); // hosts see normalised values: item 5 of 10

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    second->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_NEAR (find (*second, "cutoff")->getValue(), 0.25f, 1.0e-4f);
    EXPECT_NEAR (find (*second, "osc 2 wave")->getValue(), wave->getValue(), 1.0e-4f);
}
