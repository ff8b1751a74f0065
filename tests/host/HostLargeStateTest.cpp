#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "host/HostPlugin.h"
#include "host/HostState.h"
#include "support/AllocationCounter.h"
#include "support/PaddedState.h"

#include <malloc.h>

#include <ctime>
#include <fstream>
#include <limits>

// States far larger than anything the bundle writes, given to it by a host: inside its
// own children (the first UISTATE, MACROS or MIDILEARN) or in the texts its readers take.
// A restore costs about what reading the same bytes beside the state's children costs,
// and the next save is small again.
namespace
{
using namespace brennix::test;

constexpr size_t paddingBytes = 8u << 20;

// The process's CPU time (the plug-in's threads included), in seconds.
double cpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// The process's resident memory and its peak since the last reset, in bytes.
size_t statusBytes (const std::string& key)
{
    std::ifstream status ("/proc/self/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind (key + ":", 0) == 0)
            return (size_t) std::stoull (line.substr (key.size() + 1)) * 1024;
    return 0;
}

// Starts a new peak at the present size; false where the system does not allow it, or
// where the allocator is not the C library's own (a sanitizer's keeps freed blocks
// resident for a while, so its peaks measure its quarantine).
bool resetPeakMemory()
{
    if (! AllocationCounter::countsMalloc())
        return false;
    malloc_trim (0);
    std::ofstream clear ("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

struct Cost
{
    double seconds = 0;
    size_t peakBytes = 0; // above what the process held before
    bool peakMeasured = false;
};

// The least a restore of the state costs in two tries (the machine's other work only
// ever adds).
Cost restoreCost (juce::AudioPluginInstance& instance, const juce::MemoryBlock& hostState)
{
    Cost least { std::numeric_limits<double>::max(), std::numeric_limits<size_t>::max(), false };
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        least.peakMeasured = resetPeakMemory();
        const auto before = statusBytes ("VmRSS");
        const auto start = cpuSeconds();
        instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
        least.seconds = std::min (least.seconds, cpuSeconds() - start);
        const auto peak = statusBytes ("VmHWM");
        least.peakBytes = std::min (least.peakBytes, peak - std::min (peak, before));
    }
    return least;
}

// The size of the plug-in's own chunk in a host's state.
size_t chunkTextSize (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock saved;
    instance.getStateInformation (saved);
    const auto wrapped = unwrap (saved);
    return wrapped.chunk != nullptr ? wrapped.chunk->toString().getNumBytesAsUTF8() : 0;
}

// One instance of the bundle and the state it reports when new.
struct HostLargeState : ::testing::Test
{
    std::unique_ptr<juce::AudioPluginInstance> instance = loadBuiltPlugin();
    WrappedState original;
    size_t smallChunk = 0;

    void SetUp() override
    {
        ASSERT_NE (instance, nullptr);
        juce::MemoryBlock saved;
        instance->getStateInformation (saved);
        original = unwrap (saved);
        ASSERT_NE (original.chunk, nullptr);
        smallChunk = chunkTextSize (*instance);
    }

    // The host's state with the plug-in's chunk replaced.
    juce::MemoryBlock stateWithChunk (std::unique_ptr<juce::XmlElement> chunk) const
    {
        WrappedState changed { std::make_unique<juce::XmlElement> (*original.wrapper), std::move (chunk),
                               original.trailer };
        return rewrap (changed);
    }
};
} // namespace

TEST_F (HostLargeState, PaddingInsideTheStatesOwnChildrenCostsNoMoreThanBesideThem)
{
    struct Case
    {
        const char* what;
        const char* before;
        const char* element;
        const char* after;
        const char* replaced;
    };
    // The first row is the measure: elements the state does not read, beside its
    // children, cost what parsing them costs.
    const Case cases[] = {
        { "beside the state's children", "", "<JUNK a=\"1\"/>", "", nullptr },
        { "inside the first UISTATE", "<UISTATE presetName=\"Padded\">", "<JUNK a=\"1\"/>", "</UISTATE>", "UISTATE" },
        { "inside the first MACROS", "<MACROS>", "<MACRO index=\"1\" name=\"PAD\" dest=\"drive\" depth=\"0.5\"/>",
          "</MACROS>", "MACROS" },
        { "inside the first MIDILEARN", "<MIDILEARN>", "<MAP cc=\"7\" param=\"drive\"/>", "</MIDILEARN>", "MIDILEARN" },
    };

    Cost measure;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto state = stateWithChunk (withPadding (*original.chunk, c.before, c.element, c.after, paddingBytes,
                                                        c.replaced));
        const auto cost = restoreCost (*instance, state);
        std::printf ("%-30s %.2f s of CPU, %zu MB at the peak\n", c.what, cost.seconds, cost.peakBytes >> 20);

        EXPECT_LT (chunkTextSize (*instance), smallChunk + 96 * 1024) << "a save writes the padding again";

        if (&c == &cases[0])
        {
            measure = cost;
            continue;
        }
        if (cost.peakMeasured && measure.peakMeasured)
        {
            EXPECT_LT (cost.peakBytes, measure.peakBytes + measure.peakBytes / 3 + (16u << 20))
                << "the restore holds a copy of the padding";
        }
    }
}

TEST_F (HostLargeState, LongTextsInAStateSaveBackSmall)
{
    auto chunk = std::make_unique<juce::XmlElement> (*original.chunk);
    const auto texts = megabyteStateTexts();
    setStateTexts (*chunk, texts);
    const auto state = stateWithChunk (std::move (chunk));
    ASSERT_GT (state.getSize(), 4u << 20);
    instance->setStateInformation (state.getData(), (int) state.getSize());

    juce::MemoryBlock resaved;
    instance->getStateInformation (resaved);
    const auto again = unwrap (resaved);
    ASSERT_NE (again.chunk, nullptr);
    EXPECT_LT (again.chunk->toString().getNumBytesAsUTF8(), smallChunk + 16 * 1024) << "a save writes the texts again";

    for (const auto* param : again.chunk->getChildWithTagNameIterator ("PARAM"))
    {
        const auto text = param->getStringAttribute ("value");
        EXPECT_TRUE (text.isNotEmpty() && text.containsOnly ("0123456789.-+e"))
            << param->getStringAttribute ("id") << " = " << text.substring (0, 40);
    }
    const auto* ui = again.chunk->getChildByName ("UISTATE");
    ASSERT_NE (ui, nullptr);
    EXPECT_TRUE (texts.source.startsWith (ui->getStringAttribute ("presetSource")));
    EXPECT_EQ (ui->getStringAttribute ("presetSource").getNumBytesAsUTF8(), 4104u);
    const auto* macros = again.chunk->getChildByName ("MACROS");
    ASSERT_NE (macros, nullptr);
    for (const auto* macro : macros->getChildWithTagNameIterator ("MACRO"))
    {
        EXPECT_EQ (macro->getStringAttribute ("name").length(), 200);
        EXPECT_NE (macro->getStringAttribute ("dest"), texts.macroDest);
    }
}
