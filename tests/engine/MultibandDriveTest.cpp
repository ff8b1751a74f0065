/*
 * Tests a three-band drive stage and the Linkwitz-Riley crossover that splits its bands. With
 * unity band gains the split-and-summed impulse response must be flat at any crossover pair and
 * mix. A band driven hard must compress only tones inside its own range. The stage must return its
 * input exactly when disabled, and band mode choices must map onto shaper modes. Output must stay
 * finite under heavy overload and recover after reset.
 */
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/voice/MultibandDrive.h"
#include "support/Analysis.h"
#include "support/FilterMeasure.h"

#include <cmath>
#include <limits>

using namespace brennix::engine;

using namespace brennix::test;

namespace
{
// Every drive and crossover in these tests runs at this rate, so crossover responses and tone
// measurements share one sample clock.
constexpr double rate = 88200.0;

// Converts decibels to linear gain, e.g. 24 dB gives 10^1.2, about 15.85, and 0 dB gives exactly
// 1.
float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }

// Returns a prepared, enabled drive by value, so each test or measurement starts from fresh filter
// state.
MultibandDrive makeDrive (float lowHz, float highHz, float mix)
{
    MultibandDrive d;
    d.prepare (rate);
    d.enabled = true;
    d.mix = mix;
    d.setCrossovers (lowHz, highHz);
    return d;
}
} // namespace

