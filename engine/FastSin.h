#pragma once

// sin for the effects' LFOs (the modulation effects' sweep, the plate reverb's tank
// modulation), whose phases lie within 0 .. 3 pi: reduction to -pi .. pi in double, a
// reflection to -pi/2 .. pi/2 and an odd degree-11 polynomial (least-squares Chebyshev
// fit, error 3e-11). The library sinf took about 45 instructions a call, two to four
// calls per host sample.
// Maximum error against double-precision sin of the same float argument: 1e-7 absolute
// for |x| <= 1000 (the float rounding of the result dominates; FastSinTest holds it).
// A sweep value off by 1e-7 moves a modulated delay by under 1e-5 samples. NaN stays
// NaN.
inline float fastSin (float x) noexcept
{
    constexpr double twoPi = 6.28318530717958647693;
    constexpr double inverseTwoPi = 0.15915494309189533577;
    constexpr double pi = 3.14159265358979323846;
    constexpr double halfPi = 1.57079632679489661923;
    // Adding and removing 1.5 x 2^52 rounds to the nearest whole turn without a call
    // and without an integer conversion (which a NaN would make undefined).
    constexpr double roundingShift = 6755399441055744.0;

    const double turns = ((double) x * inverseTwoPi + roundingShift) - roundingShift;
    double r = (double) x - turns * twoPi;
    if (r > halfPi)
        r = pi - r;
    else if (r < -halfPi)
        r = -pi - r;

    const double z = r * r;
    double p = -2.3889217773452805805e-8;
    p = p * z + 2.7525269812298849002e-6;
    p = p * z + -0.000198408611793195517;
    p = p * z + 0.0083333309742075828373;
    p = p * z + -0.16666666616815566616;
    p = p * z + 0.99999999998291910728;
    return (float) (p * r);
}
