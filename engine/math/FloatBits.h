#pragma once

#include <cstdint>
#include <cstring>

namespace brennix::engine
{

// Tests on a float's bit pattern, for the per-sample paths where one integer compare
// replaces two float ones.

inline std::uint32_t floatBits (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// 0 <= x < 1 as one unsigned compare of the bits: the non-negative values order as
// their bit patterns do, and every negative value and NaN lies above 1's. Only -0
// differs; the phases tested this way are never -0 (every sum, wrap and reset that
// makes a zero phase gives +0).
inline bool isWithinTurn (float x) noexcept
{
    return floatBits (x) < 0x3f800000u;
}

inline bool isWithinTurn (double x) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits < 0x3ff0000000000000ull;
}

} // namespace brennix::engine
