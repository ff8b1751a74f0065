#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Aids for testing components headless: synthesised mouse events, a pumped message
// loop, a painted snapshot, and a count of a parameter's change gestures.
namespace brennix::test
{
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

inline bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}
} // namespace brennix::test
