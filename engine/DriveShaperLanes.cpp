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
// The sine polynomial's coefficients (FastSine.h's quarterSine, the same literals),
// then half and minus half, in four float lanes each.
[[gnu::visibility ("hidden")]] alignas (16) extern const float sineLanes[7][4] = {
    { 39.536706066018203f, 39.536706066018203f, 39.536706066018203f, 39.536706066018203f },
    { 76.549782293634767f, 76.549782293634767f, 76.549782293634767f, 76.549782293634767f },
    { 81.601004073263481f, 81.601004073263481f, 81.601004073263481f, 81.601004073263481f },
    { 41.341655031416305f, 41.341655031416305f, 41.341655031416305f, 41.341655031416305f },
    { 6.2831851600894775f, 6.2831851600894775f, 6.2831851600894775f, 6.2831851600894775f },
    { 0.5f, 0.5f, 0.5f, 0.5f },
    { -0.5f, -0.5f, -0.5f, -0.5f }
};
} // namespace driveshaper_lanes
