#include "engine/voice/ModulationMatrix.h"
#include "engine/math/FloatBits.h"
#include "VoiceMeasure.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace brennix::engine;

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

// One step of two matrices on the same sources: one by process, one by
// processWithinChunk. The offsets, the amplitude multiplier and the live values must
// match bit for bit, and every offset that moved must have its bit in the mask.
void stepBoth (ModulationMatrix& everyStep, ModulationMatrix& withinChunk, const ModulationMatrix::Sources& s, const std::string& where)
{
    using namespace modulation;
    std::array<float, numDestinations + 1> before {};
    for (int d = 0; d < numDestinations; ++d)
        before[(size_t) d] = withinChunk.offset ((Destination) d);
    before[numDestinations] = withinChunk.amplitudeMultiplier();

    everyStep.process (s);
    const auto mask = withinChunk.processWithinChunk (s);

    for (int d = 0; d < numDestinations; ++d)
    {
        const float now = withinChunk.offset ((Destination) d);
        ASSERT_EQ (floatBits (now), floatBits (everyStep.offset ((Destination) d))) << where << ", destination " << d;
        if (floatBits (now) != floatBits (before[(size_t) d]))
        {
            ASSERT_NE (mask & ((std::uint64_t) 1 << d), 0u) << where << ", destination " << d;
        }
    }

    ASSERT_EQ (floatBits (withinChunk.amplitudeMultiplier()), floatBits (everyStep.amplitudeMultiplier())) << where;
    if (floatBits (withinChunk.amplitudeMultiplier()) != floatBits (before[numDestinations]))
    {
        ASSERT_NE (mask & ((std::uint64_t) 1 << destAmp), 0u) << where;
    }

    for (int i = 0; i < numSlots; ++i)
        ASSERT_EQ (floatBits (withinChunk.getLiveValue (i)), floatBits (everyStep.getLiveValue (i))) << where << ", slot " << i;
}
} // namespace

