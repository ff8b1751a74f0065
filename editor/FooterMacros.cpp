#include "editor/FooterMacros.h"
#include "uicore/Formatting.h"

#include <array>
#include <cmath>

namespace brennix::ui
{
namespace
{
using MacroRow = std::array<MacroTarget, 2>;

// M1 drive and feedback, M2 LFO depth and Reese spread, M3 sub level and the mono-low
// split, M4 noise level and phase stereo.
constexpr std::array<MacroRow, numFooterMacros> macroRows { {
    { { { "drive", 20.0f, 0.0f }, { "feedbackAmount", 0.28f, 0.0f } } },
    { { { "lfo1Depth", 1.0f, 0.0f }, { "reeseSpread", 0.8f, 0.0f } } },
    { { { "subLevel", 90.0f, -90.0f }, { "monoLowFreq", 120.0f, 80.0f } } },
    { { { "noiseLevel", 42.0f, -90.0f }, { "phaseStereo", 1.0f, 0.0f } } },
} };
} // namespace

const MacroTarget* footerMacroTargets (int macro) noexcept
{
    if (macro < 0 || macro >= numFooterMacros)
        return nullptr;

    return macroRows[(size_t) macro].data();
}

void MacroGestureWriter::apply (juce::AudioProcessorValueTreeState& state, int macro, float value, MacroGesture gesture)
{
    const auto* targets = footerMacroTargets (macro);

    if (targets == nullptr)
        return;

    const auto v = std::isnan (value) ? 0.0f : juce::jlimit (0.0f, 1.0f, value);
    const auto plain = [&] (size_t i) { return targets[i].scale * v + targets[i].offset; };

    if (gesture == MacroGesture::Begin)
    {
        for (auto& drag : drags)
            drag.end();

        macroInDrag = macro;

        for (size_t i = 0; i < drags.size(); ++i)
            if (drags[i].begin (state, targets[i].parameterId))
                drags[i].setReal (plain (i));

        return;
    }

    if (macroInDrag != macro)
    {
        for (size_t i = 0; i < drags.size(); ++i)
            writeParameterReal (state, targets[i].parameterId, plain (i));

        return;
    }

    for (size_t i = 0; i < drags.size(); ++i)
        drags[i].setReal (plain (i));

    if (gesture == MacroGesture::End)
    {
        for (auto& drag : drags)
            drag.end();

        macroInDrag = -1;
    }
}

void applyMacroGesture (juce::AudioProcessorValueTreeState& state, MacroGestureWriter& writer, int macro,
                        float value, MacroGesture gesture)
{
    writer.apply (state, macro, value, gesture);
}

juce::String unitSuffix (bool withSpace, const char* unit)
{
    return withSpace ? " " + juce::String (unit) : juce::String (unit);
}

juce::String formatTimeValue (double seconds, int decimals, bool spaceBeforeUnit,
                              std::optional<double> zeroBelow)
{
    // A time that is not a number has no sensible text of its own; it reads as nothing.
    if (! std::isfinite (seconds))
        seconds = 0.0;

    if (zeroBelow.has_value() && seconds < *zeroBelow)
        return "0" + unitSuffix (spaceBeforeUnit, "ms");

    if (shownValue (seconds * 1000.0, 0) < 1000.0)
    {
        // nearbyint rounds halves to even in the default rounding mode.
        const auto milliseconds = (juce::int64) std::nearbyint (seconds * 1000.0);
        return juce::String (milliseconds) + unitSuffix (spaceBeforeUnit, "ms");
    }

    // The framework writes a double asked for no decimals at full precision.
    const auto text = decimals > 0 ? juce::String (seconds, decimals)
                                   : juce::String ((juce::int64) std::nearbyint (seconds));
    return text + unitSuffix (spaceBeforeUnit, "s");
}

juce::String formatFooterGlideTime (float seconds)
{
    // The float is widened before it is scaled: 0.0125f is slightly above 0.0125, so it
    // reads 13 ms rather than the 12 ms that exact half-to-even rounding would give.
    return formatTimeValue ((double) seconds, 1, true, 0.001);
}
} // namespace brennix::ui
