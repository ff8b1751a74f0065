#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/voice/MultiModelFilter.h"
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
constexpr double rate = 88200.0; // the voice runs at twice 44.1 kHz

MultiModelFilter makeFilter (int model, float cutoff, float resonance)
{
    MultiModelFilter f;
    f.prepare (rate);
    f.snapModel (model);
    f.setCutoff (cutoff);
    f.setResonance (resonance);
    return f;
}

double toneGain (MultiModelFilter f, double hz, float amplitude = 0.001f)
{
    return toneGainDb ([&f] (float x) { return f.process (x); }, hz, rate, amplitude);
}

std::vector<float> impulseResponse (MultiModelFilter& f, int length = 1 << 16, float height = 1.0e-3f)
{
    std::vector<float> h ((size_t) length);
    for (int i = 0; i < length; ++i)
        h[(size_t) i] = f.process (i == 0 ? height : 0.0f) / height;
    return h;
}
} // namespace

TEST (MultiModelFilter, LadderAtResonanceZeroIsFourPoleLowpass)
{
    juce::ScopedNoDenormals noDenormals;
    struct Case { const char* name; double ratio; double expectedDb; double tolerance; };
    const Case cases[] = {
        { "at the cutoff", 1.0, -12.04, 0.1 },
        { "an octave below", 0.5, -3.9, 0.15 },
        { "an octave above", 2.0, -28.0, 0.2 },
        { "far below", 0.05, 0.0, 0.05 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (toneGain (makeFilter (MultiModelFilter::ladder, 1000.0f, 0.0f), 1000.0 * c.ratio), c.expectedDb, c.tolerance)
            << c.name;
}

TEST (MultiModelFilter, LowpassModelsHaveTheirDcGainAndFall24DbPerOctave)
{
    juce::ScopedNoDenormals noDenormals;
    struct Case { const char* name; int model; float dcGain; };
    const Case cases[] = {
        { "ladder", MultiModelFilter::ladder, 1.0f },
        { "diode", MultiModelFilter::diode, 0.38f },
        { "state", MultiModelFilter::state, 0.85f },
    };
    for (const auto& c : cases)
    {
        auto f = makeFilter (c.model, 2000.0f, 0.0f);
        float y = 0.0f;
        for (int i = 0; i < (int) rate; ++i)
            y = f.process (0.5f);
        EXPECT_NEAR (y / 0.5f, c.dcGain, 0.003f) << c.name << ": DC gain";

        const double twoOctaves = toneGain (makeFilter (c.model, 1000.0f, 0.0f), 4000.0);
        const double threeOctaves = toneGain (makeFilter (c.model, 1000.0f, 0.0f), 8000.0);
        EXPECT_NEAR (threeOctaves - twoOctaves, -24.0, 0.5) << c.name << ": slope above the cutoff";
    }
}

TEST (MultiModelFilter, ResonanceRaisesTheCutoffRegion)
{
    juce::ScopedNoDenormals noDenormals;
    for (int model : { (int) MultiModelFilter::ladder, (int) MultiModelFilter::diode })
    {
        const double flat = toneGain (makeFilter (model, 1000.0f, 0.0f), 1000.0);
        const double resonant = toneGain (makeFilter (model, 1000.0f, 0.9f), 1000.0);
        EXPECT_GT (resonant - flat, 12.0) << "model " << model;
    }
}

TEST (MultiModelFilter, LowpassModelsFollowTheSerialStagesInDouble)
{
    // The textbook form of the three low-passes: four zero-delay stages run one after
    // the other, in double with the library tanh. The filter evaluates the same
    // equations in another order and with a bounded tanh; a wrong power of the stage
    // gain or state term would show at once, while float rounding and the tanh's
    // 5e-7 stay within 1e-5 even at high resonance, with the cutoff moving every
    // sample.
    struct Reference
    {
        double s[4] = {};
        double diodeLow = 0.0;

        double stages (double v, double G)
        {
            for (auto& st : s)
            {
                const double u = (v - st) * G;
                const double y = u + st;
                st = y + u;
                v = y;
            }
            return v;
        }

        double run (int model, double x, double g, double r, double diodeCoefficient)
        {
            const double G = g / (1.0 + g);
            const double S = (G * G * G * s[0] + G * G * s[1] + G * s[2] + s[3]) / (1.0 + g);
            if (model == MultiModelFilter::ladder)
            {
                const double k = 3.95 * r;
                return stages ((0.5 * k + 1.0) * x - k * std::tanh (S), G);
            }
            if (model == MultiModelFilter::diode)
            {
                const double k = 4.2 * r;
                const double fb = S >= 0.0 ? k * std::tanh (S) : k * 0.85 * std::tanh (S / 0.85);
                const double y4 = stages (x - fb, G);
                diodeLow += (y4 - diodeLow) * diodeCoefficient;
                return (y4 - 0.6 * diodeLow) * 0.95;
            }
            return 0.85 * stages (x - 0.95 * r * std::tanh (s[3]), G);
        }
    };

    for (int model : { MultiModelFilter::ladder, MultiModelFilter::diode, MultiModelFilter::state })
        for (float resonance : { 0.0f, 0.6f, 0.97f })
        {
            auto f = makeFilter (model, 800.0f, resonance);
            Reference reference;
            const double diodeCoefficient = 2.0 * juce::MathConstants<double>::pi * 30.0 / rate;
            double worst = 0.0;
            for (int i = 0; i < 40000; ++i)
            {
                const float cutoff = 300.0f + 4000.0f * (float) (0.5 + 0.5 * std::sin (i * 0.0003));
                f.setCutoff (cutoff);
                const double g = std::tan (juce::MathConstants<double>::pi * (double) f.cutoffHz / rate);
                const float x = 0.8f * (2.0f * (float) ((i * 0.0051) - std::floor (i * 0.0051)) - 1.0f);
                const double expected = reference.run (model, x, g, resonance, diodeCoefficient);
                worst = std::max (worst, std::abs (f.process (x) - expected));
            }
            EXPECT_LT (worst, 1.0e-5) << "model " << model << " resonance " << resonance;
        }
}

// The stages' tangent is worked out in float; it must stay within 2e-6 of tan in
// double at every rate, from the lowest cutoff up to the top clamp where tan is steep.
TEST (MultiModelFilter, CutoffTangentStaysWithinItsStatedError)
{
    for (double sr : { 44100.0, 88200.0, 96000.0, 192000.0 })
    {
        MultiModelFilter f;
        f.prepare (sr);
        double worst = 0.0;
        for (double hz = 19.0; hz < 0.46 * sr; hz *= 1.0003)
        {
            f.setCutoff ((float) hz);
            const double exact = std::tan (juce::MathConstants<double>::pi * (double) f.cutoffHz / sr);
            worst = std::max (worst, std::abs (f.cutoffTangent() / exact - 1.0));
        }
        EXPECT_LT (worst, 2.0e-6) << sr;
    }
}

TEST (MultiModelFilter, PhaseModelAtMixOneIsAllpass)
{
    juce::ScopedNoDenormals noDenormals;
    auto f = makeFilter (MultiModelFilter::phase, 1000.0f, 0.0f);
    f.setPhaseMix (1.0f);
    f.setPhaseNotch (1.0f);
    const auto h = impulseResponse (f);
    for (double hz : { 20.0, 100.0, 400.0, 700.0, 1000.0, 1500.0, 3000.0, 8000.0, 20000.0 })
        EXPECT_NEAR (impulseResponseDb (h, hz, rate), 0.0, 0.1) << hz << " Hz";
}

TEST (MultiModelFilter, PhaseModelNotchFollowsTheOctaveShift)
{
    juce::ScopedNoDenormals noDenormals;
    auto deepestNotch = [] (float shift, double& depthDb) {
        auto f = makeFilter (MultiModelFilter::phase, 1000.0f, 0.0f);
        f.setPhaseMix (0.5f);
        f.setPhaseNotch (1.0f);
        f.setOctaveShift (shift);
        const auto h = impulseResponse (f);
        double bestHz = 0.0;
        depthDb = 1.0e9;
        for (double hz = 100.0; hz < 10000.0; hz *= 1.005)
        {
            const double db = impulseResponseDb (h, hz, rate);
            if (db < depthDb)
            {
                depthDb = db;
                bestHz = hz;
            }
        }
        return bestHz;
    };

    double depthCentre = 0.0, depthLeft = 0.0, depthRight = 0.0;
    const double centre = deepestNotch (0.0f, depthCentre);
    const double left = deepestNotch (-1.0f, depthLeft);
    const double right = deepestNotch (1.0f, depthRight);
    EXPECT_LT (depthCentre, -30.0);
    EXPECT_LT (depthLeft, -30.0);
    EXPECT_LT (depthRight, -30.0);
    EXPECT_NEAR (left / centre, 0.5, 0.03) << "one octave down";
    EXPECT_NEAR (right / centre, 2.0, 0.12) << "one octave up";
}

TEST (MultiModelFilter, ModelChangeBlendsWithoutAStep)
{
    juce::ScopedNoDenormals noDenormals;
    const int n = (int) (0.3 * rate);
    const int switchAt = (int) (0.15 * rate);
    const auto input = sineWave (n, 220.0, rate, 0.5f);

    // Largest step around the switch relative to the signal's own steps before and after.
    auto stepRatio = [&] (int from, int to, bool blend) {
        auto f = makeFilter (from, 2000.0f, 0.3f);
        std::vector<float> out ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            if (i == switchAt)
            {
                if (blend)
                    f.setModel (to);
                else
                    f.snapModel (to);
            }
            out[(size_t) i] = f.process (input[(size_t) i]);
        }
        const int settled = switchAt + 441 + 2000;
        const float own = std::max (largestStep (out, switchAt - 4000, switchAt), largestStep (out, settled, n));
        return largestStep (out, switchAt, settled) / own;
    };

    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to)
        {
            if (from == to)
                continue;
            // Equal-power weights may lift two alike signals by up to 3 dB (a factor
            // 1.41), which is no step; a cut between the models is.
            EXPECT_LT (stepRatio (from, to, true), 1.5f) << from << " to " << to;
            EXPECT_GT (stepRatio (from, to, false), 3.0f) << from << " to " << to << ": a cut is audible here";
        }
}

