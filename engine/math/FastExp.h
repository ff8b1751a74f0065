#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace brennix::engine
{

namespace fastexp
{
// Adding 1.5 x 2^52 rounds to a whole number and leaves it in the low mantissa bits,
// from where it moves straight into a double's exponent field.
constexpr double roundingShift = 6755399441055744.0;
constexpr double ln2 = 0.69314718055994530942;

// 2^n exp (r), with n the whole number held in `shifted` and |r| <= ln 2 / 2.
inline double scaledExp (double shifted, double r) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &shifted, sizeof bits);
    // The shift constant's own bits all leave through the top.
    bits = (bits + 1023) << 52;
    double scale;
    std::memcpy (&scale, &bits, sizeof scale);

    const double r2 = r * r;
    const double p01 = 1.0 + 1.000000037716214 * r;
    const double p23 = 0.5000000047117757 + 0.16666415514653277 * r;
    const double p45 = 0.04166635289677516 + 0.008375126398153335 * r;
    const double p46 = p45 + 0.0013941108433972674 * r2;
    const double p = (p01 + p23 * r2) + p46 * (r2 * r2);
    return p * scale;
}
} // namespace fastexp

// exp of a float argument, worked in double and rounded to float once: 2^n from the
// exponent bits, exp (r) for |r| <= ln 2 / 2 from a degree-6 Chebyshev interpolant
// (relative error 2.5e-9, under a twentieth of a float step). For the diode drive's
// Newton steps (two calls per sample) and the level and ratio conversions.
// Maximum error against double-precision exp of the same float: 0.55 float steps
// (relative 7e-8), so the result is the correctly rounded float almost always
// (FastExpTest holds relative 7e-8 over |x| <= 80). Valid for |x| <= 80; the caller
// clamps. NaN is not handled.
inline float fastExpWithin80 (float x) noexcept
{
    constexpr double log2e = 1.44269504088896340736;

    const double z = x;
    const double shifted = z * log2e + fastexp::roundingShift;
    const double n = shifted - fastexp::roundingShift;
    const double r = z - n * fastexp::ln2;
    return (float) fastexp::scaledExp (shifted, r);
}

// 2^x by the same kernel; the reduction to x - n is exact, so the error is the
// kernel's alone: within 0.55 float steps of the exact power (relative 7e-8,
// FastExpTest). It stands in for powf in the per-step pitch and cutoff ratios, where
// 7e-8 of a frequency is a ten-thousandth of a cent. Valid for |x| <= 100; NaN is
// not handled.
inline float fastExp2Within100 (float x) noexcept
{
    const double z = x;
    const double shifted = z + fastexp::roundingShift;
    const double n = shifted - fastexp::roundingShift;
    return (float) fastexp::scaledExp (shifted, (z - n) * fastexp::ln2);
}

// 10^(db / 20), a level in dB as a gain factor, by the same kernel: the exponent
// db x log2 (10) / 20 is formed in double, so the error is the kernel's and the one
// rounding to float: within 0.55 float steps of the exact power (relative 7e-8,
// FastExpTest), closer than powf (10, db / 20) whose float quotient alone is off by up
// to 4e-7 at 60 dB. It serves where a matrix slot moves a level or a drive at every
// step. Valid for |db| <= 600; NaN is not handled.
inline float fastDbToGainWithin600 (float db) noexcept
{
    constexpr double log2TenOver20 = 0.16609640474436811739;

    const double z = (double) db * log2TenOver20;
    const double shifted = z + fastexp::roundingShift;
    const double n = shifted - fastexp::roundingShift;
    return (float) fastexp::scaledExp (shifted, (z - n) * fastexp::ln2);
}

// 10^(db / 20) for any float: the fast kernel within +-600 dB, the library beyond it
// and for NaN (which stays NaN).
inline float dbToGainFactor (float db) noexcept
{
    return std::abs (db) <= 600.0f ? fastDbToGainWithin600 (db) : std::pow (10.0f, db / 20.0f);
}

// 2^x for |x| <= 1/16 (an octave's sixteenth, 75 cents), worked in double: the
// degree-5 Taylor polynomial of exp (x ln 2), whose remainder (x ln 2)^6 / 720 stays
// under 1e-11 relative, then one rounding to float. So the result is the correctly
// rounded power but where the exact one lies within 1e-11 of halfway between two
// floats: within 0.5 float steps plus 1e-11 (relative 6e-8, FastExpTest holds it),
// as close as the library's float power, and inline.
// It serves the pitch bend's factor, which a vibrato slot moves at every step.
// Beyond its range (or for NaN) the caller takes another path.
inline float fastExp2WithinSixteenth (float x) noexcept
{
    // ln 2 ^ k / k!
    constexpr double c1 = 0.69314718055994530942, c2 = 0.24022650695910071233, c3 = 0.05550410866482157995,
                     c4 = 0.00961812910762847716, c5 = 0.00133335581464284434;
    const double z = x;
    return (float) (1.0 + z * (c1 + z * (c2 + z * (c3 + z * (c4 + z * c5)))));
}

} // namespace brennix::engine
