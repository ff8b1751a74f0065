#pragma once

namespace lustav::widgets
{
// An index into the kit's spacing scale, 0..7.
using SpacingToken = int;

// The token's pixels; any other value gives 0. Tokens 6 and 7 repeat 8 and 12 px:
// layouts were tuned with those values, so the scale keeps them.
int spacingPx (SpacingToken token) noexcept;
} // namespace lustav::widgets
