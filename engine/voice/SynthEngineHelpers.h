#pragma once

#include "engine/math/FastExp.h"
#include "engine/voice/ModulationMatrix.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>

// Small value helpers shared by the voice's source files.
namespace brennix::engine::voicehelpers
{
inline float clamp01 (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v); }

// A choice value as an index. The float comes from a parameter, but converting one far
// outside the int range would be undefined, so it is bounded first.
inline int toIndex (float v) noexcept { return (int) juce::jlimit (-1000.0f, 1000.0f, v); }

// 2^(semitones / 12), worked out per step while a pitch glides or a cutoff follows its
// envelope: the fast kernel within its range (0.55 float steps, a ten-thousandth of a
// cent), the library beyond it and for NaN.
inline float ratioOfSemitones (float semitones) noexcept
{
    const float octaves = semitones / 12.0f;
    return std::abs (octaves) <= 100.0f ? fastExp2Within100 (octaves) : std::pow (2.0f, octaves);
}

constexpr std::uint64_t bit (modulation::Destination d) noexcept { return (std::uint64_t) 1 << (unsigned) d; }
} // namespace brennix::engine::voicehelpers
