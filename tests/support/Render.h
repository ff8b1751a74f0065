#pragma once

#include "processor/BrennixAudioProcessor.h"
#include "support/ParameterRig.h"

#include <functional>
#include <memory>
#include <vector>

// Offline rendering through the real processor, the way a host drives it.
namespace brennix::test
{
struct TimedMidi
{
    int sample = 0; // position from the start of the render
    juce::MidiMessage message;
};

struct RenderSpec
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    int numSamples = 48000;
    int numChannels = 2;
    std::vector<TimedMidi> midi;
    // Called before each block with the block's first sample: push editor events,
    // move parameters, and so on.
    std::function<void (BrennixAudioProcessor&, int blockStart)> beforeBlock;
    bool prepare = true;
    // When set, receive the number of heap allocations and of lock calls made inside
    // processBlock (support/AllocationCounter.h says what each counts).
    std::size_t* allocations = nullptr;
    std::size_t* locks = nullptr;
};

std::unique_ptr<BrennixAudioProcessor> makeProcessor();

juce::AudioBuffer<float> render (BrennixAudioProcessor& processor, const RenderSpec& spec);

// Convenience: a note held from `onAt` to `offAt` (samples; offAt < 0 holds it).
std::vector<TimedMidi> heldNote (int note, float velocity, int onAt, int offAt);
} // namespace brennix::test
