/*
 * Tests a synth voice's glide, amp envelope, velocity scaling, legato, LFO routing, tempo-synced
 * LFO rates and octave shift. Each test fills a VoiceRender or RenderSpec with parameter values
 * and timed MIDI events, renders it, and then measures the output: pitch by zero crossings and
 * level by peaks. The helpers below convert seconds to samples and measure the period of a
 * square-LFO amplitude gate from the rising edges of a windowed peak envelope.
 */
#include "engine/dsp/Lfo.h"
#include "VoiceMeasure.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

using namespace brennix::engine;

using namespace brennix::test;

namespace
{
constexpr double rate = 44100.0;

// Rounds to the nearest sample, so samples (0.2) is 8820 at 44.1 kHz.
int samples (double seconds) { return (int) std::lround (seconds * rate); }

// Rising edges of a gated level: the window indexes where the level jumps from below
// `low` to above `high`.
std::vector<int> risingEdges (const std::vector<float>& level, float low, float high)
{
    std::vector<int> edges;
    // Starting disarmed means a level that is already high at index 0 is not an edge; the level
    // must first drop below `low`. Values between `low` and `high` neither arm nor fire, which
    // gives hysteresis against ripple.
    bool wasLow = false;

    for (size_t i = 0; i < level.size(); ++i)
    {
        if (level[i] < low)
            wasLow = true;
        else if (level[i] > high && wasLow)
        {
            // Records the first window above `high`, then disarms until the level falls below
            // `low` again, so each gate opening counts once.
            edges.push_back ((int) i);
            wasLow = false;
        }
    }

    return edges;
}

// Gates the voice with a square LFO: silent in the first half of each cycle, loud in
// the second (amp destination at amount -1 follows 1 - lfo).
std::vector<std::pair<juce::String, float>> squareGate()
{
    return { { "lfo1Shape", 2.0f }, { "lfo1Depth", 1.0f }, { "mod2Source", 5.0f }, { "mod2Dest", 3.0f }, { "mod2Amount", -1.0f } };
}

double gatePeriodSeconds (const juce::AudioBuffer<float>& out, int window)
{
    // Each entry is the peak of one block of `window` samples, so edge positions are in window
    // units, not samples.
    const auto level = windowPeaks (channel (out, 0), window);
    const auto edges = risingEdges (level, 0.05f, 0.3f);

    // With fewer than two edges there is no interval to measure; 0 makes the caller's ASSERT_GT
    // fail.
    if (edges.size() < 2)
        return 0.0;

    // Averages over every interval between the first and last edge. For example, with a window of
    // 32 and edges at windows 0, 1378 and 2756, the span is 2756 × 32 / 44100 ≈ 2.0 s over 2
    // intervals, giving about 1.0 s.
    return (double) (edges.back() - edges.front()) * window / rate / (double) (edges.size() - 1);
}
} // namespace

TEST (Glide, TenthOfASecondCoversSixtyThreePercentOfTheInterval)
{
    VoiceRender r;
    r.numSamples = samples (1.0);
    // Legato is on, so the second note slides from the held first note instead of starting fresh.
    r.parameters = { { "glideTime", 0.1f }, { "legato", 1.0f } };
    const int slideAt = samples (0.2);
    r.midi = { noteOnAt (0, 60), noteOnAt (slideAt, 72) };
    const auto out = renderVoice (r);

    // 20 ms centred on 100 ms after the slide: the curve is close to straight there.
    const int centre = slideAt + samples (0.1);
    const double hz = frequencyByCrossings (channel (out, 0, centre - samples (0.01), samples (0.02)), rate);
    // A one-time-constant exponential covers 1 − e⁻¹ ≈ 0.632 of the 12-semitone slide. That gives
    // 60 + 12 × 0.632 = 67.585.
    EXPECT_NEAR (semitonesFrom69 (hz), 67.585, 0.1);

    // The last 50 ms begin 0.75 s after the slide, which is 7.5 glide times, so the pitch must
    // have reached 72.
    const double settled = frequencyByCrossings (channel (out, 0, samples (0.95), samples (0.05)), rate);
    EXPECT_NEAR (semitonesFrom69 (settled), 72.0, 0.05);
}