TEST (MultiModelFilter, StaysFiniteAndBoundedAtExtremes)
{
    juce::ScopedNoDenormals noDenormals;
    for (double sr : { 88200.0, 192000.0 })
        for (int model = 0; model < 4; ++model)
            for (float cutoff : { 20.0f, 200.0f, 2000.0f, 20000.0f, 1.0e6f })
                for (float reso : { 0.0f, 0.5f, 1.0f })
                {
                    MultiModelFilter f;
                    f.prepare (sr);
                    f.snapModel (model);
                    f.setCutoff (cutoff);
                    f.setResonance (reso);
                    const auto in = sineWave ((int) (0.1 * sr), 110.0, sr, 8.0f);
                    const auto out = runThrough ([&f] (float x) { return f.process (x); }, in);
                    const Span s { out.data(), (int) out.size() };
                    ASSERT_EQ (countNonFinite (s), 0) << model << " " << cutoff << " " << reso;
                    EXPECT_LT (peak (s), 100.0f) << model << " " << cutoff << " " << reso;
                }
}

TEST (MultiModelFilter, ResetClearsANonFiniteState)
{
    juce::ScopedNoDenormals noDenormals;
    for (int model = 0; model < 4; ++model)
    {
        auto f = makeFilter (model, 1000.0f, 0.5f);
        f.process (std::numeric_limits<float>::quiet_NaN());
        EXPECT_FALSE (std::isfinite (f.process (0.1f))) << model << ": the fault persists without a reset";
        f.reset();
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE (std::isfinite (f.process (0.1f))) << model;
    }
}

