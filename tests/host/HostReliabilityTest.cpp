#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "host/HostPlugin.h"
#include "host/HostState.h"
#include "processor/BrennixAudioProcessor.h"
#include "processor/PresetCatalogue.h"

#include <atomic>
#include <map>
#include <random>
#include <thread>

// The bundle under a host that misbehaves: damaged state chunks, two instances
// processing on two threads at once, the editor opened and closed while audio runs.
namespace
{
using brennix::test::loadBuiltPlugin;

std::vector<float> parameterValues (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;
    for (auto* p : instance.getParameters())
        values.push_back (p->getValue());
    return values;
}

bool processesFinite (juce::AudioPluginInstance& instance, int blocks, int note = 60)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        midi.clear();
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.9f), 0);
        if (b == blocks - 1)
            midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        instance.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;
    }
    return true;
}
} // namespace

TEST (HostReliability, DamagedStateChunksNeverCrash)
{
    auto instance = loadBuiltPlugin();
    ASSERT_NE (instance, nullptr);

    juce::MemoryBlock good;
    instance->getStateInformation (good);
    ASSERT_GT (good.getSize(), 0u);
    const auto before = parameterValues (*instance);

    std::mt19937 rng (7);
    std::uniform_int_distribution<int> byte (0, 255);

    // Random bytes of many lengths: never a valid state, so nothing may change.
    for (int length : { 0, 1, 3, 8, 64, 4096 })
        for (int trial = 0; trial < 20; ++trial)
        {
            juce::MemoryBlock junk ((size_t) length);
            for (size_t i = 0; i < junk.getSize(); ++i)
                junk[i] = (char) byte (rng);
            instance->setStateInformation (junk.getData(), (int) junk.getSize());
        }
    EXPECT_EQ (parameterValues (*instance), before) << "random bytes changed the state";

    // Mutated and truncated real chunks: whatever they load, the instance keeps
    // working and every value stays a valid normalised value.
    for (int trial = 0; trial < 300; ++trial)
    {
        juce::MemoryBlock mutated (good);
        if (trial % 3 == 0)
            mutated.setSize ((size_t) std::uniform_int_distribution<int> (0, (int) good.getSize()) (rng));
        else
            for (int k = 0; k < 1 + trial % 8; ++k)
                if (mutated.getSize() > 0)
                    mutated[(size_t) std::uniform_int_distribution<int> (0, (int) mutated.getSize() - 1) (rng)] = (char) byte (rng);

        instance->setStateInformation (mutated.getData(), (int) mutated.getSize());
        for (float v : parameterValues (*instance))
            ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << "trial " << trial;
    }
    EXPECT_TRUE (processesFinite (*instance, 40));

    instance->setStateInformation (good.getData(), (int) good.getSize());
    EXPECT_EQ (parameterValues (*instance), before) << "the good chunk no longer restores";
}

TEST (HostReliability, TwoInstancesProcessOnTwoThreadsAtOnce)
{
    auto a = loadBuiltPlugin();
    auto b = loadBuiltPlugin();
    ASSERT_TRUE (a && b);

    std::atomic<bool> okA { false }, okB { false };
    std::thread ta ([&] { okA = processesFinite (*a, 400, 48); });
    std::thread tb ([&] { okB = processesFinite (*b, 400, 67); });
    ta.join();
    tb.join();
    EXPECT_TRUE (okA);
    EXPECT_TRUE (okB);
}

TEST (HostReliability, EditorOpensAndClosesWhileAudioRuns_Thread)
{
    auto instance = loadBuiltPlugin();
    ASSERT_NE (instance, nullptr);
    if (! instance->hasEditor())
        GTEST_SKIP() << "no editor";

    std::atomic<bool> stop { false }, finite { true };
    std::thread audio ([&] {
        while (! stop)
            if (! processesFinite (*instance, 8))
                finite = false;
    });

    for (int i = 0; i < 5; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        // The plug-in's own editor at its design size, not the framework's parameter list.
        EXPECT_EQ (editor->getWidth(), 1332);
        EXPECT_EQ (editor->getHeight(), 842);
        editor.reset();
    }

    stop = true;
    audio.join();
    EXPECT_TRUE (finite);
}

// Every factory preset, loaded the way the editor loads it, saved as a host chunk,
// restored into the hosted bundle and saved again from there: the same sound comes
// back, value for value.
TEST (HostReliability, EveryFactoryPresetSurvivesSaveAndRestoreInTheBundle)
{
    auto instance = loadBuiltPlugin();
    ASSERT_NE (instance, nullptr);

    brennix::presets::Catalogue catalogue;
    const auto entries = catalogue.allEntries();
    ASSERT_EQ (entries.size(), 68u);

    for (const auto* entry : entries)
    {
        SCOPED_TRACE (entry->xml.toStdString());
        auto xml = brennix::presets::loadEmbeddedPresetXml (entry->xml);
        ASSERT_NE (xml, nullptr);

        BrennixAudioProcessor local;
        local.applyPresetState (*xml);
        // The host keeps the chunk inside its own wrapper: put the preset's state in the
        // wrapper the bundle last gave, and restore that.
        juce::MemoryBlock hostState;
        instance->getStateInformation (hostState);
        auto wrapped = brennix::test::unwrap (hostState);
        ASSERT_NE (wrapped.wrapper, nullptr);
        juce::MemoryBlock ours;
        local.getStateInformation (ours);
        wrapped.chunk = juce::AudioProcessor::getXmlFromBinary (ours.getData(), (int) ours.getSize());
        ASSERT_NE (wrapped.chunk, nullptr);
        const auto state = brennix::test::rewrap (wrapped);
        instance->setStateInformation (state.getData(), (int) state.getSize());

        // What the host now sees of each parameter, matched by its (distinct) name.
        std::map<juce::String, float> seen;
        for (auto* p : instance->getParameters())
            seen[p->getName (100)] = p->getValue();

        for (int i = 0; i < local.getNumSynthParameters(); ++i)
        {
            auto* p = local.getSynthParameter (i);
            ASSERT_EQ (seen.count (p->getName (100)), 1u) << p->getParameterID();
            ASSERT_NEAR (seen[p->getName (100)], p->getValue(), 1.0e-6f) << p->getParameterID();
        }

        EXPECT_TRUE (processesFinite (*instance, 20));
    }
}
