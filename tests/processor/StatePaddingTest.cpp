#include <gtest/gtest.h>

#include "processor/BrennixAudioProcessor.h"
#include "processor/NestingDepth.h"
#include "processor/PresetName.h"
#include "support/AllocationCounter.h"
#include "support/PaddedState.h"
#include "support/ParameterRig.h"

#include <malloc.h>

using brennix::test::AllocationCounter;
using brennix::test::asChunk;
using brennix::test::reportedState;
using brennix::test::getParameter;
using brennix::test::setParameter;
using brennix::test::withPadding;

// A valid state followed by megabytes of elements the program does not read: the load
// applies the state, and what it keeps of the rest stays small, so neither the memory
// it holds nor any later save grows with the padding.
namespace
{
constexpr size_t paddingBytes = 4u << 20;

// The processor's state padded as withPadding pads it, as a chunk.
juce::MemoryBlock paddedChunk (BrennixAudioProcessor& p, const juce::String& before, const juce::String& element,
                               const juce::String& after, const char* replaced = nullptr)
{
    const auto padded = withPadding (*reportedState (p), before, element, after, paddingBytes, replaced);
    return padded != nullptr ? asChunk (*padded) : juce::MemoryBlock();
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// The allocations a call makes on this thread.
template <typename Call>
size_t allocationsOf (Call&& call)
{
    AllocationCounter::reset();
    {
        const brennix::test::ScopedAllocationCheck armed;
        call();
    }
    return AllocationCounter::count();
}
} // namespace

TEST (StatePadding, UnreadElementsAreNotKeptBeyondASmallAmount)
{
    struct Case
    {
        const char* what;
        const char* before;  // right after the valid state
        const char* element; // repeated until the padding takes paddingBytes
        const char* after;
        float drive;         // expected afterwards
        const char* replaced = nullptr; // the state's own child the padding takes the place of
        void (*readersSee) (const BrennixAudioProcessor&) = nullptr; // what the readers still take
    };

    const Case cases[] = {
        { "many small unknown elements", "", "<JUNK a=\"1\"/>", "", 0.42f },
        { "parameters of a later version", "", "<PARAM id=\"futureKnob\" value=\"0.5\"/>", "", 0.42f },
        { "one unknown element holding many", "<BLOB>", "<ITEM n=\"7\"/>", "</BLOB>", 0.42f },
        { "one element with a huge attribute", "<NOTE text=\"", "abcdefgh", "\"/>", 0.42f },
        { "a parameter given over and over", "", "<PARAM id=\"drive\" value=\"0.25\"/>",
          "<PARAM id=\"drive\" value=\"0.75\"/>", 0.75f },
        { "a parameter under a huge type", "<P", "TTTTTTTT", " id=\"drive\" value=\"0.75\"/>", 0.75f, "PARAM" },
        { "copies of the program's own children", "", "<UISTATE presetName=\"copy\"/><MACROS/>", "", 0.42f },
        { "a learn map with many bindings", "<MIDILEARN>", "<MAP cc=\"1\" param=\"drive\"/>",
          "<MAP cc=\"1\" param=\"filterCutoff\"/></MIDILEARN>", 0.42f, nullptr,
          [] (const BrennixAudioProcessor& p)
          { EXPECT_EQ (p.getMidiLearnBinding (1), p.findParameterIndex ("filterCutoff")) << "the last binding wins"; } },
        { "elements inside the first UISTATE", "<UISTATE presetName=\"Padded\" presetDirty=\"1\" activeView=\"2\">",
          "<JUNK a=\"1\"/>", "</UISTATE>", 0.42f, "UISTATE",
          [] (const BrennixAudioProcessor& p) { EXPECT_TRUE (p.presetDirty.load()); } },
        { "many macros inside the first MACROS", "<MACROS>",
          "<MACRO index=\"2\" name=\"PAD\" dest=\"drive\" depth=\"0.1\"/>",
          "<MACRO index=\"2\" name=\"LAST\" dest=\"filterCutoff\" depth=\"-0.5\"/></MACROS>", 0.42f, "MACROS",
          [] (const BrennixAudioProcessor& p)
          {
              EXPECT_EQ (p.getMacro (2).name, "LAST") << "the last copy of a macro wins";
              EXPECT_EQ (p.getMacro (2).destination, "filterCutoff");
              EXPECT_EQ (p.getMacro (2).depth, -0.5f);
              EXPECT_EQ (p.getMacro (0).name, "GROW");
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BrennixAudioProcessor source;
        setParameter (source, "drive", 0.42f);
        source.setPresetInfo ("Padded", "user:/tmp/padded.xml");
        const auto chunk = paddedChunk (source, c.before, c.element, c.after, c.replaced);
        ASSERT_GT (chunk.getSize(), paddingBytes);

        juce::MemoryBlock small;
        source.getStateInformation (small);

        // What parsing the chunk alone costs: the framework's part of any restore.
        const auto parsing = allocationsOf (
            [&chunk] { brennix::parseOutsideXml (brennix::xmlTextOfBinaryChunk (chunk.getData(), (int) chunk.getSize())); });

        auto processor = std::make_unique<BrennixAudioProcessor>();
        const auto heapBefore = heapInUse();
        const auto restoring = allocationsOf ([&] { processor->setStateInformation (chunk.getData(), (int) chunk.getSize()); });
        const auto held = heapInUse() - std::min (heapInUse(), heapBefore);

        EXPECT_FLOAT_EQ (getParameter (*processor, "drive"), c.drive) << "the state itself is applied";
        EXPECT_EQ (processor->getPresetName(), "Padded");
        if (c.readersSee != nullptr)
            c.readersSee (*processor);

        // Beyond the parse, a restore builds what it keeps and reads: a bounded amount,
        // however many elements the padding holds.
        EXPECT_LT (restoring, parsing + 20000) << "the restore converts the padding (parsing alone: " << parsing << ")";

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

// Texts in a state that the readers take: whatever their length, what the next save
// writes of them is bounded (a value as the number the parameter reads, the preset ID
// to a path's length, a macro's name like a preset name, a destination only when it
// names a parameter), so a state of megabytes saves back small.
TEST (StatePadding, LongTextsSaveBackSmall)
{
    const auto large = brennix::test::megabyteStateTexts();
    struct Case
    {
        const char* what;
        juce::String value;
    };
    const Case cases[] = {
        { "a number followed by text", large.value },
        { "no number at all", "garbage" },
        { "an empty value", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BrennixAudioProcessor source;
        juce::MemoryBlock small;
        source.getStateInformation (small);

        auto texts = large;
        texts.value = c.value;
        auto state = reportedState (source);
        brennix::test::setStateTexts (*state, texts);
        const auto chunk = asChunk (*state);
        ASSERT_GT (chunk.getSize(), 3u << 20);

        BrennixAudioProcessor processor;
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

        EXPECT_EQ (processor.getPresetSource(), brennix::presets::boundedPresetSource (texts.source));
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (processor.getMacro (i).name, texts.macroName.substring (0, 200));
            EXPECT_EQ (processor.getMacro (i).destination, source.getMacro (i).destination)
                << "a destination naming no parameter is read as missing";
        }

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        EXPECT_LT (saved.getSize(), small.getSize() + 16 * 1024) << "a save writes the texts again";
        const auto preset = processor.getStateXml();
        EXPECT_LT ((size_t) preset->toString().getNumBytesAsUTF8(), small.getSize() + 16 * 1024)
            << "a preset file would hold the texts";

        // Each value is written back as the number its parameter holds.
        const auto again = reportedState (processor);
        int values = 0;
        for (const auto* param : again->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = param->getStringAttribute ("id");
            const auto text = param->getStringAttribute ("value");
            SCOPED_TRACE (id + " = " + text.substring (0, 40));
            EXPECT_TRUE (text.isNotEmpty() && text.containsOnly ("0123456789.-+e"));
            EXPECT_NEAR (text.getDoubleValue(), brennix::test::getParameter (processor, id), 1.0e-4);
            ++values;
        }
        EXPECT_EQ (values, processor.getNumSynthParameters());
    }
}
