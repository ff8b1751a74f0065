#include "engine/voice/DriveShaper.h"

#include "engine/voice/DiodeStepTable.h"
#include "engine/math/FastSine.h"
#include "engine/math/FastTanh.h"
#include "engine/math/LogTwoCosh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace brennix::engine
{

using simd::Double2;
using simd::Float4;

namespace
{
constexpr double halfPi = 1.57079632679489661923;
// A step of pi is a quarter turn of the half-step.
constexpr double quarterTurnStep = 3.14159265358979323846;

// Out of line: the large or non-finite arguments are rare, and the library calls they
// may reach would make the common path save and restore its registers.
[[gnu::noinline]] float foldQuotientFromCosines (double u, double w) noexcept
{
    return (float) (0.7 * (fastCosDouble (w) - fastCosDouble (u)) / (u - w));
}

} // namespace

// Both lanes' constants, loaded whole (DriveShaperLanes.cpp).
namespace driveshaper_lanes
{
[[gnu::visibility ("hidden")]] alignas (16) extern const double inverseFourPi[2];
[[gnu::visibility ("hidden")]] alignas (16) extern const double turnLimit[2];
[[gnu::visibility ("hidden")]] alignas (16) extern const double roundingShift[2];
[[gnu::visibility ("hidden")]] alignas (16) extern const std::uint64_t magnitudeMask[2];
[[gnu::visibility ("hidden")]] alignas (16) extern const float halfTurnSineLanes[6][4];
} // namespace driveshaper_lanes

namespace
{

// The fold's anti-aliased sample 0.7 (cos w - cos u) / (u - w) for |u - w| >= 0.0001,
// written as 0.7 sin (m) sin (d) / d with m = (u + w) / 2 and d = (u - w) / 2. The
// difference of two cosines loses the digits that the division by a small step then
// magnifies, so it needed double precision; the product has no such cancellation,
// and both sines take float lanes of one vector. The half-angles are reduced to
// -0.5 .. 0.5 turns in double, then rounded to float (3e-8 turns at most).
// For steps within pi (a half-step within a quarter turn, the common case) the sine
// polynomial s of the half-step's turns y = (u - w) / (4 pi) is used as it stands:
// sin (d) / (u - w) = s (y) y / (u - w) = s (y) / (4 pi), with no division, and the
// half-step needs no reflection. This moves the result from the divided form by the
// float rounding of y only, under 1e-7 relative. There both sines take a polynomial
// of half a turn either side (DriveShaperLanes.cpp, within 1e-7 of the sine) instead
// of the quarter-turn one and its two reflections: one multiply-add more, four
// operations fewer. Its float rounding near half a turn, where the sine's terms
// cancel, takes most of the bound below: 5.5e-7 at most over the test's sweep (2.4e-7
// with the reflections).
// Maximum error against the exact quotient: 1e-6 absolute for |u|, |w| below 1e5
// (DriveShaperTest holds it over a dense sweep of inputs, steps and gains): the
// float step of a full-scale sample is 6e-8, and the fold's own output reaches 0.7.
// A step of pi or more with larger or non-finite arguments takes the difference of
// double cosines as before. Inline into the fold's sample call, with the rare case out
// of line.
[[gnu::always_inline]] inline float foldQuotient (double u, double w) noexcept
{
    const double sum = u + w, difference = u - w;
    using namespace driveshaper_lanes;
    const Double2 turns = Double2::lanes (sum, difference) * Double2::load (inverseFourPi);
    const Double2 shift = Double2::load (roundingShift);
    // The turns reduced to -0.5 .. 0.5.
    const auto reduced = [&] (Double2 turnsToReduce) {
        const Double2 whole = turnsToReduce + shift - shift;
        return toFloat4 (turnsToReduce - whole);
    };

    // Steps within pi take no range test of the half-sum: its reduction is float
    // arithmetic (no conversion to an integer), exact below 2^51 turns and within
    // -1 .. 1 turns for any finite half-sum, so the result stays finite; an infinite
    // argument makes the step infinite and goes on below. A NaN step never comes here
    // (the callers give it the curve), so the test may ask "not at least", which
    // compares with the constant in memory.
    if (! (std::abs (difference) >= quarterTurnStep))
    {
        // Both lanes' turns lie within -0.5 .. 0.5, where the half-turn polynomial
        // needs no reflection.
        const Float4 y = reduced (turns);
        const auto halfTurn = [] (int row) { return Float4::load (halfTurnSineLanes[row]); };
        const Float4 z = y * y;
        Float4 s = halfTurn (0);
        for (int row = 1; row < 6; ++row)
            s = s * z + halfTurn (row);
        // 1.4 sin (m) sin (d) / (u - w) = 1.4 / (4 pi) s (y0) y0 s (y1), the factor
        // in lane 1's coefficients.
        const float sineOfMean = first (s) * first (y);
        return sineOfMean * simd::laneValue<1> (s);
    }

    const Double2 magnitude = turns & Double2::load (reinterpret_cast<const double*> (magnitudeMask));
    if (signBits (magnitude < Double2::load (turnLimit)) == 3)
    {
        const Float4 sines = fastsine_detail::halfTurnSine (reduced (turns));
        const float sineOfMean = first (sines);
        const float sineOfHalfStep = simd::laneValue<1> (sines);
        return 1.4f * sineOfMean * sineOfHalfStep / (float) difference;
    }
    return foldQuotientFromCosines (u, w);
}
} // namespace

void DriveShaper::prepare (double sampleRate)
{
    crossfadeLength = std::max ((int) std::lround (0.005 * sampleRate), 1);
    reset();
}

void DriveShaper::reset()
{
    previousInput = 0.0f;
    previousMode = mode;
    crossfadeCountdown = 0;
    chooseSampleCall();
}

void DriveShaper::snapMode (int newMode)
{
    catchUpPreviousInput();
    mode = previousMode = newMode;
    crossfadeCountdown = 0;
    chooseSampleCall();
}

float DriveShaper::lastInput() const noexcept
{
    // The kept argument is the input times a gain factor above 1, rounded to double:
    // the quotient is within 2^-52 of the float input relative, and its rounding to
    // float is that input, bit for bit.
    if (sampleCall == &softSample)
        return (float) (previousArg / softArgGain);
    if (sampleCall == &foldSample)
        return (float) (previousArg / foldGain);
    return previousInput;
}

void DriveShaper::catchUpPreviousInput() noexcept
{
    previousInput = lastInput();
}

void DriveShaper::chooseSampleCall() noexcept
{
    // The kept arguments restart from the stored previous input, which the caller may
    // have written while the shaper passed its input through.
    softGain = gain;
    softArgGain = 16.0 * gain;
    foldGain = ((double) gain - 1.0) * 6.0 + 1.0;
    takeDiodeGain();
    passing = crossfadeCountdown <= 0 && gain <= bypassGain;

    if (crossfadeCountdown > 0)
        sampleCall = &blendSample;
    else if (gain <= bypassGain)
        sampleCall = &passSample;
    else if (mode == soft)
    {
        sampleCall = &softSample;
        previousArg = softArgGain * previousInput;
        softPreviousValue = logTwoCoshSixteenfold (previousArg);
    }
    else if (mode == diode)
        sampleCall = &diodeSample;
    else if (mode == fold)
    {
        sampleCall = &foldSample;
        previousArg = foldGain * previousInput;
    }
    else
        sampleCall = &passSample;
}

void DriveShaper::takeGain() noexcept
{
    // A modulated drive moves the gain at every step, the spare chain's shapers' too:
    // then only the running mode's kept argument follows, and the call is picked again
    // only where the new gain may pick another one (into or out of bypass, or in a
    // blend).
    catchUpPreviousInput();
    if (gain > bypassGain)
    {
        if (sampleCall == &softSample)
        {
            softGain = gain;
            softArgGain = 16.0 * gain;
            previousArg = softArgGain * previousInput;
            softPreviousValue = logTwoCoshSixteenfold (previousArg);
            return;
        }
        if (sampleCall == &foldSample)
        {
            foldGain = ((double) gain - 1.0) * 6.0 + 1.0;
            previousArg = foldGain * previousInput;
            return;
        }
        if (sampleCall == &diodeSample)
        {
            takeDiodeGain();
            return;
        }
    }

    chooseSampleCall();
}

float DriveShaper::process (float x)
{
    return sampleCall (*this, x);
}

float DriveShaper::passSample (DriveShaper& s, float x)
{
    s.previousInput = x;
    return x;
}

float DriveShaper::softSample (DriveShaper& s, float x)
{
    // In sixteenths: u = 16 g x, exact, as g x is (two floats' product fits a double).
    const double u = s.softArgGain * x;
    const double w = s.previousArg;
    s.previousArg = u;

    // Too close for the difference quotient (a step of g x under 0.001): the curve
    // itself, whose float tanh is within 5e-7 (FastTanh.h), divided by g > 1. Asked as
    // "not at least", which compares with the constant in memory; a NaN step (after a
    // NaN input) takes the curve, so the NaN leaves the output a sample sooner.
    if (! (std::abs (u - w) >= 16.0 * 0.001))
    {
        s.softPreviousValue = logTwoCoshSixteenfold (u);
        return fastTanh ((float) (u * 0.0625)) / s.gain;
    }

    // The antiderivative of tanh is ln cosh; ln (2 cosh) differs from it by a constant
    // that cancels, and its error bound (LogTwoCosh.h) covers the division below. Both
    // the values and the step are 16 times the unscaled ones, exactly.
    const double lw = s.softPreviousValue;
    const double lu = logTwoCoshSixteenfold (u);
    s.softPreviousValue = lu;
    return (float) ((lu - lw) / (s.softGain * (u - w)));
}

float DriveShaper::diodeSample (DriveShaper& s, float x)
{
    // driveDiodeCurve with its gain factors kept: the same float operations.
    s.previousInput = x;
    return s.diodeScale * diodeNewtonSteps (s.diodeHalfGain * x);
}

void DriveShaper::takeDiodeGain() noexcept
{
    diodeHalfGain = 0.5f * gain;
    diodeScale = 0.9f * 2.0f / std::max (gain, 1.0f);
}

float DriveShaper::foldSample (DriveShaper& s, float x)
{
    const double G = s.foldGain;
    const double u = G * x;
    const double w = s.previousArg;
    s.previousArg = u;

    // As in the soft call: "not at least" compares with the constant in memory, and a
    // NaN step takes the curve.
    if (! (std::abs (u - w) >= 0.0001))
        return (float) (0.7 * fastSinDouble (u));

    return foldQuotient (u, w);
}

float DriveShaper::shapeSoft (float x, float previous) const
{
    const double g = gain;
    const double u = g * x;
    const double w = g * previous;

    if (! (std::abs (u - w) >= 0.001))
        return fastTanh ((float) u) / gain;

    return (float) ((logTwoCosh (u) - logTwoCosh (w)) / (g * (u - w)));
}

float DriveShaper::shapeFold (float x, float previous) const
{
    const double G = ((double) gain - 1.0) * 6.0 + 1.0;
    const double u = G * x;
    const double w = G * previous;

    if (! (std::abs (u - w) >= 0.0001))
        return (float) (0.7 * fastSinDouble (u));

    return foldQuotient (u, w);
}

float DriveShaper::shape (int modeToUse, float x, float w)
{
    if (gain <= bypassGain)
        return x;

    switch (modeToUse)
    {
        case soft:  return shapeSoft (x, w);
        case diode: return driveDiodeCurve (x, gain);
        case fold:  return shapeFold (x, w);
        default:    return x;
    }
}

float DriveShaper::blendSample (DriveShaper& s, float x)
{
    const double theta = (1.0 - (double) s.crossfadeCountdown / s.crossfadeLength) * halfPi;
    const float w = s.previousInput;
    s.previousInput = x;
    float y = x;

    // Both curves are the identity at unity gain; blending two equal signals with
    // equal-power weights would lift the level by up to 3 dB.
    if (! (s.gain <= bypassGain))
    {
        const float a = s.shape (s.mode, x, w);
        const float b = s.shape (s.previousMode, x, w);
        y = (float) (std::cos (theta) * b + std::sin (theta) * a);
    }

    if (--s.crossfadeCountdown <= 0)
        s.chooseSampleCall();
    return y;
}

float driveSoftCurve (float x, float gain)
{
    if (gain <= DriveShaper::bypassGain)
        return x;
    return (float) (std::tanh ((double) gain * x) / gain);
}

float driveDiodeCurve (float x, float gain)
{
    // A diode pair with a 0.7 imbalance, solved by two Newton steps from the linear
    // guess (DiodeStepTable.h). Two steps do not converge for large inputs; the sound
    // relies on that.
    const float u = 0.5f * gain * x;
    return 0.9f * 2.0f / std::max (gain, 1.0f) * diodeNewtonSteps (u);
}

float driveFoldCurve (float x, float gain)
{
    if (gain <= DriveShaper::bypassGain)
        return x;
    const double G = ((double) gain - 1.0) * 6.0 + 1.0;
    return (float) (0.7 * std::sin (G * x));
}

float driveCurve (int mode, float x, float gain)
{
    if (gain <= DriveShaper::bypassGain)
        return x;
    switch (mode)
    {
        case DriveShaper::soft:  return driveSoftCurve (x, gain);
        case DriveShaper::diode: return driveDiodeCurve (x, gain);
        case DriveShaper::fold:  return driveFoldCurve (x, gain);
        default:                 return x;
    }
}

float driveDisplayCurve (int mode, float x, float gain)
{
    const float g = std::max (gain, 1.0f);
    float y;
    switch (std::clamp (mode, 0, 2))
    {
        case DriveShaper::soft:
            y = g <= 1.00000095f ? x : (float) (std::tanh ((double) x * g) / std::tanh ((double) g));
            break;
        case DriveShaper::diode:
            y = driveDiodeCurve (x, g);
            break;
        default:
            y = (float) (std::sin ((((double) g - 1.0) * 6.0 + 1.0) * x) * 0.7);
            break;
    }
    return std::clamp (y, -1.0f, 1.0f);
}

float driveMakeupGain (int mode, float driveDb)
{
    if (! (driveDb > 0.01f))
        return 1.0f;
    float q;
    switch (mode)
    {
        case DriveShaper::soft:  q = 0.5f; break;
        case DriveShaper::diode: q = 0.55f; break;
        case DriveShaper::fold:  q = 0.4f; break;
        default:                 return 1.0f;
    }
    return std::pow (10.0f, q * driveDb / 20.0f);
}

} // namespace brennix::engine
