/*
 * Checks the processor's bus-layout rules and its fixed identity. A layout is accepted when its
 * output is stereo or mono, whatever input bus it carries, and refused when the output is
 * multichannel or missing. The identity test pins the name, MIDI in without MIDI out, no inputs,
 * two output channels on a bus named Out, no tail and a single program.
 */
#include <gtest/gtest.h>

#include "processor/BrennixAudioProcessor.h"

TEST (BusLayout, AcceptsStereoAndMonoOutputsOnly)
{
    BrennixAudioProcessor processor;
    using Set = juce::AudioChannelSet;

    struct Case { const char* name; Set output; bool withInput; bool accepted; };
    const Case cases[] = {
        { "stereo", Set::stereo(), false, true },
        { "mono", Set::mono(), false, true },
        { "5.1", Set::create5point1(), false, false },
        { "quadraphonic", Set::quadraphonic(), false, false },
        { "stereo with a 5.1 input", Set::stereo(), true, true },
        { "5.1 with a stereo input", Set::create5point1(), true, false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (c.output);
        if (c.withInput)
            layout.inputBuses.add (c.output == Set::stereo() ? Set::create5point1() : Set::stereo());
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted) << c.name;
    }

    // A layout with no buses at all must be refused.
    juce::AudioProcessor::BusesLayout none;
    EXPECT_FALSE (processor.isBusesLayoutSupported (none)) << "no output bus";
}

TEST (Processor, IdentityAndDefaults)
{
    BrennixAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Brennix");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Out");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
}
