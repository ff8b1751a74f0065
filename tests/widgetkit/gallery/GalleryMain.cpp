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

// Used for both renders and contact sheets; the (int) cast in file names turns them into 1 and 2.
constexpr float scales[] = { 1.0f, 2.0f };

juce::Colour role (ColourRole r) { return lustav::widgets::getDefaultTheme().getColour (r); }

// While it lives, it holds the component in its own temporary desktop window and sends mouse
// events through that window's peer. Without a display it has no peer, and every call does
// nothing.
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

    // Moves the mouse to -50,-50, off the component, before removing the window, so the component
    // sees the mouse leave while it still has a peer.
    ~OnScreen()
    {
        if (peer != nullptr)
        {
            mouse ({ -50.0f, -50.0f }, {});
            component.removeFromDesktop();
        }
    }

    bool canUseMouse() const noexcept { return peer != nullptr; }

    // Hands the peer a mouse event in window coordinates, which match the component's own, stamped
    // with the current time. It then runs the message loop for 10, so the component handles the
    // event before the next step or render.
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

// The image is the component's size times scale, rounded; 96 by 44 at 2x gives 192 by 88. It is
// filled with the ground colour so translucent parts show against it, and ignoreAlphaLevel true
// paints the component at full opacity.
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
    // FileOutputStream writes after any content already in the file, so the old file is removed
    // first; the function fails if the stream cannot open or the PNG cannot be written.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

// One state of one entry, rendered once per scale; contactSheet looks up each image by scale.
struct Shot
{
    juce::String entry, state;
    std::map<float, juce::Image> byScale;
};

juce::Image contactSheet (const std::vector<Shot>& shots, const juce::StringArray& entries, float scale)
{
    // Each control gets a row of its states packed left to right, as wide and tall as
    // the control itself: one large control must not size every cell of the sheet.
    const int pad = juce::roundToInt (8 * scale), labelHeight = juce::roundToInt (16 * scale);
    // Rows follow the order of entries; each row starts pad wide, and each shot adds its cell
    // width plus pad. Cells are never narrower than 90 times the scale, so at 1x with pad 8, shots
    // 60 and 200 wide give 8 + 90 + 8 + 200 + 8 = 314.
    std::vector<int> rowWidth ((size_t) entries.size(), pad), rowHeight ((size_t) entries.size(), 0);
    for (const auto& s : shots)
    {
        // Every shot's entry is in entries, because main adds the name before rendering that
        // entry's shots.
        const auto row = (size_t) entries.indexOf (s.entry);
        const auto& image = s.byScale.at (scale);
        rowWidth[row] += std::max (image.getWidth(), juce::roundToInt (90 * scale)) + pad;
        rowHeight[row] = std::max (rowHeight[row], image.getHeight());
    }

    // The sheet is as wide as its widest row; each row adds two label lines, its tallest image and
    // pad below.
    int width = 0, height = pad;
    for (size_t r = 0; r < rowWidth.size(); ++r)
    {
        width = std::max (width, rowWidth[r]);
        height += 2 * labelHeight + rowHeight[r] + pad;
    }

    juce::Image sheet (juce::Image::ARGB, width, height, true);
    juce::Graphics g (sheet);
    g.fillAll (role (ColourRole::bgPanel));

    // Draws text in unscaled units. The transform applies the scale and moves to the area, and the
    // area's size is divided back by the scale, so labels grow with the controls on the 2x sheet.
    auto text = [&] (const juce::String& t, juce::Rectangle<int> area) {
        g.saveState();
        g.addTransform (juce::AffineTransform::scale (scale).translated ((float) area.getX(), (float) area.getY()));
        lustav::widgets::drawKitText (g, lustav::widgets::TextStyle::bodySmall, t,
                                      { 0, 0, juce::roundToInt ((float) area.getWidth() / scale),
                                        juce::roundToInt ((float) area.getHeight() / scale) },
                                      role (ColourRole::textTertiary), juce::Justification::centredLeft);
        g.restoreState();
    };

    int y = pad;
    for (int row = 0; row < entries.size(); ++row)
    {
        // The first label line names the entry; the second holds each state's name above its
        // image.
        text (entries[row], { pad, y, width - 2 * pad, labelHeight });
        int x = pad;
        for (const auto& s : shots)
        {
            if (s.entry != entries[row])
                continue;
            const auto& image = s.byScale.at (scale);
            text (s.state, { x, y + labelHeight, std::max (image.getWidth(), juce::roundToInt (90 * scale)), labelHeight });
            g.drawImageAt (image, x, y + 2 * labelHeight);
            // Uses the same cell width as the sizing pass, so the drawn rows match the computed
            // sheet size.
            x += std::max (image.getWidth(), juce::roundToInt (90 * scale)) + pad;
        }
        y += 2 * labelHeight + rowHeight[(size_t) row] + pad;
    }
    return sheet;
}
} // namespace

int main (int argc, char** argv)
{
    brennix::test::ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI juceInit;

    // The output directory comes from the first argument, otherwise from the build-time
    // WIDGET_GALLERY_OUTPUT_DIR.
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

    // hover and pressed have no apply: the loop recognises them by name and drives the mouse
    // instead, while normal's apply does nothing.
    std::vector<kitgallery::State> commonStates {
        { "normal", [] (juce::Component&) {} },
        { "hover", {} },
        { "pressed", {} },
        { "disabled", [] (juce::Component& c) { c.setEnabled (false); } },
    };

    std::vector<Shot> shots;
    juce::StringArray entryNames;
    int failures = 0;

    for (const auto& entry : gallery.getEntries())
    {
        entryNames.add (entry.name);
        // A copy per entry, so the extras are appended after the four common states without
        // changing the shared list.
        auto states = commonStates;
        states.insert (states.end(), entry.extraStates.begin(), entry.extraStates.end());

        for (const auto& state : states)
        {
            const bool needsMouse = state.name == "hover" || state.name == "pressed";
            if (needsMouse && ! display)
                continue;

            // A fresh control per state, so nothing one state does, such as disabling, carries
            // into the next. screen is declared after component, so it is destroyed first and
            // removes the window while the control still exists.
            auto component = entry.make();
            OnScreen screen (*component, display);
            // The mouse goes to the horizontal centre at half the smaller side: a 300 by 44
            // control is touched at 150,22, and a 44 by 200 one at 22,22, near its top.
            const auto centre = component->getLocalBounds().toFloat().getCentre()
                                    .withY (std::min (component->getHeight(), component->getWidth()) * 0.5f);

            if (state.name == "hover")
                screen.mouse (centre, {});
            else if (state.name == "pressed")
            {
                // A move without buttons comes first, so the control sees the mouse arrive before
                // the press.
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

            // The button is released only after both renders, so both scales show the pressed
            // look.
            if (state.name == "pressed")
                screen.mouse (centre, {});

            shots.push_back (std::move (shot));
        }
    }

    // Sheets are built after all shots exist, because each row needs every state of its entry.
    for (const auto scale : scales)
    {
        const auto file = outputDir.getChildFile ("gallery@" + juce::String ((int) scale) + "x.png");
        if (! writePng (contactSheet (shots, entryNames, scale), file))
            ++failures;
    }

    std::cout << shots.size() << " states of " << entryNames.size() << " controls written to "
              << outputDir.getFullPathName() << "\n";
    return failures == 0 ? 0 : 1;
}