TEST (MultiModelFilter, PhaseCoefficientsWorkedOutLateMatchEager)
{
    juce::ScopedNoDenormals noDenormals;
    // One filter moves its cutoff while another model runs and only then turns to the
    // phase model; the other is in the phase model throughout. Same output, bit for bit.
    MultiModelFilter late;
    late.prepare (rate);
    late.snapModel (MultiModelFilter::ladder);
    late.setCutoff (500.0f);
    late.setOctaveShift (0.5f);
    late.process (0.0f);
    late.setCutoff (1234.5f);
    late.snapModel (MultiModelFilter::phase);
    late.reset();

    auto eager = makeFilter (MultiModelFilter::phase, 1234.5f, 0.0f);
    eager.setOctaveShift (0.5f);

    const auto in = sineWave (2000, 700.0, rate, 0.5f);
    for (float x : in)
        ASSERT_EQ (late.process (x), eager.process (x));
}

// The six stage coefficients against the cascade's definition in double: stages spread
// geometrically from half to twice the shifted cutoff, each clamped to 20 Hz .. 0.45 of
// the rate. The float path may put each stage's frequency 2e-6 relative off, beyond half
// a float step of the coefficient (da/dw = -(1 + a^2) turns one into the other).
TEST (MultiModelFilter, PhaseCoefficientsFollowTheStageSpreadInDouble)
{
    const double pi = 3.14159265358979323846;
    double worstExcess = 0.0;
    for (double sr : { 44100.0, 88200.0, 96000.0, 192000.0 })
    {
        for (float shift : { -1.0f, -0.37f, 0.0f, 0.5f, 1.0f })
        {
            AllpassCascade cascade;
            cascade.sampleRate = sr;
            cascade.octaveShift = shift;
            for (double fc = 20.0; fc <= 0.45 * sr; fc *= 1.003)
            {
                cascade.cutoff = (float) fc;
                cascade.updateCoefficients();
                const double m = std::pow (2.0, (double) shift);
                const double low = 0.5 * cascade.cutoff * m;
                const double ratio = std::pow (2.0 * cascade.cutoff * m / std::max (1.0, low), 1.0 / 5.0);
                for (int i = 0; i < AllpassCascade::numStages; ++i)
                {
                    const double w = pi * std::clamp (std::pow (ratio, i) * low, 20.0, 0.45 * sr) / sr;
                    const double t = std::tan (w);
                    const double exact = (1.0 - t) / (1.0 + t);
                    const float r = std::abs ((float) exact);
                    const double halfStep = 0.5 * ((double) std::nextafter (r, 2.0f) - (double) r);
                    const double excess = (std::abs (cascade.coefficient (i) - exact) - halfStep) / (w * (1.0 + exact * exact));
                    worstExcess = std::max (worstExcess, excess);
                }
            }
        }
    }
    EXPECT_LT (worstExcess, 2.0e-6);
}

