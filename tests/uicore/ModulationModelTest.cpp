/*
 * Checks the modulation source and destination tables against rows written out by hand. It also
 * checks that source ids round-trip to their indices, that the widget kit's drop parser accepts
 * the same first seven ids, and that the source accent colour is read from ThemePalette at each
 * call. The colour test overwrites global palette entries and restores them at the end.
 */
#include <gtest/gtest.h>

#include "uicore/ThemePalette.h"
#include "uicore/ModulationModel.h"
#include "panels/SourceChip.h"
#include "processor/ChoiceLists.h"
#include "widgetkit/Knob.h"

using namespace brennix::ui::widgets;

TEST (ModulationModel, TablesMatchTheMatrixNumbering)
{
    // Index, drag id, short label: transcribed independently of the code's tables.
    struct Row { int index; const char* id; const char* shortLabel; };
    const Row rows[] = {
        { 0, "off", "OFF" },           { 1, "velocity", "VEL" },     { 2, "key", "KEY" },
        { 3, "modwheel", "MWHL" },     { 4, "aftertouch", "AT" },    { 5, "lfo1", "LFO 1" },
        { 6, "dcw1Env", "DCW 1" },     { 7, "dcw2Env", "DCW 2" },    { 8, "filterEnv", "FENV" },
        { 9, "ampEnv", "AENV" },       { 10, "noteRandom", "NRND" }, { 11, "smoothRandom", "SRND" },
        { 12, "beatPhase", "BEAT" },
    };

    // Thirteen entries, counting "off" at index 0. The processor's choice list must have the same
    // count, so indices line up with the matrix.
    ASSERT_EQ (modSourceIds.size(), 13);
    ASSERT_EQ (modSourceShortLabels.size(), 13);
    ASSERT_EQ (brennix::modSourceChoices.size(), 13);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        EXPECT_EQ (modSourceIds[row.index], row.id);
        EXPECT_EQ (modSourceShortLabels[row.index], row.shortLabel);
    }
}

TEST (ModulationModel, EverySourceIdRoundTrips)
{
    // Index 0 is left out of the round trip, because "off" is expected to give 0, the same result
    // as any string that is not an id.
    for (int i = 1; i < modSourceIds.size(); ++i)
        EXPECT_EQ (sourceIndexFromId (modSourceIds[i]), i) << modSourceIds[i];

    // The lookup is exact: case, added spaces, display names and a number written as text all give
    // 0.
    for (const char* notAnId : { "off", "LFO1", "lfo1 ", " lfo1", "Velocity", "mod wheel", "lfo 1", "", "13" })
        EXPECT_EQ (sourceIndexFromId (notAnId), 0) << notAnId;
}

TEST (ModulationModel, KnobsAcceptExactlyTheFirstSevenSourceIds)
{
    // The kit's drop parser has its own list; the two must never drift apart.
    for (int i = 0; i < modSourceIds.size(); ++i)
    {
        const auto parsed = lustav::widgets::sourceIdFromDragDescription (juce::var (modSourceIds[i]));
        // Only indices 1 to 7 are expected from the drop parser; "off" and all later ids give 0.
        EXPECT_EQ (parsed, i >= 1 && i <= 7 ? i : 0) << modSourceIds[i];
    }
}

TEST (ModulationModel, DotColoursComeFromThePaletteAtTheCall)
{
    using brennix::ui::ThemePalette;
    juce::Colour* const entries[] = { &ThemePalette::accentPrimary,  &ThemePalette::sourceVelocity,
                                      &ThemePalette::sourceKey,      &ThemePalette::sourceModwheel,
                                      &ThemePalette::sourceAftertouch, &ThemePalette::sourceLfo1,
                                      &ThemePalette::sourceDcw1,     &ThemePalette::sourceDcw2 };

    // Distinct colours, so that a wrong entry cannot pass by sharing a theme's value.
    juce::Colour saved[8];
    // The red component is 10 + i, so all eight replacement colours differ and a wrong entry
    // cannot match by chance. The originals are saved first for the restore below.
    for (int i = 0; i < 8; ++i)
    {
        saved[i] = *entries[i];
        *entries[i] = juce::Colour ((juce::uint8) (10 + i), (juce::uint8) (200 - i), (juce::uint8) (30 * i));
    }

    struct Case { const char* id; int entry; };
    // Sources 8 to 12 reuse earlier colours (for example, filterEnv uses the key entry). Unknown
    // ids, including "LFO1" and the empty string, fall back to accentPrimary.
    const Case cases[] = {
        { "off", 0 },        { "velocity", 1 },   { "key", 2 },          { "modwheel", 3 },   { "aftertouch", 4 },
        { "lfo1", 5 },       { "dcw1Env", 6 },    { "dcw2Env", 7 },      { "filterEnv", 2 },  { "ampEnv", 1 },
        { "noteRandom", 4 }, { "smoothRandom", 3 }, { "beatPhase", 5 },  { "LFO1", 0 },       { "", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (sourceAccentColour (c.id), *entries[c.entry]);
        // The chip's colour function must give the same colour as sourceAccentColour for every id.
        EXPECT_EQ (SourceChip::colourForSource (c.id), *entries[c.entry]);
    }

    // The restore runs even when a check above failed, because EXPECT does not leave the test.
    for (int i = 0; i < 8; ++i)
        *entries[i] = saved[i];
}

TEST (ModulationModel, AssignMenuRowsNameTheirDestinations)
{
    // Menu label and the destination list's item text: transcribed independently.
    struct Row { int itemId; const char* label; const char* destItem; };
    const Row rows[] = {
        { 101, "OSC 1 DCW", "osc1 dcw" },       { 102, "OSC 2 DCW", "osc2 dcw" },
        { 103, "OSC 2 detune", "osc2 detune" }, { 104, "OSC 1 level", "osc1 level" },
        { 105, "OSC 2 level", "osc2 level" },   { 106, "Filter cutoff", "cutoff" },
        { 107, "Filter resonance", "resonance" }, { 108, "Filter envelope", "filter env" },
        { 109, "Drive", "drive" },              { 110, "Sub level", "sub level" },
        { 111, "Noise level", "noise level" },  { 112, "LFO 1 rate", "lfo1 rate" },
        { 113, "LFO 1 depth", "lfo1 depth" },   { 114, "Output", "output" },
        { 115, "PD morph", "pd morph" },        { 116, "Reese beat", "reese beat" },
        { 117, "Reese spread", "reese spread" }, { 118, "Phase mix", "phase mix" },
        { 119, "Phase notch", "phase notch" },  { 120, "Feedback", "feedback" },
    };

    // Equal counts mean an added or removed menu row fails here rather than going unchecked.
    ASSERT_EQ (assignMenuDestinations.size(), std::size (rows));
    for (size_t i = 0; i < std::size (rows); ++i)
    {
        SCOPED_TRACE (rows[i].label);
        EXPECT_EQ (assignMenuDestinations[i].itemId, rows[i].itemId);
        EXPECT_STREQ (assignMenuDestinations[i].label, rows[i].label);
        // destIndex indexes the processor's destination choice list, so every menu row must point
        // at the matching destination text.
        EXPECT_EQ (brennix::modDestChoices[assignMenuDestinations[i].destIndex], rows[i].destItem);
    }
}
