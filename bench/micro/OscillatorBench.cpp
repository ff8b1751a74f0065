#include "BenchRates.h"

#include "engine/dsp/AdsrEnvelope.h"
#include "engine/dsp/NoiseGenerator.h"
#include "engine/voice/PdOscillator.h"
#include "engine/voice/PdWave.h"
#include "engine/voice/SubOscillator.h"

#include <benchmark/benchmark.h>

using namespace brennix::engine;

// Each iteration renders one host block's worth of samples at the rate the voice
// runs the block at, so "items per second" reads as samples per second and the time
// per iteration as the cost of one 256-sample block at 48 kHz.
using namespace brennix::bench;

namespace
{
// The voice's oscillator pair as one of its two sides: osc 2 hard-synced to osc 1,
// both with a running DCW envelope, the frequency set every host sample as the
// engine does.
void oscillatorPair (benchmark::State& state)
{
    const int wave = (int) state.range (0);
    PdOscillator osc1;
    PdOscillator osc2 (&osc1);
    for (auto* osc : { &osc1, &osc2 })
    {
        osc->prepare (voiceRate);
        osc->setWave (wave);
        osc->setDcwDepth (0.8f);
        osc->getDcwEnvelope().setParameters ({ 0.2f, 0.5f, 0.6f, 0.3f });
        osc->getDcwEnvelope().noteOn();
    }
    osc2.setSyncEnabled (true);

    float hz = 110.0f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < hostBlock; ++i)
        {
            hz = hz < 880.0f ? hz * 1.0001f : 110.0f;
            osc1.setFrequency (hz);
            osc2.setFrequency (hz * 1.498f);
            for (int k = 0; k < 2; ++k)
                sum += osc1.nextSample() + osc2.nextSample();
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * voiceBlock);
}

// One oscillator as the engine drives it: every setter called each host sample with
// the value it already holds, no sync. The DCW either holds its sustain (movingDcw 0)
// or moves every sample through a 4 s attack, restarted every 0.5 s of audio (1).
void prepareAsDriven (PdOscillator& osc, int wave, bool movingDcw)
{
    osc.prepare (voiceRate);
    osc.setWave (wave);
    osc.getDcwEnvelope().setParameters (movingDcw ? juce::ADSR::Parameters { 4.0f, 0.5f, 0.6f, 0.3f }
                                                  : juce::ADSR::Parameters { 0.0f, 0.0f, 0.6f, 0.3f });
    osc.getDcwEnvelope().noteOn();
}

void runAsDriven (benchmark::State& state, int wave, bool movingDcw, float morph, bool inPairs = false)
{
    PdOscillator osc;
    prepareAsDriven (osc, wave, movingDcw);

    int blocks = 0;
    for (auto _ : state)
    {
        if (movingDcw && ++blocks % 96 == 0)
        {
            osc.getDcwEnvelope().reset();
            osc.getDcwEnvelope().noteOn();
        }
        float sum = 0.0f;
        for (int i = 0; i < hostBlock; ++i)
        {
            osc.setFrequency (220.0f);
            osc.setDcwDepth (0.8f);
            osc.setMorph (morph);
            osc.setPulseWidth (0.5f);
            if (inPairs)
            {
                float first, second;
                osc.nextSamplePair (first, second);
                sum += first + second;
            }
            else
            {
                for (int k = 0; k < 2; ++k)
                    sum += osc.nextSample();
            }
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * voiceBlock);
}

void oscillatorAsDriven (benchmark::State& state)
{
    runAsDriven (state, (int) state.range (0), state.range (1) != 0, 0.0f);
}

// The same with the host step's two samples from one nextSamplePair call.
void oscillatorAsDrivenInPairs (benchmark::State& state)
{
    runAsDriven (state, (int) state.range (0), state.range (1) != 0, 0.0f, true);
}

// The same with morph at 0.3, which blends in the next wave in the list.
void oscillatorMorphed (benchmark::State& state)
{
    runAsDriven (state, (int) state.range (0), state.range (1) != 0, 0.3f);
}

// A left and a right oscillator of one wave, slightly apart in pitch, as the engine
// drives a parted osc 2: two nextSamplePair calls per host step (fourLanes 0) or one
// nextSamplePairs call (1). The DCW holds its sustain or moves as in runAsDriven.
void oscillatorSides (benchmark::State& state)
{
    const int wave = (int) state.range (0);
    const bool movingDcw = state.range (1) != 0;
    const bool fourLanes = state.range (2) != 0;
    PdOscillator sides[2];
    for (auto& osc : sides)
        prepareAsDriven (osc, wave, movingDcw);

    int blocks = 0;
    for (auto _ : state)
    {
        if (movingDcw && ++blocks % 96 == 0)
            for (auto& osc : sides)
            {
                osc.getDcwEnvelope().reset();
                osc.getDcwEnvelope().noteOn();
            }
        float sum = 0.0f;
        for (int i = 0; i < hostBlock; ++i)
        {
            sides[0].setFrequency (220.0f);
            sides[1].setFrequency (220.7f);
            for (auto& osc : sides)
            {
                osc.setDcwDepth (0.8f);
                osc.setMorph (0.0f);
                osc.setPulseWidth (0.5f);
            }
            float out[4];
            if (fourLanes)
            {
                PdOscillator::nextSamplePairs (sides[0], out[0], out[1], sides[1], out[2], out[3]);
            }
            else
            {
                sides[0].nextSamplePair (out[0], out[1]);
                sides[1].nextSamplePair (out[2], out[3]);
            }
            sum += out[0] + out[1] + out[2] + out[3];
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * voiceBlock * 2);
}

// One envelope through a note of 0.2 s: 10 ms attack, 50 ms decay, sustain, 50 ms
// release, idle; the framework's envelope (argument 0) against AdsrEnvelope (1).
template <typename Envelope>
float envelopeNote (Envelope& env, int length)
{
    float sum = 0.0f;
    env.noteOn();
    for (int i = 0; i < length; ++i)
    {
        if (i == length / 2)
            env.noteOff();
        sum += env.getNextSample();
    }
    return sum;
}

void envelope (benchmark::State& state)
{
    juce::ADSR framework;
    AdsrEnvelope own;
    framework.setSampleRate (voiceRate);
    own.setSampleRate (voiceRate);
    framework.setParameters ({ 0.01f, 0.05f, 0.5f, 0.05f });
    own.setParameters ({ 0.01f, 0.05f, 0.5f, 0.05f });
    const int length = (int) (0.2 * voiceRate);
    for (auto _ : state)
        benchmark::DoNotOptimize (state.range (0) == 0 ? envelopeNote (framework, length) : envelopeNote (own, length));
    state.SetItemsProcessed (state.iterations() * length);
}

SubOscillator benchSub (int mode)
{
    SubOscillator sub;
    sub.prepare (voiceRate);
    sub.setMode (mode);
    sub.setWave (2);
    sub.setDcw (0.5f);
    sub.setFrequency (55.0f);
    return sub;
}

void subOscillator (benchmark::State& state)
{
    auto sub = benchSub ((int) state.range (0));

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < voiceBlock; ++i)
            sum += sub.nextSample();
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * voiceBlock);
}

