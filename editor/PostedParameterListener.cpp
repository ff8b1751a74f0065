/*
 * Listens to a fixed set of parameter ids and reruns each change on the message thread through the
 * handler. The constructor registers for every id and the destructor unregisters all of them. The
 * handler is held in a shared_ptr and captured only weakly, so calls still queued after the
 * listener is destroyed find no handler and do nothing.
 */
#include "editor/PostedParameterListener.h"

namespace brennix::ui
{
PostedParameterListener::PostedParameterListener (juce::AudioProcessorValueTreeState& s,
                                                  juce::Component& o,
                                                  const juce::StringArray& parameterIds,
                                                  Handler h)
    : state (s), owner (&o), ids (parameterIds), handler (std::make_shared<Handler> (std::move (h)))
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
    // parameterChanged can run on whatever thread set the parameter, so the handler is never
    // called here directly.
    std::weak_ptr<Handler> weakHandler = handler;
    juce::MessageManager::callAsync ([target = owner, weakHandler, parameterId, newValue]
    {
        if (target == nullptr)
            return;

        if (auto h = weakHandler.lock())
            if (*h)
                (*h) (parameterId, newValue);
    });
}
} // namespace brennix::ui
