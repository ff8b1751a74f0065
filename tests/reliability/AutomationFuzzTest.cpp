#include <gtest/gtest.h>

#include "support/Analysis.h"
#include "support/Render.h"

#include <random>

// Whatever a host automates, at whatever rate and block size, the output stays finite,
// free of subnormals and bounded.
using namespace brennix::test;

namespace
{
// Bounded, not quiet: the gains the parameters allow stack far above full scale (two
// oscillators at +6 dB, +24 dB of drive make-up, the ladder's input gain at full
// resonance, +6 dB of output), and random settings reach about +48 dBFS by design. The
// bound catches a runaway, which grows without limit: +60 dBFS.
constexpr float peakBound = 1000.0f;

void randomiseEveryParameter (BrennixAudioProcessor& p, std::mt19937& rng)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int i = 0; i < p.getNumSynthParameters(); ++i)
        if (auto* parameter = p.getSynthParameter (i))
            parameter->setValueNotifyingHost (unit (rng));
}

struct FuzzCase
{
    double rate;
    int block;
};

std::string caseName (const testing::TestParamInfo<FuzzCase>& info)
{
    return std::to_string ((int) info.param.rate) + "Hz_block" + std::to_string (info.param.block);
}

class AutomationFuzz : public testing::TestWithParam<FuzzCase>
{
};
} // namespace

TEST_P (AutomationFuzz, OutputStaysFiniteAndBounded)
{
    const auto [rate, block] = GetParam();
    auto processor = makeProcessor();
    std::mt19937 rng ((unsigned) (rate + block));

    // Parameters move every 32 samples; a block longer than that is one host call, so
    // they move once per block there, as a host's automation would.
    const int subBlock = std::min (block, 32);
    const int total = (int) (rate * 0.4);

    RenderSpec spec;
    spec.sampleRate = rate;
    spec.blockSize = block;
    spec.numSamples = total;
    spec.midi = heldNote (48, 0.9f, 0, total / 2);
    spec.midi.push_back ({ total / 4, juce::MidiMessage::noteOn (1, 55, 0.5f) });
    spec.midi.push_back ({ total / 2 + 100, juce::MidiMessage::noteOff (1, 55) });
    int nextChange = 0;
    spec.beforeBlock = [&] (BrennixAudioProcessor& p, int start)
    {
        if (start >= nextChange)
        {
            randomiseEveryParameter (p, rng);
            nextChange = start + subBlock;
        }
    };

    const auto out = render (*processor, spec);
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
    {
        const auto s = channel (out, ch);
        EXPECT_EQ (countNonFinite (s), 0) << "channel " << ch;
        EXPECT_EQ (countSubnormal (s), 0) << "channel " << ch;
        EXPECT_LE (peak (s), peakBound) << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, AutomationFuzz,
                          testing::ValuesIn ([] {
                              std::vector<FuzzCase> cases;
                              for (double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
                                  for (int block : { 1, 7, 64, 512, 4096 })
                                      cases.push_back ({ rate, block });
                              return cases;
                          }()),
                          caseName);
