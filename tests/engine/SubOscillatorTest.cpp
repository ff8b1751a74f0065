#include <gtest/gtest.h>

#include "engine/math/FloatBits.h"
#include "engine/voice/PdWave.h"
#include "engine/voice/SubOscillator.h"
#include "support/Analysis.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace brennix::engine;

namespace
{
using namespace brennix::test;

constexpr double rate = 96000.0;

std::vector<float> render (SubOscillator& sub, int count)
{
    std::vector<float> out ((size_t) count);
    for (auto& v : out)
        v = sub.nextSample();
    return out;
}

Span span (const std::vector<float>& v) { return { v.data(), (int) v.size() }; }

SubOscillator makeSub (int mode, int wave, float dcw, float hz)
{
    SubOscillator sub;
    sub.prepare (rate);
    sub.setMode (mode);
    sub.setWave (wave);
    sub.setDcw (dcw);
    sub.setFrequency (hz);
    return sub;
}

// Runs two equal subs for a number of host steps, one through nextSamplePair and one
// through two nextSample calls, with drive (sub, step) changing both alike before each
// step; counts the steps whose samples or phase differ in any bit.
template <typename Drive>
int pairMismatches (SubOscillator pair, SubOscillator single, int steps, Drive&& drive)
{
    int mismatches = 0;
    for (int step = 0; step < steps; ++step)
    {
        drive (pair, step);
        drive (single, step);
        float a, b;
        pair.nextSamplePair (a, b);
        const float c = single.nextSample();
        const float d = single.nextSample();
        mismatches += floatBits (a) != floatBits (c) || floatBits (b) != floatBits (d) || floatBits (pair.getPhase()) != floatBits (single.getPhase());
    }
    return mismatches;
}
} // namespace

TEST (SubOscillator, TranspositionMeasuresAtItsPitch)
{
    struct Case { const char* name; int octave; float semitones; float cents; double expectedHz; };
    const Case cases[] = {
        { "octave -1", 1, 0.0f, 0.0f, 110.0 },
        { "octave -2", 0, 0.0f, 0.0f, 55.0 },
        { "octave 0", 2, 0.0f, 0.0f, 220.0 },
        { "octave +1", 3, 0.0f, 0.0f, 440.0 },
        { "octave -1, up a fifth", 1, 7.0f, 0.0f, 164.8138 },
        { "octave -1, 50 cents down", 1, 0.0f, -50.0f, 106.8644 },
    };

    for (const auto& c : cases)
        for (int mode : { 0, 1 })
        {
            auto left = makeSub (mode, 0, 0.0f, 220.0f * SubOscillator::pitchRatio (c.octave, c.semitones, c.cents));
            auto right = makeSub (mode, 0, 0.0f, 220.0f * SubOscillator::pitchRatio (c.octave, c.semitones, c.cents));
            const auto l = render (left, 48000);
            const auto r = render (right, 48000);
            EXPECT_NEAR (estimateFrequency (span (l), rate, 30.0, 1000.0), c.expectedHz, c.expectedHz * 0.001)
                << c.name << ", mode " << mode;
            EXPECT_EQ (l, r) << c.name << ": the two sides differ";
        }
}

TEST (SubOscillator, SineModeIgnoresWaveAndDcw)
{
    auto plain = makeSub (0, 0, 0.0f, 110.0f);
    auto shaped = makeSub (0, 5, 1.0f, 110.0f);
    const auto a = render (plain, 9600);
    const auto b = render (shaped, 9600);
    EXPECT_EQ (a, b);
    EXPECT_NEAR (peak (span (a)), 1.0f, 1.0e-3f);
    EXPECT_NEAR (amplitudeAt (span (a), rate, 110.0), 1.0, 0.02);
    EXPECT_LT (amplitudeAt (span (a), rate, 220.0), 1.0e-3);
    EXPECT_LT (amplitudeAt (span (a), rate, 330.0), 1.0e-3);
}

TEST (SubOscillator, PdSawAtZeroDcwIsAScaledCosine)
{
    auto sub = makeSub (1, 0, 0.0f, 110.0f);
    const auto out = render (sub, 9600);
    EXPECT_NEAR (out[0], getWaveGain (0), 1.0e-6f); // cos(0) at phase 0
    EXPECT_NEAR (amplitudeAt (span (out), rate, 110.0), getWaveGain (0), 0.02);
    EXPECT_LT (amplitudeAt (span (out), rate, 220.0), 1.0e-3);

    // Full DCW brings the harmonics in.
    auto bright = makeSub (1, 0, 1.0f, 110.0f);
    const auto b = render (bright, 9600);
    EXPECT_GT (amplitudeAt (span (b), rate, 220.0), 0.1);
}

