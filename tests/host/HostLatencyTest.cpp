#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "host/HostPlugin.h"

// The oversampler's delay as a DAW sees it, for its delay compensation.
TEST (HostLatency, ReportedAfterPrepareInWholeSamples)
{
    const auto bundle = brennix::test::builtBundle();
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    ASSERT_EQ (types.size(), 1);

    for (const double rate : { 44100.0, 96000.0 })
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], rate, 256, error);
        ASSERT_NE (instance, nullptr) << error;
        instance->prepareToPlay (rate, 256);
        // The plug-in announces a latency change to its host through a posted message.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        EXPECT_EQ (instance->getLatencySamples(), 3) << rate;
        instance->releaseResources();
    }
}
