#include "VoiceRig.h"

#include "support/Analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace brennix::test;

// What glides by design (the delay time, every smoothed knob of the voice) starts at
// the loaded value when a whole state is applied, and still glides when a knob moves.
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

void setAll (BrennixAudioProcessor& p, const std::vector<std::pair<juce::String, float>>& values)
{
    for (const auto& [id, value] : values)
        setParameter (p, id, value);
}

// A plain patch whose delay gives the echo alone.
std::vector<std::pair<juce::String, float>> echoPatch (float delayMs)
{
    return { { "ampAttack", 0.0f }, { "ampDecay", 0.0f }, { "ampSustain", 1.0f }, { "ampRelease", 0.0f }, { "delayEnable", 1.0f },
             { "delayTimeMs", delayMs }, { "delayMix", 1.0f }, { "delayFeedback", 0.0f } };
}

// The state of a processor set to the patch, as a host or a preset file holds it.
juce::MemoryBlock stateOf (const std::vector<std::pair<juce::String, float>>& values)
{
    auto p = makeProcessor();
    resetToDefaults (*p);
    setAll (*p, values);
    juce::MemoryBlock state;
    p->getStateInformation (state);
    return state;
}

int firstAbove (const juce::AudioBuffer<float>& audio, int from, float threshold)
{
    for (int n = from; n < audio.getNumSamples(); ++n)
        if (std::abs (audio.getSample (0, n)) > threshold)
            return n;
    return -1;
}

enum class Load
{
    hostState, // setStateInformation
    preset     // applyPresetState
};

// Loads the patch (over the defaults, whose delay is 250 ms) into a processor that has
// been running, plays a note waitMs after the load, and returns when the echo of the
// note's onset arrives, in ms after the note-on.
double firstEchoMs (Load load, float delayMs, double waitMs)
{
    auto p = makeProcessor();
    resetToDefaults (*p);
    p->setRateAndBufferSizeDetails (rate, block);
    p->prepareToPlay (rate, block);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int i = 0; i < 8; ++i)
        p->processBlock (buffer, midi);

    const auto state = stateOf (echoPatch (delayMs));
    if (load == Load::hostState)
        p->setStateInformation (state.getData(), (int) state.getSize());
    else
        p->applyPresetState (*juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()));

    const int noteOn = (int) std::lround (waitMs * 0.001 * rate);
    RenderSpec spec;
    spec.prepare = false;
    spec.sampleRate = rate;
    spec.blockSize = block;
    spec.numSamples = noteOn + (int) ((delayMs * 0.001 + 0.2) * rate);
    spec.midi = { noteOnAt (noteOn, 60) };
    const auto out = render (*p, spec);

    // The dry onset of the same note, from a processor prepared with the patch: the
    // voice's own delay (fade-in, filters) is taken out.
    auto dry = makeProcessor();
    resetToDefaults (*dry);
    auto dryPatch = echoPatch (delayMs);
    dryPatch.push_back ({ "delayEnable", 0.0f });
    setAll (*dry, dryPatch);
    RenderSpec drySpec = spec;
    drySpec.prepare = true;
    const auto reference = render (*dry, drySpec);

    constexpr float threshold = 0.01f;
    const int echo = firstAbove (out, 0, threshold);
    const int onset = firstAbove (reference, 0, threshold);
    if (echo < 0 || onset < 0)
        return -1.0;
    return (echo - onset) * 1000.0 / rate;
}

struct EchoCase
{
    Load load;
    float delayMs;
    double waitMs;
};

class StateLoad : public ::testing::TestWithParam<EchoCase>
{
};
} // namespace

TEST_P (StateLoad, TheFirstEchoComesAtTheLoadedDelayTime)
{
    const auto c = GetParam();
    const double measured = firstEchoMs (c.load, c.delayMs, c.waitMs);
    EXPECT_NEAR (measured, c.delayMs, 1000.0 / rate) << (c.load == Load::hostState ? "host state" : "preset") << ", played "
                                                     << c.waitMs << " ms after the load";
}

INSTANTIATE_TEST_SUITE_P (DelayTimes, StateLoad,
                          ::testing::Values (EchoCase { Load::preset, 1.0f, 0.0 }, EchoCase { Load::preset, 1.0f, 20.0 },
                                             EchoCase { Load::preset, 1.0f, 100.0 }, EchoCase { Load::hostState, 1.0f, 20.0 },
                                             EchoCase { Load::hostState, 40.0f, 5.0 }, EchoCase { Load::preset, 600.0f, 10.0 }));

// The voice keeps sounding through a preset load; its level goes to the loaded one at
// once, where an automation move of the same knob glides over the 5 ms ramp.
TEST (StateLoad, ASoundingVoiceTakesTheLoadedLevelAtOnceWhileAutomationGlides)
{
    const std::vector<std::pair<juce::String, float>> loud { { "ampAttack", 0.0f }, { "ampSustain", 1.0f }, { "outputGain", 0.0f } };
    auto quiet = loud;
    quiet.back().second = -12.0f;
    const auto quietState = stateOf (quiet);

    // Peak of the first 5 ms after the change against the peak 50 ms later. (A level
    // that steps at once still overshoots a little while the output's 10 Hz DC
    // blocker settles; a glide from 12 dB up is four times as high.)
    const auto firstRampPeakOverSteady = [&] (bool byLoad)
    {
        auto p = makeProcessor();
        resetToDefaults (*p);
        setAll (*p, loud);
        RenderSpec spec;
        spec.sampleRate = rate;
        spec.blockSize = block;
        spec.numSamples = 40 * block;
        spec.midi = { noteOnAt (0, 67) };
        spec.beforeBlock = [&] (BrennixAudioProcessor& processor, int start)
        {
            if (start != 20 * block)
                return;
            if (byLoad)
                processor.applyPresetState (*juce::AudioProcessor::getXmlFromBinary (quietState.getData(), (int) quietState.getSize()));
            else
                setParameter (processor, "outputGain", -12.0f);
        };
        const auto out = render (*p, spec);
        const int change = 20 * block;
        return peak (channel (out, 0, change, 240)) / peak (channel (out, 0, change + 2400, 2400));
    };

    EXPECT_LT (firstRampPeakOverSteady (true), 1.15f);
    EXPECT_GT (firstRampPeakOverSteady (false), 2.0f);
}
