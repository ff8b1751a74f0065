#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace brennix::test
{
// What a host hears from a processor while it is attached: "begin ID", "change ID" and
// "end ID" in arrival order.
class HostEventRecorder : public juce::AudioProcessorListener
{
public:
    explicit HostEventRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostEventRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        events.push_back ("change " + idOf (index));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("begin " + idOf (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + idOf (index));
    }

    // Each ID as one complete gesture with one change: begin, change, end.
    static std::vector<std::string> gesturesOn (std::initializer_list<std::string> ids)
    {
        std::vector<std::string> out;
        for (const auto& id : ids)
            for (const char* step : { "begin ", "change ", "end " })
                out.push_back (step + id);
        return out;
    }

    std::vector<std::string> events;

private:
    std::string idOf (int index) const
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            return withId->paramID.toStdString();
        return std::to_string (index);
    }

    juce::AudioProcessor& processor;
};
} // namespace brennix::test