TEST_P (MatrixRouting, SourceMovesDestinationAsScaled)
{
    const auto& c = GetParam();
    const auto reference = play (c, false);
    const auto modulated = play (c, true);
    ASSERT_GT (reference.level, 0.1f);

    if (c.expectedLevelRatio >= 0.0f)
    {
        EXPECT_NEAR (modulated.level / reference.level, c.expectedLevelRatio, 0.01f + 0.01f * c.expectedLevelRatio);
    }

    if (c.expectedHz > 0.0)
    {
        EXPECT_NEAR (modulated.hz, c.expectedHz, c.expectedHz * 0.0005);
    }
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
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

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

// The matrix redoes per step only what a moved source feeds. After any sequence of
// moves, every offset, the amplitude multiplier and the live values must equal, bit
// for bit, what a matrix reading the same sources from scratch gives, and the mask must
// name every destination whose offset changed.
namespace
{
struct MatrixSlot
{
    int source, destination;
    float amount;
    int curve;
};

void checkStepwiseAgainstFresh (const MatrixSlot (&slots)[modulation::numSlots])
{
    using namespace modulation;
    auto processor = makeProcessor();
    resetToDefaults (*processor);

    for (int i = 0; i < numSlots; ++i)
    {
        const auto n = juce::String (i + 1);
        setParameter (*processor, "mod" + n + "Source", (float) slots[i].source);
        setParameter (*processor, "mod" + n + "Dest", (float) slots[i].destination);
        setParameter (*processor, "mod" + n + "Amount", slots[i].amount);
        setParameter (*processor, "matrix" + n + "Curve", (float) slots[i].curve);
    }

    ModulationMatrix stepped;
    stepped.bind (processor->getParameterTree());
    stepped.readSlots();

    ModulationMatrix::Sources s {};
    s[sourceVelocity] = 0.8f;
    s[sourceKey] = 0.5f;
    s[sourceModWheel] = -0.25f;
    s[sourceLfo1] = 0.1f;
    s[sourceAmpEnv] = 1.0f;
    stepped.process (s);

    juce::Random random (7);
    const int movable[] = { sourceVelocity, sourceKey, sourceModWheel, sourceLfo1, sourceAmpEnv };

    for (int step = 0; step < 400; ++step)
    {
        std::array<float, numDestinations> before {};
        for (int d = 0; d < numDestinations; ++d)
            before[(size_t) d] = stepped.offset ((Destination) d);
        const float ampBefore = stepped.amplitudeMultiplier();

        // Mostly one source moves, sometimes none, sometimes two; now and then to -0,
        // to +0 or to NaN.
        const int moves = step % 7 == 0 ? 0 : 1 + (step % 5 == 0 ? 1 : 0);
        for (int k = 0; k < moves; ++k)
            s[(size_t) movable[random.nextInt (5)]] = step % 11 == 0   ? -0.0f
                                                      : step % 13 == 0 ? 0.0f
                                                      : step % 97 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                                                       : random.nextFloat() * 2.0f - 1.0f;

        const auto mask = stepped.process (s);

        ModulationMatrix fresh;
        fresh.bind (processor->getParameterTree());
        fresh.readSlots();
        fresh.process (s);

        for (int d = 0; d < numDestinations; ++d)
        {
            const float now = stepped.offset ((Destination) d);
            ASSERT_EQ (floatBits (now), floatBits (fresh.offset ((Destination) d)))
                << "destination " << d << " at step " << step;

            if (floatBits (now) != floatBits (before[(size_t) d]))
            {
                ASSERT_NE (mask & ((std::uint64_t) 1 << d), 0u) << "destination " << d << " at step " << step;
            }
        }

        ASSERT_EQ (floatBits (stepped.amplitudeMultiplier()), floatBits (fresh.amplitudeMultiplier()))
            << "step " << step;

        if (floatBits (stepped.amplitudeMultiplier()) != floatBits (ampBefore))
        {
            ASSERT_NE (mask & ((std::uint64_t) 1 << destAmp), 0u) << "step " << step;
        }

        for (int i = 0; i < numSlots; ++i)
            ASSERT_EQ (floatBits (stepped.getLiveValue (i)), floatBits (fresh.getLiveValue (i))) << "slot " << i << " at step " << step;
    }
}

// Sets slot (0 .. 7) of the processor's matrix: source, destination, amount, curve.
void setMatrixSlot (BrennixAudioProcessor& processor, int slot, int source, int destination, float amount, int curve)
{
    const auto n = juce::String (slot + 1);
    setParameter (processor, "mod" + n + "Source", (float) source);
    setParameter (processor, "mod" + n + "Dest", (float) destination);
    setParameter (processor, "mod" + n + "Amount", amount);
    setParameter (processor, "matrix" + n + "Curve", (float) curve);
}
} // namespace

TEST (ModulationMatrix, StepwiseUpdatesEqualAFreshReadEveryStep)
{
    using namespace modulation;

    // Shared destinations, curves and a source on three destinations: the general path.
    checkStepwiseAgainstFresh ({
        { sourceVelocity, destCutoff, 0.7f, 0 },  { sourceLfo1, destAmp, 0.4f, 0 },
        { sourceModWheel, destCutoff, -0.3f, 1 }, { sourceLfo1, destCutoff, 0.55f, 1 },
        { sourceAmpEnv, destAmp, -0.6f, 0 },      { sourceLfo1, destOsc1Dcw, 0.9f, 0 },
        { sourceKey, destPitch, 0.25f, 0 },       { sourceVelocity, destAmp, 0.35f, 1 },
    });
}

TEST (ModulationMatrix, SourcesSharingDestinationsEqualAFreshReadWhenTheyMoveTogether)
{
    using namespace modulation;

    // Two sources summed on the cutoff, one of them also on amp beside a third source,
    // so that steps where both move redo one sum after both their terms; a curved term
    // and a negative amount on amp among linear ones on the same source.
    checkStepwiseAgainstFresh ({
        { sourceLfo1, destCutoff, 0.25f, 0 },     { sourceModWheel, destCutoff, 0.15f, 0 },
        { sourceModWheel, destAmp, 0.3f, 0 },     { sourceAmpEnv, destAmp, 0.5f, 0 },
        { sourceLfo1, destPitch, -0.2f, 1 },      { sourceAmpEnv, destDrive, -0.7f, 0 },
        { sourceModWheel, destOsc1Dcw, 0.4f, 0 }, { sourceAmpEnv, destAmp, -0.35f, 0 },
    });
}

TEST (ModulationMatrix, StepwiseUpdatesOfSlotsAloneOnTheirDestinationsEqualAFreshRead)
{
    using namespace modulation;

    // Each destination has one slot: sources feeding one or two of them, a positive
    // amount on amp, a source on three destinations, a curved one, and a negative
    // amount on amp.
    checkStepwiseAgainstFresh ({
        { sourceVelocity, destAmp, 0.45f, 0 },     { sourceLfo1, destCutoff, 0.3f, 0 },
        { sourceLfo1, destPitch, -0.01f, 0 },      { sourceModWheel, destOsc1Dcw, 0.6f, 0 },
        { sourceModWheel, destDrive, -0.8f, 0 },   { sourceModWheel, destOsc1Pw, 0.2f, 0 },
        { sourceKey, destResonance, 0.5f, 1 },     { sourceAmpEnv, destOutput, -1.0f, 0 },
    });
    checkStepwiseAgainstFresh ({
        { sourceAmpEnv, destAmp, -0.45f, 0 }, { sourceLfo1, destOsc2Dcw, 1.0f, 0 },
        { 0, 0, 0.0f, 0 },                    { 0, 0, 0.0f, 0 },
        { 0, 0, 0.0f, 0 },                    { 0, 0, 0.0f, 0 },
        { 0, 0, 0.0f, 0 },                    { 0, 0, 0.0f, 0 },
    });
}

// The engine reads the slots again at every chunk. A read that finds them as they were
// keeps the kept terms; one that finds a change rebuilds. Either way every offset, the
// amplitude multiplier and the live values must equal a matrix built fresh from the
// slots and sources of that step.
TEST (ModulationMatrix, ReadingTheSlotsAgainBetweenStepsEqualsAFreshMatrix)
{
    using namespace modulation;
    auto processor = makeProcessor();
    resetToDefaults (*processor);

    const auto setSlot = [&] (int slot, int source, int destination, float amount, int curve)
    { setMatrixSlot (*processor, slot, source, destination, amount, curve); };

    setSlot (0, sourceVelocity, destAmp, 0.5f, 0);
    setSlot (1, sourceLfo1, destCutoff, 0.3f, 0);
    setSlot (2, sourceFilterEnv, destCutoff, -0.4f, 1);

    ModulationMatrix stepped;
    stepped.bind (processor->getParameterTree());
    stepped.readSlots();

    ModulationMatrix::Sources s {};
    s[sourceVelocity] = 0.8f;
    juce::Random random (11);
    const int sources[] = { sourceVelocity, sourceLfo1, sourceFilterEnv, sourceModWheel, sourceKey };
    const int destinations[] = { destAmp, destCutoff, destPitch, destDrive };

    for (int step = 0; step < 600; ++step)
    {
        s[sourceLfo1] = random.nextFloat() * 2.0f - 1.0f;
        if (step % 3 == 0)
            s[sourceFilterEnv] = random.nextFloat();

        // Every 10th step a new chunk; every third chunk with a slot changed.
        if (step % 10 == 0)
        {
            if (step % 30 == 0)
                setSlot (random.nextInt (4), sources[random.nextInt (5)], destinations[random.nextInt (4)],
                         random.nextInt (5) == 0 ? 0.0f : random.nextFloat() * 2.0f - 1.0f, random.nextInt (2));
            stepped.readSlots();
        }

        stepped.process (s);

        ModulationMatrix fresh;
        fresh.bind (processor->getParameterTree());
        fresh.readSlots();
        fresh.process (s);

        for (int d = 0; d < numDestinations; ++d)
            ASSERT_EQ (floatBits (stepped.offset ((Destination) d)), floatBits (fresh.offset ((Destination) d)))
                << "destination " << d << " at step " << step;
        ASSERT_EQ (floatBits (stepped.amplitudeMultiplier()), floatBits (fresh.amplitudeMultiplier())) << "step " << step;
        for (int i = 0; i < numSlots; ++i)
            ASSERT_EQ (floatBits (stepped.getLiveValue (i)), floatBits (fresh.getLiveValue (i))) << "slot " << i << " at step " << step;
    }
}

// The engine changes velocity, key and note random only between chunks, before it
// reads the slots again. Under that rule processWithinChunk, which compares those
// sources only at a chunk's first step, gives what process gives: the same offsets,
// multiplier and live values bit for bit, and a mask naming every destination that
// changed.
TEST (ModulationMatrix, WithinAChunkTheNoteSourcesAreComparedAtItsFirstStepOnly)
{
    using namespace modulation;
    auto processor = makeProcessor();
    resetToDefaults (*processor);

    const auto setSlot = [&] (int slot, int source, int destination, float amount, int curve)
    { setMatrixSlot (*processor, slot, source, destination, amount, curve); };

    setSlot (0, sourceVelocity, destAmp, 0.5f, 0);
    setSlot (1, sourceLfo1, destCutoff, 0.3f, 0);
    setSlot (2, sourceKey, destCutoff, -0.4f, 1);
    setSlot (3, sourceNoteRandom, destPitch, 0.1f, 0);
    setSlot (4, sourceFilterEnv, destDrive, 0.7f, 0);

    ModulationMatrix everyStep, withinChunk;
    for (auto* m : { &everyStep, &withinChunk })
    {
        m->bind (processor->getParameterTree());
        m->readSlots();
    }

    ModulationMatrix::Sources s {};
    juce::Random random (5);
    const int noteSources[] = { sourceVelocity, sourceKey, sourceNoteRandom };
    const int sources[] = { sourceVelocity, sourceLfo1, sourceFilterEnv, sourceKey, sourceNoteRandom, sourceModWheel };
    const int destinations[] = { destAmp, destCutoff, destPitch, destDrive };

    for (int step = 0; step < 900; ++step)
    {
        // Every 9th step a new chunk: a note source may change before it, and every
        // fourth chunk a slot changes too.
        if (step % 9 == 0)
        {
            if (step % 18 == 0)
                s[(size_t) noteSources[random.nextInt (3)]] = random.nextFloat();
            if (step % 36 == 0)
                setSlot (random.nextInt (6), sources[random.nextInt (6)], destinations[random.nextInt (4)],
                         random.nextFloat() * 2.0f - 1.0f, 0);
            everyStep.readSlots();
            withinChunk.readSlots();
        }

        s[sourceLfo1] = random.nextFloat() * 2.0f - 1.0f;
        if (step % 4 == 0)
            s[sourceFilterEnv] = random.nextFloat();

        ASSERT_NO_FATAL_FAILURE (stepBoth (everyStep, withinChunk, s, "step " + std::to_string (step)));
    }
}

// Slots reading only velocity, key or note random move nothing after a chunk's first
// step, which a caller may learn from readsSourcesMovingWithinChunk.
TEST (ModulationMatrix, OnlyNoteSourcesMeanNothingMovesWithinAChunk)
{
    using namespace modulation;
    auto processor = makeProcessor();
    resetToDefaults (*processor);
    setParameter (*processor, "mod2Source", (float) sourceKey);
    setParameter (*processor, "mod2Dest", (float) destCutoff);
    setParameter (*processor, "mod2Amount", 0.5f);

    ModulationMatrix m;
    m.bind (processor->getParameterTree());
    m.readSlots();
    EXPECT_FALSE (m.readsSourcesMovingWithinChunk());

    ModulationMatrix::Sources s {};
    s[sourceVelocity] = 0.5f;
    s[sourceKey] = 0.25f;
    EXPECT_NE (m.processWithinChunk (s), 0u);
    EXPECT_EQ (m.offset (destCutoff), 0.5f * 0.25f * 48.0f);

    for (int step = 0; step < 3; ++step)
    {
        s[sourceLfo1] = 0.1f * (float) step;
        EXPECT_EQ (m.processWithinChunk (s), 0u);
    }

    setParameter (*processor, "mod3Source", (float) sourceLfo1);
    setParameter (*processor, "mod3Dest", (float) destPitch);
    setParameter (*processor, "mod3Amount", 0.5f);
    m.readSlots();
    EXPECT_TRUE (m.readsSourcesMovingWithinChunk());
}

// Most sounds move a single source within a chunk (an LFO or an envelope) besides the
// note sources; that source, on one or two destinations, or feeding an amplitude
// factor, or alone with a slot whose form is not the quick one, or in sums with one
// other slot, must give within a chunk what process gives at every step.
TEST (ModulationMatrix, ASingleSourceMovingWithinAChunkMatchesEveryStepProcessing)
{
    using namespace modulation;

    struct Layout
    {
        const char* name;
        std::vector<MatrixSlot> slots;
    };

    const std::vector<Layout> layouts {
        { "lfo on cutoff and dcw, velocity on amp", { { sourceVelocity, destAmp, 0.5f, 0 }, { sourceLfo1, destCutoff, 0.55f, 0 }, { sourceLfo1, destOsc1Dcw, 0.2f, 0 } } },
        { "envelope on pitch, key curved on cutoff", { { sourceFilterEnv, destPitch, 0.25f, 0 }, { sourceKey, destCutoff, 0.4f, 1 } } },
        { "lfo on amp with a positive amount", { { sourceLfo1, destAmp, 0.3f, 0 } } },
        { "lfo on amp with a negative amount", { { sourceLfo1, destAmp, -0.3f, 0 } } },
        { "lfo curved on drive", { { sourceLfo1, destDrive, 0.6f, 1 } } },
        { "lfo and velocity summed on cutoff", { { sourceLfo1, destCutoff, 0.2f, 0 }, { sourceVelocity, destCutoff, 0.3f, 0 } } },
        { "velocity and lfo summed on cutoff", { { sourceVelocity, destCutoff, 0.3f, 0 }, { sourceLfo1, destCutoff, -0.2f, 0 } } },
        { "velocity and lfo multiplied on amp", { { sourceVelocity, destAmp, 0.5f, 0 }, { sourceLfo1, destAmp, 0.15f, 0 }, { sourceVelocity, destOsc1Dcw, 0.3f, 0 } } },
        { "lfo and key multiplied on amp", { { sourceLfo1, destAmp, 0.4f, 0 }, { sourceKey, destAmp, -0.5f, 0 } } },
        { "envelope on three destinations", { { sourceVelocity, destAmp, 0.5f, 0 }, { sourceFilterEnv, destOsc2Detune, 1.0f, 0 }, { sourceFilterEnv, destOsc2DetuneHz, 1.0f, 0 }, { sourceFilterEnv, destOsc2Dcw, -0.4f, 0 } } },
        { "lfo on two sums and alone on pitch", { { sourceLfo1, destPitch, 0.1f, 0 }, { sourceKey, destCutoff, 0.3f, 1 }, { sourceLfo1, destAmp, 0.2f, 0 }, { sourceLfo1, destCutoff, 0.25f, 0 }, { sourceVelocity, destAmp, 0.6f, 0 } } },
        { "lfo twice in one sum", { { sourceLfo1, destCutoff, 0.2f, 0 }, { sourceLfo1, destCutoff, 0.3f, 0 }, { sourceVelocity, destAmp, 0.5f, 0 } } },
        { "lfo in a sum of three", { { sourceLfo1, destCutoff, 0.2f, 0 }, { sourceVelocity, destCutoff, 0.3f, 0 }, { sourceKey, destCutoff, 0.4f, 0 } } },
        { "velocity and lfo with a negative amount on amp", { { sourceVelocity, destAmp, 0.5f, 0 }, { sourceLfo1, destAmp, -0.3f, 0 } } },
    };

    for (const auto& layout : layouts)
    {
        auto processor = makeProcessor();
        resetToDefaults (*processor);

        for (size_t k = 0; k < layout.slots.size(); ++k)
        {
            const auto& slot = layout.slots[k];
            setMatrixSlot (*processor, (int) k, slot.source, slot.destination, slot.amount, slot.curve);
        }

        ModulationMatrix everyStep, withinChunk;
        for (auto* m : { &everyStep, &withinChunk })
        {
            m->bind (processor->getParameterTree());
            m->readSlots();
        }

        ModulationMatrix::Sources s {};
        juce::Random random (11);

        for (int step = 0; step < 600; ++step)
        {
            if (step % 16 == 0)
            {
                s[sourceVelocity] = random.nextFloat();
                s[sourceKey] = random.nextFloat();
                everyStep.readSlots();
                withinChunk.readSlots();
            }

            // The moving sources hold now and then, as an envelope's sustain does.
            if (step % 5 != 0)
            {
                s[sourceLfo1] = random.nextFloat() * 2.0f - 1.0f;
                s[sourceFilterEnv] = random.nextFloat();
            }

            ASSERT_NO_FATAL_FAILURE (stepBoth (everyStep, withinChunk, s, std::string (layout.name) + ": step " + std::to_string (step)));
        }
    }
}
