/*
 * Test doubles for exercising kit controls without the product. TinyProcessor keeps three float
 * parameters in a value tree: pitch -12..12 (default 0), cutoff 20..20000 (default 1000) and mix
 * 0..1 (default 0.25). HostRecorder registers as a processor listener and logs gesture begins,
 * changes and ends by parameter ID. mouseEvent and drag build synthetic events and call a
 * component's mouse handlers directly. The tests attach a control and set starting values before
 * constructing the recorder, so only the action under test is logged.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/BareProcessor.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

// Small stand-ins for what owns a kit control in the product: a processor with a few
// parameters in a value tree, a listener that records what a host would receive, and
// synthesised mouse events.
namespace kittest
{
class TinyProcessor : public BareProcessor
{
public:
    TinyProcessor()
        : tree (*this, nullptr, "PARAMS",
                { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("pitch", 1), "Pitch",
                                                               juce::NormalisableRange<float> (-12.0f, 12.0f), 0.0f),
                  std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("cutoff", 1), "Cutoff",
                                                               juce::NormalisableRange<float> (20.0f, 20000.0f), 1000.0f),
                  std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("mix", 1), "Mix",
                                                               juce::NormalisableRange<float> (0.0f, 1.0f), 0.25f) })
    {
    }

    juce::RangedAudioParameter& param (const juce::String& id) { return *tree.getParameter (id); }
    // Reads the plain value from the tree's atomic, not the normalised one.
    float valueOf (const juce::String& id) { return tree.getRawParameterValue (id)->load(); }

    // Sends a change to listeners but no gesture begin or end. For example, cutoff 5000 becomes
    // (5000 - 20) / 19980 ≈ 0.249 on the linear range.
    void setPlain (const juce::String& id, float value)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    const juce::String getName() const override { return "Tiny"; }

    juce::AudioProcessorValueTreeState tree;
};

// What a host hears from the processor: "begin", "change" and "end", each tagged with
// the parameter's ID.
class HostRecorder : public juce::AudioProcessorListener
{
public:
    // Holds the processor by reference and unregisters in its destructor, so it must be destroyed
    // before the processor.
    explicit HostRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    // The value arrives normalised to 0..1, and lastValues keeps one entry per "change" event, in
    // the same order.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.push_back ("change " + idOf (index));
        lastValues.push_back (value);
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

    // The events with consecutive changes merged, so a drag reads "begin, change, end".
    std::vector<std::string> collapsed() const
    {
        // An event is dropped only when it is a "change" equal to the last kept entry. So "begin
        // x, change x, change x, end x" becomes "begin x, change x, end x", while changes to
        // different parameters and repeated begins or ends are all kept.
        std::vector<std::string> out;
        for (const auto& e : events)
            if (out.empty() || out.back() != e || e.rfind ("change", 0) != 0)
                out.push_back (e);
        return out;
    }

    std::vector<std::string> events;
    std::vector<float> lastValues;

private:
    std::string idOf (int index) const
    {
        // Parameters without an ID are reported by their index instead.
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            return withId->paramID.toStdString();
        return std::to_string (index);
    }

    juce::AudioProcessor& processor;
};

// The event time and the mouse-down time are both set to now, and the target is both the event and
// the originating component. Pressure is the default and orientation, rotation and tilts are zero.
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods,
                                    juce::Point<float> downPosition, int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, now, downPosition, now, clicks, dragged);
}

// A press at `from`, drag events along the way to `to`, and the release there.
inline void drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to,
                  juce::ModifierKeys extraMods = {})
{
    // The left button is held during the press and the drags. The release carries only the extra
    // modifiers because the button is already up by then.
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extraMods.getRawFlags());
    target.mouseDown (mouseEvent (target, from, held, from));
    constexpr int steps = 4;
    for (int i = 1; i <= steps; ++i)
    {
        // Four equal steps. For example, a drag from y 24 to y -16 sends drag events at 14, 4, -6
        // and -16.
        const auto at = from + (to - from) * ((float) i / (float) steps);
        target.mouseDrag (mouseEvent (target, at, held, from, 1, true));
    }
    target.mouseUp (mouseEvent (target, to, extraMods, from, 1, true));
}

// A non-empty DISPLAY variable is taken to mean windows and the clipboard are available; tests
// that need them skip otherwise.
inline bool hasDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }
} // namespace kittest
