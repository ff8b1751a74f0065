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
