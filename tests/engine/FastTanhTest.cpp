#include "engine/math/FastTanh.h"
#include "engine/math/FloatBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace brennix::engine;

// The filters' tanh: its stated error bound, held over a dense sweep of the inputs the
// feedback paths see and far beyond.
TEST (FastTanh, StaysWithinItsStatedErrorOfTanh)
{
    double worst = 0.0;
    for (double x = -12.0; x <= 12.0; x += 0.0000731)
        worst = std::max (worst, std::abs ((double) fastTanh ((float) x) - std::tanh ((double) (float) x)));
    EXPECT_LT (worst, 5.0e-7);
}

// Small inputs go through the rational too: there tanh (x) is x within a float step, and
// the result must stay within two float steps of it. Below 1e-30 the numerator's first
// product nears the subnormal range, where only the absolute error is small.
TEST (FastTanh, SmallInputsStayWithinTwoFloatStepsOfTanh)
{
    double worst = 0.0;
    for (double x = 1.0e-30; x < 0.01; x *= 1.0007)
        for (float v : { (float) x, -(float) x })
            worst = std::max (worst, std::abs ((double) fastTanh (v) - std::tanh ((double) v)) / std::abs ((double) v));
    EXPECT_LT (worst, 3.0e-7);
}

TEST (FastTanh, SaturatesAndKeepsItsSymmetryAtTheExtremes)
{
    for (float x : { 8.0f, 50.0f, 1.0e30f, std::numeric_limits<float>::infinity() })
    {
        // tanh (8) itself is 2.3e-7 below 1; the clamped value holds the stated bound.
        EXPECT_NEAR (fastTanh (x), 1.0f, 5.0e-7f) << x;
        EXPECT_EQ (fastTanh (-x), -fastTanh (x)) << x;
        EXPECT_LE (std::abs (fastTanh (x)), 1.0f) << x;
    }
    EXPECT_TRUE (std::isnan (fastTanh (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ (fastTanh (0.0f), 0.0f);
}

// The run serves the modulation effects in place of one call per sample, so it must give
// the very same samples: over a dense sweep, small inputs, the clamp edges,
// subnormals, infinities and NaN, at every alignment of the four-wide lanes.
TEST (FastTanh, RunEqualsOneCallPerValueBitForBit)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values;
    for (double x = -10.0; x <= 10.0; x += 0.000917)
        values.push_back ((float) x);
    for (float edge : { 0.0004f, 7.90531110763549805f })
        for (float e : { edge, std::nextafter (edge, 0.0f), std::nextafter (edge, 1.0f) })
        {
            values.push_back (e);
            values.push_back (-e);
        }
    for (float special : { 0.0f, -0.0f, 1.0e-40f, -1.0e-40f, 1.0e30f, inf, -inf, std::numeric_limits<float>::quiet_NaN() })
        values.push_back (special);

    for (int offset = 0; offset < 4; ++offset)
    {
        const int count = (int) values.size() - offset;
        std::vector<float> run ((size_t) count + 1, 7.0f);
        fastTanhRun (values.data() + offset, run.data(), count);
        for (int i = 0; i < count; ++i)
        {
            const float in = values[(size_t) (i + offset)];
            const float one = fastTanh (in);
            if (std::isnan (one))
                ASSERT_TRUE (std::isnan (run[(size_t) i])) << in;
            else
                ASSERT_EQ (floatBits (run[(size_t) i]), floatBits (one)) << in;
        }
        EXPECT_EQ (run[(size_t) count], 7.0f) << "writes nothing past count";
    }

    std::vector<float> inPlace (values);
    fastTanhRun (inPlace.data(), inPlace.data(), (int) inPlace.size());
    for (size_t i = 0; i < values.size(); ++i)
        if (! std::isnan (values[i]))
        {
            ASSERT_EQ (floatBits (inPlace[i]), floatBits (fastTanh (values[i]))) << values[i];
        }
}

// The filters' feedback, k tanh with k folded into the coefficients: within its stated
// bound of k tanh in double at every gain a resonance gives, and as odd, bounded and
// NaN-preserving as fastTanh.
TEST (ScaledTanh, StaysWithinItsStatedErrorOfScaledTanh)
{
    for (const float k : { 0.0f, 1.0e-3f, 0.5f, 0.95f, 1.0f, 2.5f, 3.57f, 3.95f, 4.2f })
    {
        ScaledTanh kTanh;
        kTanh.setGain (k);
        double worst = 0.0;
        for (double x = -12.0; x <= 12.0; x += 0.0000731)
            worst = std::max (worst, std::abs ((double) kTanh ((float) x) - (double) k * std::tanh ((double) (float) x)));
        EXPECT_LE (worst, 7.0e-7 * k) << k;

        for (const float big : { 7.9f, 8.0f, 50.0f, 1.0e30f, std::numeric_limits<float>::infinity() })
        {
            EXPECT_EQ (kTanh (-big), -kTanh (big)) << k << " " << big;
            EXPECT_LE (std::abs (kTanh (big)), k * (1.0f + 1.0e-6f)) << k << " " << big;
        }
        EXPECT_TRUE (std::isnan (kTanh (std::numeric_limits<float>::quiet_NaN()))) << k;
        EXPECT_EQ (kTanh (0.0f), 0.0f) << k;
    }
}

// The feedback's lane-wise evaluation against the same rational in plain float
// operations, bit for bit: at every gain a resonance gives, over a sweep through the
// polynomial's range, the clamp and past it, and the special values.
TEST (ScaledTanh, LanesGiveThePlainEvaluationToTheBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values;
    for (double x = -9.0; x <= 9.0; x += 0.000917)
        values.push_back ((float) x);
    for (const float special : { 0.0f, -0.0f, 1.0e-40f, -1.0e-40f, 1.0e-20f, 7.905311f, 7.9053116f, -7.9053116f, 1.0e30f, inf, -inf })
        values.push_back (special);

    for (const float k : { 0.0f, 1.0e-3f, 0.5f, 0.85f * 4.2f, 0.95f, 1.0f, 3.95f, 4.2f })
    {
        ScaledTanh kTanh;
        kTanh.setGain (k);
        for (const float x : values)
            ASSERT_EQ (floatBits (kTanh (x)), floatBits (kTanh.evaluateScalar (x))) << "gain " << k << ", x " << x;
        EXPECT_TRUE (std::isnan (kTanh.evaluateScalar (std::numeric_limits<float>::quiet_NaN()))) << k;
    }
}