TEST (Glide, NoteFromSilenceNeverGlides)
{
    VoiceRender r;
    r.numSamples = samples (0.3);
    r.parameters = { { "glideTime", 1.0f }, { "legato", 1.0f }, { "ampRelease", 0.001f } };
    // The 1 ms release silences the first note well before the second arrives at 0.15 s. The new
    // note is measured only 10 ms later, yet it must already sit at 72 despite the 1 s glide.
    r.midi = { noteOnAt (0, 48), noteOffAt (samples (0.1), 48), noteOnAt (samples (0.15), 72) };
    const auto out = renderVoice (r);

    const double hz = frequencyByCrossings (channel (out, 0, samples (0.16), samples (0.02)), rate);
    EXPECT_NEAR (semitonesFrom69 (hz), 72.0, 0.05);
}

TEST (AmpEnvelope, HalfSecondAttackPeaksAtHalfASecond)
{
    VoiceRender r;
    r.numSamples = samples (1.0);
    r.parameters = { { "ampAttack", 0.5f }, { "ampDecay", 0.3f }, { "ampSustain", 0.3f } };
    r.midi = { noteOnAt (0, 93) };
    const auto out = renderVoice (r);

    const auto x = channel (out, 0);
    // Tracks the sample of largest magnitude. Note 93 has a period of about 25 samples, which is
    // inside the 1 ms (44-sample) tolerance, so the loudest sample falls at the envelope's peak.
    int at = 0;
    for (int i = 0; i < x.size; ++i)
        if (std::abs (x.data[i]) > std::abs (x.data[at]))
            at = i;

    EXPECT_NEAR ((double) at / rate, 0.5, 0.001);
}

TEST (AmpEnvelope, VelocityPointTwoPlaysAtSixTenthsOfFullLevel)
{
    VoiceRender full, soft;
    full.numSamples = soft.numSamples = samples (0.3);
    full.midi = { noteOnAt (0, 69, 1.0f) };
    soft.midi = { noteOnAt (0, 69, 0.2f) };

    // MIDI carries 7-bit velocities: 0.2 arrives as 25/127.
    const float v = 25.0f / 127.0f;
    const float fullPeak = peak (channel (renderVoice (full), 0, samples (0.1)));
    const float softPeak = peak (channel (renderVoice (soft), 0, samples (0.1)));
    // 25/127 ≈ 0.1969 gives an expected ratio of 0.5 × 0.1969 + 0.5 ≈ 0.598.
    EXPECT_NEAR (softPeak / fullPeak, 0.5f * v + 0.5f, 0.005f);
    // Only checks the nominal figure named by the test: a velocity of 0.2 maps to 0.6.
    EXPECT_NEAR (0.5f * 0.2f + 0.5f, 0.6f, 1.0e-6f);
}

