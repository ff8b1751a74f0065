#pragma once

#include "processor/BrennixAudioProcessor.h"

// A processor prepared as a host would prepare it, with one block buffer and a MIDI
// buffer that each block consumes: for tests that drive processBlock by hand.
namespace brennix::test
{
struct PreparedProcessor
{
    BrennixAudioProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;

    explicit PreparedProcessor (int blockSize = 256, double rate = 48000.0) : buffer (2, blockSize)
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    void add (const juce::MidiMessage& m, int at) { midi.addEvent (m, at); }

    void controller (int number, int value, int channel = 1, int at = 0)
    {
        add (juce::MidiMessage::controllerEvent (channel, number, value), at);
    }

    void block()
    {
        processor.processBlock (buffer, midi);
        midi.clear();
    }

    void bypassedBlock()
    {
        processor.processBlockBypassed (buffer, midi);
        midi.clear();
    }
};

// A host's play head that reports a tempo (or none) and a running transport.
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<double> bpm;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        info.setIsPlaying (true);
        return info;
    }
};
} // namespace brennix::test
