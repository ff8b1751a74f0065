#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The state a VST3 host keeps for the bundle: the framework's "VST3PluginState" XML
// whose "IComponent" child holds, in base64, the plug-in's own chunk followed by the
// framework's trailer (its bypass data).
namespace brennix::test
{
struct WrappedState
{
    std::unique_ptr<juce::XmlElement> wrapper;
    std::unique_ptr<juce::XmlElement> chunk;
    juce::MemoryBlock trailer;
};

inline WrappedState unwrap (const juce::MemoryBlock& hostState)
{
    WrappedState w;
    w.wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (w.wrapper == nullptr)
        return w;

    auto* component = w.wrapper->getChildByName ("IComponent");
    if (component == nullptr)
        return w;

    juce::MemoryBlock raw;
    raw.fromBase64Encoding (component->getAllSubText());
    w.chunk = juce::AudioProcessor::getXmlFromBinary (raw.getData(), (int) raw.getSize());

    // The chunk is an 8-byte header, the text and its terminating zero.
    if (raw.getSize() >= 8)
    {
        const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (raw.getData(), 4));
        const auto end = 8 + textLength + 1;
        if (end <= raw.getSize())
            w.trailer = juce::MemoryBlock (juce::addBytesToPointer (raw.getData(), end), raw.getSize() - end);
    }
    return w;
}

inline juce::MemoryBlock rewrap (const WrappedState& w)
{
    juce::MemoryBlock raw;
    juce::AudioProcessor::copyXmlToBinary (*w.chunk, raw);
    raw.append (w.trailer.getData(), w.trailer.getSize());

    juce::XmlElement wrapper (*w.wrapper);
    auto* component = wrapper.getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (raw.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (wrapper, hostState);
    return hostState;
}
} // namespace brennix::test
