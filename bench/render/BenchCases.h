#pragma once

#include "processor/BrennixAudioProcessor.h"

#include <functional>
#include <vector>

// The sounds the render benchmark plays: the factory presets once the catalogue is
// there; until then the default patch and a few hand-set variations that switch on
// the expensive stages.
namespace brennix::bench
{
struct BenchCase
{
    juce::String name;
    // Puts the processor into the sound, as loading the preset would.
    std::function<void (BrennixAudioProcessor&)> apply;
};

std::vector<BenchCase> makeBenchCases();

// True when the cases are the factory presets rather than stand-ins.
bool casesAreFactoryPresets();
} // namespace brennix::bench
