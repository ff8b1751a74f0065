/*
 * Four-lane clamp bounds for ScaledTanh's vector path; limit must equal the limit in fastTanh and
 * in ScaledTanh.
 */
#include "engine/math/FastTanh.h"

namespace brennix::engine
{

namespace fasttanh_detail
{
constexpr float limit = 7.90531110763549805f;

const ClampLanes clampLanes = { { limit, limit, limit, limit }, { -limit, -limit, -limit, -limit } };
} // namespace fasttanh_detail

} // namespace brennix::engine
