#pragma once

#include "processor/BrennixAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <stdexcept>
#include <thread>
#include <vector>

// The processor's parameters by ID, in their own units (Hz, dB, item index...), as a test
// sets and reads them around a control, a card or a render. Header only: the galleries,
// which link no test library, use it too.
namespace brennix::test
{
// The parameter with this ID. An unknown ID throws, which fails the test that asked.
inline juce::RangedAudioParameter& parameterOf (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    if (auto* parameter = tree.getParameter (id))
        return *parameter;
    throw std::invalid_argument (("no parameter with the ID " + id).toStdString());
}

// Sets a parameter to a value in its own units, notifying the host as an automation
// write would.
inline void setParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
{
    auto& parameter = parameterOf (tree, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

inline void setParameter (BrennixAudioProcessor& processor, const juce::String& id, float value)
{
    setParameter (processor.getParameterTree(), id, value);
}

// A parameter's value in its own units.
inline float getParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    auto& parameter = parameterOf (tree, id);
    return parameter.convertFrom0to1 (parameter.getValue());
}

inline float getParameter (BrennixAudioProcessor& processor, const juce::String& id)
{
    return getParameter (processor.getParameterTree(), id);
}

// Every synth parameter's normalised value, in the processor's order: what a load or an
// undo must bring back.
inline std::vector<float> plainValues (BrennixAudioProcessor& processor)
{
    std::vector<float> values;
    for (int i = 0; i < processor.getNumSynthParameters(); ++i)
        values.push_back (processor.getSynthParameter (i)->getValue());
    return values;
}

// Fills routing slot `slot` (1 to 8) of the modulation matrix: its source, destination
// and amount, in the matrix's own numbering.
inline void routeSlot (juce::AudioProcessorValueTreeState& tree, int slot, int source, int dest, float amount)
{
    const auto n = juce::String (slot);
    setParameter (tree, "mod" + n + "Source", (float) source);
    setParameter (tree, "mod" + n + "Dest", (float) dest);
    setParameter (tree, "mod" + n + "Amount", amount);
}

inline void routeSlot (BrennixAudioProcessor& processor, int slot, int source, int dest, float amount)
{
    routeSlot (processor.getParameterTree(), slot, source, dest, amount);
}

// The real processor and its parameter tree, with the setters above at hand: the base of
// the rigs that test a card or a panel on it.
struct ParameterRig
{
    BrennixAudioProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.getParameterTree();

    juce::RangedAudioParameter& param (const juce::String& id) { return parameterOf (tree, id); }
    void setReal (const juce::String& id, float value) { setParameter (tree, id, value); }
    float real (const juce::String& id) { return getParameter (tree, id); }
    void route (int slot, int source, int dest, float amount) { routeSlot (tree, slot, source, dest, amount); }

    // As a host's automation comes: written on a thread of its own, normalised (0 to 1)
    // or in the parameter's own units. Nothing has run on the message thread on return.
    void setFromHostThread (const juce::String& id, float normalised)
    {
        auto& parameter = param (id);
        std::thread host ([&parameter, normalised] { parameter.setValueNotifyingHost (normalised); });
        host.join();
    }

    void setRealFromHostThread (const juce::String& id, float value)
    {
        auto& parameter = param (id);
        std::thread host ([&parameter, value] { parameter.setValueNotifyingHost (parameter.convertTo0to1 (value)); });
        host.join();
    }
};
} // namespace brennix::test
