#include "BenchRates.h"

#include "engine/dsp/AdsrEnvelope.h"
#include "engine/dsp/Lfo.h"
#include "engine/voice/ModulationMatrix.h"
#include "processor/BrennixAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

using namespace brennix::engine;

// The control step's building blocks, one host block per iteration: the envelope as
// the oscillators run it (per voice sample) and as the control step runs it (per host
// sample), the LFO and the modulation matrix per host sample.
using namespace brennix::bench;

namespace
{
// A DCW envelope at the voice rate in a stage that moves all block long (a 20 s
// attack), or held at its sustain level.
AdsrEnvelope voiceEnvelope (bool moving)
{
    AdsrEnvelope e;
    e.setSampleRate (voiceRate);
    e.setParameters (moving ? AdsrEnvelope::Parameters { 20.0f, 0.5f, 0.6f, 0.3f }
                            : AdsrEnvelope::Parameters { 0.0f, 0.0f, 0.6f, 0.3f });
    e.noteOn();
    return e;
}

void envelopePerSample (benchmark::State& state)
{
    auto e = voiceEnvelope (state.range (0) != 0);
    std::array<float, voiceBlock> values {};
    for (auto _ : state)
    {
        if (! e.isActive() || e.getNextSample() >= 0.99f)
            e = voiceEnvelope (state.range (0) != 0);

        for (int i = 0; i < voiceBlock; ++i)
            values[(size_t) i] = e.getNextSample() * 0.8f;
        benchmark::DoNotOptimize (values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * voiceBlock);
}

void lfoSine (benchmark::State& state)
{
    Lfo lfo;
    lfo.prepare (hostRate);
    lfo.setShape ((int) state.range (0));
    lfo.setFreeRate (3.0f);
    lfo.setPhaseOffset (0.25f);
    lfo.updateIncrement();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < hostBlock; ++i)
            sum += lfo.next();
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * hostBlock);
}

void setParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
{
    if (auto* p = tree.getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// The factory sounds' usual matrix: velocity on the amplitude (still during a note)
// and the LFO on the cutoff (moving every step); with range 1, a third slot reads the
// filter envelope on the pitch, also moving.
void matrixProcess (benchmark::State& state)
{
    using namespace modulation;
    auto processor = std::make_unique<BrennixAudioProcessor>();
    auto& tree = processor->getParameterTree();
    const struct { int source, destination; float amount; } slots[] {
        { sourceVelocity, destAmp, 0.5f }, { sourceLfo1, destCutoff, 0.3f }, { sourceFilterEnv, destPitch, 0.2f } };
    const int used = state.range (0) != 0 ? 3 : 2;
    for (int i = 0; i < numSlots; ++i)
    {
        const auto n = juce::String (i + 1);
        setParameter (tree, "mod" + n + "Source", i < used ? (float) slots[i].source : 0.0f);
        setParameter (tree, "mod" + n + "Dest", i < used ? (float) slots[i].destination : 0.0f);
        setParameter (tree, "mod" + n + "Amount", i < used ? slots[i].amount : 0.0f);
    }

    ModulationMatrix matrix;
    matrix.bind (tree);
    matrix.readSlots();
    ModulationMatrix::Sources sources {};
    sources[sourceVelocity] = 0.8f;
    float lfo = 0.0f, env = 1.0f;
    std::uint64_t moved = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < hostBlock; ++i)
        {
            lfo += 0.001f;
            env -= 1.0e-5f;
            sources[sourceLfo1] = lfo;
            sources[sourceFilterEnv] = env;
            moved |= matrix.process (sources);
        }
        benchmark::DoNotOptimize (moved);
        benchmark::DoNotOptimize (matrix.offset (destCutoff));
        if (lfo > 1.0f)
            lfo = -1.0f;
        if (env < 0.0f)
            env = 1.0f;
    }
    state.SetItemsProcessed (state.iterations() * hostBlock);
}
} // namespace

BENCHMARK (envelopePerSample)->Name ("AdsrEnvelope/perSample")->ArgName ("moving")->Arg (0)->Arg (1);
BENCHMARK (lfoSine)->Name ("Lfo/next")->ArgName ("shape")->Arg (0)->Arg (1);
BENCHMARK (matrixProcess)->Name ("ModulationMatrix/process")->ArgName ("envSlot")->Arg (0)->Arg (1);
