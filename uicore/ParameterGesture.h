#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace brennix::ui
{
// The one way editor and panel code writes a parameter directly (attachments aside):
// a new undo transaction on the tree's undo manager, then begin gesture, the value
// through the parameter's own conversion with the host notified, end gesture. The host
// records one automation gesture and the undo history one step per write.
//
// Values that are not finite are refused (nothing is written); normalised values are
// clamped to 0..1 and real values to the parameter's range. Message thread.

// Returns false when the tree has no parameter with this ID or the value is refused.
bool writeParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, float normalisedValue);
bool writeParameterReal (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, float realValue);

// The same for a parameter already looked up in the tree.
bool writeParameter (juce::AudioProcessorValueTreeState& state, juce::RangedAudioParameter& parameter, float normalisedValue);
bool writeParameterReal (juce::AudioProcessorValueTreeState& state, juce::RangedAudioParameter& parameter, float realValue);

// A drag that writes one parameter many times as ONE gesture from press to release:
// begin() at the press, set() on each move, end() at the release (also run by the
// destructor, so a control destroyed mid-drag never leaves the host's gesture open).
class ParameterDragGesture
{
public:
    ParameterDragGesture() = default;
    ~ParameterDragGesture();

    // Starts a gesture (ending any still open); false when the ID names no parameter.
    bool begin (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);
    bool setNormalised (float normalisedValue);
    bool setReal (float realValue);
    void end();

    bool isActive() const noexcept { return parameter != nullptr; }
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

private:
    juce::RangedAudioParameter* parameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ParameterDragGesture)
};
} // namespace brennix::ui
