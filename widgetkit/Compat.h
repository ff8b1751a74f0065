#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

// Framework facilities the kit relies on that this framework version lacks or gets
// wrong. Each keeps the meaning of the later framework's function, so call sites need
// no change when the framework moves on.
namespace lustav::widgets
{
// Equality within one epsilon, relative to the larger magnitude, or within the
// smallest normal value. The framework's own approximatelyEqual here scales by
// max(a, b) rather than by the magnitudes, so any two different negative values
// compare unequal, and it lets infinities and NaN through its arithmetic.
template <typename Type>
bool approxEqual (Type a, Type b) noexcept
{
    if constexpr (std::is_floating_point_v<Type>)
    {
        if (! (std::isfinite (a) && std::isfinite (b)))
            return a == b;

        const auto diff = std::abs (a - b);
        return diff <= std::numeric_limits<Type>::min()
               || diff <= std::numeric_limits<Type>::epsilon() * std::max (std::abs (a), std::abs (b));
    }
    else
    {
        return a == b;
    }
}

// The width in whole pixels that the text takes in the font: the ceiling of the
// laid-out glyphs' bounding box, whitespace included.
int getStringWidthInt (const juce::Font& font, const juce::String& text);
} // namespace lustav::widgets
