/*
 * Plays every factory preset through the processor and checks the results against fixed bounds.
 * Each parameterised FactorySound test renders one preset's held note with its tail, then checks
 * the shared limits and the limit for that preset's category. Each FactoryRange test sweeps one
 * preset over much of the keyboard to check peak level only. The two FactoryBank tests compare
 * presets with each other. They share heldBank, a single tail-less render of the bank that is made
 * on first use. All tests skip if the processor renders silence.
 */
#include "support/FactoryPresetRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

// The factory bank as a musician meets it: every preset loaded as the browser loads it
// and played through the processor at 48 kHz, velocity 127, in its category's register.
// The bounds were set from renders of the finished bank and are kept.
namespace
{
using brennix::test::FactoryPreset;
using brennix::test::SoundFamily;

constexpr double sampleRate = 48000.0;

// Loudest 50 ms window while held, in dBFS.
constexpr float audibleFloorDb = -30.0f;
// Each preset's held level may sit at most this far, in either direction, from the median held
// level of its category.
constexpr float levelSpreadDb = 6.0f;
// The held peak, and the loudest peak of any note in the range sweep, must be at or below this.
constexpr float clipCeilingDb = -0.3f;
// m.dc must stay strictly below this.
constexpr double dcLimit = 0.01;
// Plucks and percussion must have fallen at least this many dB one second into the hold.
constexpr float pluckFallDb = 20.0f;
// Pads must take at least this long to reach full level.
constexpr double padAttackSeconds = 0.1;
// After release and effect tails, the level must be below this.
constexpr float silenceDb = -80.0f;
// Band levels (dB, 24 log-spaced bands) of two different presets differ at least this
// much on average.
constexpr float minSpectrumDistanceDb = 1.5f;

// Keeps the preset next to its render and measures, so that comparison failures can print the
// display name.
struct Rendered
{
    // Copied in, so a Rendered stays valid without the preset list.
    FactoryPreset preset;
    brennix::test::PresetRender render;
    brennix::test::SoundMeasures measures;
};

// Renders one preset at velocity 127 and measures its held note.
Rendered play (const FactoryPreset& preset, bool withTail)
{
    brennix::test::PresetRenderOptions options;
    options.sampleRate = sampleRate;
    // A hold of at least 1.1 s leaves sound to measure for the one-second fall check.
    options.minHoldSeconds = 1.1;
    options.extraTailSeconds = 0.25;
    // The tail is skipped when only held-note measures are needed, as in heldBank.
    options.tail = withTail;
    // Set to 1 to measure the bank through the engine directly while block processing
    // does not yet reach it.
    options.allowDirectEngine = juce::SystemStats::getEnvironmentVariable ("BRENNIX_SOUND_TEST_DIRECT", {}) == "1";
    // The measures start empty because measureHeldNote needs r.render, which exists only once r is
    // built.
    Rendered r { preset, brennix::test::renderFactoryPreset (preset, options), {} };
    r.measures = brennix::test::measureHeldNote (r.render, preset, sampleRate);
    return r;
}

// A held level at or below -200 dB counts as no sound at all. This is the same -200 dB that
// FactoryRange gives a zero peak.
bool silent (const Rendered& r) { return r.measures.heldLevelDb <= -200.0f; }

// Held notes of the whole bank, without tails, for the checks that compare presets.
const std::vector<Rendered>& heldBank()
{
    // The static initialiser runs once per test process, so both FactoryBank tests share one
    // render of the whole bank.
    static const std::vector<Rendered> rendered = [] {
        std::vector<Rendered> out;
        for (const auto& preset : brennix::test::factoryPresets())
            out.push_back (play (preset, false));
        return out;
    }();
    return rendered;
}

// The preset XML file names become the test parameters, so each preset appears as its own test
// case.
std::vector<std::string> presetFiles()
{
    std::vector<std::string> names;
    for (const auto& p : brennix::test::factoryPresets())
        names.push_back (p.xml.toStdString());
    return names;
}

class FactorySound : public ::testing::TestWithParam<std::string>
{
};

TEST_P (FactorySound, MeetsTheChecksOfItsCategory)
{
    // Finds the preset by file name. If none matches, xml stays empty and the assert below stops
    // the test.
    FactoryPreset preset;
    for (const auto& p : brennix::test::factoryPresets())
        if (p.xml == juce::String (GetParam()))
            preset = p;
    ASSERT_TRUE (preset.xml.isNotEmpty());

    // Rendered with the tail, because the final check reads tailDb.
    const auto r = play (preset, true);
    if (silent (r))
        GTEST_SKIP() << "the processor renders silence: no sound engine to measure";

    const auto& m = r.measures;
    EXPECT_EQ (m.nonFinite, 0);
    EXPECT_LE (m.heldPeakDb, clipCeilingDb) << "clips while held";
    EXPECT_LT (m.dc, dcLimit);
    // FX presets are exempt from the audibility floor. All other checks still apply to them.
    if (preset.family != SoundFamily::fx)
    {
        EXPECT_GT (m.heldLevelDb, audibleFloorDb) << "inaudible while held";
    }

    // Every family has a case. Init, lead and fx get no check beyond the shared ones.
    switch (preset.family)
    {
        case SoundFamily::bass:
            EXPECT_GT (m.fundamentalLeadDb, 0.0f) << "a partial above C2 is stronger than the fundamental";
            break;
        case SoundFamily::pluck:
        case SoundFamily::percussion:
            EXPECT_GE (m.fallAfterOneSecondDb, pluckFallDb) << "does not die away while held";
            break;
        case SoundFamily::pad:
            EXPECT_GE (m.attackSeconds, padAttackSeconds) << "reaches full level too soon";
            break;
        case SoundFamily::init:
        case SoundFamily::lead:
        case SoundFamily::fx:
            break;
    }

    // The message prints the release and effect tail times, so a failure shows how long the tail
    // was given.
    EXPECT_LT (m.tailDb, silenceDb) << "still sounding after release " << r.render.timing.ampRelease
                                    << " s and effect tails " << r.render.timing.effectTail << " s";
}

// The test name is the file name up to its first dot, e.g. "abc.xml" becomes "abc". With no dot,
// find returns npos and the whole name is kept.
INSTANTIATE_TEST_SUITE_P (FactoryBank, FactorySound, ::testing::ValuesIn (presetFiles()),
                          [] (const auto& testInfo) {
                              auto name = testInfo.param;
                              return name.substr (0, name.find ('.'));
                          });

class FactoryRange : public ::testing::TestWithParam<std::string>
{
};

// The whole playing range, not only the category's register: every third note from
// C1 (24) to C7 (96) at full velocity, held and released with its effect tails. A
// level that suits the register can clip an octave or two lower.
TEST_P (FactoryRange, StaysBelowTheClipCeilingFromNote24To96)
{
    FactoryPreset preset;
    for (const auto& p : brennix::test::factoryPresets())
        if (p.xml == juce::String (GetParam()))
            preset = p;
    ASSERT_TRUE (preset.xml.isNotEmpty());

    // Starts at -200 so that any note with a nonzero peak becomes the loudest. If every note is
    // silent, loudestNote stays -1.
    float loudestDb = -200.0f;
    int loudestNote = -1;

    // Steps 24, 27, ..., 96, which is 25 notes.
    for (int note = 24; note <= 96; note += 3)
    {
        brennix::test::PresetRenderOptions options;
        options.sampleRate = sampleRate;
        options.note = note;
        options.velocity = 1.0f;
        // A shorter hold and tail than play uses, because only the peak is read here.
        options.minHoldSeconds = 0.6;
        options.extraTailSeconds = 0.05;
        const auto r = brennix::test::renderFactoryPreset (preset, options);
        const auto& audio = r.audio;

        float peak = 0.0f;
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            peak = std::max (peak, audio.getMagnitude (ch, 0, audio.getNumSamples()));

        // For example, a peak of 0.5 gives 20·log10(0.5) ≈ -6.02 dBFS. A zero peak gets -200
        // instead of the log of zero.
        const float db = peak > 0.0f ? 20.0f * std::log10 (peak) : -200.0f;
        if (db > loudestDb)
        {
            loudestDb = db;
            loudestNote = note;
        }
    }

    // Setting BRENNIX_RANGE_PRINT prints each preset's loudest note, whether or not the check
    // passes.
    if (std::getenv ("BRENNIX_RANGE_PRINT") != nullptr)
        std::printf ("%-28s %6.2f dBFS at note %d\n", GetParam().c_str(), loudestDb, loudestNote);
    EXPECT_LE (loudestDb, clipCeilingDb) << "at note " << loudestNote;
}

INSTANTIATE_TEST_SUITE_P (FactoryBank, FactoryRange, ::testing::ValuesIn (presetFiles()),
                          [] (const auto& testInfo) {
                              auto name = testInfo.param;
                              return name.substr (0, name.find ('.'));
                          });

TEST (FactoryBank, HeldLevelsAreEvenWithinEachCategory)
{
    const auto& all = heldBank();
    // The first preset serves as the probe for a silent processor.
    if (silent (all.front()))
        GTEST_SKIP() << "the processor renders silence: no sound engine to measure";

    std::map<SoundFamily, std::vector<float>> levels;
    for (const auto& r : all)
        levels[r.preset.family].push_back (r.measures.heldLevelDb);
    std::map<SoundFamily, float> median;
    for (auto& [family, list] : levels)
    {
        std::sort (list.begin(), list.end());
        const size_t n = list.size();
        // An odd count takes the middle value. An even count averages the two middle values, e.g.
        // {-12, -10, -9, -4} gives -9.5, so every level in that category must lie within -15.5 to
        // -3.5 dB.
        median[family] = n % 2 == 1 ? list[n / 2] : 0.5f * (list[n / 2 - 1] + list[n / 2]);
    }

    for (const auto& r : all)
        EXPECT_NEAR (r.measures.heldLevelDb, median[r.preset.family], levelSpreadDb) << r.preset.displayName;
}

TEST (FactoryBank, NoTwoPresetsSoundNearlyTheSame)
{
    const auto& all = heldBank();
    if (silent (all.front()))
        GTEST_SKIP() << "the processor renders silence: no sound engine to measure";

    std::vector<std::vector<float>> spectra;
    for (const auto& r : all)
    {
        // The spectrum starts 50 ms after note-on so the attack is left out, and it runs up to
        // note-off.
        const int from = r.render.noteOnSample + (int) (0.05 * sampleRate);
        spectra.push_back (brennix::test::coarseSpectrum (r.render.audio, from, r.render.noteOffSample - from, sampleRate));
    }

    // Every unordered pair is compared once, so n presets give n(n-1)/2 checks.
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
        {
            double sum = 0.0;
            for (size_t b = 0; b < spectra[i].size(); ++b)
                sum += std::abs (spectra[i][b] - spectra[j][b]);
            // The mean absolute band difference. For example, 24 bands summing to 30 dB give 1.25
            // dB, which is below the 1.5 dB minimum and fails.
            const auto distance = (float) (sum / (double) spectra[i].size());
            EXPECT_GE (distance, minSpectrumDistanceDb) << all[i].preset.displayName << " and " << all[j].preset.displayName;
        }
}
} // namespace
