#include "BenchRates.h"

#include "engine/MultiModelFilter.h"

#include <benchmark/benchmark.h>

#include <cmath>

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
// Both sides of a voice whose sides run apart: two filters a little apart in cutoff
// (and, for the phase model, in octave shift), the cutoff swept every host sample.
// "paired" 0 runs them one after the other as two process calls, 1 through processPair.
void filterSides (benchmark::State& state)
{
    const int model = (int) state.range (0);
    const bool paired = state.range (1) != 0;
    MultiModelFilter left, right;
    for (auto* f : { &left, &right })
    {
        f->prepare (voiceRate);
        f->snapModel (model);
        f->setResonance (0.7f);
    }
    left.setOctaveShift (-0.3f);
    right.setOctaveShift (0.3f);
    const auto& input = sawBlock();

    float sweep = 0.0f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < hostBlock; ++i)
        {
            sweep = sweep < 1.0f ? sweep + 1.0e-4f : 0.0f;
            const float cutoff = 200.0f + 6000.0f * sweep * sweep;
            left.setCutoff (cutoff);
            right.setCutoff (cutoff * 1.01f);
            for (int j = 0; j < 2; ++j)
            {
                float l = input[(size_t) (2 * i + j)];
                // The right side a little behind and softer, as a detuned side runs.
                float r = 0.95f * input[(size_t) ((2 * i + j + 7) % voiceBlock)];
                if (paired)
                {
                    MultiModelFilter::processPair (left, right, l, r);
                }
                else
                {
                    l = left.process (l);
                    r = right.process (r);
                }
                sum += l + r;
            }
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * voiceBlock);
}
} // namespace

BENCHMARK (filterSides)
    ->Name ("MultiModelFilterSides")
    ->ArgNames ({ "model", "paired" })
    ->ArgsProduct ({ { MultiModelFilter::ladder, MultiModelFilter::diode, MultiModelFilter::state, MultiModelFilter::phase },
                     { 0, 1 } });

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
        benchmark::DoNotOptimize (left.g + right.g);
    }
    state.SetItemsProcessed (state.iterations() * hostBlock);
}
} // namespace

BENCHMARK (cutoffSides)->Name ("MultiModelFilterCutoffSides")->ArgNames ({ "paired" })->Arg (0)->Arg (1);
