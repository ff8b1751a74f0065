#include "BenchRates.h"

#include "engine/dsp/NoiseGenerator.h"

#include <benchmark/benchmark.h>

using namespace brennix::engine;

// Both sides' noise as the voice draws it: three samples per side at every host step
// (one after the voice chain, one into each of the two 2x samples); one host block per
// iteration.
using namespace brennix::bench;

namespace
{
void noisePairAsDrawn (benchmark::State& state)
{
    NoiseGenerator left, right;
    left.prepare (hostRate, 0xa1b2c3d4u);
    right.prepare (hostRate, 0xd4c3b2a1u);
    left.setColour ((int) state.range (0));
    right.setColour ((int) state.range (0));
    float drawsLeft[3], drawsRight[3];

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < hostBlock; ++i)
        {
            NoiseGenerator::nextSamples (left, right, drawsLeft, drawsRight, 3);
            sum += drawsLeft[0] + drawsRight[1] + drawsLeft[2];
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * hostBlock);
}
} // namespace

BENCHMARK (noisePairAsDrawn)->Name ("NoiseGenerator/pairAsDrawn")->ArgName ("colour")->Arg (0)->Arg (1)->Arg (2);
