/*
 * Checks the phase-distortion wave functions against fixed expectations: DCW 0 gives a plain
 * cosine, certain waves keep their shapes at full DCW, wave numbers outside the list are silent,
 * and every output stays finite and bounded. The gain table must bring each wave to the saw's
 * loudness and be one shared table. Most of the remaining tests need exact bit equality: the
 * fourth root against the library's double square roots, the four-lane forms against the scalar
 * calls, and the two template forms of the value against each other.
 */
#include <gtest/gtest.h>

#include "engine/math/FloatBits.h"
#include "engine/voice/PdWave.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

using namespace brennix::engine;

namespace
{
// Kept in double so the reference cosines are computed at full precision before the float
// comparison.
constexpr double twoPi = 6.283185307179586;
}

// Both phase ends (0 and 1) are included, so the cosine must close the cycle at 1 as well.
TEST (PdWave, SawAtZeroDcwIsACosine)
{
    for (int i = 0; i <= 200; ++i)
    {
        const float p = (float) i / 200.0f;
        EXPECT_NEAR (pdWaveSample (0, p, 0.0f, 16.0f), std::cos (twoPi * p), 1.0e-5) << "phase " << p;
    }
}

// Wave numbers on both sides of the list, including negative ones, must return exactly zero rather
// than fall through to some other wave.
TEST (PdWave, WavesOutsideTheListAreSilent)
{
    for (int wave : { 10, 11, -1, 1000 })
        for (float p : { 0.0f, 0.3f, 0.77f })
            EXPECT_EQ (pdWaveSample (wave, p, 1.0f, 16.0f), 0.0f) << "wave " << wave << " phase " << p;
}

// Wave 8 at DCW 0.7 flips at the half-turn: 0.49 still gives +1, and 0.5 already gives -1.
TEST (PdWave, PwmSecondHalfIsMinusOne)
{
    EXPECT_EQ (pdWaveSample (8, 0.5f, 0.7f, 16.0f), -1.0f);
    EXPECT_EQ (pdWaveSample (8, 0.49f, 0.7f, 16.0f), 1.0f);
}

TEST (PdWave, HalfsineAtFullDcwHoldsAfterItsCompressedSecondHalf)
{
    // At DCW 1 the second half of the cycle is squeezed into 0.5 .. 0.51.
    for (float p : { 0.52f, 0.6f, 0.8f, 0.99f })
        EXPECT_NEAR (pdWaveSample (4, p, 1.0f, 16.0f), 1.0f, 1.0e-6) << "phase " << p;
    // At the half-turn the compressed second half starts from the cosine's trough.
    EXPECT_NEAR (pdWaveSample (4, 0.5f, 1.0f, 16.0f), -1.0f, 1.0e-5);
    // Halfway through the 0.5 .. 0.51 stretch, the cosine has risen from -1 back to zero.
    EXPECT_NEAR (pdWaveSample (4, 0.505f, 1.0f, 16.0f), 0.0f, 1.0e-4);
    // At DCW 0 the halfsine collapses to the same cosine as the saw.
    for (int i = 0; i <= 100; ++i)
    {
        const float p = (float) i / 100.0f;
        EXPECT_NEAR (pdWaveSample (4, p, 0.0f, 16.0f), std::cos (twoPi * p), 1.0e-5) << "phase " << p;
    }
}

TEST (PdWave, RessawAtFullDcwRingsSixteenTimesPerCycle)
{
    // Undo the falling window and count the cosine's cycles by its falling zero
    // crossings.
    int crossings = 0;
    // Starting at +1 means the first sample cannot be counted as a falling crossing.
    float previous = 1.0f;
    // Phases stop short of 1 (the last is 15989/16000), because the division by 1 - p below would
    // blow up there.
    for (int i = 1; i < 15990; ++i)
    {
        const float p = (float) i / 16000.0f;
        // Inverts v = 1 - (1 - p)(1 - c), leaving the bare cosine c whose falling zero crossings
        // are counted.
        const float c = 1.0f - (1.0f - pdWaveSample (5, p, 1.0f, 16.0f)) / (1.0f - p);
        if (previous >= 0.0f && c < 0.0f)
            ++crossings;
        previous = c;
    }
    EXPECT_EQ (crossings, 16);
}

// DCW values of -1 and 2 lie outside 0 .. 1 and check that out-of-range input stays bounded; the
// assertion holds every sample within 1 + 1e-5.
TEST (PdWave, AllWavesStayFiniteAndWithinTwo)
{
    for (int wave = 0; wave < pdWaveCount; ++wave)
        for (float ratio : { 4.0f, 16.0f })
            for (float dcw : { -1.0f, 0.0f, 0.38f, 0.5f, 0.999f, 1.0f, 2.0f })
                for (int i = 0; i < 1024; ++i)
                {
                    const float v = pdWaveSample (wave, (float) i / 1024.0f, dcw, ratio);
                    ASSERT_TRUE (std::isfinite (v)) << "wave " << wave << " dcw " << dcw;
                    ASSERT_LE (std::abs (v), 1.0f + 1.0e-5f) << "wave " << wave << " dcw " << dcw << " i " << i;
                }
}

