#include "VoiceMeasure.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

using namespace brennix::test;

// Any parameter value a host or a damaged state can set must give finite sound.
TEST (VoiceRobustness, RandomPatchesAndExtremesStayFinite)
{
    juce::Random random (0x7e57);

    for (int trial = 0; trial < 40; ++trial)
    {
        auto processor = makeProcessor();

        for (auto* p : processor->getParameters())
        {
            // A third of the trials push everything to the ends of the ranges.
            const float v = trial % 3 == 0 ? (random.nextBool() ? 1.0f : 0.0f) : random.nextFloat();
            p->setValueNotifyingHost (v);
        }

        RenderSpec spec;
        spec.sampleRate = trial % 2 == 0 ? 44100.0 : 96000.0;
        spec.blockSize = 64 + 97 * (trial % 5);
        spec.numSamples = 12000;
        spec.midi = heldNote (24 + (trial * 7) % 90, 0.2f + 0.02f * (float) (trial % 40), 0, 7000);
        spec.midi.push_back ({ 3000, juce::MidiMessage::noteOn (1, 100, 1.0f) });
        spec.midi.push_back ({ 3500, juce::MidiMessage::pitchWheel (1, trial % 2 == 0 ? 0 : 16383) });
        spec.midi.push_back ({ 4000, juce::MidiMessage::controllerEvent (1, 1, 127) });
        const auto out = render (*processor, spec);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (countNonFinite (channel (out, ch)), 0) << "trial " << trial;
            EXPECT_LT (peak (channel (out, ch)), 100.0f) << "trial " << trial;
        }
    }
}
