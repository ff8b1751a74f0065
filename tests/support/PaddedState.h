#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// States grown far past anything the program writes, as a hostile host or a hand-edited
// file brings them: padding elements inside or beside the state's own children, or its
// texts (values, the preset ID, the macros' names and destinations) megabytes long.
namespace brennix::test
{
// The state a processor (or a hosted instance) reports, as XML; an XML as a chunk.
inline std::unique_ptr<juce::XmlElement> reportedState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

inline juce::MemoryBlock asChunk (const juce::XmlElement& xml)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    return chunk;
}

// The state with element repeated after before until the padding takes about bytes,
// then after, appended to the root's children; the state's own children of type
// replaced (when named) are left out, so that the padded one is the first of its type.
inline std::unique_ptr<juce::XmlElement> withPadding (const juce::XmlElement& state, const juce::String& before,
                                                      const juce::String& element, const juce::String& after,
                                                      size_t bytes, const char* replaced = nullptr)
{
    juce::XmlElement copy (state);
    if (replaced != nullptr)
        copy.deleteAllChildElementsWithTagName (replaced);
    const auto text = copy.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto closing = "</" + copy.getTagName() + ">";

    juce::MemoryOutputStream out;
    out << text.upToLastOccurrenceOf (closing, false, false) << before;
    const auto start = out.getDataSize();
    while (out.getDataSize() - start < bytes)
        out << element;
    out << after << closing;
    return juce::parseXML (out.toString());
}

// Texts that a state's readers take from it.
struct StateTexts
{
    juce::String value;        // every PARAM's value
    juce::String source;       // the UISTATE's preset ID
    juce::String macroName;    // every MACRO's name
    juce::String macroDest;    // every MACRO's destination
};

// Gives the state's PARAM, UISTATE and MACRO children these texts.
inline void setStateTexts (juce::XmlElement& state, const StateTexts& texts)
{
    for (auto* param : state.getChildWithTagNameIterator ("PARAM"))
        param->setAttribute ("value", texts.value);

    auto* ui = state.getChildByName ("UISTATE");
    if (ui == nullptr)
        ui = state.createNewChildElement ("UISTATE");
    ui->setAttribute ("presetSource", texts.source);

    if (auto* macros = state.getChildByName ("MACROS"))
        for (auto* macro : macros->getChildWithTagNameIterator ("MACRO"))
        {
            macro->setAttribute ("name", texts.macroName);
            macro->setAttribute ("dest", texts.macroDest);
        }
}

// Texts that make a whole state of some megabytes: a number followed by 40 kB in each
// value, a preset ID of 1 MB, a name and a destination of 256 kB in each macro (the
// destination beginning with a parameter's ID).
inline StateTexts megabyteStateTexts()
{
    const auto run = [] (const char* c, int n) { return juce::String::repeatedString (c, n); };
    return { "0.5 " + run ("A", 40 * 1024), "user:/" + run ("s", 1024 * 1024), run ("N", 256 * 1024),
             "filterCutoff" + run ("D", 256 * 1024) };
}
} // namespace brennix::test
