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
    const auto learn = state.getChildWithName ("MIDILEARN");
    const auto xml = learn.isValid() ? learn.createXml() : nullptr;
    readMidiLearnOf (xml.get());
}

void BrennixAudioProcessor::readMidiLearnOf (const juce::XmlElement* learn)
{
    // The whole map is read first, so the audio thread never sees half of it; a later
    // binding of a controller replaces an earlier one.
    std::array<int, std::tuple_size_v<decltype (learnMap)>> map;
    map.fill (-1);

    for (auto* child = learn != nullptr ? learn->getChildByName ("MAP") : nullptr; child != nullptr;
         child = child->getNextElementWithTagName ("MAP"))
    {
        const int cc = child->hasAttribute ("cc") ? child->getIntAttribute ("cc") : -1;
        const int index = findParameterIndex (child->getStringAttribute ("param"));

        if (juce::isPositiveAndBelow (cc, (int) map.size()) && index >= 0)
            map[(size_t) cc] = index;
    }

    for (size_t cc = 0; cc < map.size(); ++cc)
        learnMap[cc].store (map[cc], std::memory_order_relaxed);
}
