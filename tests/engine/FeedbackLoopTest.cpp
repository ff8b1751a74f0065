/*
 * Checks the voice's feedback loop alone and inside a drive/filter chain built like the engine's.
 * It covers how much the loop recirculates, how its tone filter shapes what returns, how
 * limitFedBack bounds it, and that no chain setting and no non-finite output leaves inf, NaN or a
 * runaway signal in the loop. ChainSide reads fedBack before it captures each new output, so the
 * returned signal lags the chain by one sample. The shaper and filter run at twice the host rate,
 * while every FeedbackLoop is prepared at the host rate itself.
 */
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/voice/DriveShaper.h"
#include "engine/voice/FeedbackLoop.h"
#include "engine/voice/MultiModelFilter.h"
#include "support/Analysis.h"
#include "support/FilterMeasure.h"

#include <cmath>
#include <limits>

using namespace brennix::engine;

using namespace brennix::test;

namespace
{
constexpr double hostRate = 44100.0;
// Twice the host rate: the shaper, the filter and the tone measurement below all use it.
constexpr double voiceRate = 2.0 * hostRate;

// Decibels to linear gain: 0 dB gives 1, 10 dB about 3.162 and 24 dB about 15.85.
float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }

// One side of the voice's drive/filter chain with its feedback, assembled the way the
// engine assembles it.
struct ChainSide
{
    DriveShaper shaper;
    MultiModelFilter filter;
    FeedbackLoop loop;
    // These two switches set the order of drive and filter, and where the loop re-enters: before
    // the pair or after it.
    bool driveAfterFilter = false;
    bool feedbackAfterFilter = false;
    // Linear gain on the shaper's output, set by the constructor from driveGainDb and, with
    // autoMakeup, from driveMakeupGain.
    float wetGain = 1.0f;
    // driveMix and filterAmount blend each stage with its own input: 1 gives only the stage's
    // output and 0 passes the input through unchanged.
    float driveMix = 1.0f;
    float filterAmount = 1.0f;

    ChainSide (int mode, float driveDb, float driveGainDb, bool autoMakeup, int model, float cutoff, float reso,
               float feedback, float tone)
    {
        shaper.prepare (voiceRate);
        shaper.snapMode (mode);
        // Drive is clamped to 0..24 dB before conversion, so the shaper's gain stays between 1 and
        // about 15.85, while the makeup gain is given the unclamped driveDb.
        shaper.setGain (dbToGain (std::clamp (driveDb, 0.0f, 24.0f)));
        wetGain = dbToGain (driveGainDb) * (autoMakeup ? driveMakeupGain (mode, driveDb) : 1.0f);
        filter.prepare (voiceRate);
        filter.snapModel (model);
        filter.setCutoff (cutoff);
        filter.setResonance (reso);
        // The loop is prepared at the host rate, unlike the shaper and the filter.
        loop.prepare (hostRate);
        loop.setAmount (feedback);
        loop.setTone (tone);
    }

    float process (float x)
    {
        // Pre-chain feedback: the last captured output is added to the input, so it passes through
        // drive and filter again.
        if (! feedbackAfterFilter)
            x += loop.fedBack();
        auto drive = [this] (float v) { return v + driveMix * (wetGain * shaper.process (v) - v); };
        auto filt = [this] (float v) { return v + filterAmount * (filter.process (v) - v); };
        float y = driveAfterFilter ? drive (filt (x)) : filt (drive (x));
        if (feedbackAfterFilter)
            y += loop.fedBack();
        // The capture comes after fedBack has been read, so each output comes back only on the
        // next sample.
        loop.capture (y);
        return y;
    }
};

// A naive saw that starts at -amplitude and rises to just under amplitude; subtracting the floor
// after each step keeps the phase in 0..1.
std::vector<float> sawWave (int n, double hz, double sampleRate, float amplitude)
{
    std::vector<float> out ((size_t) n);
    double phase = 0.0;
    for (auto& v : out)
    {
        v = amplitude * (float) (2.0 * phase - 1.0);
        phase += hz / sampleRate;
        phase -= std::floor (phase);
    }
    return out;
}
} // namespace