// The same, the two samples of each host step from one nextSamplePair call.
void subOscillatorInPairs (benchmark::State& state)
{
    auto sub = benchSub ((int) state.range (0));

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < voiceBlock; i += 2)
        {
            float first, second;
            sub.nextSamplePair (first, second);
            sum += first + second;
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * voiceBlock);
}

void noise (benchmark::State& state)
{
    NoiseGenerator generator;
    generator.prepare (hostRate, 0x12345678u);
    generator.setColour ((int) state.range (0));

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < voiceBlock; ++i)
            sum += generator.nextSample();
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * voiceBlock);
}

void waveFunction (benchmark::State& state)
{
    const int wave = (int) state.range (0);
    getWaveGainTable();
    float phase = 0.0f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < voiceBlock; ++i)
        {
            phase += 0.00437f;
            if (phase >= 1.0f)
                phase -= 1.0f;
            sum += pdWaveSample (wave, phase, 0.7f, 16.0f);
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * voiceBlock);
}
} // namespace

// Waves 0 saw, 5 the first resonant wave, 8 pulse width modulation.
BENCHMARK (oscillatorPair)->Name ("PdOscillator/pairWithSync")->ArgName ("wave")->Arg (0)->Arg (5)->Arg (8);
BENCHMARK (oscillatorAsDriven)->Name ("PdOscillator/asDriven")->ArgNames ({ "wave", "movingDcw" })->ArgsProduct ({ { 0, 1, 5 }, { 0, 1 } });
BENCHMARK (oscillatorAsDrivenInPairs)->Name ("PdOscillator/asDrivenInPairs")->ArgNames ({ "wave", "movingDcw" })->ArgsProduct ({ { 0, 1, 5 }, { 0, 1 } });
BENCHMARK (oscillatorSides)->Name ("PdOscillator/sides")->ArgNames ({ "wave", "movingDcw", "fourLanes" })->ArgsProduct ({ { 0, 5 }, { 0, 1 }, { 0, 1 } });
BENCHMARK (oscillatorMorphed)->Name ("PdOscillator/morphed")->ArgNames ({ "wave", "movingDcw" })->ArgsProduct ({ { 0, 6 }, { 0, 1 } });
BENCHMARK (envelope)->Name ("Envelope")->ArgName ("own")->Arg (0)->Arg (1);
BENCHMARK (subOscillator)->Name ("SubOscillator")->ArgName ("mode")->Arg (0)->Arg (1);
BENCHMARK (subOscillatorInPairs)->Name ("SubOscillator/inPairs")->ArgName ("mode")->Arg (0)->Arg (1);
BENCHMARK (noise)->Name ("NoiseGenerator")->ArgName ("colour")->Arg (0)->Arg (1)->Arg (2);
BENCHMARK (waveFunction)->Name ("pdWaveSample")->ArgName ("wave")->DenseRange (0, pdWaveCount - 1);
