#include "VoiceRig.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace brennix::test;

// Hard sync as a listener hears it: osc 2 alone, synced to osc 1 at a ratio that is not
// a whole number, played through the processor. A synced wave repeats at osc 1's
// period, so everything between osc 1's harmonics is aliasing.
namespace
{
constexpr double rate = 48000.0;
constexpr int fftOrder = 15;
constexpr int fftSize = 1 << fftOrder;

// The energy between the harmonics of f0 relative to the whole, in dB, from a
// Blackman-Harris-windowed spectrum of the left channel up to 20 kHz (above it the
// down-sampler's transition band lets the wave's own harmonics past 24 kHz fold back,
// whatever the oscillator does). Bins within 6 of a harmonic count as the harmonic.
double inharmonicDb (const juce::AudioBuffer<float>& audio, int start, double f0)
{
    std::vector<float> data (2 * fftSize, 0.0f);
    const float* x = audio.getReadPointer (0, start);

    for (int i = 0; i < fftSize; ++i)
    {
        // Blackman-Harris: side lobes 92 dB down, so a harmonic's skirt stays inside its
        // own bins.
        const double a = 2.0 * juce::MathConstants<double>::pi * i / (fftSize - 1);
        const double w = 0.35875 - 0.48829 * std::cos (a) + 0.14128 * std::cos (2.0 * a) - 0.01168 * std::cos (3.0 * a);
        data[(size_t) i] = (float) (x[i] * w);
    }

    juce::dsp::FFT fft (fftOrder);
    fft.performFrequencyOnlyForwardTransform (data.data());

    const double binHz = rate / fftSize;
    double harmonic = 0.0, between = 0.0;

    for (int bin = 2; bin * (rate / fftSize) < 20000.0; ++bin)
    {
        const double hz = bin * binHz;
        const double k = std::round (hz / f0);
        const double e = (double) data[(size_t) bin] * data[(size_t) bin];

        if (hz < 0.5 * f0)
            continue; // DC and the window's skirt around it

        if (k >= 1.0 && std::abs (hz - k * f0) <= 6.0 * binHz)
            harmonic += e;
        else
            between += e;
    }

    return 10.0 * std::log10 (std::max (between, 1e-30) / std::max (harmonic + between, 1e-30));
}

double syncedInharmonicDb (int wave, int note, float semitones)
{
    const float whole = std::floor (semitones);

    VoiceRender spec;
    spec.sampleRate = rate;
    spec.blockSize = 512;
    spec.numSamples = 9600 + fftSize;
    spec.parameters = { { "osc1Level", -60.0f }, { "osc2Level", 0.0f }, { "osc2Wave", (float) wave },
                        { "osc2Semitone", whole }, { "osc2Fine", std::round ((semitones - whole) * 100.0f) },
                        { "syncOsc2", 1.0f }, { "filterEnabled", 0.0f }, { "driveMix", 0.0f }, { "ampAttack", 0.0f }, { "ampSustain", 1.0f } };
    spec.midi = { noteOnAt (0, note) };

    const auto out = renderVoice (spec);
    const double f0 = 440.0 * std::pow (2.0, (note - 69) / 12.0);
    return inharmonicDb (out, 9600, f0);
}
} // namespace

struct SyncCase
{
    int note;
    float semitones; // osc 2 above osc 1
};

class SyncedPulse : public ::testing::TestWithParam<SyncCase>
{
};

// Osc 1 at -60 dB stays as the sync source; a synced saw at DCW 0 (a cosine, the plain
// patch) is the reference. Before the pulse's steps around the reset were band-limited
// one by one, the pulse lay 20 to 25 dB above it.
TEST_P (SyncedPulse, AliasesWithinTenDecibelsOfASyncedSaw)
{
    const auto c = GetParam();
    const double saw = syncedInharmonicDb (0, c.note, c.semitones);
    const double pulse = syncedInharmonicDb (8, c.note, c.semitones);

    EXPECT_LE (pulse, saw + 10.0) << "note " << c.note << ", " << c.semitones << " semitones";
    EXPECT_LE (pulse, -55.0) << "note " << c.note << ", " << c.semitones << " semitones";
}

INSTANTIATE_TEST_SUITE_P (NotesAndRatios, SyncedPulse,
                          ::testing::Values (SyncCase { 48, 7.3f }, SyncCase { 48, 4.45f }, SyncCase { 60, 7.3f },
                                             SyncCase { 72, 4.45f }, SyncCase { 84, 7.3f }, SyncCase { 84, 4.45f }));
