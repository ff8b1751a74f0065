/*
 * Every effect is set up by a small maker or setup function and then timed in two ways. runStereo
 * calls its per-sample process for each of the 256 host samples. runStereoBlock hands it whole
 * 256-sample left and right buffers to change in place. Both drivers feed the shared saw block,
 * its first half as the left channel and its second half as the right, so the two timings of one
 * effect see the same input and differ only in how the effect is called.
 */
#include "BenchRates.h"

#include "engine/fx/BitCrusher.h"
#include "engine/fx/ModFx.h"
#include "engine/dsp/OnePoleHighpass.h"
#include "engine/fx/PlateReverb.h"
#include "engine/fx/StereoDelay.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <vector>

using namespace brennix::engine;

// The effects after the voice, each on its own at the host rate over a stereo pair,
// one host block per iteration.
using namespace brennix::bench;

namespace
{
template <typename Process>
void runStereo (benchmark::State& state, Process&& process)
{
    const auto& input = sawBlock();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < hostBlock; ++i)
        {
            // The right channel starts 256 samples later in the same saw, so the two sides do not
            // carry identical signals.
            float left = input[(size_t) i], right = input[(size_t) (hostBlock + i)];
            // The lambda changes left and right in place, and summing them afterwards keeps its
            // work observable.
            process (left, right);
            sum += left + right;
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * hostBlock);
}

// The same, one block call per host block, as the effects chain runs them.
template <typename Process>
void runStereoBlock (benchmark::State& state, Process&& process)
{
    const auto& input = sawBlock();
    // The buffers are allocated once, outside the timed loop, so no allocation is measured.
    std::vector<float> left ((size_t) hostBlock), right ((size_t) hostBlock);
    for (auto _ : state)
    {
        // The block call overwrites the buffers in place, so fresh input is copied in on every
        // iteration; without this the effect would process its own previous output. The copies
        // fall inside the timed region.
        std::copy (input.begin(), input.begin() + hostBlock, left.begin());
        std::copy (input.begin() + hostBlock, input.begin() + 2 * hostBlock, right.begin());
        process (left.data(), right.data(), hostBlock);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.SetItemsProcessed (state.iterations() * hostBlock);
}

PlateReverb makeReverb()
{
    PlateReverb reverb;
    reverb.prepare (hostRate);
    reverb.enabled = true;
    reverb.mix = 0.3f;
    reverb.setBandwidth (0.7f);
    reverb.setDamping (0.4f);
    reverb.setDecay (0.7f);
    // 960 samples at 48 kHz is 20 ms.
    reverb.setPreDelaySamples (960);
    return reverb;
}

void plateReverb (benchmark::State& state)
{
    auto reverb = makeReverb();
    runStereo (state, [&] (float& l, float& r) { reverb.process (l, r); });
}

void plateReverbBlock (benchmark::State& state)
{
    // Built by the same maker as the per-sample run, so the two runs differ only in the shape of
    // the call.
    auto reverb = makeReverb();
    runStereoBlock (state, [&] (float* l, float* r, int n) { reverb.processBlock (l, r, n); });
}

void prepareModFxPair (benchmark::State& state, ModFx& left, ModFx& right)
{
    // The two mono units get identical settings, one per channel.
    for (auto* unit : { &left, &right })
    {
        unit->prepare (hostRate);
        unit->enabled = true;
        unit->mode = (int) state.range (0);
        unit->rate = 0.8f;
        unit->depth = 0.6f;
        unit->feedback = 0.4f;
        unit->mix = 0.5f;
    }
    // The right unit alone gets a phase offset of 1.5707964 (π/2), so the two sides' modulation is
    // out of step.
    right.phaseOffset = 1.5707964f;
}

void modFx (benchmark::State& state)
{
    ModFx left, right;
    prepareModFxPair (state, left, right);
    runStereo (state, [&] (float& l, float& r)
               {
                   l = left.processSample (l);
                   r = right.processSample (r);
               });
}

void modFxBlock (benchmark::State& state)
{
    ModFx left, right;
    prepareModFxPair (state, left, right);
    runStereoBlock (state, [&] (float* l, float* r, int n)
                    {
                        left.processBlock (l, n);
                        right.processBlock (r, n);
                    });
}

StereoDelay makeDelay (bool pingPong)
{
    StereoDelay delay;
    delay.prepare (hostRate);
    delay.enabled = true;
    delay.pingPong = pingPong;
    delay.mix = 0.3f;
    delay.feedback = 0.5f;
    // 0.375 × 48000 = 18000 samples, 375 ms, on both sides.
    delay.targetLeft = delay.targetRight = 0.375f * (float) hostRate;
    delay.updateCoefficients();
    delay.snapTimesToTargets();
    return delay;
}

void stereoDelay (benchmark::State& state)
{
    // Argument 0 runs the delay with pingPong off and 1 with it on, built identically otherwise.
    auto delay = makeDelay (state.range (0) != 0);
    runStereo (state, [&] (float& l, float& r) { delay.process (l, r); });
}

void stereoDelayBlock (benchmark::State& state)
{
    auto delay = makeDelay (state.range (0) != 0);
    runStereoBlock (state, [&] (float* l, float* r, int n) { delay.processBlock (l, r, n); });
}

BitCrusher makeCrusher()
{
    BitCrusher crusher;
    crusher.prepare (hostRate);
    crusher.enabled = true;
    crusher.dither = true;
    crusher.bits = 8.0f;
    crusher.rate = 11025.0f;
    crusher.jitter = 0.3f;
    crusher.mix = 0.7f;
    return crusher;
}

void bitCrusher (benchmark::State& state)
{
    auto crusher = makeCrusher();
    runStereo (state, [&] (float& l, float& r) { crusher.process (l, r); });
}

void bitCrusherBlock (benchmark::State& state)
{
    auto crusher = makeCrusher();
    runStereoBlock (state, [&] (float* l, float* r, int n) { crusher.processBlock (l, r, n); });
}
} // namespace

