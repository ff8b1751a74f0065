#include "engine/math/FastSine.h"

#include <cstdint>

namespace brennix::engine
{

// The fold's two-lane constants, defined apart from DriveShaper.cpp: where GCC 12 can
// see a splat's value it builds it from a scalar load and an unpack at every use
// instead of loading the pair whole. Hidden, so that a use is one load relative to the
// code, not a load of the address first. Saves 10 to 20 instructions per host sample
// on the fold sounds (1 to 2 % of the median sound's count).
namespace driveshaper_lanes
{
[[gnu::visibility ("hidden")]] alignas (16) extern const double inverseFourPi[2] = { 0.079577471545947667884, 0.079577471545947667884 };
[[gnu::visibility ("hidden")]] alignas (16) extern const double turnLimit[2] = { 1.0e5 * 0.079577471545947667884, 1.0e5 * 0.079577471545947667884 };
// Adding and removing 1.5 x 2^52 rounds to the nearest whole turn.
[[gnu::visibility ("hidden")]] alignas (16) extern const double roundingShift[2] = { 6755399441055744.0, 6755399441055744.0 };
[[gnu::visibility ("hidden")]] alignas (16) extern const std::uint64_t magnitudeMask[2] = { 0x7fffffffffffffffu, 0x7fffffffffffffffu };
// sin (2 pi y) / y for y in -0.5 .. 0.5 as a polynomial of y^2, highest power first:
// the minimax fit of degree 11 in y, within 9.6e-8 of sin (2 pi y) over the half turn.
// Lane 1 (the half-step's) holds the coefficients times 1.4 / (4 pi), the fold's
// factor, so that its sample takes no multiply for it (1e-7 relative: each scaled
// coefficient is rounded to float once).
[[gnu::visibility ("hidden")]] alignas (16) extern const float halfTurnSineLanes[6][4] = {
    { -12.271262719256367f, -1.3671224838242606f, -12.271262719256367f, -12.271262719256367f },
    { 41.205395124889961f, 4.590629621326646f, 41.205395124889961f, 41.205395124889961f },
    { -76.580100592862095f, -8.53167108628001f, -76.580100592862095f, -76.580100592862095f },
    { 81.596183880590246f, 9.0905052014218182f, 81.596183880590246f, 81.596183880590246f },
    { -41.341421399037017f, -4.6057840990712604f, -41.341421399037017f, -41.341421399037017f },
    { 6.2831828185555292f, 0.69999972274622579f, 6.2831828185555292f, 6.2831828185555292f }
};
} // namespace driveshaper_lanes

} // namespace brennix::engine
