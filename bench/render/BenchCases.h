#pragma once

#include "processor/BrennixAudioProcessor.h"

#include <functional>
#include <vector>

// The sounds the render benchmark plays: every available factory preset, in
// catalogue order.
namespace brennix::bench
{
struct BenchCase
{
    juce::String name;
    // Puts the processor into the sound, as the editor's preset loading does.
    std::function<void (BrennixAudioProcessor&)> apply;
};

// The factory presets; only the default patch when the catalogue is empty (a build
// without its embedded manifest), so that the benchmark still measures something.
std::vector<BenchCase> makeBenchCases();

// True when the cases are the factory presets.
bool casesAreFactoryPresets();
} // namespace brennix::bench
