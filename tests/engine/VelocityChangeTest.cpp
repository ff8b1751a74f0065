#include "VoiceRig.h"

#include "processor/PresetCatalogue.h"
#include "support/Analysis.h"
#include "support/FactoryPresetRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace brennix::test;

// A note that starts while the voice still sounds, at another velocity: the level may
// move to the new velocity's, but never in one step. Measured as a host hears it, by
// the largest sample-to-sample step of the output around the second note-on, against
// the same two notes played at one velocity (the louder of the two).
namespace
{
constexpr double rate = 48000.0;
constexpr int firstOn = 480;
constexpr int secondOn = 9600 + 77; // off the block grid
constexpr int length = secondOn + 4800;

enum class Overlap
{
    legato,     // the first key still held, legato on: a slide
    retrigger,  // the first key still held, legato off: the envelopes restart
    inRelease   // the first key released, the voice in its release
};

std::vector<TimedMidi> twoNotes (int first, int second, float v1, float v2, Overlap overlap)
{
    std::vector<TimedMidi> midi { noteOnAt (firstOn, first, v1), noteOnAt (secondOn, second, v2) };
    if (overlap == Overlap::inRelease)
        midi.push_back (noteOffAt (secondOn - 2400, first));
    return midi;
}

// Largest |x[n] - x[n-1]| over both channels from 2 ms before the second note-on to
// 50 ms after it.
float largestStepAroundSecondNote (const juce::AudioBuffer<float>& audio)
{
    float largest = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        const float* x = audio.getReadPointer (ch);
        for (int n = secondOn - 96; n < std::min (audio.getNumSamples(), secondOn + 2400); ++n)
            largest = std::max (largest, std::abs (x[n] - x[n - 1]));
    }
    return largest;
}

juce::AudioBuffer<float> playDefaultPatch (float v1, float v2, Overlap overlap, int blockSize)
{
    VoiceRender spec;
    spec.sampleRate = rate;
    spec.blockSize = blockSize;
    spec.numSamples = length;
    // A low cosine: its own steps are small, so a level step shows.
    spec.parameters = { { "legato", overlap == Overlap::legato ? 1.0f : 0.0f }, { "ampAttack", 0.005f },
                        { "ampDecay", 0.0f }, { "ampSustain", 1.0f }, { "ampRelease", 0.6f } };
    spec.midi = twoNotes (36, overlap == Overlap::legato ? 38 : 36, v1, v2, overlap);
    return renderVoice (spec);
}

struct VelocityCase
{
    float first, second;
    Overlap overlap;
};

class VelocityChange : public ::testing::TestWithParam<VelocityCase>
{
};
} // namespace

TEST_P (VelocityChange, ReachesTheLevelWithoutAStep)
{
    const auto c = GetParam();
    const float same = std::max (c.first, c.second);

    for (const int block : { 64, 512 })
    {
        const float changed = largestStepAroundSecondNote (playDefaultPatch (c.first, c.second, c.overlap, block));
        const float reference = largestStepAroundSecondNote (playDefaultPatch (same, same, c.overlap, block));
        EXPECT_LE (changed, reference * 1.001f + 1.0e-6f) << "velocity " << c.first << " then " << c.second << ", block " << block;
    }
}

INSTANTIATE_TEST_SUITE_P (Overlaps, VelocityChange,
                          ::testing::Values (VelocityCase { 1.0f, 0.5f, Overlap::legato }, VelocityCase { 0.5f, 1.0f, Overlap::legato },
                                             VelocityCase { 1.0f, 0.5f, Overlap::retrigger },
                                             VelocityCase { 0.5f, 1.0f, Overlap::retrigger },
                                             VelocityCase { 1.0f, 0.5f, Overlap::inRelease },
                                             VelocityCase { 0.5f, 1.0f, Overlap::inRelease }));

// The new level is reached: 10 ms after the note-on the ramp is over, and the second
// note sounds as loud as after a first note at its own velocity (within the output DC
// blocker's memory of the louder first note).
TEST (VelocityChange, EndsAtTheNewVelocitysLevel)
{
    const auto changed = playDefaultPatch (1.0f, 0.5f, Overlap::retrigger, 256);
    const auto steady = playDefaultPatch (0.5f, 0.5f, Overlap::retrigger, 256);
    const int from = secondOn + 480, count = 2400;
    const float expected = rms (channel (steady, 0, from, count));
    EXPECT_NEAR (rms (channel (changed, 0, from, count)), expected, 0.01f * expected);
}

// The factory sounds whose slot 1 reads the velocity onto the amplitude, each playing
// its own register: a second note at half velocity over a held first note steps no
// more than the same second note at full velocity.
TEST (VelocityChange, FactorySoundsWithVelocityOnTheAmplitudeChangeLevelWithoutAStep)
{
    int measured = 0;

    for (const auto& preset : factoryPresets())
    {
        const auto& file = preset.xml;
        const auto xml = brennix::presets::loadEmbeddedPresetXml (file);
        ASSERT_NE (xml, nullptr) << file;

        const auto play = [&] (float v2)
        {
            auto processor = makeProcessor();
            processor->applyPresetState (*xml);
            RenderSpec spec;
            spec.sampleRate = rate;
            spec.blockSize = 256;
            spec.numSamples = length;
            spec.midi = twoNotes (48, 51, 1.0f, v2, Overlap::retrigger);
            return std::make_pair (render (*processor, spec),
                                   getParameter (*processor, "mod1Source") == 1.0f && getParameter (*processor, "mod1Dest") == 3.0f
                                       && getParameter (*processor, "mod1Amount") != 0.0f);
        };

        const auto [changed, velocityOnAmp] = play (0.5f);
        if (! velocityOnAmp)
            continue;

        ++measured;
        const auto [reference, unused] = play (1.0f);
        juce::ignoreUnused (unused);
        EXPECT_LE (largestStepAroundSecondNote (changed), largestStepAroundSecondNote (reference) * 1.001f + 1.0e-6f) << file;
    }

    EXPECT_GE (measured, 50);
}
