#include <gtest/gtest.h>

#include "support/Analysis.h"
#include "support/EngineRecorder.h"
#include "support/Render.h"

#include <limits>

// A non-finite sample that reaches the effects (delay, reverb and modulation effects all
// hold it in their lines) is cleared out: the instrument plays again at once instead of
// staying silent until the next prepareToPlay.
using namespace brennix::test;

TEST (NonFiniteRecovery, EffectsRecoverFromAPoisonedBlock)
{
    auto processor = makeProcessor();
    for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
             { "delayEnable", 1.0f }, { "delayMix", 0.5f }, { "delayFeedback", 0.9f },
             { "reverbEnable", 1.0f }, { "reverbMix", 0.5f },
             { "modFxEnable", 1.0f }, { "modFxMix", 0.5f }, { "crushEnable", 1.0f } })
        setParameter (*processor, id, value);

    EngineRecorder recorder (*processor);
    int renders = 0;
    recorder.onRender = [&] (juce::AudioBuffer<float>& buffer, int start, int count)
    {
        // One poisoned stretch in the tenth block.
        if (renders++ == 9 && count > 0)
            buffer.setSample (0, start, std::numeric_limits<float>::quiet_NaN());
    };

    RenderSpec spec;
    spec.sampleRate = 48000.0;
    spec.blockSize = 256;
    spec.numSamples = 48000;
    spec.midi = heldNote (57, 0.9f, 0, -1);
    const auto out = render (*processor, spec);

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (countNonFinite (channel (out, ch)), 0) << "a non-finite sample left the processor";
        // The note is still sounding after the bad block: the chain was cleared, not
        // left holding NaN in its lines.
        EXPECT_GT (rms (channel (out, ch, 24000, 4800)), 1.0e-3f) << "channel " << ch << " stayed silent";
    }
}
