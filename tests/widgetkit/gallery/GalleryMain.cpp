#include "gallery/Gallery.h"

#include "support/XErrors.h"
#include "widgetkit/TextStyle.h"
#include "widgetkit/Theme.h"

#include <iostream>
#include <map>

// Paints every control of the gallery in every state into PNG files, one per control,
// state and scale, plus one contact sheet per scale. Hover and pressed need the mouse
// over a real window: run under a display (xvfb-run) to get them; without one they
// are left out.
namespace
{
using lustav::widgets::ColourRole;

constexpr float scales[] = { 1.0f, 2.0f };

juce::Colour role (ColourRole r) { return lustav::widgets::getDefaultTheme().getColour (r); }

class OnScreen
{
public:
    OnScreen (juce::Component& c, bool useDisplay) : component (c)
    {
        if (! useDisplay)
            return;
        component.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        component.setVisible (true);
        peer = component.getPeer();
    }

    ~OnScreen()
    {
        if (peer != nullptr)
        {
            mouse ({ -50.0f, -50.0f }, {});
            component.removeFromDesktop();
        }
    }

    bool canUseMouse() const noexcept { return peer != nullptr; }

    void mouse (juce::Point<float> at, juce::ModifierKeys mods)
    {
        if (peer == nullptr)
            return;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

private:
    juce::Component& component;
    juce::ComponentPeer* peer = nullptr;
};

juce::Image render (juce::Component& c, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.fillAll (role (ColourRole::bgGround));
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, true);
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

struct Shot
{
    juce::String entry, state;
    std::map<float, juce::Image> byScale;
};

juce::Image contactSheet (const std::vector<Shot>& shots, const juce::StringArray& entries,
                          const juce::StringArray& states, float scale)
{
    const int pad = 8, labelWidth = 110, headerHeight = 20;
    int cellW = 0, cellH = 0;
    for (const auto& s : shots)
    {
        cellW = std::max (cellW, s.byScale.at (scale).getWidth());
        cellH = std::max (cellH, s.byScale.at (scale).getHeight());
    }
    const auto cellWidth = std::max (cellW, juce::roundToInt (90 * scale)) + pad;
    const auto rowHeight = cellH + pad;
    const auto header = juce::roundToInt ((float) headerHeight * scale);
    const auto labels = juce::roundToInt ((float) labelWidth * scale);

    juce::Image sheet (juce::Image::ARGB, labels + states.size() * cellWidth + pad,
                       header + entries.size() * rowHeight + pad, true);
    juce::Graphics g (sheet);
    g.fillAll (role (ColourRole::bgPanel));

    auto text = [&] (const juce::String& t, juce::Rectangle<int> area) {
        g.saveState();
        g.addTransform (juce::AffineTransform::scale (scale).translated ((float) area.getX(), (float) area.getY()));
        lustav::widgets::drawKitText (g, lustav::widgets::TextStyle::bodySmall, t,
                                      { 0, 0, juce::roundToInt ((float) area.getWidth() / scale),
                                        juce::roundToInt ((float) area.getHeight() / scale) },
                                      role (ColourRole::textTertiary), juce::Justification::centredLeft);
        g.restoreState();
    };

    for (int col = 0; col < states.size(); ++col)
        text (states[col], { labels + col * cellWidth, 0, cellWidth, header });

    for (const auto& s : shots)
    {
        const auto row = entries.indexOf (s.entry), col = states.indexOf (s.state);
        const auto y = header + row * rowHeight;
        if (col == 0)
            text (s.entry, { pad, y, labels - pad, rowHeight });
        g.drawImageAt (s.byScale.at (scale), labels + col * cellWidth, y);
    }
    return sheet;
}
} // namespace

int main (int argc, char** argv)
{
    brennix::test::ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI juceInit;

    const auto outputDir = juce::File (argc > 1 ? juce::String (argv[1]) : juce::String (WIDGET_GALLERY_OUTPUT_DIR));
    if (! outputDir.createDirectory())
    {
        std::cerr << "cannot create " << outputDir.getFullPathName() << "\n";
        return 1;
    }

    const bool display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
    if (! display)
        std::cerr << "no display: hover and pressed states are left out (run under xvfb-run to get them)\n";

    kitgallery::Gallery gallery;
    kitgallery::addKitControls (gallery);

    std::vector<kitgallery::State> commonStates {
        { "normal", [] (juce::Component&) {} },
        { "hover", {} },
        { "pressed", {} },
        { "disabled", [] (juce::Component& c) { c.setEnabled (false); } },
    };

    std::vector<Shot> shots;
    juce::StringArray entryNames, stateNames;
    int failures = 0;

    for (const auto& entry : gallery.getEntries())
    {
        entryNames.add (entry.name);
        auto states = commonStates;
        states.insert (states.end(), entry.extraStates.begin(), entry.extraStates.end());

        for (const auto& state : states)
        {
            const bool needsMouse = state.name == "hover" || state.name == "pressed";
            if (needsMouse && ! display)
                continue;

            auto component = entry.make();
            OnScreen screen (*component, display);
            const auto centre = component->getLocalBounds().toFloat().getCentre()
                                    .withY (std::min (component->getHeight(), component->getWidth()) * 0.5f);

            if (state.name == "hover")
                screen.mouse (centre, {});
            else if (state.name == "pressed")
            {
                screen.mouse (centre, {});
                screen.mouse (centre, juce::ModifierKeys::leftButtonModifier);
            }
            else if (state.apply)
                state.apply (*component);

            Shot shot { entry.name, state.name, {} };
            for (const auto scale : scales)
            {
                auto image = render (*component, scale);
                const auto file = outputDir.getChildFile (entry.name + "_" + state.name + "@"
                                                          + juce::String ((int) scale) + "x.png");
                if (! writePng (image, file))
                {
                    std::cerr << "cannot write " << file.getFullPathName() << "\n";
                    ++failures;
                }
                shot.byScale[scale] = std::move (image);
            }

            if (state.name == "pressed")
                screen.mouse (centre, {});

            stateNames.addIfNotAlreadyThere (state.name);
            shots.push_back (std::move (shot));
        }
    }

    for (const auto scale : scales)
    {
        const auto file = outputDir.getChildFile ("gallery@" + juce::String ((int) scale) + "x.png");
        if (! writePng (contactSheet (shots, entryNames, stateNames, scale), file))
            ++failures;
    }

    std::cout << shots.size() << " states of " << entryNames.size() << " controls written to "
              << outputDir.getFullPathName() << "\n";
    return failures == 0 ? 0 : 1;
}
