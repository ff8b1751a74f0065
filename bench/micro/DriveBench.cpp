/*
 * Each benchmark configures one unit before its loop, then per iteration pushes the shared saw
 * from BenchRates.h through it one sample at a time. The outputs are summed into a float handed to
 * DoNotOptimize so the calls cannot be dropped, and the item count equals the samples processed.
 */
#include "BenchRates.h"

#include "engine/voice/DriveShaper.h"
#include "engine/voice/MultibandDrive.h"
#include "engine/voice/PostEq.h"

#include <benchmark/benchmark.h>

using namespace brennix::engine;

// The voice's drive stages: the shaper in each mode and the three-band drive at the
// voice rate, the post equaliser at the host rate; one host block per iteration.
using namespace brennix::bench;

namespace
{
void driveShaper (benchmark::State& state)
{
    DriveShaper shaper;
    shaper.prepare (voiceRate);
    shaper.snapMode ((int) state.range (0));
    shaper.setGain (4.0f); // 12 dB
    const auto& input = sawBlock();

    for (auto _ : state)
    {
        float sum = 0.0f;
        // The saw holds voiceBlock (512) samples, one host block at twice the host rate, which is
        // why the items are counted in voiceBlock.
        for (float x : input)
            sum += shaper.process (x);
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * voiceBlock);
}

void multibandDrive (benchmark::State& state)
{
    const int mode = (int) state.range (0);
    MultibandDrive drive;
    drive.prepare (voiceRate);
    drive.enabled = true;
    drive.mix = 1.0f;
    drive.setCrossovers (200.0f, 2500.0f);
    drive.setBandGains (2.0f, 2.8f, 1.4f);
    // All three bands take the benchmark's mode, so each registered run times one shaping mode
    // across the whole drive.
    drive.setBandModes (mode, mode, mode);
    drive.reset();
    const auto& input = sawBlock();

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (float x : input)
            sum += drive.process (x);
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * voiceBlock);
}

void postEq (benchmark::State& state)
{
    PostEq eq;
    eq.prepare (hostRate);
    eq.enabled = true;
    eq.setTilt (4.0f);
    eq.setNotchFrequency (900.0f);
    eq.setNotchDepth (0.6f);
    const auto& input = sawBlock();

    for (auto _ : state)
    {
        float sum = 0.0f;
        // Only the first hostBlock (256) samples of the 512-sample saw are read, since the
        // equaliser runs at the host rate.
        for (int i = 0; i < hostBlock; ++i)
            sum += eq.processSample (input[(size_t) i]);
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * hostBlock);
}
} // namespace

// DenseRange registers one run for every mode value from soft to fold, both ends included.
BENCHMARK (driveShaper)->Name ("DriveShaper")->ArgName ("mode")->DenseRange (DriveShaper::soft, DriveShaper::fold);
BENCHMARK (multibandDrive)->Name ("MultibandDrive")->ArgName ("mode")->DenseRange (DriveShaper::soft, DriveShaper::fold);
BENCHMARK (postEq)->Name ("PostEq/tiltAndNotch");
