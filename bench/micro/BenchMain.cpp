#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The framework is initialised as in a host, so that benchmarks which build a
// processor and its parameter tree behave as they do in a real one.
int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