TEST (PdWave, GainTableMatchesTheLoudnessOfEachWaveAtFullDcw)
{
    const auto& gain = getWaveGainTable();
    EXPECT_NEAR (gain[0], 1.0f, 1.0e-5f);

    // A gain such as 0.707 means that wave's RMS at full DCW is about 1/0.707 times the saw's; the
    // saw's own entry is 1.
    const float expected[pdWaveCount] = { 1.000f, 0.707f, 0.709f, 1.000f, 0.819f,
                                          1.000f, 0.998f, 1.225f, 0.707f, 1.732f };
    for (int w = 0; w < pdWaveCount; ++w)
        EXPECT_NEAR (gain[(size_t) w], expected[w], 0.0005f) << "wave " << w;

    // Every gain brings its wave to the saw's RMS at full DCW.
    auto rmsOf = [] (int w)
    {
        // The RMS is taken over 8192 evenly spaced phases of one cycle at DCW 1 and ratio 16, the
        // same settings as the table.
        double sum = 0.0;
        for (int n = 0; n < 8192; ++n)
        {
            const double v = pdWaveSample (w, (float) n / 8192.0f, 1.0f, 16.0f);
            sum += v * v;
        }
        return std::sqrt (sum / 8192.0);
    };
    const double reference = rmsOf (0);
    for (int w = 0; w < pdWaveCount; ++w)
        EXPECT_NEAR (rmsOf (w) * gain[(size_t) w], reference, 0.002) << "wave " << w;
}

TEST (PdWave, GainTableIsOneTableForEveryThread)
{
    // Each thread records the address it got, so equal pointers show that every caller shares one
    // instance rather than per-thread copies.
    const std::array<float, pdWaveCount>* seen[4] {};
    std::thread threads[4];
    for (int i = 0; i < 4; ++i)
        threads[i] = std::thread ([&seen, i] { seen[i] = &getWaveGainTable(); });
    for (auto& t : threads)
        t.join();
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ (seen[i], seen[0]);
    EXPECT_EQ (getWaveGain (3), (*seen[0])[3]);
    // Wave 12 is outside the table, and its gain falls back to 1 instead of reading past the
    // array.
    EXPECT_EQ (getWaveGain (12), 1.0f);
}

// The square's fourth root takes its square roots without the library call; it must
// be the library's, bit for bit, over every DCW the square can see, in a float and in
// every lane.
TEST (PdWave, FourthRootIsTheLibrarysBitForBit)
{
    int mismatches = 0;
    // The float step of 0.0000137 gives about 73,000 points between 0 and 1, and the accumulated
    // rounding of x spreads them off any regular grid.
    for (float x = 0.0f; x <= 1.0f; x += 0.0000137f)
    {
        const auto library = (float) std::sqrt (std::sqrt ((double) x));
        mismatches += floatBits (pdwave_detail::fourthRoot (x)) != floatBits (library);
        // Lanes 0 and 3 get the same input, while lanes 1 and 2 use different values, so a lane
        // mix-up would show as a mismatch.
        const simd::Float4 lanes = pdwave_detail::fourthRoot (simd::Float4::lanes (x, 1.0f - x, x * 0.5f, x));
        mismatches += floatBits (simd::first (lanes)) != floatBits (library);
        mismatches += floatBits (simd::laneValue<1> (lanes)) != floatBits ((float) std::sqrt (std::sqrt ((double) (1.0f - x))));
        mismatches += floatBits (simd::laneValue<2> (lanes)) != floatBits ((float) std::sqrt (std::sqrt ((double) (x * 0.5f))));
        mismatches += floatBits (simd::laneValue<3> (lanes)) != floatBits (library);
    }
    EXPECT_EQ (mismatches, 0);
    EXPECT_EQ (pdwave_detail::fourthRoot (0.0f), 0.0f);
    EXPECT_EQ (pdwave_detail::fourthRoot (1.0f), 1.0f);
}

