#pragma once

#include "editor/Editor.h"
#include "uicore/ThemePalette.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/ComponentTestAids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// Every editor test runs on a settings folder of its own (XDG_CONFIG_HOME moved into a
// fresh folder below the one the test program was given), so tests that CTest runs side
// by side never share a settings file.
namespace brennix::test
{
class FreshSettingsFolder
{
public:
    FreshSettingsFolder()
    {
        const auto* base = std::getenv ("XDG_CONFIG_HOME");
        const auto parent = base != nullptr && juce::File::isAbsolutePath (base)
                                ? juce::File (base)
                                : juce::File::getSpecialLocation (juce::File::tempDirectory);
        // A name no other test program running beside this one can pick.
        root = parent.getChildFile ("run-" + juce::Uuid().toString());
        root.createDirectory();
        previous = base != nullptr ? juce::String (base) : juce::String();
        hadPrevious = base != nullptr;
        setenv ("XDG_CONFIG_HOME", root.getFullPathName().toRawUTF8(), 1);
    }

    ~FreshSettingsFolder()
    {
        if (hadPrevious)
            setenv ("XDG_CONFIG_HOME", previous.toRawUTF8(), 1);
        else
            unsetenv ("XDG_CONFIG_HOME");
        root.deleteRecursively();
    }

    juce::File settingsFile() const { return root.getChildFile ("Brennix").getChildFile ("Brennix.settings"); }

    // The settings file as it is on disk now, read without the store.
    std::unique_ptr<juce::XmlElement> onDisk() const { return juce::parseXML (settingsFile()); }

    juce::String valueOnDisk (const juce::String& key) const
    {
        if (auto xml = onDisk())
            for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
                if (e->getStringAttribute ("name") == key)
                    return e->getStringAttribute ("val");
        return {};
    }

    bool hasKeyOnDisk (const juce::String& key) const
    {
        if (auto xml = onDisk())
            for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
                if (e->getStringAttribute ("name") == key)
                    return true;
        return false;
    }

    int keyCountOnDisk() const
    {
        if (auto xml = onDisk())
            return xml->getNumChildElements();
        return 0;
    }

    juce::File root;

private:
    juce::String previous;
    bool hadPrevious = false;
};

// The real processor and an editor on it, in a fresh settings folder.
struct EditorFixture : ::testing::Test
{
    FreshSettingsFolder folder;
    std::unique_ptr<BrennixAudioProcessor> processor = std::make_unique<BrennixAudioProcessor>();
    std::unique_ptr<brennix::ui::Editor> editor;

    brennix::ui::Editor& open()
    {
        editor.reset();
        editor = std::make_unique<brennix::ui::Editor> (*processor);
        return *editor;
    }

    void TearDown() override
    {
        editor.reset();
        pumpMessages (10);
    }

    static bool press (brennix::ui::Editor& e, int keyCode, juce::ModifierKeys mods)
    {
        return e.keyPressed (juce::KeyPress (keyCode, mods, 0));
    }

    static constexpr auto ctrl = juce::ModifierKeys::ctrlModifier;
    static constexpr auto shift = juce::ModifierKeys::shiftModifier;
    static constexpr auto alt = juce::ModifierKeys::altModifier;
};

// For tests that change the theme: each ends with the built-in "dark" theme applied again,
// as every other test expects.
struct ThemeChangingFixture : EditorFixture
{
    void TearDown() override
    {
        EditorFixture::TearDown();
        brennix::ui::applyBuiltinThemeById ("dark");
        brennix::ui::syncKitPalette();
    }
};

// The first child button of a component tree whose text is this caption.
inline juce::Button* findButton (juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child))
            if (button->getButtonText() == text)
                return button;
        if (auto* found = findButton (*child, text))
            return found;
    }
    return nullptr;
}
// Moves the screen's real pointer to a corner, away from any test window. A pointer
// left inside a window makes the X server send motion events at its own place, which
// cut into drags synthesised through the window's peer.
inline void parkScreenPointer()
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        juce::Desktop::setMousePosition (display->totalArea.getBottomRight() - juce::Point<int> (4, 4));
}

// A real mouse event through a desktop window's peer, at a point of that window.
inline void sendPeerMouse (juce::Component& window, juce::Point<float> at, juce::ModifierKeys mods)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

// A left click through the window's peer: the pointer moves there, then the press and
// the release follow with no message handled between them, as in a real click. A
// button asks the screen's real pointer whether it is still over it when it takes the
// keyboard focus it asked for on the press; with the real pointer parked elsewhere, a
// focus event handled between press and release would cancel the click.
inline void peerClick (juce::Component& window, juce::Point<float> at)
{
    sendPeerMouse (window, at, {});
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    for (auto mods : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

// A left-button drag through the window's peer, in `steps` moves, then the release.
inline void peerDragBetween (juce::Component& window, juce::Point<float> from, juce::Point<float> to, int steps)
{
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    sendPeerMouse (window, from, {});
    sendPeerMouse (window, from, held);
    for (int i = 1; i <= steps; ++i)
        sendPeerMouse (window, from + (to - from) * ((float) i / (float) steps), held);
    sendPeerMouse (window, to, {});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

// The real processor's editor (made by createEditor, as a host makes it) shown as a
// desktop window at (20, 20), in a fresh settings folder, with the screen's pointer
// parked outside it. For the tests that run on a display.
struct EditorOnScreen
{
    FreshSettingsFolder folder;
    BrennixAudioProcessor processor;
    std::unique_ptr<brennix::ui::Editor> editor { dynamic_cast<brennix::ui::Editor*> (processor.createEditor()) };

    EditorOnScreen()
    {
        if (editor == nullptr)
            return;
        parkScreenPointer();
        editor->addToDesktop (0);
        editor->setTopLeftPosition (20, 20);
        editor->setVisible (true);
        pumpMessages (200);
    }

    ~EditorOnScreen()
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        editor.reset();
        pumpMessages (20);
    }

    void send (juce::Point<float> at, juce::ModifierKeys mods) { sendPeerMouse (*editor, at, mods); }
    void click (juce::Point<float> at) { peerClick (*editor, at); }
    void dragBetween (juce::Point<float> from, juce::Point<float> to, int steps = 12) { peerDragBetween (*editor, from, to, steps); }

    // A component's bounds in the editor's coordinates.
    juce::Rectangle<float> inEditor (juce::Component& c) { return editor->getLocalArea (&c, c.getLocalBounds()).toFloat(); }
};
} // namespace brennix::test
