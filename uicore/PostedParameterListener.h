#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace brennix::ui
{
// Listens to parameters of the tree and hands every change to the message thread: one
// posted message per change, in order, none merged. Parameter callbacks may come from
// any thread (host automation from the audio thread included); the handler always runs
// on the message thread, and only while both the owning component and this listener
// still exist. Create and destroy it on the message thread, as a member of the
// component it serves.
class PostedParameterListener : private juce::AudioProcessorValueTreeState::Listener
{
public:
    // parameterId: the ID that changed; value: its real (not normalised) value.
    using Handler = std::function<void (const juce::String& parameterId, float value)>;

    PostedParameterListener (juce::AudioProcessorValueTreeState& state,
                             juce::Component& owner,
                             const juce::StringArray& parameterIds,
                             Handler handler);

    // For a handler that must know something only true while the change happens (for
    // instance whether the processor is applying a whole state): the probe runs inside
    // the change, on the thread making it, and what it returns travels with the posted
    // message to the handler. Keep the probe short: it may run on the audio thread.
    using Probe = std::function<int (const juce::String& parameterId, float value)>;
    using ProbedHandler = std::function<void (const juce::String& parameterId, float value, int probe)>;

    PostedParameterListener (juce::AudioProcessorValueTreeState& state,
                             juce::Component& owner,
                             const juce::StringArray& parameterIds,
                             Probe probe,
                             ProbedHandler handler);
    ~PostedParameterListener() override;

    const juce::StringArray& getParameterIds() const noexcept { return ids; }

private:
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    juce::AudioProcessorValueTreeState& state;
    juce::Component::SafePointer<juce::Component> owner;
    juce::StringArray ids;
    // Shared with the messages in flight, which hold it weakly: once the listener is
    // gone they find it empty and do nothing.
    std::shared_ptr<ProbedHandler> handler;
    Probe probe;

    JUCE_DECLARE_NON_COPYABLE (PostedParameterListener)
};
} // namespace brennix::ui
