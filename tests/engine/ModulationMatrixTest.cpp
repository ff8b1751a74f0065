#include "engine/ModulationMatrix.h"
#include "VoiceMeasure.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

using namespace brennix::test;

namespace
{
constexpr double rate = 44100.0;

struct MatrixCase
{
    const char* name;
    int source;
    int destination;
    float amount;
    int curve;
    std::vector<TimedMidi> controls; // wheel, pressure, ... sent before the note
    std::vector<std::pair<juce::String, float>> patch;
    float expectedLevelRatio;  // against the unmodulated voice; < 0: not checked
    double expectedHz;         // < 0: not checked
};

struct Measured
{
    float level;
    double hz;
};

Measured play (const MatrixCase& c, bool withSlot)
{
    VoiceRender r;
    r.sampleRate = rate;
    r.numSamples = 22050;
    r.parameters = c.patch;

    if (withSlot)
    {
        r.parameters.push_back ({ "mod2Source", (float) c.source });
        r.parameters.push_back ({ "mod2Dest", (float) c.destination });
        r.parameters.push_back ({ "mod2Amount", c.amount });
        r.parameters.push_back ({ "matrix2Curve", (float) c.curve });
    }

    r.midi = c.controls;
    r.midi.push_back (noteOnAt (10, 69));
    const auto out = renderVoice (r);
    const auto steady = channel (out, 0, 4410);
    return { peak (steady), frequencyByCrossings (steady, rate) };
}

class MatrixRouting : public testing::TestWithParam<MatrixCase> {};
} // namespace

TEST_P (MatrixRouting, SourceMovesDestinationAsScaled)
{
    const auto& c = GetParam();
    const auto reference = play (c, false);
    const auto modulated = play (c, true);
    ASSERT_GT (reference.level, 0.1f);

    if (c.expectedLevelRatio >= 0.0f)
        EXPECT_NEAR (modulated.level / reference.level, c.expectedLevelRatio, 0.01f + 0.01f * c.expectedLevelRatio);

    if (c.expectedHz > 0.0)
        EXPECT_NEAR (modulated.hz, c.expectedHz, c.expectedHz * 0.0005);
}

INSTANTIATE_TEST_SUITE_P (
    Table, MatrixRouting,
    testing::Values (
        // source, destination, amount, curve, controls, patch, level ratio, frequency
        MatrixCase { "WheelToPitchQuarterIsOctaveUp", 3, 7, 0.25f, 0, { controllerAt (0, 1, 127) }, {}, 1.0f, 880.0 },
        MatrixCase { "WheelHalfToPitchExpCurveSquares", 3, 7, 1.0f, 1, { controllerAt (0, 1, 64) }, {}, 1.0f,
                     440.0 * std::pow (2.0, 48.0 * (64.0 / 127.0) * (64.0 / 127.0) / 12.0) },
        MatrixCase { "KeyToPitchFollowsTheNote", 2, 7, -0.5f, 0, {}, {}, 1.0f,
                     440.0 * std::pow (2.0, -24.0 * (69.0 / 127.0) / 12.0) },
        MatrixCase { "PressureToOutputCutsTwentyFourDb", 4, 19, -1.0f, 0, { pressureAt (0, 127) }, {}, 0.0631f, 440.0 },
        MatrixCase { "WheelToOsc1LevelCutsSixtyDb", 3, 8, -1.0f, 0, { controllerAt (0, 1, 127) }, {}, 0.001f, -1.0 },
        MatrixCase { "AmpEnvInvertedOnAmpSilencesSustain", 9, 3, -1.0f, 0, {}, {}, 0.0f, -1.0 },
        MatrixCase { "WheelAtRestOnAmpHalvesLevel", 3, 3, 0.5f, 0, {}, {}, 0.5f, 440.0 },
        MatrixCase { "ZeroAmountDoesNothing", 3, 7, 0.0f, 0, { controllerAt (0, 1, 127) }, {}, 1.0f, 440.0 },
        MatrixCase { "OffSourceDoesNothing", 0, 7, 1.0f, 0, {}, {}, 1.0f, 440.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (ModulationMatrix, TwoSlotsOnOneDestinationAdd)
{
    VoiceRender r;
    r.numSamples = 22050;
    r.parameters = { { "mod2Source", 3.0f }, { "mod2Dest", 7.0f }, { "mod2Amount", 0.125f },
                     { "mod3Source", 3.0f }, { "mod3Dest", 7.0f }, { "mod3Amount", 0.125f } };
    r.midi = { controllerAt (0, 1, 127), noteOnAt (10, 69) };
    const auto out = renderVoice (r);
    EXPECT_NEAR (frequencyByCrossings (channel (out, 0, 4410), rate), 880.0, 0.5);
}

TEST (ModulationMatrix, LiveSlotValuesReportAmountTimesCurvedSource)
{
    ModulationMatrix m;
    auto processor = makeProcessor();
    resetToDefaults (*processor);
    setParameter (*processor, "mod1Amount", -0.5f);
    setParameter (*processor, "mod3Source", 3.0f);
    setParameter (*processor, "mod3Dest", 1.0f);
    setParameter (*processor, "mod3Amount", 1.0f);
    setParameter (*processor, "matrix3Curve", 1.0f);
    m.bind (processor->getParameterTree());
    m.readSlots();

    ModulationMatrix::Sources s {};
    s[modulation::sourceVelocity] = 0.8f;
    s[modulation::sourceModWheel] = -0.5f;
    m.process (s);

    EXPECT_FLOAT_EQ (m.getLiveValue (0), -0.4f);
    EXPECT_FLOAT_EQ (m.getLiveValue (1), 0.0f);
    EXPECT_FLOAT_EQ (m.getLiveValue (2), -0.25f);
    EXPECT_FLOAT_EQ (m.offset (modulation::destCutoff), -0.25f * 48.0f);
    // Negative amount on amp follows 1 - source: 0.2 x 0.5 + 0.5.
    EXPECT_FLOAT_EQ (m.amplitudeMultiplier(), 0.6f);
}
