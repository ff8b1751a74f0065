#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>

// Aids for testing components headless: synthesised mouse events, a pumped message
// loop, a painted snapshot and pixel comparisons, and a count of a parameter's change
// gestures.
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

// Whether two images are the same size with the same pixels.
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// Whether anything was painted: a pixel not fully transparent.
inline bool hasInk (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return true;
    return false;
}

// How many pixels of the area are within `tolerance` of the colour, measured as the sum
// of the red, green and blue differences.
inline int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            const auto d = std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                           + std::abs (p.getBlue() - colour.getBlue());
            count += d <= tolerance ? 1 : 0;
        }
    return count;
}

inline bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}
} // namespace brennix::test
