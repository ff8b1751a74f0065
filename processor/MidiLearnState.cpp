#include "processor/BrennixAudioProcessor.h"

// The learn map's part of the state: controller bindings stored by parameter ID, so a
// saved song survives a change of parameter order.
void BrennixAudioProcessor::writeMidiLearnState (juce::ValueTree& state) const
{
    for (int i = state.getNumChildren(); --i >= 0;)
        if (state.getChild (i).hasType ("MIDILEARN"))
            state.removeChild (i, nullptr);

    juce::ValueTree learn ("MIDILEARN");

    for (int cc = 0; cc < (int) learnMap.size(); ++cc)
    {
        const auto index = learnMap[(size_t) cc].load (std::memory_order_relaxed);
        if (auto* parameter = getSynthParameter (index))
        {
            juce::ValueTree map ("MAP");
            map.setProperty ("cc", cc, nullptr);
            map.setProperty ("param", parameter->getParameterID(), nullptr);
            learn.appendChild (map, nullptr);
        }
    }

    if (learn.getNumChildren() > 0)
        state.appendChild (learn, nullptr);
}

void BrennixAudioProcessor::readMidiLearnState (const juce::ValueTree& state)
{
    for (auto& entry : learnMap)
        entry.store (-1, std::memory_order_relaxed);

    const auto learn = state.getChildWithName ("MIDILEARN");
    for (const auto& map : learn)
    {
        if (! map.hasType ("MAP"))
            continue;

        const int cc = map.hasProperty ("cc") ? (int) map.getProperty ("cc") : -1;
        const int index = findParameterIndex (map.getProperty ("param").toString());

        if (juce::isPositiveAndBelow (cc, (int) learnMap.size()) && index >= 0)
            learnMap[(size_t) cc].store (index, std::memory_order_relaxed);
    }
}
