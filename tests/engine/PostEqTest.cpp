/*
 * Tests the voice's post EQ, a tilt shelf plus a notch, by measuring its gain on single tones, and
 * checks that it passes samples bit-exactly when disabled or near neutral. makeEq builds a
 * prepared, enabled filter at 44.1 kHz. eqGainDb takes that filter by value, so each measurement
 * runs on its own copy. Two tests also read lowShelf.b0 and notch.b0 directly, to see when the
 * coefficients are recomputed.
 */
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/voice/PostEq.h"
#include "support/Analysis.h"
#include "support/FilterMeasure.h"

#include <cmath>

using namespace brennix::engine;

using namespace brennix::test;

namespace
{
constexpr double rate = 44100.0;

double eqGainDb (PostEq eq, double hz)
{
    // The lambda captures the local copy by reference, so its filter state carries from one sample
    // to the next while toneGainDb measures.
    return toneGainDb ([&eq] (float x) { return eq.processSample (x); }, hz, rate, 0.1f, 1.0);
}

PostEq makeEq (float tilt, float notchHz, float depth)
{
    PostEq eq;
    eq.prepare (rate);
    eq.enabled = true;
    eq.setTilt (tilt);
    eq.setNotchFrequency (notchHz);
    eq.setNotchDepth (depth);
    return eq;
}
} // namespace

TEST (PostEq, TiltTurnsLowsDownAndHighsUp)
{
    juce::ScopedNoDenormals noDenormals;
    struct Case { const char* name; float tilt; double hz; double expectedDb; double tolerance; };
    // A positive tilt cuts 30 Hz and lifts 12 kHz by its amount, and a negative one mirrors that.
    // A tilt of 40 is clamped to 12, so 30 Hz sits 12 dB down. A notch depth of 0 keeps the 800 Hz
    // notch out of these readings.
    const Case cases[] = {
        { "+6 at 30 Hz", 6.0f, 30.0, -6.0, 0.4 },
        { "+6 at 12 kHz", 6.0f, 12000.0, 6.0, 0.5 },
        { "+6 in the middle", 6.0f, 707.0, 0.0, 1.5 },
        { "-12 at 30 Hz", -12.0f, 30.0, 12.0, 0.6 },
        { "-12 at 12 kHz", -12.0f, 12000.0, -12.0, 0.8 },
        { "beyond the range is held at 12", 40.0f, 30.0, -12.0, 0.6 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (eqGainDb (makeEq (c.tilt, 800.0f, 0.0f), c.hz), c.expectedDb, c.tolerance) << c.name;
}

TEST (PostEq, NotchCutsEighteenDbAtFullDepth)
{
    juce::ScopedNoDenormals noDenormals;
    EXPECT_NEAR (eqGainDb (makeEq (0.0f, 1000.0f, 1.0f), 1000.0), -18.0, 0.2);
    EXPECT_NEAR (eqGainDb (makeEq (0.0f, 1000.0f, 0.5f), 1000.0), -9.0, 0.2);
    // 4 kHz lies two octaves above the 1 kHz notch, so at this width it stays within half a dB of
    // flat.
    EXPECT_NEAR (eqGainDb (makeEq (0.0f, 1000.0f, 1.0f), 4000.0), 0.0, 0.5) << "narrow, Q 4";
    EXPECT_NEAR (eqGainDb (makeEq (0.0f, 80.0f, 1.0f), 80.0), -18.0, 0.3);
}

TEST (PostEq, DisabledOrNeutralPassesBitExactly)
{
    const auto in = sineWave (2000, 300.0, rate, 0.8f);

    auto off = makeEq (9.0f, 500.0f, 1.0f);
    off.enabled = false;
    for (float x : in)
        ASSERT_EQ (off.processSample (x), x) << "disabled";

    // A tilt of 0.005 and a depth of 0.0005 are small enough that the output must equal the input
    // bit for bit.
    auto neutral = makeEq (0.005f, 500.0f, 0.0005f);
    for (float x : in)
        ASSERT_EQ (neutral.processSample (x), x) << "tilt within 0.01 dB and depth 0.0005";
}

// Moves this small must leave b0 untouched, while a tilt step of 0.5 must recompute the shelf.
TEST (PostEq, SmallMovesDoNotRecomputeCoefficients)
{
    auto eq = makeEq (6.0f, 1000.0f, 0.5f);
    const auto shelf = eq.lowShelf.b0;
    const auto peak = eq.notch.b0;
    eq.setTilt (6.0005f);
    eq.setNotchFrequency (1000.005f);
    eq.setNotchDepth (0.5005f);
    EXPECT_EQ (eq.lowShelf.b0, shelf);
    EXPECT_EQ (eq.notch.b0, peak);
    eq.setTilt (6.5f);
    EXPECT_NE (eq.lowShelf.b0, shelf);
}

// prepare(0) must behave exactly like prepare(44100): the two filters are compared sample for
// sample, with no tolerance.
TEST (PostEq, ZeroRateFallsBackToFortyFourKilohertz)
{
    PostEq a, b;
    a.prepare (0.0);
    b.prepare (44100.0);
    for (auto* eq : { &a, &b })
    {
        eq->enabled = true;
        eq->setTilt (6.0f);
        eq->setNotchDepth (1.0f);
    }
    for (float x : sineWave (500, 1000.0, rate, 0.5f))
        ASSERT_EQ (a.processSample (x), b.processSample (x));
}
