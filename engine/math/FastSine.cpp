/*
 * Defines the four-lane copies of the phase-sine and wave-shape constants declared extern in the
 * header, so splat fetches a uniform vector with one aligned load.
 */
#include "engine/math/FastSine.h"

namespace brennix::engine
{

namespace fastsine_lanes
{
// Each row repeats scalarConstants[c] in all four lanes, listed in enum order, so constants[c]
// matches the scalar form bit for bit.
#define BRENNIX_FOUR(c) { scalarConstants[c], scalarConstants[c], scalarConstants[c], scalarConstants[c] }
alignas (16) const float constants[constantCount][4] = {
    BRENNIX_FOUR (sine9), BRENNIX_FOUR (sine7), BRENNIX_FOUR (sine5), BRENNIX_FOUR (sine3), BRENNIX_FOUR (sine1),
    BRENNIX_FOUR (one), BRENNIX_FOUR (two), BRENNIX_FOUR (quarter), BRENNIX_FOUR (half), BRENNIX_FOUR (minusHalf),
    BRENNIX_FOUR (wholeTurns), BRENNIX_FOUR (signBit), BRENNIX_FOUR (kneeFloor), BRENNIX_FOUR (sinepulseKneeSlope),
    BRENNIX_FOUR (squareCap), BRENNIX_FOUR (pulseCap),
};
#undef BRENNIX_FOUR
} // namespace fastsine_lanes

} // namespace brennix::engine
