#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The editor's review gallery. Each exhibit is registered by its own source file in this
// folder with one static EDITOR_GALLERY_EXHIBIT line, so no central list is edited; the
// program paints every exhibit at 1x and 2x into "<name>@1x.png" and "<name>@2x.png".
//
//     EDITOR_GALLERY_EXHIBIT ("header", [] (float scale) {
//         Header header (...);
//         header.setSize (1332, 64);
//         return editorgallery::renderComponent (header, scale);
//     });
//
// The program runs with the built-in theme "dark" applied and the kit roles synced, on a
// virtual display when one is set (components may be put on the desktop).
namespace editorgallery
{
// Paints the exhibit into a new image at the scale (1 or 2); the image is the exhibit's
// design size times the scale. A null image counts as a failure.
using Painter = std::function<juce::Image (float scale)>;

struct Exhibit
{
    juce::String name;  // the file name stem; letters, digits, '-' and '_'
    Painter paint;
};

// Every registered exhibit, in registration order (the program sorts them by name).
std::vector<Exhibit>& registry();

struct Registration
{
    Registration (const char* name, Painter paint);
};

#define EDITOR_GALLERY_CONCAT_INNER(a, b) a##b
#define EDITOR_GALLERY_CONCAT(a, b) EDITOR_GALLERY_CONCAT_INNER (a, b)
#define EDITOR_GALLERY_EXHIBIT(name, painter) \
    static const editorgallery::Registration EDITOR_GALLERY_CONCAT (galleryExhibit, __LINE__) { name, painter }

// An image of width x height design units at the scale, filled with bg.ground, with the
// graphics context scaled so that the painter works in design units.
juce::Image paintAtScale (int width, int height, float scale, const std::function<void (juce::Graphics&)>& paint);

// The component (already sized) painted as the screen shows it, over bg.ground.
juce::Image renderComponent (juce::Component& component, float scale);

// Runs the message loop for a while, so that posted parameter changes and other
// asynchronous updates reach the exhibit before it is painted.
void settle (int milliseconds = 30);

// A caption in the bodySmall text style, tertiary text colour: for naming rows and columns of a sheet.
void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                  juce::Justification justification = juce::Justification::centredLeft);
} // namespace editorgallery