TEST (FeedbackLoop, PostFilterLoopRecirculatesThirtyFivePercent)
{
    // Identity chain, amount 1, tone 12 kHz: a constant input settles at 1 / (1 - 0.35).
    FeedbackLoop loop;
    loop.prepare (hostRate);
    loop.setAmount (1.0f);
    loop.setTone (12000.0f);
    float y = 0.0f;
    // After 2000 samples the loop has settled, with y = 0.1 / 0.65, about 0.1538, so the ratio
    // checked below is about 1.538.
    for (int i = 0; i < 2000; ++i)
    {
        y = 0.1f + loop.fedBack();
        loop.capture (y);
    }
    EXPECT_NEAR (y / 0.1f, 1.0f / (1.0f - 0.35f), 0.001f);

    // Amounts outside 0..1 are held to the range.
    loop.setAmount (5.0f);
    // amount holds the scaled factor rather than the setting: 1 or more gives 0.35 and anything
    // below 0 gives 0.
    EXPECT_FLOAT_EQ (loop.amount, 0.35f);
    loop.setAmount (-1.0f);
    EXPECT_FLOAT_EQ (loop.amount, 0.0f);
}

TEST (FeedbackLoop, ToneLowpassesTheFedBackSignal)
{
    // Each frequency gets a fresh loop, so no filter state carries over from one measurement to
    // the next.
    auto gainAt = [] (double hz) {
        FeedbackLoop loop;
        loop.prepare (hostRate);
        loop.setAmount (1.0f);
        loop.setTone (500.0f);
        // The tone filter alone: what comes back for a tone, divided by the amount.
        return toneGainDb ([&loop] (float x) { loop.capture (x); return loop.fedBack() / 0.35f; }, hz, voiceRate);
    };
    EXPECT_NEAR (gainAt (50.0), 0.0, 0.1);
    EXPECT_NEAR (gainAt (500.0), -3.0, 0.3);
    EXPECT_LT (gainAt (8000.0), -20.0);
}

TEST (FeedbackLoop, FedBackSignalIsBounded)
{
    // low and high bracket the limiter's output: inputs up to 2 in size pass unchanged, and larger
    // ones are pressed towards a ceiling between 3.9 and 4 of the same sign.
    struct Case { float in; float low; float high; };
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 1.0f }, { -1.5f, -1.5f, -1.5f }, { 2.0f, 2.0f, 2.0f },
        { 3.0f, 2.5f, 3.0f }, { 1.0e3f, 3.9f, 4.0f }, { -1.0e30f, -4.0f, -3.9f },
    };
    for (const auto& c : cases)
    {
        const float y = limitFedBack (c.in);
        EXPECT_GE (y, c.low) << c.in;
        EXPECT_LE (y, c.high) << c.in;
    }
    EXPECT_LT (limitFedBack (2.5f), limitFedBack (2.6f)) << "keeps rising past the knee";
}

TEST (FeedbackLoop, PreDriveLoopWithHighWetGainStaysFinite)
{
    // ScopedNoDenormals makes the CPU flush denormals to zero for the length of this scope.
    juce::ScopedNoDenormals noDenormals;
    // Wet gain 10 dB and full feedback: the loop gain is far above 1, and without a
    // bound the signal passes 10^6 within about 10 ms and then turns to inf and NaN.
    ChainSide side (DriveShaper::soft, 0.0f, 10.0f, false, MultiModelFilter::ladder, 5000.0f, 0.0f, 1.0f, 12000.0f);
    // One second of a 110 Hz saw at the voice rate.
    const auto in = sawWave ((int) voiceRate, 110.0, voiceRate, 0.8f);
    const auto out = runThrough ([&side] (float x) { return side.process (x); }, in);
    const Span s { out.data(), (int) out.size() };
    EXPECT_EQ (countNonFinite (s), 0);
    // A peak under 60 shows the signal is held to a bound, which is more than just staying finite.
    EXPECT_LT (peak (s), 60.0f);
}

