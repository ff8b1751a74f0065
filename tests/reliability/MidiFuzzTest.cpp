#include <gtest/gtest.h>

#include "support/Analysis.h"
#include "support/Render.h"

#include <random>
#include <set>

// Any MIDI stream: duplicated notes, note-offs with no note-on, velocity 0, controllers
// (120 and 123 among them), pitch-wheel extremes, pressure and system messages on
// every channel. Nothing crashes, the output stays finite, and once every note is
// released the instrument falls silent.
using namespace brennix::test;

namespace
{
std::vector<TimedMidi> randomStream (std::mt19937& rng, int length, std::set<int>& sounding)
{
    std::uniform_int_distribution<int> any7 (0, 127), channel (1, 16), kind (0, 11), position (0, length - 1);
    std::vector<TimedMidi> events;

    for (int i = 0; i < 400; ++i)
    {
        const int at = position (rng);
        const int ch = channel (rng);
        const int note = 36 + any7 (rng) % 48;
        juce::MidiMessage m;
        switch (kind (rng))
        {
            case 0: case 1: case 2: m = juce::MidiMessage::noteOn (ch, note, (juce::uint8) any7 (rng)); break;
            case 3: case 4: m = juce::MidiMessage::noteOff (ch, note, (juce::uint8) any7 (rng)); break;
            case 5: m = juce::MidiMessage::controllerEvent (ch, any7 (rng), any7 (rng)); break;
            case 6: m = juce::MidiMessage::controllerEvent (ch, (any7 (rng) & 1) ? 120 : 123, 0); break;
            case 7: m = juce::MidiMessage::pitchWheel (ch, (any7 (rng) & 1) ? 0 : 16383); break;
            case 8: m = juce::MidiMessage::channelPressureChange (ch, any7 (rng)); break;
            case 9: m = juce::MidiMessage::aftertouchChange (ch, note, any7 (rng)); break;
            case 10: m = juce::MidiMessage::programChange (ch, any7 (rng)); break;
            default:
            {
                const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01 };
                m = (any7 (rng) & 1) ? juce::MidiMessage::createSysExMessage (sysex, sizeof (sysex))
                                     : juce::MidiMessage::midiClock();
                break;
            }
        }
        events.push_back ({ at, m });
    }

    // What is still down at the end of the stream (in stream order) is released
    // later; the MIDI channel does not matter to a mono synth.
    std::stable_sort (events.begin(), events.end(), [] (auto& a, auto& b) { return a.sample < b.sample; });
    for (auto& e : events)
    {
        if (e.message.isNoteOn())
            sounding.insert (e.message.getNoteNumber());
        else if (e.message.isNoteOff())
            sounding.erase (e.message.getNoteNumber());
        else if (e.message.isAllNotesOff() || e.message.isAllSoundOff())
            sounding.clear();
    }
    return events;
}
} // namespace

TEST (MidiFuzz, AnyStreamStaysFiniteAndEndsInSilence)
{
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE (seed);
        std::mt19937 rng (seed);
        auto processor = makeProcessor();

        const double rate = 48000.0;
        const int streamLength = 48000;
        std::set<int> sounding;
        RenderSpec spec;
        spec.sampleRate = rate;
        spec.blockSize = seed % 2 ? 256 : 97;
        spec.numSamples = (int) (rate * 4.0);
        spec.midi = randomStream (rng, streamLength, sounding);
        for (int note : sounding)
            spec.midi.push_back ({ streamLength + 10, juce::MidiMessage::noteOff (1, note) });

        const auto out = render (*processor, spec);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (countNonFinite (channel (out, ch)), 0);
            // The default patch releases in 0.2 s: the last second is silence.
            EXPECT_LT (peak (channel (out, ch, out.getNumSamples() - (int) rate)), 1.0e-4f) << "a note hangs";
        }
    }
}