TEST (MultiModelFilter, DisplayResponseKeepsEachModelsCharacter)
{
    for (int model = 0; model < 3; ++model)
    {
        EXPECT_NEAR (filterDisplayResponseDb (model, 100.0f, 1000.0f, 0.0f), 0.0f, 0.01f) << model;
        EXPECT_NEAR (filterDisplayResponseDb (model, 4000.0f, 1000.0f, 0.0f)
                         - filterDisplayResponseDb (model, 2000.0f, 1000.0f, 0.0f), -24.0f, 0.5f) << model;
        EXPECT_GT (filterDisplayResponseDb (model, 1000.0f, 1000.0f, 1.0f), 6.0f) << model << ": resonant peak";
    }
    // The phase picture: three notches (half, once and twice the cutoff), flat far from
    // them; at resonance 0 they merge but still cut at the cutoff.
    EXPECT_LT (filterDisplayResponseDb (MultiModelFilter::phase, 1000.0f, 1000.0f, 0.0f), -2.0f);
    auto phaseDb = [] (float hz) { return filterDisplayResponseDb (MultiModelFilter::phase, hz, 1000.0f, 1.0f); };
    for (float notchHz : { 500.0f, 1000.0f, 2000.0f })
    {
        EXPECT_LT (phaseDb (notchHz), phaseDb (notchHz * 0.8f)) << notchHz;
        EXPECT_LT (phaseDb (notchHz), phaseDb (notchHz * 1.25f)) << notchHz;
        EXPECT_LT (phaseDb (notchHz), -2.0f) << notchHz;
    }
    EXPECT_NEAR (phaseDb (20000.0f), 0.0f, 0.01f);
}