TEST (SubOscillator, PhaseResetRestartsAtZeroWithoutAClick)
{
    auto sub = makeSub (0, 0, 0.0f, 55.0f);
    render (sub, 700); // about a quarter of the way into the cycle
    sub.resetPhase();
    const auto out = render (sub, 2000);

    float maxStep = 0.0f;
    for (size_t i = 1; i < out.size(); ++i)
        maxStep = std::max (maxStep, std::abs (out[i] - out[i - 1]));
    EXPECT_LT (maxStep, 0.01f);

    // After the 5 ms fade the sub runs from phase 0: sin(2 pi f t).
    for (int i = 600; i < 2000; i += 97)
        EXPECT_NEAR (out[(size_t) i], std::sin (6.283185307179586 * 55.0 * i / rate), 1.0e-3) << "sample " << i;
}

TEST (SubOscillator, BadInputStaysFinite)
{
    for (float hz : { 0.0f, -50.0f, 1.0e9f, NAN, INFINITY })
    {
        auto sub = makeSub (1, 9, 1.0f, hz);
        sub.setWave (42);
        sub.setMode (7);
        const auto out = render (sub, 20000);
        EXPECT_EQ (countNonFinite (span (out)), 0) << hz << " Hz";
        EXPECT_LE (peak (span (out)), 2.0f) << hz << " Hz";
    }
}

// The pd mode keeps its wave shape between samples: settings made while the sub is in
// sine mode, and later DCW and wave changes, must all reach the sound.
TEST (SubOscillator, PdModeFollowsSettingsMadeInEitherMode)
{
    SubOscillator sub;
    sub.prepare (rate);
    sub.setMode (0);
    sub.setFrequency (110.0f);
    sub.setWave (3);
    sub.setDcw (0.7f);
    sub.setMode (1);

    struct Change
    {
        int atSample, wave;
        float dcw;
    };
    const Change changes[] = { { 0, 3, 0.7f }, { 700, 3, 0.2f }, { 1400, 1, 0.2f }, { 2100, 5, 0.9f } };

    float worst = 0.0f;
    int wave = 3;
    float dcw = 0.7f;
    for (int i = 0; i < 3500; ++i)
    {
        for (const auto& c : changes)
            if (c.atSample == i && i > 0)
            {
                sub.setWave (wave = c.wave);
                sub.setDcw (dcw = c.dcw);
            }
        // The engine sets the mode and wave again at every chunk.
        if (i % 100 == 50)
        {
            sub.setMode (1);
            sub.setWave (wave);
        }
        // A DCW change made in sine mode reaches the pd mode when it returns.
        if (i == 2800)
        {
            sub.setMode (0);
            sub.setDcw (dcw = 0.35f);
            sub.setMode (1);
        }
        const float p = sub.getPhase();
        const float expected = pdWaveSample (wave, p, dcw, 16.0f) * getWaveGain (wave);
        worst = std::max (worst, std::abs (sub.nextSample() - expected));
    }
    EXPECT_LT (worst, 1.0e-6f);
}

// nextSamplePair must give what two nextSample calls give, bit for bit, and leave the
// same phase: through pitch steps (a negative one too), both modes and reset fades.
TEST (SubOscillator, PairEqualsTwoSamplesBitForBit)
{
    const int mismatches = pairMismatches (makeSub (0, 2, 0.6f, 55.0f), makeSub (0, 2, 0.6f, 55.0f), 40000,
                                           [] (SubOscillator& sub, int step)
                                           {
                                               if (step % 113 == 0)
                                                   sub.setFrequency (20.0f + (float) ((step * 53) % 4000));
                                               if (step == 20000)
                                                   sub.setFrequency (-700.0f);
                                               if (step == 24000)
                                                   sub.setMode (1);
                                               if (step == 28000)
                                                   sub.setMode (0);
                                               if (step == 5000 || step == 26000 || step == 30001)
                                                   sub.resetPhase();
                                           });
    EXPECT_EQ (mismatches, 0);
}

// The pd mode's pair runs each wave in vector lanes: every wave, at DCWs from none to
// full, must give what two nextSample calls give, bit for bit, through pitch steps (a
// negative one and wraps in both directions) and a reset fade.
TEST (SubOscillator, PdPairEqualsTwoSamplesBitForBitForEveryWave)
{
    for (int wave = 0; wave < pdWaveCount; ++wave)
    {
        for (const float dcw : { 0.0f, 0.37f, 1.0f })
        {
            const int mismatches = pairMismatches (makeSub (1, wave, dcw, 110.0f), makeSub (1, wave, dcw, 110.0f), 6000,
                                                   [dcw] (SubOscillator& sub, int step)
                                                   {
                                                       if (step % 97 == 0)
                                                           sub.setFrequency (30.0f + (float) ((step * 71) % 3000));
                                                       if (step == 3000)
                                                           sub.setFrequency (-900.0f);
                                                       if (step == 3500)
                                                           sub.setDcw (dcw * 0.5f);
                                                       if (step == 4000)
                                                           sub.resetPhase();
                                                   });
            EXPECT_EQ (mismatches, 0) << "wave " << wave << ", DCW " << dcw;
        }
    }
}