TEST (FeedbackLoop, EverySettingOfTheChainStaysFinite)
{
    juce::ScopedNoDenormals noDenormals;
    // 80 ms per setting, which is 7056 samples at the voice rate.
    const auto in = sawWave ((int) (0.08 * voiceRate), 110.0, voiceRate, 1.0f);
    int combinations = 0;
    for (bool driveAfterFilter : { false, true })
        for (bool feedbackAfterFilter : { false, true })
            for (int mode = 0; mode < 3; ++mode)
                for (float driveDb : { 0.0f, 24.0f })
                    for (float driveGainDb : { 0.0f, 10.0f, 24.0f })
                        for (float feedback : { 0.18f, 1.0f })
                            for (int model = 0; model < 4; ++model)
                                for (float cutoff : { 60.0f, 1000.0f, 18000.0f })
                                    for (float reso : { 0.0f, 1.0f })
                                    {
                                        // autoMakeup is on here, so wetGain includes
                                        // driveMakeupGain; the tone stays at 12 kHz for every
                                        // combination.
                                        ChainSide side (mode, driveDb, driveGainDb, true, model, cutoff, reso, feedback, 12000.0f);
                                        side.driveAfterFilter = driveAfterFilter;
                                        side.feedbackAfterFilter = feedbackAfterFilter;
                                        float largest = 0.0f;
                                        for (float x : in)
                                        {
                                            const float y = side.process (x);
                                            // The ASSERT stops the test at the first non-finite
                                            // sample, and its message names the settings that
                                            // produced it.
                                            ASSERT_TRUE (std::isfinite (y))
                                                << "position " << driveAfterFilter << " feedback " << feedbackAfterFilter
                                                << " mode " << mode << " drive " << driveDb << " gain " << driveGainDb
                                                << " fb " << feedback << " model " << model << " cutoff " << cutoff
                                                << " reso " << reso;
                                            largest = std::max (largest, std::abs (y));
                                        }
                                        EXPECT_LT (largest, 1000.0f);
                                        ++combinations;
                                    }
    // 2 * 2 * 3 * 2 * 3 * 2 * 4 * 3 * 2 = 3456, which confirms that every nested loop above ran
    // through all its values.
    EXPECT_EQ (combinations, 2 * 2 * 3 * 2 * 3 * 2 * 4 * 3 * 2);
}

TEST (FeedbackLoop, NonFiniteChainOutputDoesNotStayInTheLoop)
{
    FeedbackLoop loop;
    loop.prepare (hostRate);
    loop.setAmount (1.0f);
    loop.setTone (2500.0f);
    // A finite sample goes in first, so the inf arrives in a loop that is already carrying a
    // signal.
    loop.capture (0.5f);
    loop.capture (std::numeric_limits<float>::infinity());
    EXPECT_TRUE (std::isfinite (loop.fedBack()));
    loop.capture (std::numeric_limits<float>::quiet_NaN());
    loop.capture (0.2f);
    EXPECT_TRUE (std::isfinite (loop.fedBack()));

    // reset clears the loop, so the next fedBack is exactly 0.
    loop.reset();
    EXPECT_EQ (loop.fedBack(), 0.0f);
}

TEST (FeedbackLoop, RunsOnAsFromSilenceAfterANonFiniteOutput)
{
    // Fed back at every sample, as the voice does while the amount is above 0: after a
    // non-finite chain output the loop carries on exactly as a cleared one would.
    const auto makeLoop = [] {
        FeedbackLoop loop;
        loop.prepare (hostRate);
        loop.setAmount (1.0f);
        loop.setTone (2500.0f);
        return loop;
    };
    auto broken = makeLoop();
    auto clear = makeLoop();
    broken.capture (0.7f);
    broken.capture (std::numeric_limits<float>::quiet_NaN());
    // The NaN capture clears the loop outright: nothing of the 0.7 captured before it remains.
    EXPECT_EQ (broken.fedBack(), 0.0f);

    for (int i = 0; i < 200; ++i)
    {
        const float chainOutput = 3.0f * std::sin (0.05f * (float) i);
        broken.capture (chainOutput);
        clear.capture (chainOutput);
        // Equality at each of the 200 samples shows the loop cleared by the NaN runs bit for bit
        // like a fresh one.
        ASSERT_EQ (broken.fedBack(), clear.fedBack()) << i;
    }
    // Confirms the comparison above was not made between two silent loops.
    EXPECT_NE (clear.fedBack(), 0.0f);
}
