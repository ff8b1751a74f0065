#pragma once

// Shared figures of the micro-benchmarks: one host block at 48 kHz, and the voice's
// oscillators, which run at twice the host rate.
namespace brennix::bench
{
constexpr double hostRate = 48000.0;
constexpr double voiceRate = 2.0 * hostRate;
constexpr int hostBlock = 256;
constexpr int voiceBlock = 2 * hostBlock;
} // namespace brennix::bench

#include <array>

namespace brennix::bench
{
// A bright test input for the filters and shapers: a 110 Hz saw at the voice rate,
// peak 0.8, one block long.
inline const std::array<float, voiceBlock>& sawBlock()
{
    static const auto block = []
    {
        std::array<float, voiceBlock> b {};
        float phase = 0.0f;
        for (auto& x : b)
        {
            x = 0.8f * (2.0f * phase - 1.0f);
            phase += 110.0f / (float) voiceRate;
            if (phase >= 1.0f)
                phase -= 1.0f;
        }
        return b;
    }();
    return block;
}
} // namespace brennix::bench
