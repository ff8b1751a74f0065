#include "BenchRates.h"

#include "engine/voice/SynthEngine.h"
#include "processor/BrennixAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace brennix::engine;

// One whole voice: SynthEngine rendering a held note, one host block per iteration,
// with the parameters of a processor's tree (default patch, or every voice stage on).
// The effects chain after the engine is not included.
using namespace brennix::bench;

namespace
{
void setParameter (juce::AudioProcessorValueTreeState& tree, const char* id, float value)
{
    if (auto* p = tree.getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (value));
}

void voice (benchmark::State& state)
{
    auto processor = std::make_unique<BrennixAudioProcessor>();
    auto& tree = processor->getParameterTree();
    if (state.range (0) != 0)
        for (const auto& [id, value] : { std::pair { "osc1Wave", 5.0f }, { "osc2Wave", 8.0f }, { "osc2Level", 0.0f },
                                         { "syncOsc2", 1.0f }, { "oscDrift", 0.5f }, { "subLevel", -6.0f },
                                         { "noiseLevel", -24.0f }, { "filterEnabled", 1.0f }, { "filterReso", 0.7f },
                                         { "drive", 12.0f }, { "driveMode", 1.0f }, { "feedbackAmount", 0.3f },
                                         { "mbdEnable", 1.0f }, { "mbdLowAmount", 6.0f }, { "mbdMidAmount", 9.0f },
                                         { "modFxEnable", 1.0f }, { "postEqEnable", 1.0f }, { "lfo1Depth", 0.5f } })
            setParameter (tree, id, value);

    SynthEngine engine (tree);
    engine.prepare (hostRate, hostBlock);
    engine.noteOn (48, 0.8f, false);
    juce::AudioBuffer<float> buffer (2, hostBlock);

    for (auto _ : state)
    {
        buffer.clear();
        engine.render (buffer, 0, hostBlock);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[hostBlock - 1]);
    }
    state.SetItemsProcessed (state.iterations() * hostBlock);
}
} // namespace

BENCHMARK (voice)->Name ("SynthEngine/heldNote")->ArgName ("allStages")->Arg (0)->Arg (1);