namespace
{
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

// Without resonance the low-pass models skip the feedback's tanh. A resonance so small
// that its feedback term rounds away in every sum takes the full path: the two must
// give the same samples bit for bit.
TEST (MultiModelFilter, NoResonanceShortcutMatchesTheFullFeedbackPath)
{
    juce::ScopedNoDenormals noDenormals;

    for (const int model : { MultiModelFilter::ladder, MultiModelFilter::diode, MultiModelFilter::state })
    {
        SCOPED_TRACE (model);
        MultiModelFilter shortcut, full;

        for (auto* f : { &shortcut, &full })
        {
            f->prepare (96000.0);
            f->snapModel (model);
            f->setCutoff (900.0f);
        }

        shortcut.setResonance (0.0f);
        full.setResonance (1.0e-30f);

        int mismatches = 0;

        for (int i = 0; i < 20000; ++i)
        {
            // Loud enough to drive the states past the tanh's knee; never exactly zero.
            const float x = 3.0f * std::sin (0.013f * (float) i) + 0.25f;
            mismatches += ! sameBits (shortcut.process (x), full.process (x));
        }

        EXPECT_EQ (mismatches, 0);
    }
}

TEST (MultiModelFilter, CutoffPairSetsBothAsTwoCalls)
{
    juce::ScopedNoDenormals noDenormals;
    // Each model, both sides at the voice rate and (the fallback) at two rates, the
    // cutoff swept past both clamps and held for stretches, the right side's phase
    // cascade shifted or not (the pair then shares the cascade's coefficients), the
    // shift changed part way and a model blend started: the outputs match two separate
    // setCutoff calls bit for bit.
    for (int model = 0; model < 4; ++model)
        for (double rightRate : { rate, 2.0 * rate })
            for (float rightShift : { 0.4f, 0.0f })
            {
                MultiModelFilter pairL, pairR;
                pairL.prepare (rate);
                pairR.prepare (rightRate);
                for (auto* f : { &pairL, &pairR })
                {
                    f->snapModel (model);
                    f->setResonance (0.8f);
                }
                pairR.setOctaveShift (rightShift);
                auto soloL = pairL, soloR = pairR;

                juce::Random random (99);
                for (int i = 0; i < 20000; ++i)
                {
                    if (i == 7000)
                        for (auto* f : { &pairR, &soloR })
                            f->setOctaveShift (0.4f - rightShift);

                    if (i == 12000)
                        for (auto* f : { &pairL, &pairR, &soloL, &soloR })
                            f->setModel ((model + 3) % 4);

                    if (i % 2 == 0 && (i / 1000) % 3 != 1)
                    {
                        const float cutoff = 10.0f + 50000.0f * std::pow ((float) (i % 3000) / 3000.0f, 3.0f);
                        MultiModelFilter::setCutoffPair (pairL, pairR, cutoff);
                        soloL.setCutoff (cutoff);
                        soloR.setCutoff (cutoff);
                    }
                    const float in = 2.0f * random.nextFloat() - 1.0f;
                    ASSERT_TRUE (sameBits (pairL.process (in), soloL.process (in))) << model << " left, sample " << i;
                    ASSERT_TRUE (sameBits (pairR.process (-in), soloR.process (-in)))
                        << model << " right at " << rightRate << " shifted " << rightShift << ", sample " << i;
                }
            }
}

// While only the phase model runs, a moving cutoff leaves the low-pass stages'
// coefficients for later: a change to a low-pass model (a blend or a snap, through the
// pair call too) must bring them up to the last cutoff. Against filters that took that
// cutoff while a low-pass model ran, the output matches bit for bit.
TEST (MultiModelFilter, LowpassCoefficientsWorkedOutLateMatchEager)
{
    juce::ScopedNoDenormals noDenormals;
    const float lastCutoff = 2345.6f;
    const auto in = sineWave (4000, 300.0, rate, 0.7f);

    for (int to : { (int) MultiModelFilter::ladder, (int) MultiModelFilter::diode, (int) MultiModelFilter::state })
        for (bool blend : { true, false })
            for (bool paired : { false, true })
            {
                SCOPED_TRACE (testing::Message() << "to " << to << (blend ? " blend" : " snap") << (paired ? " paired" : ""));
                MultiModelFilter lateL, lateR, eager;
                for (auto* f : { &lateL, &lateR, &eager })
                {
                    f->prepare (rate);
                    f->setResonance (0.7f);
                }
                eager.snapModel (to);
                eager.setCutoff (lastCutoff);
                eager.snapModel (MultiModelFilter::phase);
                lateL.snapModel (MultiModelFilter::phase);
                lateR.snapModel (MultiModelFilter::phase);

                for (int i = 0; i < 500; ++i)
                {
                    const float cutoff = i == 499 ? lastCutoff : 100.0f + 37.0f * (float) i;
                    if (paired)
                        MultiModelFilter::setCutoffPair (lateL, lateR, cutoff);
                    else
                        lateL.setCutoff (cutoff);
                }

                for (auto* f : { &lateL, &lateR, &eager })
                {
                    if (blend)
                        f->setModel (to);
                    else
                        f->snapModel (to);
                }

                for (float x : in)
                {
                    const float expected = eager.process (x);
                    ASSERT_TRUE (sameBits (lateL.process (x), expected));
                    if (paired)
                    {
                        ASSERT_TRUE (sameBits (lateR.process (x), expected));
                    }
                }
            }
}

// The phase model against its definition in double (the same float stage coefficients,
// so only the signal path's rounding shows): feedback, six stages, the notch and the
// dry mix, with the cutoff moving every sample and strong feedback. Float rounding
// stays within 2e-6 of a unit-level input, 2e-5 at full feedback.
TEST (MultiModelFilter, PhaseModelFollowsTheCascadeInDouble)
{
    juce::ScopedNoDenormals noDenormals;

    for (float resonance : { 0.0f, 0.6f, 1.0f })
        for (float mix : { 0.5f, 0.8f, 1.0f })
            for (float notch : { 1.0f, 0.6f })
            {
                auto f = makeFilter (MultiModelFilter::phase, 700.0f, resonance);
                f.setPhaseMix (mix);
                f.setPhaseNotch (notch);
                double z[AllpassCascade::numStages] = {}, last = 0.0;
                double worst = 0.0;

                for (int i = 0; i < 40000; ++i)
                {
                    f.setCutoff (300.0f + 4000.0f * (float) (0.5 + 0.5 * std::sin (i * 0.0003)));
                    const float x = 0.8f * (2.0f * (float) ((i * 0.0051) - std::floor (i * 0.0051)) - 1.0f);
                    const float y = f.process (x);

                    double in = x - (double) f.allpass.feedback * last;
                    for (int s = 0; s < AllpassCascade::numStages; ++s)
                    {
                        const double a = f.allpass.coefficient (s);
                        const double out = z[s] - a * in;
                        z[s] = out * a + in;
                        in = out;
                    }
                    last = in;
                    const double wet = x + (double) notch * (in - x);
                    const double expected = x + (double) mix * (wet - x);
                    worst = std::max (worst, std::abs (y - expected));
                }

                // Feedback 0.95 (resonance 1) returns the stages' own rounding about
                // twentyfold (1e-5 measured); below it the float path stays near 1e-6.
                EXPECT_LT (worst, resonance < 1.0f ? 2.0e-6 : 2.0e-5) << "resonance " << resonance << " mix " << mix << " notch " << notch;
            }
}

// Both cascades' coefficients in one pass: the same twelve values as two separate
// updates, bit for bit, for cutoffs from below 2 Hz (the double path) past the top
// clamp, shifts apart and alike, and two rates (the pair falls back to two updates).
TEST (MultiModelFilter, PhaseCoefficientPairMatchesTwoUpdates)
{
    for (double rightRate : { 96000.0, 192000.0 })
        for (float leftShift : { -1.0f, -0.5f, 0.0f })
            for (float rightShift : { 0.0f, 0.37f, 1.0f })
            {
                AllpassCascade pairL, pairR, soloL, soloR;
                pairL.sampleRate = soloL.sampleRate = 96000.0;
                pairR.sampleRate = soloR.sampleRate = rightRate;
                pairL.octaveShift = soloL.octaveShift = leftShift;
                pairR.octaveShift = soloR.octaveShift = rightShift;

                for (float fc = 0.5f; fc < 100000.0f; fc *= 1.01f)
                {
                    pairL.cutoff = pairR.cutoff = soloL.cutoff = soloR.cutoff = fc;
                    AllpassCascade::updateCoefficientsPair (pairL, pairR);
                    soloL.updateCoefficients();
                    soloR.updateCoefficients();

                    for (int i = 0; i < AllpassCascade::numStages; ++i)
                    {
                        ASSERT_TRUE (sameBits (pairL.coefficient (i), soloL.coefficient (i))) << fc << " Hz, left stage " << i;
                        ASSERT_TRUE (sameBits (pairR.coefficient (i), soloR.coefficient (i))) << fc << " Hz, right stage " << i;
                    }
                }
            }
}

// An index beyond the four models passes the input; a blend from it to the ladder ends
// on the ladder's own samples, as if the ladder had been taken at once.
TEST (MultiModelFilter, BlendFromAnUnknownModelEndsOnTheNewModel)
{
    juce::ScopedNoDenormals noDenormals;
    auto unknown = makeFilter (7, 900.0f, 0.5f);
    auto blended = unknown;
    auto snapped = makeFilter (MultiModelFilter::ladder, 900.0f, 0.5f);
    const auto in = sineWave (2000, 220.0, rate, 0.8f);

    blended.setModel (MultiModelFilter::ladder);
    int differing = 0;

    for (size_t i = 0; i < in.size(); ++i)
    {
        ASSERT_TRUE (sameBits (unknown.process (in[i]), in[i])) << i;
        const float y = blended.process (in[i]);
        const float expected = snapped.process (in[i]);
        if ((int) i >= blended.crossfadeLength)
            ASSERT_TRUE (sameBits (y, expected)) << "after the blend, sample " << i;
        else
            differing += ! sameBits (y, expected);
    }

    EXPECT_GT (differing, 0) << "the blend itself mixes in the passed input";
}
