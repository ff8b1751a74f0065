#include "engine/FastSine.h"

namespace fastsine_lanes
{
// The same literals as the scalar forms (quarterSine, the folds, the wave shapes).
#define BRENNIX_FOUR(x) { x, x, x, x }
alignas (16) const float constants[constantCount][4] = {
    BRENNIX_FOUR (39.536706066018203f), // sine9
    BRENNIX_FOUR (76.549782293634767f), // sine7
    BRENNIX_FOUR (81.601004073263481f), // sine5
    BRENNIX_FOUR (41.341655031416305f), // sine3
    BRENNIX_FOUR (6.2831851600894775f), // sine1
    BRENNIX_FOUR (1.0f),                // one
    BRENNIX_FOUR (2.0f),                // two
    BRENNIX_FOUR (0.25f),               // quarter
    BRENNIX_FOUR (0.5f),                // half
    BRENNIX_FOUR (-0.5f),               // minusHalf
    BRENNIX_FOUR (fastsine_detail::wholeTurns),
    BRENNIX_FOUR (-0.0f),               // signBit
    BRENNIX_FOUR (0.01f),               // kneeFloor
    BRENNIX_FOUR (0.49f),               // sinepulseKneeSlope
    BRENNIX_FOUR (0.999f),              // squareCap
    BRENNIX_FOUR (0.99f),               // pulseCap
};
#undef BRENNIX_FOUR
} // namespace fastsine_lanes
