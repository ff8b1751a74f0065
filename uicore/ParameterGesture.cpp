/*
 * Turns editor-side value changes into host-visible parameter writes, each bracketed by an undo
 * transaction and a begin/end change gesture. The one-shot writers do the whole bracket per call;
 * ParameterDragGesture opens the transaction and gesture in begin, writes freely in the set calls,
 * and closes in end, so a drag is one undo step. Real values pass through normalisedFromReal,
 * which refuses non-finite input and clamps to the range.
 */
#include "uicore/ParameterGesture.h"

#include <cmath>
#include <utility>

namespace brennix::ui
{
namespace
{
// The converted value is checked too, since a range's conversion can produce a non-finite value
// even from a finite clamped input.
bool normalisedFromReal (const juce::RangedAudioParameter& parameter, float realValue, float& normalised)
{
    if (! std::isfinite (realValue))
        return false;

    const auto& range = parameter.getNormalisableRange();
    normalised = parameter.convertTo0to1 (juce::jlimit (range.start, range.end, realValue));
    return std::isfinite (normalised);
}

// A tree without an undo manager writes without any undo step.
void startTransaction (juce::AudioProcessorValueTreeState& state)
{
    if (state.undoManager != nullptr)
        state.undoManager->beginNewTransaction();
}
} // namespace

bool writeParameter (juce::AudioProcessorValueTreeState& state, juce::RangedAudioParameter& parameter, float normalisedValue)
{
    if (! std::isfinite (normalisedValue))
        return false;

    // The transaction opens before the gesture, so the value change lands in a fresh undo step.
    startTransaction (state);
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalisedValue));
    parameter.endChangeGesture();
    return true;
}

bool writeParameterReal (juce::AudioProcessorValueTreeState& state, juce::RangedAudioParameter& parameter, float realValue)
{
    float normalised = 0.0f;
    return normalisedFromReal (parameter, realValue, normalised) && writeParameter (state, parameter, normalised);
}

bool writeParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, float normalisedValue)
{
    auto* parameter = state.getParameter (parameterId);
    return parameter != nullptr && writeParameter (state, *parameter, normalisedValue);
}

bool writeParameterReal (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, float realValue)
{
    auto* parameter = state.getParameter (parameterId);
    return parameter != nullptr && writeParameterReal (state, *parameter, realValue);
}

//==============================================================================
ParameterDragGesture::~ParameterDragGesture()
{
    end();
}

// Ending first closes any earlier gesture even when the new lookup fails, leaving the object
// inactive.
bool ParameterDragGesture::begin (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    end();

    parameter = state.getParameter (parameterId);
    if (parameter == nullptr)
        return false;

    startTransaction (state);
    parameter->beginChangeGesture();
    return true;
}

// No transaction here: every move belongs to the one opened in begin.
bool ParameterDragGesture::setNormalised (float normalisedValue)
{
    if (parameter == nullptr || ! std::isfinite (normalisedValue))
        return false;

    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalisedValue));
    return true;
}

bool ParameterDragGesture::setReal (float realValue)
{
    float normalised = 0.0f;
    return parameter != nullptr && normalisedFromReal (*parameter, realValue, normalised) && setNormalised (normalised);
}

// The pointer is cleared before endChangeGesture runs, so a second end, such as from the
// destructor after release, does nothing.
void ParameterDragGesture::end()
{
    if (parameter != nullptr)
        std::exchange (parameter, nullptr)->endChangeGesture();
}
} // namespace brennix::ui
