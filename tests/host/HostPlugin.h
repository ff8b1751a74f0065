#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The built Brennix.vst3 as a host finds it on disk.
namespace brennix::test
{
// .../Brennix.vst3/Contents/x86_64-linux/Brennix.so -> .../Brennix.vst3
inline juce::File builtBundle()
{
    return juce::File (BRENNIX_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

// One instance through the framework's VST3 hosting, prepared at 48 kHz with 256-sample
// blocks; null when the bundle holds no plug-in or the instance cannot be made.
inline std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, builtBundle().getFullPathName());
    if (types.isEmpty())
        return nullptr;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 256, error);
    if (instance != nullptr)
        instance->prepareToPlay (48000.0, 256);
    return instance;
}
} // namespace brennix::test
