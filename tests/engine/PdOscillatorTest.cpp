#include <gtest/gtest.h>

#include "engine/voice/PdOscillator.h"
#include "engine/voice/PdWave.h"
#include "support/Analysis.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <limits>
#include <vector>

using namespace brennix::engine;

namespace
{
using namespace brennix::test;

constexpr double rate = 96000.0; // the voice's rate for a 48 kHz host
constexpr double twoPi = 6.283185307179586;

void configure (PdOscillator& osc, int wave, float dcw, float hz, float pulseWidth = 0.5f)
{
    osc.prepare (rate);
    osc.setWave (wave);
    osc.setDcwDepth (dcw);
    osc.setFrequency (hz);
    osc.setPulseWidth (pulseWidth);
    osc.getDcwEnvelope().setParameters ({ 0.0f, 0.0f, 1.0f, 0.1f });
    osc.getDcwEnvelope().noteOn();
}

// The two oscillators the pair tests drive: a with a quick DCW envelope, b with a slower
// one, both started.
void configurePair (PdOscillator& a, int waveA, float hzA, PdOscillator& b, int waveB, float hzB)
{
    configure (a, waveA, 0.85f, hzA, 0.3f);
    configure (b, waveB, 0.6f, hzB, 0.7f);
    a.getDcwEnvelope().setParameters ({ 0.005f, 0.01f, 0.5f, 0.005f });
    a.getDcwEnvelope().noteOn();
    b.getDcwEnvelope().setParameters ({ 0.01f, 0.02f, 0.7f, 0.01f });
    b.getDcwEnvelope().noteOn();
}

std::vector<float> render (PdOscillator& osc, int count)
{
    std::vector<float> out ((size_t) count);
    for (auto& v : out)
        v = osc.nextSample();
    return out;
}

Span span (const std::vector<float>& v, int start = 0)
{
    return { v.data() + start, (int) v.size() - start };
}

// Power spectrum of a 65536-point Blackman-Harris window of the signal.
struct Spectrum
{
    static constexpr int order = 16;
    static constexpr int size = 1 << order;
    std::vector<float> power;

    explicit Spectrum (const std::vector<float>& x)
    {
        std::vector<float> data ((size_t) size * 2, 0.0f);
        for (int i = 0; i < size; ++i)
        {
            const double t = twoPi * i / (size - 1);
            const double w = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2 * t) - 0.01168 * std::cos (3 * t);
            data[(size_t) i] = (float) (x[(size_t) i] * w);
        }
        juce::dsp::FFT fft (order);
        fft.performFrequencyOnlyForwardTransform (data.data());
        power.resize ((size_t) size / 2);
        for (int i = 0; i < size / 2; ++i)
            power[(size_t) i] = data[(size_t) i] * data[(size_t) i];
    }

    double binHz() const { return rate / size; }

    double energy (double fromHz, double toHz) const
    {
        double sum = 0.0;
        for (int i = (int) std::ceil (fromHz / binHz()); i <= (int) std::floor (toHz / binHz()); ++i)
            sum += power[(size_t) i];
        return sum;
    }
};

// Phase (in cycles) of the component at hz, by correlation over whole samples.
double phaseAt (Span s, double hz)
{
    double re = 0.0, im = 0.0;
    for (int i = 0; i < s.size; ++i)
    {
        re += s.data[i] * std::cos (twoPi * hz * i / rate);
        im -= s.data[i] * std::sin (twoPi * hz * i / rate);
    }
    return std::atan2 (im, re) / twoPi;
}
} // namespace

TEST (PdOscillator, EveryWaveSoundsAtItsFrequency)
{
    for (int wave = 0; wave < pdWaveCount; ++wave)
        for (float hz : { 55.0f, 220.0f, 1000.0f })
        {
            PdOscillator osc;
            configure (osc, wave, 0.7f, hz, 0.3f);
            const auto out = render (osc, Spectrum::size);
            const Spectrum spectrum (out);
            // Whatever the wave, its energy sits on the harmonics: none of it below the
            // fundamental, and more than a trace at the fundamental itself.
            const double total = spectrum.energy (20.0, 40000.0);
            const double fundamental = spectrum.energy (hz - 5.0, hz + 5.0);
            const double below = spectrum.energy (20.0, hz - 10.0);
            EXPECT_LT (below, 1.0e-4 * total) << "wave " << wave << " at " << hz << " Hz";
            EXPECT_GT (fundamental, 1.0e-5 * total) << "wave " << wave << " at " << hz << " Hz";
            EXPECT_EQ (countNonFinite (span (out)), 0);
        }
}

TEST (PdOscillator, SawMeasuresAtItsPitch)
{
    for (float hz : { 27.5f, 110.0f, 440.0f, 1760.0f })
    {
        PdOscillator osc;
        configure (osc, 0, 0.8f, hz);
        const auto out = render (osc, 48000);
        EXPECT_NEAR (estimateFrequency (span (out), rate, 20.0, 4000.0), hz, hz * 0.002) << hz << " Hz";
    }
}

