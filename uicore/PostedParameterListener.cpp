/*
 * Relays parameter changes from the tree to a handler on the message thread. Each constructor
 * registers this object for every listed ID and the destructor unregisters them. Each change runs
 * the optional probe on the calling thread, then posts one message with the ID, value and probe
 * result. That message calls the handler only if the owner component is still alive and the
 * handler still exists.
 */
#include "uicore/PostedParameterListener.h"

namespace brennix::ui
{
// Wraps a two-argument handler with no probe, so the posted probe value is always 0 and is
// dropped.
PostedParameterListener::PostedParameterListener (juce::AudioProcessorValueTreeState& s,
                                                  juce::Component& o,
                                                  const juce::StringArray& parameterIds,
                                                  Handler h)
    : PostedParameterListener (s, o, parameterIds, nullptr,
                               [plain = std::move (h)] (const juce::String& id, float value, int)
                               {
                                   if (plain)
                                       plain (id, value);
                               })
{
}

PostedParameterListener::PostedParameterListener (juce::AudioProcessorValueTreeState& s,
                                                  juce::Component& o,
                                                  const juce::StringArray& parameterIds,
                                                  Probe p,
                                                  ProbedHandler h)
    : state (s), owner (&o), ids (parameterIds), handler (std::make_shared<ProbedHandler> (std::move (h))),
      probe (std::move (p))
{
    for (const auto& id : ids)
        state.addParameterListener (id, this);
}

PostedParameterListener::~PostedParameterListener()
{
    for (const auto& id : ids)
        state.removeParameterListener (id, this);
}

void PostedParameterListener::parameterChanged (const juce::String& parameterId, float newValue)
{
    // Runs here rather than in the posted message, so the result reflects the moment of the
    // change.
    const auto probed = probe ? probe (parameterId, newValue) : 0;
    std::weak_ptr<ProbedHandler> weakHandler = handler;
    juce::MessageManager::callAsync ([target = owner, weakHandler, parameterId, newValue, probed]
    {
        if (target == nullptr)
            return;

        if (auto h = weakHandler.lock())
            if (*h)
                (*h) (parameterId, newValue, probed);
    });
}
} // namespace brennix::ui