TEST (Legato, SlideRetriggersNeitherTheEnvelopeNorTheLfo)
{
    // Envelope: a retrigger would climb from sustain 0.3 back to the peak.
    const auto envelopeRender = [] (bool legato)
    {
        VoiceRender r;
        r.numSamples = samples (0.6);
        r.parameters = { { "ampAttack", 0.01f }, { "ampDecay", 0.05f }, { "ampSustain", 0.3f }, { "legato", legato ? 1.0f : 0.0f } };
        r.midi = { noteOnAt (0, 69), noteOnAt (samples (0.3), 76) };
        return renderVoice (r);
    };

    const auto slid = envelopeRender (true);
    const auto retriggered = envelopeRender (false);
    // The level from 0.25 to 0.3 s is the sustain level, well after the 60 ms of attack and decay.
    const float before = peak (channel (slid, 0, samples (0.25), samples (0.05)));
    EXPECT_NEAR (peak (channel (slid, 0, samples (0.3), samples (0.05))) / before, 1.0f, 0.05f);
    // A retrigger climbs back to the peak, about 1 / 0.3 ≈ 3.3 times the sustain level, hence the
    // bound of 2.5.
    EXPECT_GT (peak (channel (retriggered, 0, samples (0.3), samples (0.05))) / before, 2.5f);

    // LFO with retrigger on: the gate opens at 0.5 s unless the phase restarts at 0.25 s.
    const auto lfoRender = [] (bool legato)
    {
        VoiceRender r;
        r.numSamples = samples (0.9);
        r.parameters = squareGate();
        r.parameters.push_back ({ "lfo1Rate", 1.0f });
        r.parameters.push_back ({ "lfo1Retrig", 1.0f });
        r.parameters.push_back ({ "legato", legato ? 1.0f : 0.0f });
        // A full sustain keeps the envelope from shrinking the gate, so only the LFO sets the
        // level.
        r.parameters.push_back ({ "ampSustain", 1.0f });
        r.midi = { noteOnAt (0, 69), noteOnAt (samples (0.25), 72) };
        return renderVoice (r);
    };

    const auto lfoSlid = lfoRender (true);
    const auto lfoRetriggered = lfoRender (false);
    // At 1 Hz the gate is silent from 0 to 0.5 s and loud from 0.5 to 1 s. A phase restart at 0.25
    // s would keep it silent until 0.75 s, so the 0.55 to 0.65 s window separates the two cases.
    EXPECT_GT (peak (channel (lfoSlid, 0, samples (0.55), samples (0.1))), 0.3f);
    EXPECT_LT (peak (channel (lfoRetriggered, 0, samples (0.55), samples (0.1))), 0.01f);
}

TEST (Lfo, ToPitchAtAQuarterSwingsAnOctaveEachWay)
{
    VoiceRender r;
    r.numSamples = samples (1.0);
    r.parameters = { { "lfo1Shape", 2.0f }, { "lfo1Depth", 1.0f }, { "lfo1Rate", 1.0f },
                     { "mod2Source", 5.0f }, { "mod2Dest", 7.0f }, { "mod2Amount", 0.25f } };
    r.midi = { noteOnAt (0, 69) };
    const auto out = renderVoice (r);

    // The square's first half raises the pitch 12 semitones to 880 Hz, and the second half lowers
    // it to 220 Hz. Each 0.4 s window lies inside one half.
    EXPECT_NEAR (frequencyByCrossings (channel (out, 0, samples (0.05), samples (0.4)), rate), 880.0, 0.1);
    EXPECT_NEAR (frequencyByCrossings (channel (out, 0, samples (0.55), samples (0.4)), rate), 220.0, 0.1);
}

// Describes one tempo-sync case: the label used as the test name, the rate value given to the
// knob, the gate frequency it must produce and the render length.
struct SyncCase
{
    const char* name;
    float knobHz;
    double expectedHz;
    // Long enough for at least two rising edges; at 0.5 Hz, 6.5 s holds three.
    double seconds;
};

class SyncedLfo : public testing::TestWithParam<SyncCase> {};

TEST_P (SyncedLfo, RunsAtTheDivisionOfTheTempo)
{
    const auto c = GetParam();
    VoiceRender r;
    r.numSamples = samples (c.seconds);
    r.parameters = squareGate();
    r.parameters.push_back ({ "lfo1Sync", 1.0f });
    r.parameters.push_back ({ "lfo1Rate", c.knobHz });
    r.midi = { noteOnAt (0, 81) };
    const auto out = renderVoice (r);

    // A 32-sample window resolves edges to about 0.73 ms, well inside the 2% tolerance even at 16
    // Hz.
    const double period = gatePeriodSeconds (out, 32);
    ASSERT_GT (period, 0.0);
    EXPECT_NEAR (1.0 / period, c.expectedHz, c.expectedHz * 0.02);
}