// The impulse response is 2^17 samples, about 1.49 s at 88.2 kHz, long enough for the crossover
// tails to die out before it is measured. Stepping by 5% from 20 Hz to 20 kHz checks about 142
// frequencies against 0.1 dB. The cases include narrow (600/800 Hz) and wide (60/8000 Hz)
// crossover pairs and mixes of 0, 0.3, 0.5 and 1.
TEST (MultibandDrive, AtZeroDbTheBandsSumFlat)
{
    juce::ScopedNoDenormals noDenormals;
    struct Case { float lowHz; float highHz; float mix; };
    const Case cases[] = {
        { 200.0f, 2200.0f, 1.0f }, { 600.0f, 2200.0f, 1.0f }, { 600.0f, 800.0f, 1.0f },
        { 60.0f, 8000.0f, 1.0f },  { 100.0f, 800.0f, 1.0f },  { 600.0f, 800.0f, 0.5f },
        { 200.0f, 2200.0f, 0.3f }, { 300.0f, 1200.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        auto d = makeDrive (c.lowHz, c.highHz, c.mix);
        std::vector<float> h (1 << 17);
        for (size_t i = 0; i < h.size(); ++i)
            h[i] = d.process (i == 0 ? 1.0f : 0.0f);
        for (double hz = 20.0; hz <= 20000.0; hz *= 1.05)
            ASSERT_NEAR (impulseResponseDb (h, hz, rate), 0.0, 0.1)
                << c.lowHz << "/" << c.highHz << " Hz, mix " << c.mix << ", at " << hz << " Hz";
    }
}

TEST (MultibandDrive, EachBandDrivesOnlyItsOwnRange)
{
    juce::ScopedNoDenormals noDenormals;
    // Builds a new drive for every measurement, so no filter or shaper state carries over between
    // tones.
    auto levelDb = [] (double hz, float lowDb, float midDb, float highDb) {
        auto d = makeDrive (200.0f, 2200.0f, 1.0f);
        d.setBandModes (DriveShaper::soft, DriveShaper::soft, DriveShaper::soft);
        d.setBandGains (dbToGain (lowDb), dbToGain (midDb), dbToGain (highDb));
        return toneGainDb ([&d] (float x) { return d.process (x); }, hz, rate, 1.0f);
    };
    // A full-scale tone in a band driven at 24 dB is pressed toward 1/g (-24 dB)...
    EXPECT_LT (levelDb (60.0, 24.0f, 0.0f, 0.0f), -15.0);
    // 700 Hz lies between the 200 Hz and 2200 Hz crossovers, so only the mid band carries it.
    EXPECT_LT (levelDb (700.0, 0.0f, 24.0f, 0.0f), -15.0);
    EXPECT_LT (levelDb (9000.0, 0.0f, 0.0f, 24.0f), -15.0);
    // ...while tones in the other bands pass as before.
    EXPECT_NEAR (levelDb (9000.0, 24.0f, 0.0f, 0.0f), 0.0, 0.3);
    EXPECT_NEAR (levelDb (60.0, 0.0f, 0.0f, 24.0f), 0.0, 0.3);
}

// Band gains of 8 (about 18 dB) would audibly change the tone if the drive ran, so an exact match
// proves the disabled path skips the drive entirely.
TEST (MultibandDrive, DisabledPassesBitExactly)
{
    auto d = makeDrive (200.0f, 2200.0f, 1.0f);
    d.setBandGains (8.0f, 8.0f, 8.0f);
    d.enabled = false;
    const auto in = sineWave (1000, 440.0, rate, 0.9f);
    for (float x : in)
        ASSERT_EQ (d.process (x), x);
}

// Choice 0 follows the main shaper mode, while choices 1, 2 and 3 select soft, diode and fold
// whatever the main mode is.
TEST (MultibandDrive, BandModeChoicesMapToShaperModes)
{
    struct Case { int choice; int mainMode; int expected; };
    const Case cases[] = {
        { 0, DriveShaper::fold, DriveShaper::fold }, { 0, DriveShaper::diode, DriveShaper::diode },
        { 1, DriveShaper::fold, DriveShaper::soft }, { 2, DriveShaper::soft, DriveShaper::diode },
        { 3, DriveShaper::soft, DriveShaper::fold },
    };
    for (const auto& c : cases)
        EXPECT_EQ (bandShaperMode (c.choice, c.mainMode), c.expected) << c.choice << " " << c.mainMode;
}

// A 300 Hz sine at amplitude 20 runs for 0.1 s (8820 samples) through 24 dB of gain in every band
// of a narrow 600/800 Hz split. Each of the three shaper modes gets this treatment.
TEST (MultibandDrive, StaysFiniteAndRecoversAfterReset)
{
    juce::ScopedNoDenormals noDenormals;
    for (int mode = 0; mode < 3; ++mode)
    {
        auto d = makeDrive (600.0f, 800.0f, 1.0f);
        d.setBandModes (mode, mode, mode);
        d.setBandGains (dbToGain (24.0f), dbToGain (24.0f), dbToGain (24.0f));
        const auto in = sineWave ((int) rate / 10, 300.0, rate, 20.0f);
        const auto out = runThrough ([&d] (float x) { return d.process (x); }, in);
        EXPECT_EQ (countNonFinite ({ out.data(), (int) out.size() }), 0) << mode;

        // A NaN fed in can poison the filter state, so the finite outputs that follow show that
        // reset clears every state.
        d.process (std::numeric_limits<float>::quiet_NaN());
        d.reset();
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE (std::isfinite (d.process (0.1f))) << mode;
    }
}

// At the cutoff each band sits at 20·log10(0.5) = -6.02 dB. From 2 kHz to 4 kHz the low band falls
// about 24 dB per octave, which is a fourth-order slope. Tones far from the cutoff pass within
// 0.01 dB.
TEST (LinkwitzRileyCrossover, BandsMeetSixDbDownAtTheCutoff)
{
    juce::ScopedNoDenormals noDenormals;
    // Uses a new crossover per measured tone, so one band's run leaves no state behind for the
    // next.
    auto bandDb = [] (double hz, bool lowBand) {
        LinkwitzRileyCrossover x;
        x.prepare (rate);
        x.setCutoff (1000.0f);
        return toneGainDb ([&x, lowBand] (float v) { float lo, hi; x.split (v, lo, hi); return lowBand ? lo : hi; }, hz, rate);
    };
    EXPECT_NEAR (bandDb (1000.0, true), -6.02, 0.05);
    EXPECT_NEAR (bandDb (1000.0, false), -6.02, 0.05);
    EXPECT_NEAR (bandDb (4000.0, true) - bandDb (2000.0, true), -24.0, 1.5) << "fourth order";
    EXPECT_NEAR (bandDb (100.0, true), 0.0, 0.01);
    EXPECT_NEAR (bandDb (10000.0, false), 0.0, 0.01);
}
