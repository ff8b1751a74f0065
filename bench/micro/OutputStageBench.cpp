/*
 * Times the output stage's per-block pieces with Google Benchmark: decimating the 2x saw to host
 * rate one side at a time or both sides together, and running the mono-low split over a host
 * block. Each benchmark reads the shared saw block and host sizes from the bench rate helpers and
 * reports host samples per iteration as its item count.
 */
#include "BenchRates.h"

#include "engine/dsp/HalfBandDownsampler.h"
#include "engine/dsp/OnePoleHighpass.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace brennix::engine;

// The voice's way back to the host rate as the output stage runs it: one host block per
// iteration, from the 2x saw (alike sides, then parted) down to host samples, and the
// mono-low split over the block.
using namespace brennix::bench;

namespace
{
void decimateOneSide (benchmark::State& state)
{
    HalfBandDownsampler decimator;
    const auto& in = sawBlock();
    std::vector<float> out ((size_t) hostBlock);

    for (auto _ : state)
    {
        // Only side 0 is filtered, and copyState (0, 1) follows it each block, so this case times
        // one side's filtering plus the state copy.
        decimator.process (0, in.data(), out.data(), hostBlock);
        decimator.copyState (0, 1);
        benchmark::DoNotOptimize (out.data());
    }
    state.SetItemsProcessed (state.iterations() * hostBlock);
}

void decimatePair (benchmark::State& state)
{
    HalfBandDownsampler decimator;
    const auto& in = sawBlock();
    std::vector<float> left ((size_t) hostBlock), right ((size_t) hostBlock);

    for (auto _ : state)
    {
        decimator.processPair (in.data(), in.data() + 1, left.data(), right.data(), hostBlock - 1);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.SetItemsProcessed (state.iterations() * hostBlock);
}

void monoLowBlock (benchmark::State& state)
{
    MonoLowSplit split;
    split.prepare (hostRate);
    const auto& in = sawBlock();
    std::vector<float> left ((size_t) hostBlock), right ((size_t) hostBlock), enabled ((size_t) hostBlock, 1.0f);

    for (auto _ : state)
    {
        // Refilled every iteration so each pass starts from the same input, whatever processBlock
        // left in the buffers. It reads saw indices up to 2 * hostBlock - 1, so the saw block must
        // hold at least that many samples.
        for (int i = 0; i < hostBlock; ++i)
        {
            left[(size_t) i] = in[(size_t) (2 * i)];
            right[(size_t) i] = in[(size_t) (2 * i + 1)] * 0.5f;
        }
        split.processBlock (left.data(), right.data(), enabled.data(), hostBlock);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.SetItemsProcessed (state.iterations() * hostBlock);
}
} // namespace

BENCHMARK (decimateOneSide)->Name ("HalfBandDownsampler/oneSideAndCopy");
BENCHMARK (decimatePair)->Name ("HalfBandDownsampler/pair");
BENCHMARK (monoLowBlock)->Name ("MonoLowSplit/block");
