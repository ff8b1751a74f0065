/*
 * Looks up a spacing token's pixels in a fixed table and returns 0 outside it.
 */
#include "widgetkit/Spacing.h"

namespace lustav::widgets
{
int spacingPx (SpacingToken token) noexcept
{
    constexpr int pixels[] = { 0, 4, 8, 12, 16, 24, 8, 12 };
    if (token < 0 || token >= (int) (sizeof (pixels) / sizeof (pixels[0])))
        return 0;
    return pixels[token];
}
} // namespace lustav::widgets
