#include <gtest/gtest.h>

#include "engine/dsp/LastValueCache.h"

#include <limits>

using namespace brennix::engine;

// The one idiom for work redone only when its input moves: a first input, a changed one,
// NaN and any input after forget() count as moved; a repeat and a zero of the other sign
// do not.
TEST (LastInput, MovesOnFirstChangedNaNAndForgottenInputsOnly)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float input;
        bool forgetFirst, moved;
    } steps[] = { { 1.0f, false, true },  { 1.0f, false, false }, { 2.0f, false, true }, { -0.0f, false, true },
                  { 0.0f, false, false }, { nan, false, true },   { nan, false, true },  { 0.0f, false, true },
                  { 0.0f, true, true },   { 0.0f, false, false } };
    LastInput<float> last;
    int k = 0;
    for (const auto& step : steps)
    {
        if (step.forgetFirst)
            last.forget();
        EXPECT_EQ (last.moved (step.input), step.moved) << "step " << k++;
    }
}

// The cache calls its function only when the input moved, and returns its result.
TEST (LastValueCache, CallsTheFunctionOnlyWhenTheInputMoves)
{
    LastValueCache cache;
    int calls = 0;
    const auto twice = [&calls] (float x) { ++calls; return 2.0f * x; };
    EXPECT_EQ (cache.get (3.0f, twice), 6.0f);
    EXPECT_EQ (cache.get (3.0f, twice), 6.0f);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (cache.get (4.0f, twice), 8.0f);
    cache.forget();
    EXPECT_EQ (cache.get (4.0f, twice), 8.0f);
    EXPECT_EQ (calls, 3);
}
