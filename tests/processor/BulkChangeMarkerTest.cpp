/*
 * Checks which bulk-change markers the processor reports while a parameter change is delivered to
 * listeners. BulkProbe registers as a tree listener for one parameter and records three flags on
 * each change: isApplyingWholeState, isEditorBulkChangeHeld and isBulkChangeInProgress. It
 * unregisters in its destructor, so it must not outlive the processor it refers to. The tests
 * compare the records for a single edit, a preset load, nested editor ScopedBulkChange scopes and
 * a host state load.
 */
#include <gtest/gtest.h>

#include "processor/BrennixAudioProcessor.h"
#include "support/ParameterRig.h"

#include <vector>

using brennix::test::setParameter;

namespace
{
// Records, for each change of one parameter, what the processor said about bulk changes
// at that moment (on the thread making the change, as a listener sees it).
struct BulkProbe : juce::AudioProcessorValueTreeState::Listener
{
    BulkProbe (BrennixAudioProcessor& p, const juce::String& id) : processor (p), parameterId (id)
    {
        processor.getParameterTree().addParameterListener (parameterId, this);
    }

    ~BulkProbe() override { processor.getParameterTree().removeParameterListener (parameterId, this); }

    void parameterChanged (const juce::String&, float) override
    {
        seen.push_back ({ processor.isApplyingWholeState(), processor.isEditorBulkChangeHeld(),
                          processor.isBulkChangeInProgress() });
    }

    struct Seen
    {
        // any holds isBulkChangeInProgress; the tests expect it true under either of the other two
        // markers and false with neither.
        bool wholeState, editorBulk, any;
    };

    BrennixAudioProcessor& processor;
    juce::String parameterId;
    std::vector<Seen> seen;
};
} // namespace

TEST (BulkChangeMarker, ListenersSeeWhichKindOfChangeIsRunning)
{
    BrennixAudioProcessor processor;
    BulkProbe probe (processor, "filterCutoff");

    EXPECT_FALSE (processor.isBulkChangeInProgress()) << "nothing running";

    // A single edit: neither.
    setParameter (processor, "filterCutoff", 900.0f);
    ASSERT_EQ (probe.seen.size(), 1u);
    EXPECT_FALSE (probe.seen[0].any);

    // A preset load: the processor's own whole-state flag.
    auto preset = processor.getStateXml();
    ASSERT_NE (preset, nullptr);
    setParameter (processor, "filterCutoff", 2000.0f);
    probe.seen.clear();
    ASSERT_TRUE (processor.applyPresetState (*preset));
    ASSERT_EQ (probe.seen.size(), 1u);
    EXPECT_TRUE (probe.seen[0].wholeState);
    EXPECT_FALSE (probe.seen[0].editorBulk);
    EXPECT_TRUE (probe.seen[0].any);
    EXPECT_FALSE (processor.isBulkChangeInProgress()) << "the flag ends with the load";

    // The editor's own restore: its marker, and the preset still becomes dirty.
    processor.presetDirty = false;
    probe.seen.clear();
    {
        // The marker must still be held after the inner scope ends, and released only when the
        // outer one ends.
        const BrennixAudioProcessor::ScopedBulkChange outer (processor);
        {
            const BrennixAudioProcessor::ScopedBulkChange inner (processor);
            setParameter (processor, "filterCutoff", 300.0f);
        }
        EXPECT_TRUE (processor.isEditorBulkChangeHeld()) << "markers nest";
    }
    ASSERT_EQ (probe.seen.size(), 1u);
    EXPECT_FALSE (probe.seen[0].wholeState);
    EXPECT_TRUE (probe.seen[0].editorBulk);
    EXPECT_TRUE (probe.seen[0].any);
    EXPECT_TRUE (processor.presetDirty.load()) << "an editor restore is an edit of the preset";
    EXPECT_FALSE (processor.isBulkChangeInProgress());
}

// The saved cutoff of 450 differs from a new processor's, so loading the chunk fires one change,
// which must be seen as a whole-state load and not an editor bulk change.
TEST (BulkChangeMarker, AHostStateLoadCountsAsWholeState)
{
    BrennixAudioProcessor source;
    setParameter (source, "filterCutoff", 450.0f);
    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);

    BrennixAudioProcessor processor;
    BulkProbe probe (processor, "filterCutoff");
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    ASSERT_EQ (probe.seen.size(), 1u);
    EXPECT_TRUE (probe.seen[0].wholeState);
    EXPECT_FALSE (probe.seen[0].editorBulk);
}