// The output DC blockers (10 Hz at the host rate), a call per sample as the engine's
// output loop makes them, and one pair call per host block.
std::array<OnePoleHighpass, 2> makeDcBlockers()
{
    std::array<OnePoleHighpass, 2> blockers;
    // Two separately prepared blockers, so the left and right channels keep their own filter
    // state.
    for (auto& b : blockers)
        b.prepare (hostRate, 10.0f);
    return blockers;
}

void dcBlocker (benchmark::State& state)
{
    auto blockers = makeDcBlockers();
    // The array is captured by reference, so each blocker's state carries over from sample to
    // sample and from block to block.
    runStereo (state, [&blockers] (float& l, float& r)
               {
                   l = blockers[0].process (l);
                   r = blockers[1].process (r);
               });
}

void dcBlockerPair (benchmark::State& state)
{
    auto blockers = makeDcBlockers();
    runStereoBlock (state, [&blockers] (float* l, float* r, int n)
                    { OnePoleHighpass::processPair (blockers[0], blockers[1], l, r, n); });
}

BENCHMARK (dcBlocker)->Name ("OnePoleHighpass/stereoPerSample");
BENCHMARK (dcBlockerPair)->Name ("OnePoleHighpass/stereoPair");
BENCHMARK (plateReverb)->Name ("PlateReverb");
BENCHMARK (plateReverbBlock)->Name ("PlateReverb/block");
// DenseRange registers one run for each mode value from chorus to phaser, both ends included.
BENCHMARK (modFx)->Name ("ModFx/stereoPair")->ArgName ("mode")->DenseRange (ModFx::chorus, ModFx::phaser);
BENCHMARK (modFxBlock)->Name ("ModFx/stereoPairBlock")->ArgName ("mode")->DenseRange (ModFx::chorus, ModFx::phaser);
BENCHMARK (stereoDelay)->Name ("StereoDelay")->ArgName ("pingPong")->Arg (0)->Arg (1);
BENCHMARK (stereoDelayBlock)->Name ("StereoDelay/block")->ArgName ("pingPong")->Arg (0)->Arg (1);
BENCHMARK (bitCrusher)->Name ("BitCrusher");
BENCHMARK (bitCrusherBlock)->Name ("BitCrusher/block");
