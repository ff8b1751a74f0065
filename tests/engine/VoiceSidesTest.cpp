#include "processor/PresetCatalogue.h"
#include "support/Analysis.h"
#include "support/FactoryPresetRender.h"
#include "support/Render.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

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

// The voice stands the left side in for the right one wherever the two would be equal:
// the whole side while every per-side input agrees, and the sub and the oscillators
// while the sides part only further down. With that sharing switched off every
// right-side stage runs itself, as it would without the shortcut; the two must agree
// bit for bit.
namespace
{
juce::AudioBuffer<float> renderWithSharing (bool sharing, const std::function<void (BrennixAudioProcessor&)>& patch,
                                            const RenderSpec& spec)
{
    auto processor = makeProcessor();
    patch (*processor);
    processor->getEngine().setSideSharing (sharing);
    return render (*processor, spec);
}

void expectSharingChangesNothing (const std::function<void (BrennixAudioProcessor&)>& patch, const RenderSpec& spec)
{
    const auto shared = renderWithSharing (true, patch, spec);
    const auto apart = renderWithSharing (false, patch, spec);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_TRUE (sameSamples (shared, apart, ch, 0, shared.getNumSamples())) << "channel " << ch;
}
} // namespace

TEST (VoiceSides, SharingChangesNoFactorySound)
{
    // A held note, a release into silence, a note from silence and a legato pair.
    RenderSpec spec;
    spec.sampleRate = rate;
    spec.blockSize = block;
    spec.numSamples = 120 * block;
    spec.midi = { noteOnAt (0, 48), noteOffAt (40 * block, 48), noteOnAt (80 * block, 55),
                  noteOnAt (100 * block, 51), noteOffAt (100 * block + 100, 55), noteOffAt (115 * block, 51) };

    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.displayName);
        expectSharingChangesNothing ([&preset] (BrennixAudioProcessor& p)
                                     {
                                         if (auto xml = brennix::presets::loadEmbeddedPresetXml (preset.xml))
                                             p.applyPresetState (*xml);
                                     },
                                     spec);
    }
}

// The oscillators part inside a voice already apart: the sides first differ only in the
// phase model's stereo shift, then a spread moves osc 2's right pitch, with syncs
// switched at a legato note in between.
TEST (VoiceSides, SharingChangesNothingThroughSpreadAndSyncChanges)
{
    struct Case
    {
        const char* name;
        bool sync1AtStart, sync1AtSecondNote, sync2;
        bool squareLfoOnSpread = false; // the spread jumps rather than ramps
    };

    for (const auto& c : { Case { "no sync", false, false, false }, Case { "osc 2 synced to osc 1", false, false, true },
                           Case { "osc 1 synced to osc 2", true, true, false },
                           Case { "osc 1 sync from a legato note", false, true, false },
                           Case { "both syncs, osc 1's from a legato note", false, true, true },
                           Case { "osc 1 sync off at a legato note", true, false, false },
                           Case { "spread from a square LFO", false, false, false, true },
                           Case { "spread from a square LFO, osc 1 synced", true, true, false, true } })
    {
        SCOPED_TRACE (c.name);
        RenderSpec spec;
        spec.sampleRate = rate;
        spec.blockSize = block;
        spec.numSamples = 50 * block;
        spec.midi = { noteOnAt (0, 45), noteOnAt (10 * block, 50), noteOffAt (10 * block + 64, 45),
                      noteOnAt (30 * block, 52), noteOffAt (30 * block + 64, 50) };
        spec.beforeBlock = [&c] (BrennixAudioProcessor& p, int start)
        {
            if (start == 10 * block)
                setParameter (p, "syncOsc1", c.sync1AtSecondNote ? 1.0f : 0.0f);

            if (start == 20 * block)
                setParameter (p, "reeseSpread", 0.5f);

            if (start == 30 * block)
                setParameter (p, "syncOsc1", c.sync1AtStart ? 1.0f : 0.0f);
        };

        expectSharingChangesNothing ([&c] (BrennixAudioProcessor& p)
                                     {
                                         stateHeavyPatch (p);

                                         for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
                                                  { "phaseStereo", 0.3f }, { "legato", 1.0f },
                                                  { "syncOsc1", c.sync1AtStart ? 1.0f : 0.0f }, { "syncOsc2", c.sync2 ? 1.0f : 0.0f } })
                                             setParameter (p, id, value);

                                         if (c.squareLfoOnSpread)
                                             for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
                                                      { "mod1Source", 5.0f }, { "mod1Dest", 25.0f }, { "mod1Amount", 1.0f },
                                                      { "lfo1Shape", 2.0f }, { "lfo1Rate", 7.0f }, { "lfo1Depth", 1.0f }, { "lfo1Phase", 180.0f } })
                                                 setParameter (p, id, value);
                                     },
                                     spec);
    }
}
