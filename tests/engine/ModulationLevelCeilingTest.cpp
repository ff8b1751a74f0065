#include <gtest/gtest.h>

#include "support/Analysis.h"
#include "support/Render.h"

// A matrix slot that raises a level stops at the level knob's own top; one that lowers
// it works over the whole range.
using namespace brennix::test;

namespace
{
float heldPeak (float osc1LevelDb, float amount)
{
    auto processor = makeProcessor();
    for (int i = 0; i < processor->getNumSynthParameters(); ++i)
        if (auto* p = processor->getSynthParameter (i))
            p->setValueNotifyingHost (p->getDefaultValue());

    setParameter (*processor, "osc1Level", osc1LevelDb);
    setParameter (*processor, "mod1Source", 1.0f); // velocity
    setParameter (*processor, "mod1Dest", 8.0f);   // osc1 level
    setParameter (*processor, "mod1Amount", amount);

    RenderSpec spec;
    spec.sampleRate = 48000.0;
    spec.numSamples = 24000;
    spec.midi = heldNote (57, 1.0f, 0, -1);
    const auto out = render (*processor, spec);
    return peak (channel (out, 0, 12000));
}
} // namespace

TEST (ModulationLevelCeiling, RaisingALevelStopsAtTheKnobsTop)
{
    const float atTop = heldPeak (6.0f, 0.0f);
    ASSERT_GT (atTop, 0.1f);

    // +60 dB asked for from 0 dB: held at +6 dB, where the knob itself ends.
    EXPECT_NEAR (toDb (heldPeak (0.0f, 1.0f)), toDb (atTop), 0.5f);

    // Lowering is untouched: -30 dB from the knob.
    EXPECT_NEAR (toDb (heldPeak (0.0f, -0.5f)), toDb (heldPeak (0.0f, 0.0f)) - 30.0f, 1.0f);
}
