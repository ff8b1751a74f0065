/*
 * Holds the allpass constants in four lanes each, which allpassCoefficientsFromHalfAngles reads
 * with one aligned load per constant.
 */
#include "engine/math/FastTan.h"

namespace brennix::engine
{

namespace fasttan_detail
{
using C = AllpassFloatConstants;

// The rows follow the struct's field order n0, n1, d0, d1, d2, four, one; the last two serve the
// final 1 - 4ND / den step.
const AllpassLaneConstants allpassLanes = { { C::n0, C::n0, C::n0, C::n0 }, { C::n1, C::n1, C::n1, C::n1 },
                                            { C::d0, C::d0, C::d0, C::d0 }, { C::d1, C::d1, C::d1, C::d1 },
                                            { C::d2, C::d2, C::d2, C::d2 }, { 4.0f, 4.0f, 4.0f, 4.0f },
                                            { 1.0f, 1.0f, 1.0f, 1.0f } };
} // namespace fasttan_detail

} // namespace brennix::engine