TEST (PdOscillator, DcwIsLimitedByPitch)
{
    // Effective DCW = min(1 - 60 f / rate, DCW): full at low notes, gone at rate / 60.
    struct Case { const char* name; float hz; float depth; float expected; };
    const Case cases[] = {
        { "100 Hz, depth 1", 100.0f, 1.0f, 0.9375f },
        { "400 Hz, depth 1", 400.0f, 1.0f, 0.75f },
        { "800 Hz, depth 1", 800.0f, 1.0f, 0.5f },
        { "800 Hz, depth 0.3", 800.0f, 0.3f, 0.3f },
        { "rate / 60, depth 1", 1600.0f, 1.0f, 0.0f },
        { "3200 Hz, depth 1", 3200.0f, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
        for (int wave = 0; wave < pdWaveCount; ++wave)
        {
            if (wave == pdWavePwm)
                continue;
            PdOscillator limited, reference;
            configure (limited, wave, c.depth, c.hz);
            configure (reference, wave, c.expected, c.hz);
            const auto a = render (limited, 4000);
            const auto b = render (reference, 4000);
            EXPECT_NEAR (limited.getEffectiveDcw(), c.expected, 1.0e-5f) << c.name << ", wave " << wave;
            float worst = 0.0f;
            for (size_t i = 0; i < a.size(); ++i)
                worst = std::max (worst, std::abs (a[i] - b[i]));
            EXPECT_LT (worst, 1.0e-5f) << c.name << ", wave " << wave << ": sounds unlike DCW " << c.expected;
        }
}

// The limit must follow whichever setter moved last: a pitch set while the depth was
// too low to reach its limit, then a depth that reaches it, and the pitch moving back
// and forth across the point where the limit starts to bite.
TEST (PdOscillator, DcwLimitHoldsWhicheverSetterMovedLast)
{
    struct Step { float hz; float depth; float expected; };
    // At 96 kHz: 800 Hz limits the DCW to 0.5, 1200 Hz to 0.25, 400 Hz to 0.75.
    const Step steps[] = {
        { 800.0f, 0.3f, 0.3f },   // below the limit
        { 800.0f, 1.0f, 0.5f },   // the depth now reaches it
        { 400.0f, 1.0f, 0.75f },
        { 400.0f, 0.2f, 0.2f },
        { 1200.0f, 0.2f, 0.2f },
        { 1200.0f, 0.9f, 0.25f },
        { 100.0f, 0.9f, 0.9f },
        { 1600.0f, 0.9f, 0.0f },  // rate / 60: none at all
        { 0.0f, 1.0f, 1.0f },
        { 800.0f, 0.6f, 0.5f },
    };

    for (int wave : { 0, pdWavePwm })
    {
        PdOscillator osc;
        configure (osc, wave, 0.0f, 50.0f);
        int index = 0;
        for (const auto& s : steps)
        {
            // Each step moves one setter or the other, as the engine's control step does.
            osc.setFrequency (s.hz);
            osc.setDcwDepth (s.depth);
            float a = 0.0f, b = 0.0f;
            osc.nextSamplePair (a, b);
            EXPECT_NEAR (osc.getEffectiveDcw(), s.expected, 1.0e-6f) << "wave " << wave << ", step " << index;
            ++index;
        }
    }
}

TEST (PdOscillator, PhaseResetStartsAtTheGivenPhaseWithoutAClick)
{
    // An osc 2 phase offset of -90 degrees starts the wave a quarter cycle on.
    struct Case { const char* name; float degrees; double expectedCycles; };
    const Case cases[] = {
        { "0 degrees", 0.0f, 0.0 },
        { "-90 degrees", -90.0f, 0.75 },
        { "90 degrees", 90.0f, 0.25 },
        { "180 degrees", 180.0f, 0.5 },
    };

    const float hz = 187.5f; // a whole number of cycles in 4096 samples
    for (const auto& c : cases)
    {
        PdOscillator osc;
        configure (osc, 0, 0.0f, hz);
        render (osc, 777); // somewhere mid-cycle
        osc.resetPhase (c.degrees / 360.0f);
        const auto out = render (osc, 4096 + 1000);

        float maxStep = 0.0f;
        for (size_t i = 1; i < 1000; ++i)
            maxStep = std::max (maxStep, std::abs (out[i] - out[i - 1]));
        EXPECT_LT (maxStep, 0.05f) << c.name << ": the reset clicks";

        // After the 5 ms fade: cos(2 pi (start + f t)); the output runs one sample behind.
        const Span tail { out.data() + 1000, 4096 };
        double measured = phaseAt (tail, hz) - (1000 - 1) * hz / rate;
        measured -= std::floor (measured);
        double error = measured - c.expectedCycles;
        error -= std::round (error);
        EXPECT_NEAR (error, 0.0, 0.002) << c.name;
    }
}

TEST (PdOscillator, FullMorphSoundsAsTheNextWave)
{
    for (int wave : { 0, 3, 5, 9 })
    {
        PdOscillator morphed, next;
        configure (morphed, wave, 0.6f, 200.0f);
        morphed.setMorph (1.0f);
        configure (next, (wave + 1) % pdWaveCount, 0.6f, 200.0f);
        const auto a = render (morphed, 2000);
        const auto b = render (next, 2000);
        float worst = 0.0f;
        for (size_t i = 0; i < a.size(); ++i)
            worst = std::max (worst, std::abs (a[i] - b[i]));
        EXPECT_LT (worst, 1.0e-5f) << "wave " << wave;
    }
}

TEST (PdOscillator, PulseWidthSetsDutyAndOffset)
{
    // Width 0.5 is a symmetric square with no offset; 0.25 sits 0.5 lower.
    struct Case { float width; double dc; };
    for (const Case c : { Case { 0.5f, 0.0 }, Case { 0.25f, -1.0 }, Case { 0.75f, 1.0 } })
    {
        PdOscillator osc;
        configure (osc, pdWavePwm, 0.0f, 187.5f, c.width);
        const auto out = render (osc, 4096 * 4);
        const float gain = getWaveGain (pdWavePwm);
        EXPECT_NEAR (dcOffset (span (out)) / gain, c.dc, 0.01) << "width " << c.width;
        EXPECT_LE (peak (span (out)), gain * (1.0f + std::abs (1.0f - 2.0f * c.width)) + 1.0e-4f);
    }
}

TEST (PdOscillator, BandLimitedPulseFoldsLessThanANaivePulse)
{
    for (float width : { 0.5f, 0.3f, 0.12f })
        for (float hz : { 2793.8f, 4186.0f })
        {
            PdOscillator osc;
            configure (osc, pdWavePwm, 0.0f, hz, width);
            const auto blep = render (osc, Spectrum::size + 1);
            const std::vector<float> shifted (blep.begin() + 1, blep.end());

            std::vector<float> naive ((size_t) Spectrum::size);
            float p = 0.0f;
            for (auto& v : naive)
            {
                v = (width > p ? 1.0f : -1.0f) - (1.0f - 2.0f * width);
                p += hz / (float) rate;
                p -= std::floor (p);
            }

            // Everything between 30 Hz and just under the fundamental is folded.
            auto foldedDb = [hz] (const std::vector<float>& x)
            {
                const Spectrum s (x);
                return 10.0 * std::log10 (s.energy (30.0, hz * 0.97) / s.energy (hz - 10.0, hz + 10.0));
            };
            const double blepDb = foldedDb (shifted);
            const double naiveDb = foldedDb (naive);
            EXPECT_LT (blepDb, naiveDb - 4.0) << "width " << width << " at " << hz << " Hz: "
                                              << blepDb << " dB against naive " << naiveDb << " dB";
        }
}

TEST (PdOscillator, HardSyncNeverOvershootsTheWavesOwnPeak)
{
    struct WaveCase { int wave; float dcw; float width; };
    const WaveCase waves[] = { { 0, 1.0f, 0.5f }, { 0, 0.0f, 0.5f }, { 1, 0.8f, 0.5f }, { 2, 1.0f, 0.5f },
                               { 3, 1.0f, 0.5f }, { 4, 1.0f, 0.5f }, { 5, 1.0f, 0.5f }, { 6, 1.0f, 0.5f },
                               { 7, 1.0f, 0.5f }, { 8, 0.0f, 0.5f }, { 8, 0.0f, 0.2f }, { 9, 1.0f, 0.5f } };
    const float ratios[] = { 1.07f, 1.5f, 2.31f, 3.7f, 5.13f, 7.9f };
    const float masters[] = { 55.0f, 261.6f, 1244.5f };

    for (const auto& w : waves)
        for (float ratio : ratios)
            for (float masterHz : masters)
                for (bool slaveFirst : { false, true }) // osc 1 syncs to osc 2 one sample late
                {
                    PdOscillator master;
                    configure (master, 0, 0.5f, masterHz);
                    PdOscillator slave (&master), free;
                    configure (slave, w.wave, w.dcw, masterHz * ratio, w.width);
                    configure (free, w.wave, w.dcw, masterHz * ratio, w.width);
                    slave.setSyncEnabled (true);

                    float syncedPeak = 0.0f, freePeak = 0.0f;
                    for (int i = 0; i < 24000; ++i)
                    {
                        if (! slaveFirst)
                            master.nextSample();
                        const float v = slave.nextSample();
                        if (slaveFirst)
                            master.nextSample();
                        syncedPeak = std::max (syncedPeak, std::abs (v));
                        freePeak = std::max (freePeak, std::abs (free.nextSample()));
                    }
                    EXPECT_LE (syncedPeak, 1.05f * freePeak)
                        << "wave " << w.wave << " dcw " << w.dcw << " width " << w.width << ", ratio " << ratio
                        << ", master " << masterHz << " Hz" << (slaveFirst ? ", synced a sample late" : "");
                }
}

TEST (PdOscillator, HardSyncFollowsTheMastersPitch)
{
    PdOscillator master;
    configure (master, 0, 0.0f, 220.0f);
    PdOscillator slave (&master);
    configure (slave, 0, 1.0f, 220.0f * 2.37f);
    slave.setSyncEnabled (true);
    std::vector<float> out (48000);
    for (auto& v : out)
    {
        master.nextSample();
        v = slave.nextSample();
    }
    EXPECT_NEAR (estimateFrequency (span (out), rate, 100.0, 400.0), 220.0, 0.5);
}

TEST (PdOscillator, HardSyncFoldsLessThanAnUncorrectedReset)
{
    // The same synced saw with its steps left hard, built from the wave function.
    const float masterHz = 1318.5f, slaveHz = masterHz * 2.71f;
    PdOscillator master;
    configure (master, 0, 0.0f, masterHz);
    PdOscillator slave (&master);
    configure (slave, 0, 0.0f, slaveHz);
    slave.setSyncEnabled (true);
    std::vector<float> corrected ((size_t) Spectrum::size + 1);
    for (auto& v : corrected)
    {
        master.nextSample();
        v = slave.nextSample();
    }
    corrected.erase (corrected.begin());

    std::vector<float> hard ((size_t) Spectrum::size);
    double pm = 0.0, ps = 0.0;
    for (auto& v : hard)
    {
        v = std::cos ((float) (twoPi * ps)) * getWaveGain (0);
        pm += masterHz / rate;
        ps += slaveHz / rate;
        if (pm >= 1.0)
        {
            pm -= 1.0;
            ps = pm * slaveHz / masterHz;
        }
    }

    auto foldedDb = [masterHz] (const std::vector<float>& x)
    {
        const Spectrum s (x);
        return 10.0 * std::log10 (s.energy (30.0, masterHz * 0.97) / s.energy (masterHz - 10.0, masterHz + 10.0));
    };
    EXPECT_LT (foldedDb (corrected), foldedDb (hard) - 6.0);
}

TEST (PdOscillator, StrangeFrequenciesStayFiniteAndBounded)
{
    struct Case { const char* name; float hz; };
    const Case cases[] = { { "zero", 0.0f }, { "negative", -37.0f }, { "far negative", -5000.0f },
                           { "above Nyquist", 70000.0f }, { "infinite", INFINITY }, { "NaN", NAN } };
    for (const auto& c : cases)
        for (int wave = 0; wave < pdWaveCount; ++wave)
        {
            PdOscillator osc;
            configure (osc, wave, 1.0f, c.hz, 0.3f);
            osc.setMorph (0.5f);
            const auto out = render (osc, 96000 * 3);
            EXPECT_EQ (countNonFinite (span (out)), 0) << c.name << ", wave " << wave;
            EXPECT_LE (peak (span (out)), 3.5f) << c.name << ", wave " << wave;
        }
}

TEST (PdOscillatorFrequencies, DetuneSpreadBeatTranspositionAndDrift)
{
    struct Case { const char* name; PdOscPitch pitch; float osc1, left, right, beatSpan; };
    auto pitch = [] (int mode, float cents, float hz, float spread, float beat)
    {
        PdOscPitch p;
        p.baseHz = 440.0f;
        p.detuneMode = mode;
        p.detuneCents = cents;
        p.detuneHz = hz;
        p.spread = spread;
        p.beatHz = beat;
        return p;
    };
    auto transposed = [] (PdOscPitch p, float s1, float s2, float drift)
    {
        p.semitones1 = s1;
        p.semitones2 = s2;
        p.driftFactor = drift;
        return p;
    };

    const Case cases[] = {
        { "no detune", pitch (0, 0, 0, 0, 0), 440.0f, 440.0f, 440.0f, 0.0f },
        { "10 cents, spread 0", pitch (0, 10, 0, 0, 0), 440.0f, 442.5488f, 442.5488f, 0.0f },
        { "10 cents, spread 0.5 leaves the right untuned", pitch (0, 10, 0, 0.5f, 0), 440.0f, 442.5488f, 440.0f, 2.5488f },
        { "10 cents, spread 1 mirrors the right", pitch (0, 10, 0, 1, 0), 440.0f, 442.5488f, 437.4658f, 5.0830f },
        { "beat 3 Hz, spread 1", pitch (0, 0, 0, 1, 3), 440.0f, 443.0f, 437.0f, 6.0f },
        { "hz mode, 5 Hz", pitch (1, 50, 5, 0, 0), 440.0f, 445.0f, 445.0f, 0.0f },
        { "hz mode, 5 Hz, spread 0.5", pitch (1, 0, 5, 0.5f, 0), 440.0f, 445.0f, 440.0f, 5.0f },
        { "hz mode, 5 Hz and beat 2, spread 1", pitch (1, 0, 5, 1, 2), 440.0f, 447.0f, 433.0f, 14.0f },
        { "osc 1 down an octave, osc 2 up a fifth", transposed (pitch (0, 0, 0, 0, 0), -12, 7, 1), 220.0f, 659.2551f, 659.2551f, 0.0f },
        { "full drift pulls the oscillators 60 cents apart", transposed (pitch (0, 0, 0, 0, 0), 0, 0, driftFactor (1, 1)), 425.0120f, 455.5166f, 455.5166f, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto f = computeOscFrequencies (c.pitch);
        EXPECT_NEAR (f.osc1, c.osc1, 0.002f) << c.name;
        EXPECT_NEAR (f.osc2Left, c.left, 0.002f) << c.name;
        EXPECT_NEAR (f.osc2Right, c.right, 0.002f) << c.name;
        EXPECT_NEAR (f.beatSpan, c.beatSpan, 0.002f) << c.name;
    }

    EXPECT_EQ (driftFactor (0.0f, 0.7f), 1.0f);
    EXPECT_EQ (semitoneRatio (0.0f), 1.0f);
}

// The drift factor is a polynomial within the walk's range: a dense sweep of amount and
// walk value against the exact power in double.
TEST (PdOscillatorFrequencies, DriftFactorStaysWithinItsBound)
{
    double worst = 0.0;
    for (int i = 0; i <= 200; ++i)
        for (int j = -2000; j <= 2000; ++j)
        {
            const float amount = (float) i / 200.0f;
            const float walk = (float) j / 2000.0f;
            const double exact = std::exp2 ((double) amount * (double) walk * 0.05);
            worst = std::max (worst, std::abs ((double) driftFactor (amount, walk) / exact - 1.0));
        }
    EXPECT_LT (worst, 1.0e-7);
    // Outside the walk's range the library's power stands in.
    EXPECT_FLOAT_EQ (driftFactor (20.0f, 1.0f), 2.0f);
    EXPECT_FLOAT_EQ (driftFactor (-40.0f, 1.0f), 0.25f);
    EXPECT_TRUE (std::isnan (driftFactor (std::numeric_limits<float>::quiet_NaN(), 1.0f)));
}

// The oscillator keeps the wave's DCW-dependent constants between samples; each
// sample must still be the wave function at that sample's phase and effective DCW,
// through a moving envelope, a held one, a wave change, morph switched on and off
// and a pitch jump that the DCW limit cuts to 0.
TEST (PdOscillator, EverySampleIsTheWaveAtItsOwnPhaseAndDcw)
{
    for (int wave : { 0, 1, 2, 3, 4, 5, 6, 9 })
    {
        PdOscillator osc;
        configure (osc, wave, 0.9f, 220.0f);
        osc.getDcwEnvelope().setParameters ({ 0.004f, 0.008f, 0.4f, 0.1f });
        osc.getDcwEnvelope().noteOn();

        int current = wave;
        float morph = 0.0f;
        float expected = 0.0f;
        float worst = 0.0f;
        for (int i = 0; i < 4000; ++i)
        {
            if (i == 1500)
                osc.setWave (current = (wave == 0 ? 3 : 0));
            if (i == 2000)
                osc.setMorph (morph = 0.5f);
            if (i == 2600)
                osc.setMorph (morph = 0.0f);
            if (i == 3200)
                osc.setFrequency (2000.0f);

            const float p = osc.getPhase();
            const float out = osc.nextSample();
            if (i > 0)
                worst = std::max (worst, std::abs (out - expected));

            const float d = osc.getEffectiveDcw();
            const int next = (current + 1) % pdWaveCount;
            expected = pdWaveSample (current, p, d, 16.0f) * getWaveGain (current);
            if (morph > 0.0f)
                expected += (pdWaveSample (next, p, d, 16.0f) * getWaveGain (next) - expected) * morph;
        }
        EXPECT_LT (worst, 1.0e-6f) << "wave " << wave;
        EXPECT_EQ (osc.getEffectiveDcw(), 0.0f) << "wave " << wave << ": the pitch limit did not apply";
    }
}

// A pair's phase steps must wrap exactly where two single steps do, for pitches that
// put the phase right at the turn's edges: tiny steps either way (a phase that creeps
// up to 1 or down through 0), steps near half and near a whole turn, either way.
TEST (PdOscillator, PairWrapsWhereSingleStepsDoAtEveryPitch)
{
    const float pitches[] = { 0.001f, -0.001f, 0.37f, -0.37f, 23999.0f, -23999.0f, 47999.0f, -47999.0f,
                              48001.0f, 95999.0f, -95999.0f, 95999.99f, 191999.0f };
    for (const int wave : { 0, 4, pdWavePwm })
        for (const float hz : pitches)
        {
            PdOscillator osc[2];
            for (auto& o : osc)
            {
                configure (o, wave, 0.7f, hz);
                // Steps that bring the phase within one increment of 0 and of 1.
                o.resetPhase (hz > 0.0f ? 0.99999f : 0.00001f);
            }
            int mismatches = 0;
            int wraps = 0;
            for (int step = 0; step < 3000; ++step)
            {
                float pair[2];
                osc[0].nextSamplePair (pair[0], pair[1]);
                const float first = osc[1].nextSample();
                wraps += osc[1].hasWrapped();
                const float second = osc[1].nextSample();
                mismatches += floatBits (pair[0]) != floatBits (first) || floatBits (pair[1]) != floatBits (second)
                              || floatBits (osc[0].getPhase()) != floatBits (osc[1].getPhase())
                              || osc[0].hasWrapped() != osc[1].hasWrapped()
                              || floatBits (osc[0].getWrapFraction()) != floatBits (osc[1].getWrapFraction());
                wraps += osc[1].hasWrapped();
            }
            EXPECT_EQ (mismatches, 0) << "wave " << wave << ", " << hz << " Hz";
            // Only a rising phase counts as wrapping (the flag a sync reads).
            if (hz > 1.0f)
            {
                EXPECT_GT (wraps, 0) << "wave " << wave << ", " << hz << " Hz";
            }
        }
}

// The engine sets every oscillator's wave again at every chunk; an unchanged wave must
// leave the sound exactly as it is, through a moving DCW, morph on and off and a real
// wave change.
TEST (PdOscillator, SettingTheSameWaveAgainKeepsTheSoundBitForBit)
{

    for (int wave = 0; wave < pdWaveCount; ++wave)
    {
        PdOscillator osc[2];
        for (auto& o : osc)
        {
            configure (o, wave, 0.9f, 210.0f, 0.4f);
            o.getDcwEnvelope().setParameters ({ 0.02f, 0.03f, 0.4f, 0.01f });
            o.getDcwEnvelope().noteOn();
        }

        int mismatches = 0;
        for (int i = 0; i < 12000; ++i)
        {
            const int w = i < 8000 ? wave : (wave + 1) % pdWaveCount;
            if (i % 160 == 0)
                osc[0].setWave (w); // again and again
            if (i == 8000)
                osc[1].setWave (w); // once
            for (auto& o : osc)
            {
                if (i == 3000)
                    o.setMorph (0.5f);
                if (i == 5000)
                    o.setMorph (0.0f);
            }
            mismatches += floatBits (osc[0].nextSample()) != floatBits (osc[1].nextSample());
        }
        EXPECT_EQ (mismatches, 0) << "wave " << wave;
    }
}

// The oscillator's fast calls (nextSamplePair, nextSamplePairs, nextSyncedSamplePairs)
// must give what single nextSample calls give, bit for bit, and leave the same state
// (phase, wrap flag and fraction, effective DCW). Each scenario drives two oscillators
// x and y (and a third, a sync source only) through a script of setting changes, twice:
// copy [0] through the call under test, copy [1] through the calls it stands for.
namespace
{
enum class Call
{
    pair,        // x.nextSamplePair, y.nextSamplePair against two nextSample calls each
    pairs,       // nextSamplePairs (x, y) against x's and then y's nextSamplePair
    syncedPairs, // nextSyncedSamplePairs (x, y) against nextSample on x, y, x, y
    mixed        // the three calls on x in turn against nextSample alone
};

enum class Act
{
    pitch,      // setFrequency (value)
    pitchSweep, // every step samples: setFrequency (value + (s x multiplier) % modulus)
    widthSweep, // every step samples: setPulseWidth (value + ((s / step) % modulus) x 0.1)
    morphSweep, // every step samples: setMorph (value + ((s / step) % modulus) x 0.1)
    noteOff,    // the DCW envelope's
    noteOn,
    morph,
    reset,      // resetPhase (value)
    wave,       // setWave (the oscillator's own wave + value)
    sync,       // setSyncEnabled (value != 0)
    depth       // setDcwDepth (value)
};

struct Event
{
    Act act;
    bool onY;
    int step;
    float value = 0.0f;
    int multiplier = 0, modulus = 1;
};

struct Scenario
{
    const char* name;
    Call call;
    int steps;
    // The waves of x and y; an empty list runs every wave on both.
    std::vector<std::pair<int, int>> waves;
    std::function<void (PdOscillator& x, PdOscillator& y, PdOscillator& third, int waveX, int waveY)> setUp;
    std::vector<Event> script;
};

void apply (const Event& e, int s, PdOscillator& o, int wave)
{
    const bool periodic = e.act == Act::pitchSweep || e.act == Act::widthSweep || e.act == Act::morphSweep;
    if (periodic ? s % e.step != 0 : s != e.step)
        return;
    const auto stepped = [&] { return e.value + (float) ((s / e.step) % e.modulus) * 0.1f; };
    switch (e.act)
    {
        case Act::pitch:      o.setFrequency (e.value); break;
        case Act::pitchSweep: o.setFrequency (e.value + (float) ((s * e.multiplier) % e.modulus)); break;
        case Act::widthSweep: o.setPulseWidth (stepped()); break;
        case Act::morphSweep: o.setMorph (stepped()); break;
        case Act::noteOff:    o.getDcwEnvelope().noteOff(); break;
        case Act::noteOn:     o.getDcwEnvelope().noteOn(); break;
        case Act::morph:      o.setMorph (e.value); break;
        case Act::reset:      o.resetPhase (e.value); break;
        case Act::wave:       o.setWave ((wave + (int) e.value) % pdWaveCount); break;
        case Act::sync:       o.setSyncEnabled (e.value != 0.0f); break;
        case Act::depth:      o.setDcwDepth (e.value); break;
    }
}

// One step of the call under test on x[0] and y[0] and of the calls it stands for on
// x[1] and y[1]: how many of the four samples and of the two oscillators' states differ.
int stepMismatches (Call call, int step, PdOscillator (&x)[2], PdOscillator (&y)[2])
{
    float out[2][4];
    switch (call)
    {
        case Call::pair:
            x[0].nextSamplePair (out[0][0], out[0][1]);
            y[0].nextSamplePair (out[0][2], out[0][3]);
            for (int i = 0; i < 2; ++i)
                out[1][i] = x[1].nextSample();
            for (int i = 2; i < 4; ++i)
                out[1][i] = y[1].nextSample();
            break;
        case Call::pairs:
            PdOscillator::nextSamplePairs (x[0], out[0][0], out[0][1], y[0], out[0][2], out[0][3]);
            x[1].nextSamplePair (out[1][0], out[1][1]);
            y[1].nextSamplePair (out[1][2], out[1][3]);
            break;
        case Call::syncedPairs:
            PdOscillator::nextSyncedSamplePairs (x[0], out[0][0], out[0][1], y[0], out[0][2], out[0][3]);
            out[1][0] = x[1].nextSample();
            out[1][2] = y[1].nextSample();
            out[1][1] = x[1].nextSample();
            out[1][3] = y[1].nextSample();
            break;
        case Call::mixed:
            // Runs of each call, of lengths that do not divide one another's.
            switch ((step / 7 + step / 13) % 3)
            {
                case 0:
                    PdOscillator::nextSamplePairs (x[0], out[0][0], out[0][1], y[0], out[0][2], out[0][3]);
                    break;
                case 1:
                    x[0].nextSamplePair (out[0][0], out[0][1]);
                    y[0].nextSamplePair (out[0][2], out[0][3]);
                    break;
                default:
                    out[0][0] = x[0].nextSample();
                    out[0][1] = x[0].nextSample();
                    y[0].nextSamplePair (out[0][2], out[0][3]);
                    break;
            }
            for (int i = 0; i < 2; ++i)
                out[1][i] = x[1].nextSample();
            for (int i = 2; i < 4; ++i)
                out[1][i] = y[1].nextSample();
            break;
    }

    int mismatches = 0;
    for (int i = 0; i < 4; ++i)
        mismatches += floatBits (out[0][i]) != floatBits (out[1][i]);
    for (const auto* o : { x, y })
        mismatches += floatBits (o[0].getPhase()) != floatBits (o[1].getPhase()) || o[0].hasWrapped() != o[1].hasWrapped()
                      || floatBits (o[0].getWrapFraction()) != floatBits (o[1].getWrapFraction())
                      || floatBits (o[0].getEffectiveDcw()) != floatBits (o[1].getEffectiveDcw());
    return mismatches;
}

int scenarioMismatches (const Scenario& scenario, int waveX, int waveY)
{
    PdOscillator x[2], y[2], third[2];
    for (int k = 0; k < 2; ++k)
        scenario.setUp (x[k], y[k], third[k], waveX, waveY);

    int mismatches = 0;
    for (int step = 0; step < scenario.steps; ++step)
    {
        for (int k = 0; k < 2; ++k)
            for (const auto& e : scenario.script)
                apply (e, step, e.onY ? y[k] : x[k], e.onY ? waveY : waveX);
        for (auto& t : third)
        {
            float p[2];
            t.nextSamplePair (p[0], p[1]);
        }
        mismatches += stepMismatches (scenario.call, step, x, y);
    }
    return mismatches;
}

constexpr bool onX = false, onY = true;

// x with a quick DCW envelope at 180 Hz, y with a slower one at 181.5 Hz, both started.
void twoEnvelopes (PdOscillator& x, PdOscillator& y, int waveX, int waveY, float depthY)
{
    configure (x, waveX, 0.85f, 180.0f, 0.3f);
    configure (y, waveY, depthY, 181.5f, 0.3f);
    x.getDcwEnvelope().setParameters ({ 0.01f, 0.02f, 0.5f, 0.01f });
    x.getDcwEnvelope().noteOn();
    y.getDcwEnvelope().setParameters ({ 0.03f, 0.05f, 0.7f, 0.02f });
    y.getDcwEnvelope().noteOn();
}

enum SyncMode { yToX, xToY, eachToOther, yToThird };

// Whoever syncs to whom: y to x (a master and its slave), x to y, each to the other,
// and y to a third oscillator; pitches whose wraps land on every position of a pair (a
// slave far above and below its master, running backwards), moving DCW envelopes, a
// reset crossfade, a morph and sync switched off and on again.
Scenario syncedScenario (const char* name, SyncMode mode)
{
    const bool ySynced = mode != xToY;
    return { name, Call::syncedPairs, 6000,
             { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 }, { 6, 6 },
               { 7, 7 }, { 8, 8 }, { 9, 9 }, { 1, 0 }, { 0, 5 }, { 8, 1 }, { 4, 9 } },
             [mode, ySynced] (PdOscillator& x, PdOscillator& y, PdOscillator& third, int waveX, int waveY)
             {
                 configurePair (x, waveX, 220.0f, y, waveY, 583.0f);
                 configure (third, 0, 0.0f, 131.0f);
                 x.setSyncPartner (&y);
                 y.setSyncPartner (mode == yToThird ? &third : &x);
                 x.setSyncEnabled (mode == xToY || mode == eachToOther);
                 y.setSyncEnabled (ySynced);
             },
             { { Act::pitchSweep, onX, 97, 150.0f, 37, 900 }, { Act::pitchSweep, onY, 89, 60.0f, 41, 2300 },
               { Act::widthSweep, onY, 61, 0.1f, 0, 8 }, { Act::pitch, onY, 1500, -410.0f },
               { Act::pitch, onX, 1800, -330.0f }, { Act::noteOff, onX, 2500 }, { Act::noteOff, onY, 2800 },
               { Act::reset, onX, 3200, 0.25f }, { Act::noteOn, onY, 3400 }, { Act::morph, onX, 4000, 0.4f },
               { Act::morph, onX, 4500, 0.0f }, { Act::sync, onY, 4700, 0.0f },
               { Act::sync, onY, 5000, ySynced ? 1.0f : 0.0f } } };
}

const std::vector<Scenario>& scenarios()
{
    static const std::vector<Scenario> table {
        // A master x and its slave y, through moving and held DCW envelopes, pitch steps
        // (one past the DCW limit, one negative), pulse-width and wave changes, morph on
        // and off, phase-reset crossfades and hard sync (the pair then takes two samples
        // itself).
        { "PairOfMasterAndSlave", Call::pair, 12000, {},
          [] (PdOscillator& x, PdOscillator& y, PdOscillator&, int wave, int)
          {
              for (auto* o : { &x, &y })
              {
                  configure (*o, wave, 0.85f, 180.0f, 0.3f);
                  o->getDcwEnvelope().setParameters ({ 0.01f, 0.02f, 0.5f, 0.01f });
                  o->getDcwEnvelope().noteOn();
              }
              y.setSyncPartner (&x);
              y.setFrequency (431.0f);
          },
          { { Act::pitchSweep, onX, 97, 150.0f, 37, 900 }, { Act::pitch, onX, 3000, 2400.0f },
            { Act::pitch, onX, 3500, -330.0f }, { Act::noteOff, onX, 4000 }, { Act::noteOn, onX, 4600 },
            { Act::widthSweep, onX, 53, 0.1f, 0, 8 }, { Act::morph, onX, 5000, 0.4f }, { Act::morph, onX, 5600, 0.0f },
            { Act::reset, onX, 6000, 0.25f }, { Act::reset, onY, 6000, 0.0f }, { Act::reset, onX, 9001, 0.25f },
            { Act::reset, onY, 9001, 0.0f }, { Act::wave, onX, 7000, 3.0f }, { Act::sync, onY, 7000, 1.0f },
            { Act::sync, onY, 8000, 0.0f }, { Act::wave, onX, 10000, 0.0f } } },

        // A morphing oscillator (and a copy of it) through attack, decay, sustain and
        // release of the DCW envelope, pitch steps (past the DCW limit, negative) and
        // morph amounts changing.
        { "MorphedPair", Call::pair, 8000, {},
          [] (PdOscillator& x, PdOscillator& y, PdOscillator&, int wave, int)
          {
              for (auto* o : { &x, &y })
              {
                  configure (*o, wave, 0.9f, 190.0f, 0.35f);
                  o->getDcwEnvelope().setParameters ({ 0.01f, 0.03f, 0.4f, 0.02f });
                  o->getDcwEnvelope().noteOn();
                  o->setMorph (0.3f);
              }
          },
          { { Act::pitchSweep, onX, 101, 120.0f, 29, 800 }, { Act::morphSweep, onX, 700, 0.1f, 0, 9 },
            { Act::pitch, onX, 2500, 2500.0f }, { Act::pitch, onX, 3000, -280.0f }, { Act::noteOff, onX, 3500 },
            { Act::noteOn, onX, 4500 }, { Act::noteOff, onX, 6000 }, { Act::pitchSweep, onY, 101, 120.0f, 29, 800 },
            { Act::morphSweep, onY, 700, 0.1f, 0, 9 }, { Act::pitch, onY, 2500, 2500.0f },
            { Act::pitch, onY, 3000, -280.0f }, { Act::noteOff, onY, 3500 }, { Act::noteOn, onY, 4500 },
            { Act::noteOff, onY, 6000 } } },

        // The same wave at different pitches and DCW envelopes (one moving while the
        // other holds), one of them past the DCW limit or running backwards, a morph, a
        // reset crossfade, a sync or a wave change on one side only (the call then takes
        // the pair calls), and both back on the four-lane path after each.
        { "PairsOfOneWave", Call::pairs, 14000, {},
          [] (PdOscillator& x, PdOscillator& y, PdOscillator& third, int wave, int)
          {
              configure (third, wave, 0.5f, 97.0f);
              twoEnvelopes (x, y, wave, wave, 0.6f);
              x.setSyncPartner (&third);
              y.setSyncPartner (&third);
          },
          { { Act::pitchSweep, onX, 97, 150.0f, 37, 900 }, { Act::pitchSweep, onY, 89, 160.0f, 41, 700 },
            { Act::pitch, onY, 2000, 2400.0f }, { Act::pitch, onX, 2500, -330.0f }, { Act::noteOff, onX, 3000 },
            { Act::noteOff, onY, 3300 }, { Act::noteOn, onX, 3600 }, { Act::noteOn, onY, 3900 },
            { Act::widthSweep, onY, 53, 0.1f, 0, 8 }, { Act::morph, onY, 5000, 0.4f }, { Act::morph, onY, 5600, 0.0f },
            { Act::reset, onX, 6000, 0.25f }, { Act::reset, onY, 9001, 0.5f }, { Act::wave, onX, 7000, 3.0f },
            { Act::wave, onX, 7500, 0.0f }, { Act::sync, onY, 8000, 1.0f }, { Act::sync, onY, 8600, 0.0f },
            { Act::depth, onX, 10000, 1.0f }, { Act::depth, onY, 11000, 0.0f } } },

        // Two different waves (osc 1 and osc 2 of most sounds), every pair of them,
        // through moving and held DCW envelopes, pitch steps (past the DCW limit,
        // negative), a morph on one of them and a pulse-width sweep.
        { "PairsOfTwoWaves", Call::pairs, 6000, [] {
              std::vector<std::pair<int, int>> all;
              for (int a = 0; a < pdWaveCount; ++a)
                  for (int b = 0; b < pdWaveCount; ++b)
                      if (a != b)
                          all.emplace_back (a, b);
              return all;
          }(),
          [] (PdOscillator& x, PdOscillator& y, PdOscillator&, int waveX, int waveY)
          { configurePair (x, waveX, 180.0f, y, waveY, 181.5f); },
          { { Act::pitchSweep, onX, 97, 150.0f, 37, 900 }, { Act::pitchSweep, onY, 89, 160.0f, 41, 700 },
            { Act::widthSweep, onY, 61, 0.1f, 0, 8 }, { Act::pitch, onY, 1500, 2400.0f },
            { Act::pitch, onX, 2000, -330.0f }, { Act::noteOff, onX, 2500 }, { Act::noteOff, onY, 2800 },
            { Act::noteOn, onX, 3200 }, { Act::noteOn, onY, 3400 }, { Act::morph, onX, 4000, 0.4f },
            { Act::morph, onX, 4500, 0.0f }, { Act::depth, onY, 5000, 1.0f } } },

        syncedScenario ("SyncedPairsYToX", yToX),
        syncedScenario ("SyncedPairsXToY", xToY),
        syncedScenario ("SyncedPairsEachToOther", eachToOther),
        syncedScenario ("SyncedPairsYToThird", yToThird),

        // The four-lane pair and an oscillator's own pair call keep one shape copy between
        // them, and the single samples another: an oscillator that moves between all
        // three calls (as a voice's sides part and join again) while its DCW envelope and
        // pitch move and hold.
        { "MixedCalls", Call::mixed, 9000, {},
          [] (PdOscillator& x, PdOscillator& y, PdOscillator&, int wave, int)
          { configurePair (x, wave, 190.0f, y, wave, 293.0f); },
          { { Act::pitchSweep, onX, 101, 120.0f, 53, 1500 }, { Act::noteOff, onX, 2500 }, { Act::noteOn, onX, 4000 },
            { Act::noteOff, onX, 6500 } } },
    };
    return table;
}

class FastCalls : public testing::TestWithParam<size_t>
{
};
} // namespace

TEST_P (FastCalls, EqualSingleSamplesBitForBit)
{
    const Scenario& scenario = scenarios()[GetParam()];
    auto waves = scenario.waves;
    if (waves.empty())
        for (int w = 0; w < pdWaveCount; ++w)
            waves.emplace_back (w, w);
    for (const auto& [waveX, waveY] : waves)
        EXPECT_EQ (scenarioMismatches (scenario, waveX, waveY), 0) << "waves " << waveX << " and " << waveY;
}

INSTANTIATE_TEST_SUITE_P (PdOscillator, FastCalls, testing::Range<size_t> (0, scenarios().size()),
                          [] (const testing::TestParamInfo<size_t>& testInfo) { return std::string (scenarios()[testInfo.param].name); });

// The cents ratio takes a polynomial within 100 cents and the library elsewhere; it must
// give the library's exp2f of the same quotient bit for bit everywhere. Each span is
// walked in float steps (every step near 0 and near the polynomial's edge, where a
// step moves the result least and most; a stride over the rest).
TEST (PdOscillator, CentsRatioEqualsTheLibraryPowerBitForBit)
{
    struct Span
    {
        const char* name;
        float from, to;
        std::uint32_t stride;
    };
    const Span spans[] = {
        { "near zero", 0.0f, 1.0e-3f, 97 },
        { "a few cents", 1.0e-3f, 10.0f, 1009 },
        { "the knob's range", 10.0f, 99.0f, 211 },
        { "the edge of the polynomial's range", 99.99f, 100.01f, 1 },
        { "beyond the knob", 100.01f, 2400.0f, 4099 },
    };
    for (const auto& span : spans)
    {
        std::uint32_t first, last;
        std::memcpy (&first, &span.from, sizeof first);
        std::memcpy (&last, &span.to, sizeof last);
        int mismatches = 0;
        for (std::uint32_t bits = first; bits <= last; bits += span.stride)
        {
            float c;
            std::memcpy (&c, &bits, sizeof c);
            for (const float cents : { c, -c })
            {
                const float expected = std::exp2 (cents / 1200.0f);
                const float got = centsRatio (cents);
                if (std::memcmp (&expected, &got, sizeof got) != 0 && ++mismatches <= 3)
                    ADD_FAILURE() << span.name << ": " << cents << " cents gives " << got << ", not " << expected;
            }
        }
        EXPECT_EQ (mismatches, 0) << span.name;
    }
}
