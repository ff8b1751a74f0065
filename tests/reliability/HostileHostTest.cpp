#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/Analysis.h"
#include "support/Render.h"

// Hosts that break their own promises: blocks longer than the prepared size, a new
// sample rate while a note sounds, release and prepare again.
using namespace brennix::test;

namespace
{
void expectClean (const juce::AudioBuffer<float>& out)
{
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
    {
        EXPECT_EQ (countNonFinite (channel (out, ch)), 0);
        EXPECT_EQ (countSubnormal (channel (out, ch)), 0);
    }
}
} // namespace

TEST (HostileHost, BlocksLongerThanPreparedRenderWithoutAllocating)
{
    auto processor = makeProcessor();
    processor->setRateAndBufferSizeDetails (48000.0, 64);
    processor->prepareToPlay (48000.0, 64);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 57, 0.9f), 0);

    juce::AudioBuffer<float> buffer (2, 4096);
    AllocationCounter::reset();
    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        {
            ScopedAllocationCheck counting;
            processor->processBlock (buffer, midi);
        }
        midi.clear();
        expectClean (buffer);
    }
    EXPECT_EQ (AllocationCounter::count(), 0u);
}

TEST (HostileHost, NewRateWhileANoteSoundsThenReleaseAndPrepareAgain)
{
    auto processor = makeProcessor();
    RenderSpec spec;
    spec.sampleRate = 44100.0;
    spec.blockSize = 512;
    spec.numSamples = 22050;
    spec.midi = heldNote (60, 0.8f, 0, -1);
    expectClean (render (*processor, spec));

    // The note is still held when the host switches to 96 kHz.
    spec.sampleRate = 96000.0;
    spec.midi.clear();
    spec.numSamples = 48000;
    expectClean (render (*processor, spec));

    processor->releaseResources();
    spec.sampleRate = 48000.0;
    spec.blockSize = 128;
    spec.midi = heldNote (64, 0.8f, 100, 20000);
    const auto out = render (*processor, spec);
    expectClean (out);
}