// The lane forms of the shape and the value must give the scalar calls' bits in every
// lane, for every wave, over a dense grid of DCWs (with the knees' and
// clamps' corners) and phases (with the half-turn and the ends).
TEST (PdWave, LanesGiveTheScalarShapeAndValueBitForBit)
{
    // Besides the grid, the list holds 0 and 1 and the floats just above 0.99 and just below 0.98,
    // so both sides of each corner are exercised.
    std::vector<float> dcws { 0.0f, 1.0f, 0.98f, 0.99f, 0.999f, std::nextafter (0.99f, 1.0f), std::nextafter (0.98f, 0.0f) };
    for (int i = 1; i < 1000; ++i)
        dcws.push_back ((float) i / 1000.0f + 0.0000371f);
    std::vector<float> phases { 0.0f, 0.5f, std::nextafter (0.5f, 0.0f), std::nextafter (1.0f, 0.0f), 0.25f, 0.75f };
    for (int i = 1; i < 3000; ++i)
        phases.push_back ((float) i / 3000.0f + 0.0000123f);

    int mismatches = 0;
    const auto check = [&] (auto w)
    {
        // withKnownPdWave passes w, whose call is a constant expression, so each wave instantiates
        // its own templates.
        constexpr int wave = w();
        // DCWs are taken in pairs (d0, d1) and spread as d0, d1, d0, d1 across the four lanes.
        for (size_t di = 0; di + 1 < dcws.size(); di += 2)
        {
            const float d0 = dcws[di], d1 = dcws[di + 1];
            // Every lane starts from a shape at DCW 0.3, so only setPdWaveShapeDcw can bring lane
            // 1 to d1.
            PdWaveShapeLanes lanes = PdWaveShapeLanes::broadcast (makePdWaveShapeFor<wave> (0.3f, 16.0f));
            setPdWaveShapeDcw<wave, true> (lanes, simd::Float4::lanes (d0, d1, d0, d1), 16.0f);
            PdWaveShape laneOne = makePdWaveShapeFor<wave> (0.3f, 16.0f);
            // Lane 1 is written over a shape made at 0.3; its slope, slope2, knee and windows must
            // then equal a shape built directly at d1.
            lanes.storeLane<wave, 1> (laneOne);
            const PdWaveShape s0 = makePdWaveShapeFor<wave> (d0, 16.0f);
            const PdWaveShape s1 = makePdWaveShapeFor<wave> (d1, 16.0f);
            mismatches += floatBits (laneOne.slope) != floatBits (s1.slope) || floatBits (laneOne.slope2) != floatBits (s1.slope2)
                          || floatBits (laneOne.knee) != floatBits (s1.knee) || floatBits (laneOne.windows) != floatBits (s1.windows);

            // Each DCW pair starts at a different offset, (di * 7) mod 60, and steps by 60, so the
            // pairs sample about fifty different phase pairs each instead of all 3000.
            for (size_t pi = (di * 7) % 60; pi + 1 < phases.size(); pi += 60)
            {
                const float p0 = phases[pi], p1 = phases[pi + 1];
                float v[4];
                // Phases p0, p1, p1, p0 against DCWs d0, d1, d0, d1 cover all four pairings of the
                // two DCWs with the two phases.
                storeUnaligned (v, pdWaveValueFor<wave, true> (lanes, simd::Float4::lanes (p0, p1, p1, p0)));
                mismatches += floatBits (v[0]) != floatBits (pdWaveValueFor<wave, true> (s0, p0));
                mismatches += floatBits (v[1]) != floatBits (pdWaveValueFor<wave, true> (s1, p1));
                mismatches += floatBits (v[2]) != floatBits (pdWaveValueFor<wave, true> (s0, p1));
                mismatches += floatBits (v[3]) != floatBits (pdWaveValueFor<wave, true> (s1, p0));
            }
        }
        return 0;
    };
    for (int wave = 0; wave < pdWaveCount; ++wave)
        withKnownPdWave (wave, check);
    EXPECT_EQ (mismatches, 0);
}

// The oscillators take the within-turn form of each wave, which leaves out reductions
// that only phases outside 0 .. 1 need; it must give the general form's bits for every
// phase within the turn, at every DCW corner.
TEST (PdWave, WithinTurnValueEqualsTheGeneralValueBitForBit)
{
    // 1.0e-30 is a tiny positive phase, and the neighbours of 0.5 and 1 sit on each side of the
    // turn's boundaries.
    std::vector<float> phases { 0.0f, 0.5f, std::nextafter (0.5f, 0.0f), std::nextafter (0.5f, 1.0f), std::nextafter (1.0f, 0.0f),
                                0.25f, 0.75f, 1.0e-30f };
    for (int i = 1; i < 200000; ++i)
        phases.push_back ((float) i / 200000.0f + 0.0000013f);

    int mismatches = 0;
    const auto check = [&] (auto w)
    {
        constexpr int wave = w();
        for (float dcw : { 0.0f, 0.3f, 0.77f, 0.99f, 1.0f })
        {
            const PdWaveShape s = makePdWaveShapeFor<wave> (dcw, 16.0f);
            for (float p : phases)
            {
                const float a = pdWaveValueFor<wave, true> (s, p), b = pdWaveValueFor<wave, false> (s, p);
                // memcmp compares the raw bytes, so even +0 against -0 counts as a mismatch.
                mismatches += std::memcmp (&a, &b, sizeof a) != 0;
            }
        }
        return 0;
    };
    for (int wave = 0; wave < pdWaveCount; ++wave)
        withKnownPdWave (wave, check);
    EXPECT_EQ (mismatches, 0);
}