// At 120 bpm a whole note lasts 2 s (0.5 Hz), an eighth 0.25 s (4 Hz) and a thirty-second 0.0625 s
// (16 Hz). In sync mode the knob selects a division and is not used as a frequency.
INSTANTIATE_TEST_SUITE_P (At120Bpm, SyncedLfo,
                          testing::Values (SyncCase { "KnobMinimumIsWholeNote", 0.05f, 0.5, 6.5 },
                                           SyncCase { "DefaultKnobIsEighth", 1.0f, 4.0, 1.5 },
                                           SyncCase { "KnobMaximumIsThirtySecond", 20.0f, 16.0, 0.5 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (LfoSyncDivision, IndexRoundsHalfAwayFromZeroAndToleratesRoundTrips)
{
    struct Case { float n; int index; };
    // The cases imply index ≈ round (n × 9): 0.5 × 9 = 4.5 rounds up to 5, 0.04 gives 0.36 → 0,
    // 0.07 gives 0.63 → 1, 0.94 gives 8.46 → 8 and 0.95 gives 8.55 → 9. Floats one step either
    // side of 0.5 must still give 5. Out-of-range values clamp to 0 or 9, and NaN gives 0.
    const Case cases[] = {
        { 0.0f, 0 }, { 1.0f, 9 }, { 0.5f, 5 },
        { std::nextafter (0.5f, 0.0f), 5 }, { std::nextafter (0.5f, 1.0f), 5 },
        { 0.5f / 9.0f, 1 }, { 0.04f, 0 }, { 0.07f, 1 }, { 0.94f, 8 }, { 0.95f, 9 },
        { -1.0f, 0 }, { 2.0f, 9 }, { std::numeric_limits<float>::quiet_NaN(), 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (lfoSyncDivisionIndex (c.n), c.index) << "n = " << c.n;

    EXPECT_STREQ (lfoSyncDivisions[5].label, "1/8");
}

TEST (LfoSyncDivision, DefaultKnobReadsEighthAfterAHostRoundTrip)
{
    auto processor = makeProcessor();
    resetToDefaults (*processor);
    auto* rate = processor->getParameterTree().getParameter ("lfo1Rate");
    ASSERT_NE (rate, nullptr);

    // A host stores the normalised value (often as a double or a text) and sets it back.
    const float stored = rate->getValue();
    // The round trip through double mimics a host that stores the value at a different precision
    // before setting it back.
    rate->setValueNotifyingHost ((float) (double) stored);
    const auto& range = rate->getNormalisableRange();
    const float hz = range.convertFrom0to1 (rate->getValue());
    // Both routes must land on index 5: Hz converted back to normalised, and the raw normalised
    // value.
    EXPECT_EQ (lfoSyncDivisionIndex (range.convertTo0to1 (hz)), 5);
    EXPECT_EQ (lfoSyncDivisionIndex (rate->getValue()), 5);
}

TEST (Octave, ShiftIsClampedToTheTopNote)
{
    VoiceRender r;
    r.sampleRate = 96000.0;
    r.numSamples = 19200;
    r.parameters = { { "octave", 4.0f } }; // "+2"
    r.midi = { noteOnAt (0, 120) };
    const auto out = renderVoice (r);
    // 120 plus two octaves is 144, which clamps to note 127: 440 × 2^(58/12) ≈ 12544 Hz.
    const double top = 440.0 * std::pow (2.0, (127 - 69) / 12.0);
    EXPECT_NEAR (frequencyByCrossings (channel (out, 0, 4800), 96000.0), top, top * 0.002);
}

TEST (Octave, MovingItWhileHoldingRetunesTheNote)
{
    auto processor = makeProcessor();
    resetToDefaults (*processor);

    RenderSpec spec;
    spec.sampleRate = rate;
    spec.numSamples = samples (0.4);
    // Note 57 is 220 Hz.
    spec.midi = heldNote (57, 1.0f, 0, -1);
    // Runs before each block. From the first block that starts at or after 0.2 s, the octave moves
    // up one, so the held note should read 440 Hz.
    spec.beforeBlock = [] (BrennixAudioProcessor& p, int start)
    {
        if (start >= samples (0.2))
            setParameter (p, "octave", 3.0f); // "+1"
    };
    const auto out = render (*processor, spec);

    // Both windows stay clear of the change near 0.2 s.
    EXPECT_NEAR (frequencyByCrossings (channel (out, 0, samples (0.05), samples (0.1)), rate), 220.0, 0.05);
    EXPECT_NEAR (frequencyByCrossings (channel (out, 0, samples (0.3), samples (0.1)), rate), 440.0, 0.05);
}
