/*
 * Drives the processor offline in host-sized blocks. The MIDI list is sorted by sample, and each
 * block receives the events that fall inside it at positions relative to its start; beforeBlock
 * then runs, followed by processBlock. Each block's output is copied into one buffer of numSamples
 * frames. Allocation and lock counts are taken around processBlock only when the spec asks for
 * them.
 */
#include "support/Render.h"

#include "support/AllocationCounter.h"

#include <algorithm>

namespace brennix::test
{
std::unique_ptr<BrennixAudioProcessor> makeProcessor()
{
    return std::make_unique<BrennixAudioProcessor>();
}

juce::AudioBuffer<float> render (BrennixAudioProcessor& processor, const RenderSpec& spec)
{
    if (spec.prepare)
    {
        processor.setRateAndBufferSizeDetails (spec.sampleRate, spec.blockSize);
        processor.prepareToPlay (spec.sampleRate, spec.blockSize);
    }

    juce::AudioBuffer<float> out (spec.numChannels, spec.numSamples);
    out.clear();
    juce::AudioBuffer<float> block (spec.numChannels, spec.blockSize);
    juce::MidiBuffer midi;

    auto events = spec.midi;
    // The stable sort keeps events at one sample in the order given, such as a note-off before a
    // note-on.
    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });
    size_t next = 0;

    for (int start = 0; start < spec.numSamples; start += spec.blockSize)
    {
        // The last block may be short: 48000 samples in 512-sample blocks end with a block of 384.
        const int n = std::min (spec.blockSize, spec.numSamples - start);
        // Resizing with avoidReallocating keeps the block's memory when it shrinks for the last
        // block.
        block.setSize (spec.numChannels, n, false, false, true);
        block.clear();
        midi.clear();

        while (next < events.size() && events[next].sample < start + n)
        {
            // An event with a negative position lands at offset 0 of the first block.
            midi.addEvent (events[next].message, std::max (0, events[next].sample - start));
            ++next;
        }

        if (spec.beforeBlock)
            spec.beforeBlock (processor, start);

        if (spec.allocations != nullptr || spec.locks != nullptr)
        {
            // Counts are differenced around processBlock alone, so work done elsewhere in this
            // loop is not counted.
            const auto allocationsBefore = AllocationCounter::count();
            const auto locksBefore = LockCounter::count();
            {
                ScopedAllocationCheck check;
                processor.processBlock (block, midi);
            }
            if (spec.allocations != nullptr)
                *spec.allocations += AllocationCounter::count() - allocationsBefore;
            if (spec.locks != nullptr)
                *spec.locks += LockCounter::count() - locksBefore;
        }
        else
        {
            processor.processBlock (block, midi);
        }

        for (int ch = 0; ch < spec.numChannels; ++ch)
            out.copyFrom (ch, start, block, ch, 0, n);
    }

    return out;
}

std::vector<TimedMidi> heldNote (int note, float velocity, int onAt, int offAt)
{
    std::vector<TimedMidi> events { { onAt, juce::MidiMessage::noteOn (1, note, velocity) } };
    if (offAt >= 0)
        events.push_back ({ offAt, juce::MidiMessage::noteOff (1, note) });
    return events;
}
} // namespace brennix::test
