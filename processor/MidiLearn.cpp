#include "processor/BrennixAudioProcessor.h"

#include <cmath>
#include <limits>

void BrennixAudioProcessor::initialiseMidiLearn()
{
    for (auto& entry : learnMap)
        entry.store (-1, std::memory_order_relaxed);

    pendingCount = parameterList.size();
    pendingValues = std::make_unique<std::atomic<float>[]> (pendingCount);
    pendingFlags = std::make_unique<std::atomic<std::uint8_t>[]> (pendingCount);

    for (size_t i = 0; i < pendingCount; ++i)
    {
        pendingValues[i].store (0.0f, std::memory_order_relaxed);
        pendingFlags[i].store (0, std::memory_order_relaxed);
    }
}

//==============================================================================
int BrennixAudioProcessor::armMidiLearn (const juce::String& paramId)
{
    const int index = findParameterIndex (paramId);
    learnTarget.store (index, std::memory_order_relaxed);
    return index;
}

void BrennixAudioProcessor::cancelMidiLearn()
{
    learnTarget.store (-1, std::memory_order_relaxed);
}

bool BrennixAudioProcessor::isMidiLearnArmed (const juce::String& paramId) const
{
    const int index = findParameterIndex (paramId);
    return index >= 0 && index == learnTarget.load (std::memory_order_relaxed);
}

int BrennixAudioProcessor::getMidiLearnBinding (int controller) const noexcept
{
    return juce::isPositiveAndBelow (controller, (int) learnMap.size())
               ? learnMap[(size_t) controller].load (std::memory_order_relaxed)
               : -1;
}

//==============================================================================
// Audio thread: every controller message except 120 and 123.
void BrennixAudioProcessor::learnController (int controller, int value) noexcept
{
    if (! juce::isPositiveAndBelow (controller, (int) learnMap.size()))
        return;

    const int numParameters = (int) parameterList.size();
    auto& binding = learnMap[(size_t) controller];

    // Disarm only the arming that was read, so that an arming made by the editor in the
    // meantime is not lost.
    int target = learnTarget.load (std::memory_order_relaxed);
    if (juce::isPositiveAndBelow (target, numParameters)
        && learnTarget.compare_exchange_strong (target, -1, std::memory_order_relaxed))
        binding.store (target, std::memory_order_relaxed);

    const int index = binding.load (std::memory_order_relaxed);
    if (! juce::isPositiveAndBelow (index, numParameters))
        return;

    auto* parameter = parameterList[(size_t) index];
    auto* raw = rawValueList[(size_t) index];
    if (parameter == nullptr || raw == nullptr)
        return;

    // The engine and the effects read the raw value, so the move is heard in this very
    // block; the host and the tree hear of it from the timer.
    const float plain = parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, (float) value / 127.0f));
    raw->store (plain);

    if (pendingValues != nullptr && (size_t) index < pendingCount)
    {
        pendingValues[(size_t) index].store (parameter->convertTo0to1 (plain), std::memory_order_relaxed);
        pendingFlags[(size_t) index].store (1, std::memory_order_release);
    }
}

//==============================================================================
void BrennixAudioProcessor::timerCallback()
{
    for (size_t i = 0; i < pendingCount; ++i)
        if (pendingFlags[i].exchange (0, std::memory_order_acquire) != 0)
            publishLearnedValue (i);
}

void BrennixAudioProcessor::publishLearnedValue (size_t index)
{
    auto* parameter = parameterList[index];
    if (parameter == nullptr)
        return;

    const float normalised = juce::jlimit (0.0f, 1.0f, pendingValues[index].load (std::memory_order_relaxed));

    // The tree adapter passes a change on to its listeners (the dirty tracker, editor
    // code listening through the tree) and marks it for the state tree only when the
    // parameter's new value differs from the adapter's raw copy. The audio thread has
    // already written that copy, so it is first moved by the smallest float step, away
    // from zero so that a choice index read by truncation stays the same item. The
    // exchange leaves a newer value from the audio thread alone.
    if (auto* raw = rawValueList[index])
    {
        float current = raw->load();
        raw->compare_exchange_strong (current, std::nextafter (current, std::numeric_limits<float>::max()));
    }

    parameter->setValueNotifyingHost (normalised);

    // Also write the state tree and the dirty flag directly, so a learned move is saved
    // and dirties the preset whatever the adapter decided. The adapter already holds this
    // value, so the tree's echo stops there. Without the undo manager: a controller move
    // is playing, not editing.
    const float plain = parameter->convertFrom0to1 (parameter->getValue());
    auto child = parameters.state.getChildWithProperty ("id", parameter->getParameterID());

    if (child.isValid() && ! (child.hasProperty ("value") && (float) child.getProperty ("value") == plain))
        child.setProperty ("value", plain, nullptr);

    if (! suppressDirty.load (std::memory_order_relaxed))
        presetDirty.store (true, std::memory_order_relaxed);
}
