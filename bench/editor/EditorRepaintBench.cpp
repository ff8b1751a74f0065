// How long the editor takes to paint: the whole editor, built on the real processor,
// painted into an image at each of the four display scales, and the region of the
// animated LFO preview (the one picture an idle editor repaints, 30 times a second)
// painted as the window would repaint it. Median and fastest of N runs, after warm-up
// runs that fill the typeface and path caches. No display is needed: the window's
// software renderer is the one that paints here.
//
//   brennix_editor_bench [--runs N] [--region-runs N] [--theme ID]
//
// The editor reads and writes its settings in a temporary folder (HOME and
// XDG_CONFIG_HOME are moved there), never the user's own.
#include "editor/Editor.h"
#include "panels/LfoCard.h"
#include "processor/BrennixAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

struct Options
{
    int runs = 40;
    int regionRuns = 300;
    juce::String theme = "dark";
};

struct Figures
{
    double median = 0.0;
    double fastest = 0.0;
};

template <typename Paint>
Figures timePaints (int runs, Paint&& paint)
{
    for (int i = 0; i < 3; ++i)
        paint();

    std::vector<double> ms;
    ms.reserve ((size_t) runs);
    for (int i = 0; i < runs; ++i)
    {
        const auto start = Clock::now();
        paint();
        ms.push_back (std::chrono::duration<double, std::milli> (Clock::now() - start).count());
    }

    std::sort (ms.begin(), ms.end());
    return { ms[ms.size() / 2], ms.front() };
}

template <typename Type>
Type* findChildOfType (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;
        if (auto* found = findChildOfType<Type> (*child))
            return found;
    }
    return nullptr;
}

// Paints the editor as the window does: the area's pixels cleared, then the whole
// component tree clipped to the area.
void paintArea (juce::Component& editor, juce::Image& image, juce::Rectangle<int> area)
{
    image.clear (area);
    juce::Graphics g (image);
    g.reduceClipRegion (area);
    editor.paintEntireComponent (g, true);
}

Options parse (int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i)
    {
        const auto has = [&] { return i + 1 < argc; };
        if (std::strcmp (argv[i], "--runs") == 0 && has())
            o.runs = std::max (1, std::atoi (argv[++i]));
        else if (std::strcmp (argv[i], "--region-runs") == 0 && has())
            o.regionRuns = std::max (1, std::atoi (argv[++i]));
        else if (std::strcmp (argv[i], "--theme") == 0 && has())
            o.theme = argv[++i];
        else
        {
            std::fprintf (stderr, "usage: %s [--runs N] [--region-runs N] [--theme ID]\n", argv[0]);
            std::exit (2);
        }
    }
    return o;
}
} // namespace

int main (int argc, char** argv)
{
    const auto options = parse (argc, argv);

    const auto settingsRoot = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("brennix-editor-bench-" + juce::Uuid().toString());
    settingsRoot.getChildFile ("Brennix").createDirectory();
    setenv ("HOME", settingsRoot.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", settingsRoot.getFullPathName().toRawUTF8(), 1);
    settingsRoot.getChildFile ("Brennix").getChildFile ("Brennix.settings")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"themeName\" val=\""
                          + options.theme + "\"/>\n</PROPERTIES>\n");

    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        BrennixAudioProcessor processor;

        std::printf ("Editor repaint, theme %s: median and fastest of %d full paints and %d paints of the LFO "
                     "preview's region, in ms\n\n",
                     options.theme.toRawUTF8(), options.runs, options.regionRuns);
        std::printf ("| scale | window | full repaint | fastest | LFO preview region | fastest |\n");
        std::printf ("|---|---|---|---|---|---|\n");

        for (const auto scale : brennix::ui::displayScaleSteps)
        {
            std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
            auto* editor = dynamic_cast<brennix::ui::Editor*> (created.get());
            if (editor == nullptr)
            {
                std::fprintf (stderr, "the processor made no editor\n");
                status = 1;
                break;
            }

            editor->setDisplayScale (scale);
            editor->setVisible (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

            auto* preview = findChildOfType<brennix::ui::widgets::LfoPreviewStrip> (*editor);
            if (preview == nullptr)
            {
                std::fprintf (stderr, "the editor has no LFO preview\n");
                status = 1;
                break;
            }

            const auto bounds = editor->getLocalBounds();
            juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
            const auto region = editor->getLocalArea (preview, preview->getLocalBounds().toFloat())
                                    .getSmallestIntegerContainer()
                                    .getIntersection (bounds);

            const auto full = timePaints (options.runs, [&] { paintArea (*editor, image, bounds); });
            const auto lfo = timePaints (options.regionRuns, [&] { paintArea (*editor, image, region); });

            std::printf ("| %.2f | %d x %d | %.2f | %.2f | %.3f | %.3f |\n", (double) scale, bounds.getWidth(),
                         bounds.getHeight(), full.median, full.fastest, lfo.median, lfo.fastest);
            std::fflush (stdout);
        }
    }

    settingsRoot.deleteRecursively();
    return status;
}
