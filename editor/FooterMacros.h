#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace brennix::ui
{
// The phase of a footer macro drag: pointer pressed on a knob, moved, released.
enum class MacroGesture : int
{
    Begin = 0,
    Drag = 1,
    End = 2
};

// What one footer macro moves: two parameters, each set to scale * v + offset for the
// knob position v in 0..1 (plain values in the parameter's own units).
struct MacroTarget
{
    const char* parameterId;
    float scale;
    float offset;
};

inline constexpr int numFooterMacros = 4;

// The two targets of macro 0..3; an index outside 0..3 gives nullptr.
const MacroTarget* footerMacroTargets (int macro) noexcept;

// Moves the two parameters of one footer macro. A press, the drags and the release
// form one host gesture per parameter; the press also starts a new undo transaction,
// as every gesture of the editor does. A missing parameter is skipped, an index outside
// 0..3 does nothing, and a value outside 0..1 (or NaN) is brought into range first.
void applyMacroGesture (juce::AudioProcessorValueTreeState& state, juce::UndoManager* undoManager,
                        int macro, float value, MacroGesture gesture);

// " " + unit when withSpace, else the unit alone.
juce::String unitSuffix (bool withSpace, const char* unit);

// A time as the envelope editors and the footer show it: below zeroBelow (when given)
// "0 ms", below one second whole milliseconds (halves to even), else seconds with the
// given number of decimals.
juce::String formatTimeValue (double seconds, int decimals, bool spaceBeforeUnit,
                              std::optional<double> zeroBelow);

// The glide part of the footer's voice text: "0 ms" below 1 ms, whole milliseconds below
// a second, then seconds with one decimal ("13 ms", "1.5 s").
juce::String formatFooterGlideTime (float seconds);
} // namespace brennix::ui
