#include "support/Analysis.h"
#include "support/Render.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brennix::test;

// The voice runs its right side only while it would differ from the left. These tests
// hear the sides from outside: a mono patch must come out mono, and a patch
// that turns stereo mid-note must leave the left side untouched and carry the right
// side on from where it was, with every stage's memory (resonant filter, feedback,
// three-band drive) intact.
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

// Resonance, drive, feedback and the three-band drive all hold state between samples;
// the mono-low stage is off because it mixes the sides.
void stateHeavyPatch (BrennixAudioProcessor& p)
{
    resetToDefaults (p);

    for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
             { "monoLowEnabled", 0.0f }, { "filterCutoff", 900.0f }, { "filterReso", 0.8f }, { "drive", 12.0f },
             { "feedbackAmount", 0.4f }, { "mbdEnable", 1.0f }, { "mbdMidAmount", 9.0f }, { "osc2Detune", 12.0f },
             { "subLevel", -6.0f }, { "osc2Level", -3.0f } })
        setParameter (p, id, value);
}

juce::AudioBuffer<float> renderWithSpreadFrom (int spreadBlock, float spread)
{
    auto processor = makeProcessor();
    stateHeavyPatch (*processor);

    RenderSpec spec;
    spec.sampleRate = rate;
    spec.blockSize = block;
    spec.numSamples = 40 * block;
    spec.midi = heldNote (45, 1.0f, 0, -1);
    spec.beforeBlock = [spreadBlock, spread] (BrennixAudioProcessor& p, int start)
    {
        if (spreadBlock >= 0 && start == spreadBlock * block)
            setParameter (p, "reeseSpread", spread);
    };
    return render (*processor, spec);
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int ch, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (a.getSample (ch, i) != b.getSample (ch, i))
            return false;

    return true;
}

float largestGap (const juce::AudioBuffer<float>& a, int chA, const juce::AudioBuffer<float>& b, int chB, int from, int to)
{
    float gap = 0.0f;

    for (int i = from; i < to; ++i)
        gap = std::max (gap, std::abs (a.getSample (chA, i) - b.getSample (chB, i)));

    return gap;
}
} // namespace

TEST (VoiceSides, SpreadArrivingMidNoteLeavesTheLeftSideAloneAndCarriesTheRightOn)
{
    constexpr int spreadBlock = 20;
    const auto mono = renderWithSpreadFrom (-1, 0.0f);
    const auto stereo = renderWithSpreadFrom (spreadBlock, 0.5f);
    const int split = spreadBlock * block;
    const int n = mono.getNumSamples();

    ASSERT_GT (rms (channel (mono, 0, 0)), 0.01f);
    // The spread moves only the right side's oscillator 2; the left side hears it only
    // through the rounding of the output's mid/side stage.
    EXPECT_LT (largestGap (mono, 0, stereo, 0, 0, n), 1.0e-6f);
    EXPECT_TRUE (sameSamples (mono, stereo, 1, 0, split));

    // The spread ramps in over 5 ms, so the right side leaves the mono one gradually:
    // a side restarted from a wrong state would jump at once.
    EXPECT_LT (largestGap (mono, 1, stereo, 1, split, split + 16), 1.0e-3f);
    EXPECT_FALSE (sameSamples (mono, stereo, 1, split + 2 * block, n));
}

TEST (VoiceSides, MonoPatchAfterAStereoNoteIsMono)
{
    auto processor = makeProcessor();
    stateHeavyPatch (*processor);
    setParameter (*processor, "reeseSpread", 0.6f);
    setParameter (*processor, "ampRelease", 0.05f);

    constexpr int secondNote = 60 * block;
    RenderSpec spec;
    spec.sampleRate = rate;
    spec.blockSize = block;
    spec.numSamples = 100 * block;
    spec.midi = { noteOnAt (0, 45), noteOffAt (20 * block, 45), noteOnAt (secondNote, 52) };
    spec.beforeBlock = [] (BrennixAudioProcessor& p, int start)
    {
        if (start == 40 * block)
            setParameter (p, "reeseSpread", 0.0f);
    };
    const auto out = render (*processor, spec);

    int differing = 0;

    for (int i = 0; i < 20 * block; ++i)
        differing += out.getSample (0, i) != out.getSample (1, i) ? 1 : 0;

    EXPECT_GT (differing, 10 * block) << "the first note is stereo";

    ASSERT_GT (rms (channel (out, 0, secondNote)), 0.01f);

    // The output stage's DC blockers, which the sides never share, still ring with the
    // stereo note's last samples, far below hearing.
    EXPECT_LT (largestGap (out, 0, out, 1, secondNote, out.getNumSamples()), 1.0e-4f) << "the held state of the stereo note must not leak into the mono one";
}

// While the sides run apart the right side's sub and osc 1 are stood in for by the
// left ones until osc 1 syncs to its own side's osc 2. Here the sides part only in the
// phase model's stereo shift with the filter out of the path, so every sample must
// still be the same on both sides: a right osc 1 that took over a stale state, or a
// right osc 2 that read the wrong osc 1's wraps, would pull them apart.
TEST (VoiceSides, SidesPartedOnlyInTheFilterStayEqualThroughSyncChanges)
{
    struct Case
    {
        const char* name;
        bool sync1AtStart, sync1AtSecondNote, sync2;
    };

    for (const auto& c : { Case { "no sync", false, false, false }, Case { "osc 2 synced to osc 1", false, false, true },
                           Case { "osc 1 sync from the start", true, true, false },
                           Case { "osc 1 sync from a legato note mid-note", false, true, false },
                           Case { "both syncs, osc 1's from mid-note", false, true, true } })
    {
        SCOPED_TRACE (c.name);
        auto processor = makeProcessor();
        stateHeavyPatch (*processor);

        for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
                 { "filterEnabled", 0.0f }, { "phaseStereo", 0.5f }, { "legato", 1.0f }, { "osc2Detune", 100.0f },
                 { "syncOsc1", c.sync1AtStart ? 1.0f : 0.0f }, { "syncOsc2", c.sync2 ? 1.0f : 0.0f } })
            setParameter (*processor, id, value);

        constexpr int secondNote = 20 * block;
        RenderSpec spec;
        spec.sampleRate = rate;
        spec.blockSize = block;
        spec.numSamples = 40 * block;
        spec.midi = { noteOnAt (0, 45), noteOnAt (secondNote, 50), noteOffAt (secondNote + 64, 45) };
        spec.beforeBlock = [&c] (BrennixAudioProcessor& p, int start)
        {
            if (start == secondNote)
                setParameter (p, "syncOsc1", c.sync1AtSecondNote ? 1.0f : 0.0f);
        };
        const auto out = render (*processor, spec);

        ASSERT_GT (rms (channel (out, 0, 0)), 0.01f);
        EXPECT_EQ (largestGap (out, 0, out, 1, 0, out.getNumSamples()), 0.0f);
    }
}
