/*
 * Sets most stages of the voice to active values, then runs 200 blocks of 256 samples through
 * processBlock. Along the way it plays overlapping notes, moves the mod wheel and flips discrete
 * switches every seventh block. Only the processBlock calls are inside an allocation check, and
 * every output sample is counted for non-finite values.
 */
#include "support/AllocationCounter.h"
#include "VoiceMeasure.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

using namespace brennix::test;

// Every stage of the voice switched on and moved while notes play: nothing in the
// audio callback may allocate, and the output stays finite.
TEST (VoiceRealtime, EveryStageRunsWithoutAllocatingInTheCallback)
{
    auto processor = makeProcessor();
    resetToDefaults (*processor);

    const std::pair<const char*, float> patch[] = {
        { "osc1Wave", 5.0f }, { "osc1DcwDepth", 1.0f }, { "osc2Level", 0.0f }, { "osc2Wave", 8.0f },
        { "syncOsc2", 1.0f }, { "oscDrift", 1.0f }, { "pdMorphAmount", 0.5f }, { "subLevel", -6.0f },
        { "subMode", 1.0f }, { "noiseLevel", -20.0f }, { "noiseColour", 1.0f }, { "noiseRouting", 0.5f },
        { "drive", 18.0f }, { "driveAutoMakeup", 1.0f }, { "feedbackAmount", 0.6f }, { "filterReso", 0.7f },
        { "filterCutoff", 900.0f }, { "filterEnvAmount", 24.0f }, { "mbdEnable", 1.0f }, { "mbdMidAmount", 12.0f },
        { "postEqEnable", 1.0f }, { "postEqTilt", 4.0f }, { "postEqNotchDepth", 0.7f }, { "modFxEnable", 1.0f },
        { "lfo1Depth", 0.8f }, { "lfo1Shape", 3.0f }, { "lfo1Sync", 1.0f }, { "glideTime", 0.05f },
        { "mod2Source", 5.0f }, { "mod2Dest", 1.0f }, { "mod2Amount", 0.5f },
        { "mod3Source", 11.0f }, { "mod3Dest", 34.0f }, { "mod3Amount", 0.4f }, { "matrix3Curve", 1.0f },
    };

    for (const auto& [id, value] : patch)
        setParameter (*processor, id, value);

    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Reserves event space up front so that adding events in the loop need not grow the buffer.
    midi.ensureSize (4096);
    int nonFinite = 0;
    // Reset after preparing, so allocations made during setup are not counted.
    AllocationCounter::reset();

    for (int block = 0; block < 200; ++block)
    {
        midi.clear();

        // Note numbers climb by 2 every 20 blocks. The note-off 12 blocks later computes the same
        // number: block 20 starts 42, and block 32 releases 40 + 20/10 = 42.
        if (block % 20 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block / 10, 0.9f), 17);
        if (block % 20 == 12)
            midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (block - 12) / 10), 100);
        // Controller 1 is the mod wheel; its value steps through 0, 5, 10 and so on.
        if (block % 5 == 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), 50);

        // Discrete switches while sounding: position, model, mode, routing.
        if (block % 7 == 3)
        {
            // Starting at block 3, each switch steps through its values in turn; filterModel, for
            // example, cycles 0, 1, 2, 3. The switches are set outside the allocation check, so
            // only processBlock's response to them is checked.
            setParameter (*processor, "drivePosition", (float) ((block / 7) % 2));
            setParameter (*processor, "filterModel", (float) ((block / 7) % 4));
            setParameter (*processor, "driveMode", (float) ((block / 7) % 3));
            setParameter (*processor, "subRouting", (float) ((block / 7) % 2));
        }

        {
            ScopedAllocationCheck check;
            processor->processBlock (buffer, midi);
        }

        nonFinite += countNonFinite (channel (buffer, 0)) + countNonFinite (channel (buffer, 1));
    }

    EXPECT_EQ (AllocationCounter::count(), 0u);
    EXPECT_EQ (nonFinite, 0);
}
