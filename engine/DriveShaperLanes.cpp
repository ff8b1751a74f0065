#include <cstdint>

// The fold's two-lane constants, defined apart from DriveShaper.cpp: where GCC 12 can
// see a splat's value it builds it from a scalar load and an unpack at every use
// instead of loading the pair whole. Hidden, so that a use is one load relative to the
// code, not a load of the address first.
namespace driveshaper_lanes
{
[[gnu::visibility ("hidden")]] alignas (16) extern const double inverseFourPi[2] = { 0.079577471545947667884, 0.079577471545947667884 };
[[gnu::visibility ("hidden")]] alignas (16) extern const double turnLimit[2] = { 1.0e5 * 0.079577471545947667884, 1.0e5 * 0.079577471545947667884 };
// Adding and removing 1.5 x 2^52 rounds to the nearest whole turn.
[[gnu::visibility ("hidden")]] alignas (16) extern const double roundingShift[2] = { 6755399441055744.0, 6755399441055744.0 };
[[gnu::visibility ("hidden")]] alignas (16) extern const std::uint64_t magnitudeMask[2] = { 0x7fffffffffffffffu, 0x7fffffffffffffffu };
} // namespace driveshaper_lanes
