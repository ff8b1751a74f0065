#include "engine/dsp/DelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace brennix::engine;

namespace
{
// The run read ahead must give the very bits of one readFractional call per sample with a
// push after each, whatever the run's length, where it falls in the ring and whether its
// samples are tiny enough to be flushed.
void expectRunEqualsSampleBySample (const std::vector<float>& delays, float sampleScale, int startOffset)
{
    DelayLine ahead, single;
    ahead.prepare (48000.0, 2048);
    single.prepare (48000.0, 2048);

    std::mt19937 random (1234u + (unsigned int) startOffset);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    for (int i = 0; i < startOffset; ++i)
    {
        const float x = uniform (random) * sampleScale;
        ahead.push (x);
        single.push (x);
    }

    const int count = (int) delays.size();
    std::vector<float> input ((size_t) count), out ((size_t) count);
    for (auto& x : input)
        x = uniform (random) * sampleScale;

    ASSERT_TRUE (ahead.readFractionalAhead (delays.data(), out.data(), count));
    ahead.pushRun (input.data(), count);

    for (int i = 0; i < count; ++i)
    {
        const float expected = single.readFractional (delays[(size_t) i]);
        single.push (input[(size_t) i]);
        ASSERT_EQ (0, std::memcmp (&expected, &out[(size_t) i], sizeof (float)))
            << "sample " << i << " delay " << delays[(size_t) i] << ": " << expected << " vs " << out[(size_t) i];
    }
}
} // namespace

TEST (DelayLine, ReadAheadGivesTheBitsOfSampleBySampleReadsAcrossSweepsAndRingWraps)
{
    for (int count : { 1, 3, 4, 7, 32, 63, 64 })
        for (int startOffset : { 0, 5, 2048 - 40, 2048 - 3, 4096 + 17 })
            for (float slope : { 0.0f, 0.03f, -0.05f, 0.7f, -1.3f })
            {
                std::vector<float> delays ((size_t) count);
                for (int i = 0; i < count; ++i)
                    delays[(size_t) i] = 300.25f + slope * (float) i + 0.001f * (float) (i * i % 7);
                expectRunEqualsSampleBySample (delays, 1.0f, startOffset);
                // Samples so small that the interpolation lands below the flush threshold.
                expectRunEqualsSampleBySample (delays, 1.0e-30f, startOffset);
            }
}

TEST (DelayLine, ReadAheadClampsAbsurdDelaysAsTheSingleReadDoes)
{
    const float big = 1.0e9f;
    std::vector<float> delays (16, 100.5f);
    delays[3] = big;
    delays[12] = big;
    expectRunEqualsSampleBySample (delays, 1.0f, 7);

    // A delay that is not a number reads as 0, which reaches the run's own pushes.
    DelayLine line;
    line.prepare (48000.0, 2048);
    std::vector<float> out (delays.size());
    delays[9] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE (line.readFractionalAhead (delays.data(), out.data(), (int) delays.size()));
}

TEST (DelayLine, ReadAheadRefusesRunsThatReachTheirOwnPushes)
{
    DelayLine line;
    line.prepare (48000.0, 256);
    std::vector<float> delays (32, 20.0f), out (32);
    EXPECT_FALSE (line.readFractionalAhead (delays.data(), out.data(), 32));
    delays.assign (32, 40.0f);
    EXPECT_TRUE (line.readFractionalAhead (delays.data(), out.data(), 32));
}

// Whole groups of four equal delays (one ceiling across the group) at and beyond the
// edges of the readable range: those the single read clamps into range must give its
// bits, those that reach the run's own pushes (or are not numbers) must be refused.
TEST (DelayLine, ReadAheadTreatsGroupsAtTheRangeEdgesAsTheSingleReadDoes)
{
    constexpr int count = 16;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float delay;
        bool accepted;
    };
    const Case cases[] = {
        { "just above the run's length", (float) count + 0.5f, true },
        { "one above the run's length", (float) count + 1.0f, true },
        { "the last index", 2047.0f, true },
        { "a fraction past the last index", 2047.25f, true },
        { "one past the last index", 2048.0f, true },
        { "beyond the int range", 3.0e9f, true },
        { "positive infinity", inf, false },
        { "the run's length", (float) count, false },
        { "below the run's length", (float) count - 0.5f, false },
        { "negative", -5.0f, false },
        { "below the int range", -3.0e9f, false },
        { "not a number", nan, false },
    };

    for (const auto& c : cases)
        for (int group : { 0, 2 })
        {
            SCOPED_TRACE (testing::Message() << c.name << ", group " << group);
            std::vector<float> delays (count, 500.5f);
            for (int i = 0; i < 4; ++i)
                delays[(size_t) (group * 4 + i)] = c.delay;
            if (c.accepted)
            {
                expectRunEqualsSampleBySample (delays, 1.0f, 100);
            }
            else
            {
                DelayLine line;
                line.prepare (48000.0, 2048);
                std::vector<float> out (delays.size());
                EXPECT_FALSE (line.readFractionalAhead (delays.data(), out.data(), count));
            }
        }
}
