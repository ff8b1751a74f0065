/*
 * Runs the editor gallery. Exhibits register a name and a painter through static Registration
 * objects. main sorts them, optionally filters them by a substring, paints each at 1x and 2x and
 * writes PNGs into an output folder. The shared helpers paint a component or a lambda into an
 * image scaled by the gallery scale over the theme's ground colour. settle runs the message loop
 * so queued updates land before painting.
 */
#include "editor/gallery/EditorGallery.h"

#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/XErrors.h"

#include <algorithm>
#include <iostream>

namespace editorgallery
{
// A function-local static is built on first use, so registrations made during static
// initialisation in other files find it ready whatever order those files initialise in.
std::vector<Exhibit>& registry()
{
    static std::vector<Exhibit> exhibits;
    return exhibits;
}

Registration::Registration (const char* name, Painter paint)
{
    registry().push_back ({ juce::String (name), std::move (paint) });
}

juce::Image paintAtScale (int width, int height, float scale, const std::function<void (juce::Graphics&)>& paint)
{
    // The size rounds to whole pixels with a floor of 1, so 204 by 312 at scale 2 gives 408 by
    // 624. The image starts cleared, and the transform lets painters draw in unscaled coordinates.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) width * scale)),
                       juce::jmax (1, juce::roundToInt ((float) height * scale)), true);
    juce::Graphics g (image);
    g.fillAll (brennix::ui::ThemePalette::bgGround);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

juce::Image renderComponent (juce::Component& component, float scale)
{
    return paintAtScale (component.getWidth(), component.getHeight(), scale,
                         [&component] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
}

void settle (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                  juce::Justification justification)
{
    brennix::ui::drawStyledText (g, brennix::ui::TextStyleId::bodySmall, text, area,
                                 brennix::ui::ThemePalette::textTertiary, justification);
}
} // namespace editorgallery

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so the old image is deleted first. Success
    // needs the stream opened, the PNG written and the flush reporting no error.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out) && (out.flush(), out.getStatus().wasOk());
}

bool isFileStem (const juce::String& name)
{
    // Names become file stems, so only letters, digits, hyphen and underscore pass, and an empty
    // name is rejected.
    return name.isNotEmpty()
           && name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_");
}
} // namespace

// Usage: editor_gallery [output folder] [name substring]
int main (int argc, char** argv)
{
    brennix::test::ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI juceInit;

    const auto outputDir = juce::File (argc > 1 ? juce::String (argv[1]) : juce::String (EDITOR_GALLERY_OUTPUT_DIR));
    const auto only = argc > 2 ? juce::String (argv[2]) : juce::String();
    // Creating a directory that already exists succeeds, so reruns into the same folder carry on.
    if (! outputDir.createDirectory())
    {
        std::cerr << "cannot create " << outputDir.getFullPathName() << "\n";
        return 1;
    }

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        std::cerr << "no display: exhibits that need one may fall short (run under xvfb-run)\n";

    // The default theme is applied before any exhibit paints, so each image starts from the same
    // palette.
    brennix::ui::applyBuiltinTheme (brennix::ui::defaultBuiltinTheme());
    brennix::ui::syncKitPalette();

    // Sorting a copy keeps file order the same across runs without touching the registry. The
    // stable sort keeps repeated names in registration order for the duplicate check.
    auto exhibits = editorgallery::registry();
    std::stable_sort (exhibits.begin(), exhibits.end(),
                      [] (const auto& a, const auto& b) { return a.name < b.name; });

    int failures = 0, written = 0;
    juce::StringArray seen;
    for (const auto& exhibit : exhibits)
    {
        // Filtering comes before validation, so bad or repeated names are reported only for
        // exhibits that match.
        if (only.isNotEmpty() && ! exhibit.name.contains (only))
            continue;

        if (! isFileStem (exhibit.name) || seen.contains (exhibit.name))
        {
            std::cerr << "bad or repeated exhibit name \"" << exhibit.name << "\"\n";
            ++failures;
            continue;
        }
        seen.add (exhibit.name);

        for (const auto scale : { 1.0f, 2.0f })
        {
            const auto image = exhibit.paint (scale);
            const auto file = outputDir.getChildFile (exhibit.name + "@" + juce::String ((int) scale) + "x.png");
            if (! image.isValid())
            {
                std::cerr << exhibit.name << ": no image at " << scale << "x\n";
                ++failures;
            }
            else if (! writePng (image, file))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                ++failures;
            }
            else
            {
                ++written;
            }
            // A short message loop between renders lets anything an exhibit queued drain before
            // the next one paints.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
    }

    std::cout << written << " images in " << outputDir.getFullPathName() << "\n";
    // A filter that matches nothing writes no image and so also returns 1.
    return failures == 0 && written > 0 ? 0 : 1;
}
