#pragma once

#include "uicore/ParameterGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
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

// The host gestures of the footer's macro drags. A press, the drags and the release of
// one macro form one host gesture per target parameter, and the press starts a new undo
// transaction, as every gesture of the editor does. The editor keeps one for its footer;
// destroying it ends a gesture still open.
class MacroGestureWriter
{
public:
    void apply (juce::AudioProcessorValueTreeState& state, int macro, float value, MacroGesture gesture);

    // The macro whose gestures are open, -1 when none.
    int getMacroInDrag() const noexcept { return macroInDrag; }

private:
    std::array<ParameterDragGesture, 2> drags;
    int macroInDrag = -1;
};

// Moves the two parameters of one footer macro to the mapped values of the knob position
// (0..1; outside that, or NaN, is brought into range first). An index outside 0..3 does
// nothing and a missing parameter is skipped. A drag or release of a macro whose press
// was not seen writes its values as one complete gesture, so the host never sees a
// change outside a gesture nor an end without a begin.
void applyMacroGesture (juce::AudioProcessorValueTreeState& state, MacroGestureWriter& writer, int macro,
                        float value, MacroGesture gesture);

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
