#include "BenchRates.h"

#include "engine/voice/MultiModelFilter.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace brennix::engine;

// The voice filter at the voice rate, one host block per iteration, each model on
// its own. "static" holds the cutoff; "swept" moves it every host sample as a filter
// envelope does, so the coefficient update is paid each time.
using namespace brennix::bench;

namespace
{
void filterModel (benchmark::State& state)
{
    const int model = (int) state.range (0);
    const bool swept = state.range (1) != 0;
    MultiModelFilter filter;
    filter.prepare (voiceRate);
    filter.snapModel (model);
    filter.setResonance (state.range (2) / 100.0f);
    filter.setCutoff (1200.0f);
    const auto& input = sawBlock();

    float sweep = 0.0f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < hostBlock; ++i)
        {
            if (swept)
            {
                sweep = sweep < 1.0f ? sweep + 1.0e-4f : 0.0f;
                filter.setCutoff (200.0f + 6000.0f * sweep * sweep);
            }
            sum += filter.process (input[(size_t) (2 * i)]);
            sum += filter.process (input[(size_t) (2 * i + 1)]);
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * voiceBlock);
}
} // namespace

BENCHMARK (filterModel)
    ->Name ("MultiModelFilter")
    ->ArgNames ({ "model", "swept", "resonancePercent" })
    ->ArgsProduct ({ { MultiModelFilter::ladder, MultiModelFilter::diode, MultiModelFilter::state, MultiModelFilter::phase },
                     { 0, 1 },
                     { 70, 0 } });

namespace
{
// The cutoff step on parted sides: one new cutoff for both filters per host sample.
// "paired" 0 makes two setCutoff calls, 1 one setCutoffPair.
void cutoffSides (benchmark::State& state)
{
    const bool paired = state.range (0) != 0;
    MultiModelFilter left, right;
    left.prepare (voiceRate);
    right.prepare (voiceRate);

    float sweep = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < hostBlock; ++i)
        {
            sweep = sweep < 1.0f ? sweep + 1.0e-4f : 0.0f;
            const float cutoff = 200.0f + 6000.0f * sweep * sweep;
            if (paired)
            {
                MultiModelFilter::setCutoffPair (left, right, cutoff);
            }
            else
            {
                left.setCutoff (cutoff);
                right.setCutoff (cutoff);
            }
        }
        benchmark::DoNotOptimize (left.cutoffTangent() + right.cutoffTangent());
    }
    state.SetItemsProcessed (state.iterations() * hostBlock);
}
} // namespace

BENCHMARK (cutoffSides)->Name ("MultiModelFilterCutoffSides")->ArgNames ({ "paired" })->Arg (0)->Arg (1);

namespace
{
// The phase model's six coefficients alone, for a cutoff that moves every host sample
// (as under a filter envelope), on a left and a right cascade shifted half an octave
// apart as "phaseStereo" 0.5 places them.
void allpassCoefficients (benchmark::State& state)
{
    AllpassCascade left, right;
    left.sampleRate = right.sampleRate = voiceRate;
    left.octaveShift = -0.5f;
    right.octaveShift = 0.5f;

    float sweep = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < hostBlock; ++i)
        {
            sweep = sweep < 1.0f ? sweep + 1.0e-4f : 0.0f;
            left.cutoff = right.cutoff = 200.0f + 6000.0f * sweep * sweep;
            left.updateCoefficients();
            right.updateCoefficients();
        }
        benchmark::DoNotOptimize (left.coefficient (0) + right.coefficient (5));
    }
    state.SetItemsProcessed (state.iterations() * hostBlock);
}
} // namespace

BENCHMARK (allpassCoefficients)->Name ("AllpassCascade/updateCoefficientsSides");
