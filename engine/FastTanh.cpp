/*
 * Defines the SSE2 clamp lanes: fastTanh's limit and its negative, four copies each.
 */
#include "engine/FastTanh.h"

#if defined(__SSE2__)
namespace fasttanh_detail
{
constexpr float limit = 7.90531110763549805f;

const ClampLanes clampLanes = { { limit, limit, limit, limit }, { -limit, -limit, -limit, -limit } };
} // namespace fasttanh_detail
#endif
