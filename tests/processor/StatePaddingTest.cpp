#include <gtest/gtest.h>

#include "processor/BrennixAudioProcessor.h"
#include "support/ParameterRig.h"

#include <malloc.h>

using brennix::test::getParameter;
using brennix::test::setParameter;

// A valid state followed by megabytes of elements the program does not read: the load
// applies the state, and what it keeps of the rest stays small, so neither the memory
// it holds nor any later save grows with the padding.
namespace
{
constexpr size_t paddingBytes = 4u << 20;

// The processor's state with count copies of element text appended to its root's children.
juce::MemoryBlock paddedChunk (BrennixAudioProcessor& p, const juce::String& before, const juce::String& element,
                               const juce::String& after)
{
    juce::MemoryBlock base;
    p.getStateInformation (base);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (base.getData(), (int) base.getSize());
    const auto text = xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

    juce::MemoryOutputStream out;
    out << text.upToLastOccurrenceOf ("</PARAMS>", false, false) << before;
    while (out.getDataSize() < paddingBytes)
        out << element;
    out << after << "</PARAMS>";

    const auto padded = juce::parseXML (out.toString());
    juce::MemoryBlock chunk;
    if (padded != nullptr)
        juce::AudioProcessor::copyXmlToBinary (*padded, chunk);
    return chunk;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}
} // namespace

TEST (StatePadding, UnreadElementsAreNotKeptBeyondASmallAmount)
{
    struct Case
    {
        const char* what;
        const char* before;  // right after the valid state
        const char* element; // repeated until the chunk holds paddingBytes
        const char* after;
        float drive;         // expected afterwards
    };

    const Case cases[] = {
        { "many small unknown elements", "", "<JUNK a=\"1\"/>", "", 0.42f },
        { "parameters of a later version", "", "<PARAM id=\"futureKnob\" value=\"0.5\"/>", "", 0.42f },
        { "one unknown element holding many", "<BLOB>", "<ITEM n=\"7\"/>", "</BLOB>", 0.42f },
        { "one element with a huge attribute", "<NOTE text=\"", "abcdefgh", "\"/>", 0.42f },
        { "a parameter given over and over", "", "<PARAM id=\"drive\" value=\"0.25\"/>",
          "<PARAM id=\"drive\" value=\"0.75\"/>", 0.75f },
        { "copies of the program's own children", "", "<UISTATE presetName=\"copy\"/><MACROS/>", "", 0.42f },
        { "a learn map with many bindings", "<MIDILEARN>", "<MAP cc=\"1\" param=\"drive\"/>", "</MIDILEARN>", 0.42f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BrennixAudioProcessor source;
        setParameter (source, "drive", 0.42f);
        source.setPresetInfo ("Padded", "user:/tmp/padded.xml");
        const auto chunk = paddedChunk (source, c.before, c.element, c.after);
        ASSERT_GT (chunk.getSize(), paddingBytes);

        juce::MemoryBlock small;
        source.getStateInformation (small);

        auto processor = std::make_unique<BrennixAudioProcessor>();
        const auto heapBefore = heapInUse();
        processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        const auto held = heapInUse() - std::min (heapInUse(), heapBefore);

        EXPECT_FLOAT_EQ (getParameter (*processor, "drive"), c.drive) << "the state itself is applied";
        EXPECT_EQ (processor->getPresetName(), "Padded");

        // Everything kept goes into every later save and preset file.
        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        EXPECT_LT (saved.getSize(), small.getSize() + 96 * 1024) << "a save writes the padding again";
        EXPECT_LT ((size_t) processor->getStateXml()->toString().getNumBytesAsUTF8(), small.getSize() + 96 * 1024)
            << "a preset file would hold the padding";

        // The heap the processor holds on to (where the C library reports it): a few
        // megabytes, not tens of times the chunk.
        if (heapBefore > 0)
        {
            EXPECT_LT (held, 6u << 20) << "the padding stays in memory";
        }
    }
}

TEST (StatePadding, TheFirstUnreadChildrenAreStillKept)
{
    BrennixAudioProcessor source;
    const auto chunk = paddedChunk (source, "<PARAM id=\"futureKnob\" value=\"0.7\"/><FUTURE mode=\"2\"/>",
                                    "<JUNK a=\"1\"/>", "<LATE/>");

    BrennixAudioProcessor processor;
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    const auto xml = processor.getStateXml();
    ASSERT_NE (xml, nullptr);
    const auto* future = xml->getChildByAttribute ("id", "futureKnob");
    ASSERT_NE (future, nullptr) << "an unknown parameter before the padding stays in the tree";
    EXPECT_DOUBLE_EQ (future->getDoubleAttribute ("value"), 0.7);
    EXPECT_NE (xml->getChildByName ("FUTURE"), nullptr);
    EXPECT_EQ (xml->getChildByName ("LATE"), nullptr) << "children after the padding is dropped are dropped too";
}
