#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/voice/DiodeStepTable.h"
#include "engine/voice/DriveShaper.h"
#include "support/Analysis.h"
#include "support/FilterMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace brennix::engine;

using namespace brennix::test;

namespace
{
constexpr double rate = 88200.0;

float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }

DriveShaper makeShaper (int mode, float driveDb)
{
    DriveShaper s;
    s.prepare (rate);
    s.snapMode (mode);
    s.setGain (dbToGain (driveDb));
    return s;
}
} // namespace

TEST (DriveShaper, ZeroDbIsBitTransparentInEveryMode)
{
    juce::Random random (7);
    std::vector<float> input (4000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.9f * std::sin (0.05f * (float) i) + 0.3f * (random.nextFloat() - 0.5f);

    for (int mode = 0; mode < 3; ++mode)
    {
        auto s = makeShaper (mode, 0.0f);
        for (size_t i = 0; i < input.size(); ++i)
        {
            if (i == 1000)
                s.setMode ((mode + 1) % 3); // a mode blend at 0 dB changes nothing either
            ASSERT_EQ (s.process (input[i]), input[i]) << "mode " << mode << " sample " << i;
        }
    }
}

TEST (DriveShaper, SoftAt24DbHasUnitySmallSignalGain)
{
    auto s = makeShaper (DriveShaper::soft, 24.0f);
    EXPECT_NEAR (toneGainDb ([&s] (float x) { return s.process (x); }, 1000.0, rate, 0.001f), 0.0, 0.05);
}

TEST (DriveShaper, SoftAt24DbCompressesFullScaleTowardOneOverGain)
{
    auto s = makeShaper (DriveShaper::soft, 24.0f);
    const auto out = runThrough ([&s] (float x) { return s.process (x); }, sineWave ((int) rate / 10, 200.0, rate, 1.0f));
    const float oneOverGain = 1.0f / dbToGain (24.0f);
    EXPECT_NEAR (peak ({ out.data(), (int) out.size() }), oneOverGain, 0.02f * oneOverGain);
}

TEST (DriveShaper, FoldAt6DbFoldsAtGainOf697)
{
    // A slow ramp from 0 to 1: the folded output first crosses zero again where
    // G x = pi.
    auto s = makeShaper (DriveShaper::fold, 6.0f);
    const int n = 88200;
    float previous = 0.0f;
    double crossing = -1.0;
    for (int i = 1; i <= n && crossing < 0.0; ++i)
    {
        const float x = (float) i / n;
        const float y = s.process (x);
        if (i > 10 && previous > 0.0f && y <= 0.0f)
            crossing = x;
        previous = y;
    }
    ASSERT_GT (crossing, 0.0);
    EXPECT_NEAR (juce::MathConstants<double>::pi / crossing, 6.97, 0.02);
}

TEST (DriveShaper, DiodeCurveIsTheLopsidedTwoStepCurve)
{
    struct Case { const char* name; float x; float gainDb; float expected; float tolerance; };
    const Case cases[] = {
        { "top at 0 dB", 1.0f, 0.0f, 0.806f, 0.002f },
        { "bottom at 0 dB", -1.0f, 0.0f, -0.806f, 0.002f },
        { "centre at 0 dB sits below zero", 0.0f, 0.0f, -0.007f, 0.001f },
        { "top at 24 dB", 1.0f, 24.0f, 0.894f, 0.002f },
        { "bottom at 24 dB", -1.0f, 24.0f, -0.894f, 0.002f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (driveDiodeCurve (c.x, dbToGain (c.gainDb)), c.expected, c.tolerance) << c.name;

    // The engine's shaper runs exactly this curve once the drive is above 0 dB.
    auto s = makeShaper (DriveShaper::diode, 9.0f);
    for (float x : { -0.8f, -0.1f, 0.0f, 0.05f, 0.6f })
        EXPECT_EQ (s.process (x), driveDiodeCurve (x, dbToGain (9.0f))) << x;
}

TEST (DriveShaper, DiodeCurveMatchesTheLibraryExpOverInputsAndGains)
{
    // The same two Newton steps with the library's expf: the fast exp may move the
    // curve by no more than 1e-6 anywhere the engine drives it.
    const auto reference = [] (float x, float gain) {
        const float u = 0.5f * gain * x;
        float y = u;
        for (int step = 0; step < 2; ++step)
        {
            const float e = std::exp (std::clamp (38.461536f * y, -30.0f, 30.0f));
            y = y - (0.1f * (e - 0.7f / e) + (y - u)) / (3.8461537f * (e + 0.7f / e) + 1.0f);
        }
        return 0.9f * 2.0f / std::max (gain, 1.0f) * y;
    };

    double worst = 0.0;
    for (float gain : { 1.0f, 1.2f, 2.0f, 4.0f, 7.3f, 15.85f })
        for (float x = -4.0f; x <= 4.0f; x += 0.000113f)
            worst = std::max (worst, (double) std::abs (driveDiodeCurve (x, gain) - reference (x, gain)));
    EXPECT_LT (worst, 1.0e-6);
}

TEST (DriveShaper, DiodeStepTableHoldsItsBoundAgainstDoubleNewtonSteps)
{
    // The two steps worked in double with the library's exp, from the same float start.
    const auto reference = [] (float start) {
        const double u = start;
        double y = u;
        for (int step = 0; step < 2; ++step)
        {
            const double e = std::exp (std::clamp ((double) 38.461536f * y, -30.0, 30.0));
            y = y - ((double) 0.1f * (e - (double) 0.7f / e) + (y - u)) / ((double) 3.8461537f * (e + (double) 0.7f / e) + 1.0);
        }
        return y;
    };

    // Densely across the table and its ends; beyond them the result is the start
    // less a constant, checked out to the largest starts the drive reaches. The float
    // rounding of the result itself is allowed on top of the table's 2e-8.
    double worst = 0.0;
    for (double u = -40.0; u <= 40.0; u += (std::abs (u) < 0.7 ? 1.3e-6 : 1.7e-3))
    {
        const float start = (float) u;
        const double exact = reference (start);
        const double step = std::nextafter ((float) std::abs (exact), 1.0e9f) - (float) std::abs (exact);
        worst = std::max (worst, std::abs ((double) diodeNewtonSteps (start) - exact) - 0.5 * step);
    }
    EXPECT_LT (worst, 2.0e-8);
    EXPECT_TRUE (std::isnan (diodeNewtonSteps (std::numeric_limits<float>::quiet_NaN())));
}

TEST (DriveShaper, SoftAntiAliasingLowersFoldedHarmonics)
{
    // A 7 kHz full-scale tone at 24 dB: its 13th harmonic (91 kHz) folds to 2.8 kHz.
    const auto in = sineWave ((int) rate / 2, 7000.0, rate, 1.0f);
    auto s = makeShaper (DriveShaper::soft, 24.0f);
    const auto smooth = runThrough ([&s] (float x) { return s.process (x); }, in);
    const auto naive = runThrough ([] (float x) { return driveSoftCurve (x, dbToGain (24.0f)); }, in);

    const double aliasSmooth = amplitudeAt ({ smooth.data(), (int) smooth.size() }, rate, 2800.0);
    const double aliasNaive = amplitudeAt ({ naive.data(), (int) naive.size() }, rate, 2800.0);
    EXPECT_LT (20.0 * std::log10 (aliasSmooth / aliasNaive), -6.0);
}

TEST (DriveShaper, SoftShaperMatchesTheLibraryAntiderivativeOverPairsAndGains)
{
    // The anti-aliased soft curve with ln cosh and tanh from the library in double: the
    // shaper's approximations must stay within 1e-6 of it for every pair of successive
    // inputs, the closest ones its difference quotient takes (0.001 / g) included.
    const auto reference = [] (double w, double u, double g) {
        const auto logCosh = [] (double v) {
            const double a = std::abs (v);
            return std::log ((std::exp (-2.0 * a) + 1.0) * 0.5) + a;
        };
        const double gu = g * u, gw = g * w;
        if (std::abs (gu - gw) < 0.001)
            return std::tanh (gu) / g;
        return (logCosh (gu) - logCosh (gw)) / (g * (gu - gw));
    };

    double worst = 0.0;
    for (float gain : { 1.0001f, 1.01f, 1.3f, 2.0f, 4.0f, 7.3f, 15.85f })
        for (float w = -3.0f; w <= 3.0f; w += 0.00731f)
            for (float stepTimesGain : { 0.0002f, 0.00099f, 0.00101f, 0.0013f, 0.004f, 0.02f, 0.15f, 1.0f, 4.0f })
                for (float sign : { -1.0f, 1.0f })
                {
                    const float u = w + sign * stepTimesGain / gain;
                    DriveShaper s;
                    s.prepare (rate);
                    s.snapMode (DriveShaper::soft);
                    s.setGain (gain);
                    s.process (w); // takes the path that reuses w's antiderivative
                    const double y = s.process (u);
                    worst = std::max (worst, std::abs (y - reference ((double) w, (double) u, (double) gain)));
                }
    EXPECT_LT (worst, 1.0e-6);
}

TEST (DriveShaper, FoldShaperMatchesTheExactAntiderivativeOverPairsAndGains)
{
    // The anti-aliased fold with the cosines in long double: the shaper's float sines
    // must stay within 1e-6 of it for every pair of successive inputs, from steps just
    // past the direct branch (0.0001) to whole folds, on both sides of a step of pi
    // (where the quotient stops dividing), at gains up to 24 dB (G = 90).
    const auto reference = [] (double w, double u, double g) {
        const long double G = ((long double) g - 1.0L) * 6.0L + 1.0L;
        const long double gu = G * (long double) u, gw = G * (long double) w;
        const double uArg = (double) (((double) g - 1.0) * 6.0 + 1.0) * u;
        const double wArg = (double) (((double) g - 1.0) * 6.0 + 1.0) * w;
        if (std::abs (uArg - wArg) < 0.0001)
            return 0.7 * std::sin (uArg);
        return (double) (0.7L * (std::cos (gw) - std::cos (gu)) / (gu - gw));
    };

    double worst = 0.0;
    for (float gain : { 1.0001f, 1.01f, 1.3f, 2.0f, 4.0f, 7.3f, 15.85f })
    {
        const float G = (gain - 1.0f) * 6.0f + 1.0f;
        for (float w = -3.0f; w <= 3.0f; w += 0.00731f)
            for (float stepTimesGain : { 0.00005f, 0.0000999f, 0.000101f, 0.00013f, 0.001f, 0.02f, 0.15f, 1.0f, 3.14f, 3.15f, 4.0f, 30.0f })
                for (float sign : { -1.0f, 1.0f })
                {
                    const float u = w + sign * stepTimesGain / G;
                    DriveShaper s;
                    s.prepare (rate);
                    s.snapMode (DriveShaper::fold);
                    s.setGain (gain);
                    s.process (w);
                    const double y = s.process (u);
                    worst = std::max (worst, std::abs (y - reference ((double) w, (double) u, (double) gain)));
                }
    }
    EXPECT_LT (worst, 1.0e-6);
}

TEST (DriveShaper, ModeChangeBlendsOverFiveMillisecondsWithoutAStep)
{
    const int n = (int) (0.2 * rate);
    const int switchAt = n / 2 + 100; // near a crest of the 220 Hz tone
    const auto in = sineWave (n, 220.0, rate, 0.8f);

    auto stepRatio = [&] (bool blend, int& blendLength) {
        auto s = makeShaper (DriveShaper::soft, 12.0f);
        std::vector<float> out ((size_t) n);
        blendLength = 0;
        for (int i = 0; i < n; ++i)
        {
            if (i == switchAt)
            {
                if (blend)
                    s.setMode (DriveShaper::diode);
                else
                    s.snapMode (DriveShaper::diode);
            }
            if (i > switchAt && s.crossfadeCountdown > 0)
                ++blendLength;
            out[(size_t) i] = s.process (in[(size_t) i]);
        }
        const int settled = switchAt + 441 + 500;
        const float own = std::max (largestStep (out, switchAt - 2000, switchAt), largestStep (out, settled, n));
        return largestStep (out, switchAt, settled) / own;
    };

    int length = 0;
    EXPECT_LT (stepRatio (true, length), 1.5f);
    EXPECT_EQ (length, 440) << "the blend takes 5 ms at 88.2 kHz";
    // Near the crest the two curves differ widely, so a cut between them jumps.
    EXPECT_GT (stepRatio (false, length), 1.5f);
}

TEST (DriveShaper, MakeupFollowsTheModeAndIgnoresTinyAmounts)
{
    struct Case { const char* name; int mode; float driveDb; float expectedDb; };
    const Case cases[] = {
        { "soft at 24 dB adds 12 dB", DriveShaper::soft, 24.0f, 12.0f },
        { "diode at 24 dB", DriveShaper::diode, 24.0f, 13.2f },
        { "fold at 24 dB", DriveShaper::fold, 24.0f, 9.6f },
        { "0.005 dB gets none", DriveShaper::soft, 0.005f, 0.0f },
        { "a negative amount gets none", DriveShaper::soft, -6.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (20.0f * std::log10 (driveMakeupGain (c.mode, c.driveDb)), c.expectedDb, 0.01f) << c.name;
}

TEST (DriveShaper, FoldHoldsItsBoundForLargeArgumentsWithSmallSteps)
{
    // Far past full scale (arguments up to 9e7) a step within pi still gives the
    // antiderivative quotient; steps are whole float spacings of the input, so that
    // each pair is a real step past the direct branch.
    double worst = 0.0;
    int fastSteps = 0;
    for (float db : { 6.0f, 24.0f })
    {
        const double g = dbToGain (db);
        const long double G = ((long double) g - 1.0L) * 6.0L + 1.0L;
        for (float w : { 2000.0f, -31000.0f, 1.0e6f, -1.0e6f })
            for (int spacings : { 1, 2, 5, 40 })
            {
                float u = w;
                for (int k = 0; k < spacings; ++k)
                    u = std::nextafter (u, 1.0e30f);
                const long double gu = G * (long double) u, gw = G * (long double) w;
                if (std::abs (gu - gw) < 0.0001L)
                    continue;
                fastSteps += std::abs (gu - gw) < 3.14L ? 1 : 0;
                auto s = makeShaper (DriveShaper::fold, db);
                s.process (w);
                const double y = s.process (u);
                worst = std::max (worst, std::abs (y - (double) (0.7L * (std::cos (gw) - std::cos (gu)) / (gu - gw))));
            }
    }
    EXPECT_LT (worst, 1.0e-6);
    EXPECT_GE (fastSteps, 8);

    auto s = makeShaper (DriveShaper::fold, 24.0f);
    for (float x : { 3.0e30f, 3.0e30f, -3.0e38f, -3.0e38f })
        ASSERT_TRUE (std::isfinite (s.process (x))) << x;
}

TEST (DriveShaper, HugeAndNonFiniteInputsDoNotPoisonAfterReset)
{
    for (int mode = 0; mode < 3; ++mode)
        for (float db : { 0.5f, 12.0f, 24.0f })
        {
            auto s = makeShaper (mode, db);
            for (float x : { 1.0e6f, -1.0e6f, 3.0e30f, -3.0e30f, 0.0f, 1.0e-30f })
                ASSERT_TRUE (std::isfinite (s.process (x))) << mode << " " << db << " " << x;

            s.process (std::numeric_limits<float>::quiet_NaN());
            s.reset();
            for (float x : { 0.3f, -0.2f, 0.1f })
                ASSERT_TRUE (std::isfinite (s.process (x))) << mode << " " << db << " after reset";
        }
}

TEST (DriveShaper, ANanInputLeavesTheAntiAliasedModesWithTheNextSample)
{
    // The step from a NaN input to a finite one is NaN: the soft and fold calls then
    // take the curve of the new input, so one NaN input gives one NaN output.
    for (int mode : { (int) DriveShaper::soft, (int) DriveShaper::fold })
    {
        auto s = makeShaper (mode, 12.0f);
        s.process (0.2f);
        EXPECT_TRUE (std::isnan (s.process (std::numeric_limits<float>::quiet_NaN()))) << "mode " << mode;
        const float next = s.process (0.3f);
        EXPECT_TRUE (std::isfinite (next)) << "mode " << mode;
        EXPECT_EQ (next, s.shape (mode, 0.3f, 0.3f)) << "mode " << mode << ": the curve itself";
        EXPECT_TRUE (std::isfinite (s.process (0.25f))) << "mode " << mode;
    }
}

TEST (DriveShaper, DisplayCurvesMatchTheDrawnShapes)
{
    for (float x : { -1.0f, -0.4f, 0.0f, 0.7f, 1.0f })
    {
        EXPECT_FLOAT_EQ (driveDisplayCurve (DriveShaper::soft, x, 1.0f), x) << "soft at 0 dB is the diagonal";
        EXPECT_NEAR (driveDisplayCurve (DriveShaper::fold, x, 1.0f), 0.7f * std::sin (x), 1.0e-6f) << "fold at 0 dB";
    }
    EXPECT_FLOAT_EQ (driveDisplayCurve (DriveShaper::soft, 1.0f, dbToGain (24.0f)), 1.0f);
    EXPECT_NEAR (driveDisplayCurve (DriveShaper::diode, 1.0f, 1.0f), 0.806f, 0.002f);
    EXPECT_EQ (driveDisplayCurve (7, 0.5f, 4.0f), driveDisplayCurve (DriveShaper::fold, 0.5f, 4.0f)) << "modes clamp to 0..2";
}

TEST (DriveShaper, ProcessFollowsEveryGainModeAndResetChange)
{
    // The shaper picks its sample call and keeps its previous antiderivative when the
    // gain, mode or blend changes; every sample must still be the plain definition: the
    // curve of the mode after the previous input, blended while a mode change runs.
    juce::Random random (31);
    DriveShaper s;
    s.prepare (rate);
    s.snapMode (DriveShaper::soft);
    s.setGain (dbToGain (9.0f));

    DriveShaper plain = s; // only its shape () is used, with its own gain and modes
    int checked = 0;
    float x = 0.0f;

    for (int i = 0; i < 60000; ++i)
    {
        const int event = random.nextInt (400);
        if (event == 0)
            s.setMode (random.nextInt (4)); // 3 is a mode that passes its input
        else if (event == 1)
            s.snapMode (random.nextInt (3));
        else if (event == 2)
            s.setGain (random.nextBool() ? 1.0f : dbToGain (24.0f * random.nextFloat()));
        else if (event == 3)
            s.reset();
        else if (event == 4 && s.passesThrough())
            s.previousInput = random.nextFloat() - 0.5f; // as the engine's bypass does

        // Slow stretches take the close-inputs branch, jumps the difference quotient.
        x = random.nextInt (50) == 0 ? 2.0f * random.nextFloat() - 1.0f
                                     : x + 0.0004f * (random.nextFloat() - 0.5f);

        plain.gain = s.gain;
        const float w = s.lastInput();
        float expected;
        if (s.crossfadeCountdown > 0 && s.gain > DriveShaper::bypassGain)
        {
            const double theta = (1.0 - (double) s.crossfadeCountdown / s.crossfadeLength) * juce::MathConstants<double>::halfPi;
            expected = (float) (std::cos (theta) * plain.shape (s.previousMode, x, w) + std::sin (theta) * plain.shape (s.mode, x, w));
        }
        else
        {
            expected = plain.shape (s.mode, x, w);
        }

        ASSERT_EQ (s.process (x), expected) << "sample " << i << " mode " << s.mode << " gain " << s.gain;
        ASSERT_EQ (s.lastInput(), x);
        ASSERT_EQ (s.passesThrough(), s.crossfadeCountdown <= 0 && s.gain <= DriveShaper::bypassGain) << "sample " << i;
        ++checked;
    }
    EXPECT_EQ (checked, 60000);
}
