#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "BareProcessor.h"

#include <ostream>

// Readable rectangles in test failure messages.
namespace juce
{
inline void PrintTo (const Rectangle<int>& r, std::ostream* os)
{
    *os << "(" << r.getX() << ", " << r.getY() << ", " << r.getWidth() << " x " << r.getHeight() << ")";
}
} // namespace juce

// A stand-in owner for the kit's parameter-bound controls: a bare processor with a
// parameter tree of its own, so the kit is tested without the synthesizer.
namespace kittest
{
class ParameterHost : public BareProcessor
{
public:
    ParameterHost()
        : state (*this, nullptr, "TEST", makeLayout())
    {
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { "mode", 1 }, "mode", juce::StringArray { "chorus", "flanger", "phaser" }, 0));
        layout.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { "slope", 1 }, "slope", juce::StringArray { "12 dB", "24 dB" }, 1));
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "level", 1 }, "level", juce::NormalisableRange<float> (-60.0f, 6.0f), 0.0f));
        return layout;
    }

    juce::AudioParameterChoice& choice (const juce::String& id)
    {
        return *dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id));
    }

    const juce::String getName() const override { return "KitTestHost"; }

    juce::AudioProcessorValueTreeState state;
};

// Counts change gestures on one parameter as the host would see them.
class GestureCounter : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    int begins = 0;
    int ends = 0;
    int changes = 0;

private:
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
};

// A mouse event on a component, in its local coordinates, from the main mouse source.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, int clicks = 1,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, position, now, clicks, false);
}

// A press and release at one point, as a click reaches the component.
inline void click (juce::Component& c, juce::Point<float> position)
{
    c.mouseDown (mouseAt (c, position));
    c.mouseUp (mouseAt (c, position, 1, juce::ModifierKeys()));
}

inline void pumpMessages (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Paints the component as the screen would show it.
inline juce::Image snapshot (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}
} // namespace kittest
