/*
 * Renders the same MIDI through a freshly made processor at several host block sizes and checks
 * each render against one made in 512-sample blocks, to within 1e-6 per sample. play builds the
 * processor from an embedded preset or from defaults plus parameter overrides, then hands a
 * RenderSpec to render; largestDifference reduces two buffers to their worst sample error. One
 * parameterised suite covers hand-picked patches, a second every factory preset.
 */
#include "VoiceRig.h"

#include "processor/PresetCatalogue.h"
#include "support/FactoryPresetRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace brennix::test;

// An offline bounce sounds as the live playback did: the output does not depend on
// the host's block size or on the maximum block size the processor was prepared with.
// A note, a gap in which the voice falls silent, and another note (whose start
// depends on where the free-running LFO, drift, oscillators and filters stopped),
// rendered at several block sizes, each prepared with its own maximum.
namespace
{
constexpr double rate = 48000.0;
// 2.2 s at 48 kHz is 105600 samples, past the last note-off at 86000, so part of the second
// release is rendered too.
constexpr int length = (int) (2.2 * rate);

std::vector<TimedMidi> noteGapNote()
{
    // The first note is held for 24000 samples (0.5 s); the second starts 33200 samples (about
    // 0.69 s) after the first note-off.
    return { noteOnAt (4800, 45, 0.9f), noteOffAt (28800, 45), noteOnAt (62000, 52, 0.7f), noteOffAt (86000, 52) };
}

juce::AudioBuffer<float> play (const juce::String& presetFile, const std::vector<std::pair<juce::String, float>>& parameters, int blockSize)
{
    auto processor = makeProcessor();
    // When the embedded preset cannot be loaded (null XML) nothing is applied and the processor
    // stays as makeProcessor built it.
    if (presetFile.isNotEmpty())
    {
        const auto xml = brennix::presets::loadEmbeddedPresetXml (presetFile);
        if (xml != nullptr)
            processor->applyPresetState (*xml);
    }
    else
    {
        resetToDefaults (*processor);
    }

    // Overrides are applied after the preset or the defaults, in list order.
    for (const auto& [id, value] : parameters)
        setParameter (*processor, id, value);

    RenderSpec spec;
    spec.sampleRate = rate;
    spec.blockSize = blockSize;
    spec.numSamples = length;
    spec.midi = noteGapNote();
    return render (*processor, spec);
}

double largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double largest = 0.0;
    // Reads b at a's channel and sample counts; both buffers come from play with the same spec.
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int n = 0; n < a.getNumSamples(); ++n)
            largest = std::max (largest, (double) std::abs (a.getSample (ch, n) - b.getSample (ch, n)));
    return largest;
}

struct BlockCase
{
    const char* name;
    juce::String preset; // empty: the default patch with the parameters below
    std::vector<std::pair<juce::String, float>> parameters;
};

class BlockSize : public ::testing::TestWithParam<BlockCase>
{
};
} // namespace

TEST_P (BlockSize, OutputIsTheSameForEveryBlockSize)
{
    const auto& c = GetParam();
    const auto reference = play (c.preset, c.parameters, 512);
    // The reference must reach a peak above 0.01, so a silent render cannot pass by matching
    // another silent one.
    ASSERT_GT (reference.getMagnitude (0, length), 0.01f);

    for (const int block : { 1, 64, 100, 4096 })
    {
        const auto out = play (c.preset, c.parameters, block);
        const double d = largestDifference (reference, out);
        // The message gives the difference in dBFS, clamped at 1e-30 so a zero difference never
        // takes log10 of 0.
        EXPECT_LT (d, 1.0e-6) << c.name << ": blocks of " << block << " differ from blocks of 512 by "
                              << 20.0 * std::log10 (std::max (d, 1.0e-30)) << " dBFS";
    }
}

INSTANTIATE_TEST_SUITE_P (
    Sounds, BlockSize,
    ::testing::Values (BlockCase { "default", {}, { { "ampRelease", 0.3f } } },
                       BlockCase { "free LFO and drift",
                                   {},
                                   { { "ampRelease", 0.25f }, { "oscDrift", 0.8f }, { "lfo1Depth", 1.0f }, { "lfo1Rate", 3.1f },
                                     { "mod2Source", 4.0f }, { "mod2Dest", 1.0f }, { "mod2Amount", 0.6f }, { "phaseMode", 0.0f } } },
                       BlockCase { "wobble", "wobble_lfo.xml", {} }, BlockCase { "reese", "reese_classic.xml", {} },
                       BlockCase { "delay and reverb", "dub_glacier.xml", {} }, BlockCase { "pad", "vapor_phase_pad.xml", {} }),
    [] (const auto& testInfo) {
        // Test names may hold only letters, digits and underscores, so "free LFO and drift"
        // becomes free_LFO_and_drift.
        std::string s;
        for (const char ch : std::string (testInfo.param.name))
            s += std::isalnum ((unsigned char) ch) ? ch : '_';
        return s;
    });

// Every factory sound, the same way.
class FactoryBlockSize : public ::testing::TestWithParam<std::string>
{
};

TEST_P (FactoryBlockSize, OutputIsTheSameForEveryBlockSize)
{
    const juce::String file (GetParam());
    const auto reference = play (file, {}, 512);

    for (const int block : { 1, 64, 100, 4096 })
    {
        const double d = largestDifference (reference, play (file, {}, block));
        EXPECT_LT (d, 1.0e-6) << file << ": blocks of " << block << " differ from blocks of 512 by "
                              << 20.0 * std::log10 (std::max (d, 1.0e-30)) << " dBFS";
    }
}

// The file list is built once when the suite is registered, from factoryPresets' xml names; each
// test is named by its file name up to the first dot.
INSTANTIATE_TEST_SUITE_P (FactoryBank, FactoryBlockSize, ::testing::ValuesIn ([] {
                              std::vector<std::string> files;
                              for (const auto& p : factoryPresets())
                                  files.push_back (p.xml.toStdString());
                              return files;
                          }()),
                          [] (const auto& testInfo) { return testInfo.param.substr (0, testInfo.param.find ('.')); });
