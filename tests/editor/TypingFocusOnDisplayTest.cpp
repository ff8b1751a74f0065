#include "EditorTestAids.h"
#include "FocusTakingHost.h"

#include "editor/PresetNavStrip.h"
#include "panels/DriveCard.h"
#include "uicore/TypingFocus.h"

#include <functional>
#include <string>

// Every text field of the editor takes typing inside a host's window that takes the
// window system's input focus for a moment on each click, however the field opens. Keys
// reach the program the way the window system delivers them: to the window that holds
// the input focus, and nowhere when none of the program's windows does.
namespace
{
using namespace brennix::test;
using Panel = brennix::ui::Editor::Panel;

constexpr auto left = juce::ModifierKeys::leftButtonModifier;

template <typename Found>
Found* findIn (juce::Component& root, std::function<bool (Found&)> matches = [] (Found&) { return true; })
{
    if (auto* found = dynamic_cast<Found*> (&root); found != nullptr && matches (*found))
        return found;
    for (auto* child : root.getChildren())
        if (auto* found = findIn<Found> (*child, matches))
            return found;
    return nullptr;
}

struct TypingFocusOnDisplay : ::testing::Test
{
    EditorOnScreen screen;
    FocusTakingHost host;

    brennix::ui::Editor& e() { return *screen.editor; }

    TypingFocusOnDisplay()
    {
        // As the keyboard tests do: start once the framework has read the window's first
        // focus event and handed the focus to the editor.
        if (auto* peer = screen.editor != nullptr ? screen.editor->getPeer() : nullptr)
        {
            peer->grabFocus();
            const auto settled = [&] { return peer->isFocused() && screen.editor->hasKeyboardFocus (true); };
            for (int i = 0; i < 250 && ! settled(); ++i)
                pumpMessages (20);
        }
    }

    // Presses of one button at a point of the editor's window, as one click or a double
    // click; the host takes the input focus as each press arrives. `meanwhile` runs while
    // the host holds it (a menu's result arriving); then the host gives the focus back
    // and the keeper's half second passes.
    void hostClicks (juce::Point<float> at, int presses = 1, juce::ModifierKeys button = left,
                     std::function<void()> meanwhile = {})
    {
        auto* peer = e().getPeer();
        ASSERT_NE (peer, nullptr);
        // The events carry a typist's pace, 40 ms apart, however slowly a busy machine
        // delivers them: a double-click stays one.
        auto time = juce::Time::currentTimeMillis();
        const auto send = [&] (juce::ModifierKeys mods)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, time += 40);
        };
        send ({});
        for (int i = 0; i < presses; ++i)
        {
            host.takeFocusFrom (peer->getNativeHandle());
            send (button);
            send ({});
            pumpMessages (20);
        }
        if (meanwhile)
            meanwhile();
        pumpMessages (60);
        host.giveFocusBack();
        pumpMessages (700);
    }

    // The program's window that holds the window system's input focus, if any.
    static juce::ComponentPeer* focusedPeer()
    {
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            if (auto* peer = juce::ComponentPeer::getPeer (i); peer != nullptr && peer->isFocused())
                return peer;
        return nullptr;
    }

    // The text, key by key as a typist's keys come, then Return.
    static void type (const juce::String& text)
    {
        for (auto c : text)
        {
            if (auto* peer = focusedPeer())
                peer->handleKeyPress (juce::KeyPress ((int) c, {}, c));
            pumpMessages (20);
        }
        if (auto* peer = focusedPeer())
            peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages (200);
    }

    juce::Point<float> centreOf (juce::Component& c) { return screen.inEditor (c).getCentre(); }

    juce::Point<float> nameArea()
    {
        auto& strip = e().getHeader().presetStrip;
        return e().getLocalArea (&strip, strip.getNameArea()).toFloat().getCentre();
    }

    static std::string describe (juce::Component* c)
    {
        return c == nullptr ? std::string ("nothing")
                            : (c->getName() + " (" + typeid (*c).name() + ")").toStdString();
    }
};

// A field opened in a press, in a double-click's second press, by clicking into it, from
// a menu item's result and in a dialog, each after a click on an empty place.
TEST_F (TypingFocusOnDisplay, EveryFieldTakesTypingWhileTheHostTakesTheFocusOnEachClick)
{
    ASSERT_TRUE (hasDisplay());
    ASSERT_TRUE (host.isReady());
    auto& state = screen.processor.getParameterTree();
    auto& strip = e().getHeader().presetStrip;
    const auto userFolder = brennix::ui::ensureUserPresetFolder();
    const juce::Point<float> emptyHeader { 120.0f, 30.0f };

    struct Way
    {
        const char* name;
        std::function<juce::TextEditor*()> open;
        const char* typed;
        std::function<juce::String()> outcome;
        const char* expected;
    };
    const Way ways[] = {
        { "the preset name, opened in its press",
          [&]
          {
              hostClicks (nameArea());
              return strip.getRenameEditor();
          },
          "Typed Name", [&] { return screen.processor.getPresetName(); }, "Typed Name" },
        { "the tempo, opened by a double-click",
          [&]
          {
              hostClicks (centreOf (e().getHeader().bpmDisplay), 2);
              return e().getHeader().bpmDisplay.getEditor();
          },
          "100", [&] { return juce::String (state.getParameter ("lfoSyncBpm")->convertFrom0to1 (
                                                state.getParameter ("lfoSyncBpm")->getValue()), 1); },
          "100.0" },
        { "the drive amount, opened by a double-click",
          [&]() -> juce::TextEditor*
          {
              auto* thumbnail = findIn<brennix::ui::widgets::DriveThumbnail> (e().getCanvasView());
              if (thumbnail == nullptr)
                  return nullptr;
              hostClicks (centreOf (*thumbnail), 2);
              return thumbnail->getValueEditor();
          },
          "6", [&] { return juce::String (state.getParameter ("drive")->convertFrom0to1 (
                                              state.getParameter ("drive")->getValue()), 1); },
          "6.0" },
        { "the save dialog's name, opened by the menu's Save preset as",
          [&]() -> juce::TextEditor*
          {
              hostClicks (emptyHeader, 1, left, [&] { strip.onSaveAs(); });
              auto* dialog = e().getSaveDialog();
              return dialog != nullptr ? dialog->getTextEditor ("name") : nullptr;
          },
          "Saved As", [&] { return juce::String (userFolder.getChildFile ("Saved As.xml").existsAsFile() ? "saved" : "not saved"); },
          "saved" },
        { "the browser's search, clicked into",
          [&]() -> juce::TextEditor*
          {
              e().setActivePanel (Panel::Browser);
              pumpMessages (50);
              hostClicks ({ 1200.0f, 800.0f });
              auto* search = findIn<juce::TextEditor> (e().getBrowseView(), [] (juce::TextEditor& t)
                                                       { return t.getComponentID() == "search"; });
              if (search != nullptr)
                  hostClicks (centreOf (*search));
              return search;
          },
          "marimba", [&] { return screen.processor.getPresetName(); }, "marimba wood" },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        hostClicks (emptyHeader);
        auto* field = way.open();
        ASSERT_NE (field, nullptr) << "the field did not open";
        EXPECT_TRUE (field->hasKeyboardFocus (false))
            << "the field lacks the keyboard focus; it is on "
            << describe (juce::Component::getCurrentlyFocusedComponent());
        type (way.typed);
        // What the Return key starts (a preset written, a parameter set) may take longer
        // than the typing on a loaded machine: wait for it a while rather than a fixed time.
        for (int waited = 0; way.outcome() != juce::String (way.expected) && waited < 2000; waited += 50)
            pumpMessages (50);
        EXPECT_EQ (way.outcome(), juce::String (way.expected));
    }
}

// The window system can give the window its input focus back before the framework has
// read the window's focus-in event (on a busy machine, or in a host that hands the focus
// back at once). When the framework reads it, it hands the keyboard focus to what had it
// before the window lost it, or to the window's root component: a field that took the
// focus in between lost it and closed. The field waits for that hand-over, then takes the
// keys. Here the framework reads the window's focus events when the test says, not when
// they come.
TEST_F (TypingFocusOnDisplay, AFieldOpenedBeforeTheWindowsFocusInIsReadKeepsTheKeys)
{
    ASSERT_TRUE (hasDisplay());
    ASSERT_TRUE (host.isReady());
    auto* peer = e().getPeer();
    ASSERT_NE (peer, nullptr);
    auto& strip = e().getHeader().presetStrip;
    auto& bpm = e().getHeader().bpmDisplay;
    auto* drive = findIn<brennix::ui::widgets::DriveThumbnail> (e().getCanvasView());
    ASSERT_NE (drive, nullptr);

    struct Way
    {
        const char* name;
        std::function<void()> open;
        std::function<juce::TextEditor*()> field;
    };
    const Way ways[] = {
        { "the preset name, opened in its press",
          [&]
          {
              const auto at = nameArea();
              const auto time = juce::Time::currentTimeMillis();
              peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, left,
                                      juce::MouseInputSource::defaultPressure,
                                      juce::MouseInputSource::defaultOrientation, time);
              peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {},
                                      juce::MouseInputSource::defaultPressure,
                                      juce::MouseInputSource::defaultOrientation, time + 40);
          },
          [&] { return strip.getRenameEditor(); } },
        { "the tempo", [&] { bpm.beginEdit(); }, [&] { return bpm.getEditor(); } },
        { "the drive amount", [&] { drive->showValueEditor(); }, [&] { return drive->getValueEditor(); } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        // The editor itself has the keyboard, as after the window got the focus back while
        // nothing inside it had it.
        e().grabKeyboardFocus();
        pumpMessages (50);
        ASSERT_TRUE (e().hasKeyboardFocus (false));

        host.takeFocusFrom (peer->getNativeHandle());
        peer->handleFocusLoss(); // the window's focus-out, read
        way.open();              // the field asks for the keys in vain: the host has the focus
        ASSERT_NE (way.field(), nullptr);
        host.giveFocusBack();    // the window system gives it back (these events are not read:
        pumpMessages (100);      // the framework has already taken the focus-out)
        peer->handleFocusGain(); // the window's focus-in, read late
        for (int i = 0; i < 25 && way.field() != nullptr && ! way.field()->hasKeyboardFocus (false); ++i)
            pumpMessages (20);

        auto* field = way.field();
        ASSERT_NE (field, nullptr) << "the field closed";
        EXPECT_TRUE (field->hasKeyboardFocus (false))
            << "the keyboard focus is on " << describe (juce::Component::getCurrentlyFocusedComponent());
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        pumpMessages (50);
    }
}

// The keeper's request, and its timer, end as soon as the field goes or a later click
// comes, not half a second later: nothing of it outlives the field.
TEST_F (TypingFocusOnDisplay, TheKeeperStopsAsSoonAsTheFieldGoesOrAnotherClickComes)
{
    ASSERT_TRUE (hasDisplay());
    auto& bpm = e().getHeader().bpmDisplay;
    auto* keeper = brennix::ui::TypingFocusKeeper::forComponent (bpm);
    ASSERT_NE (keeper, nullptr);

    struct Ending
    {
        const char* name;
        std::function<void()> act;
    };
    const Ending endings[] = {
        { "Escape closes the field",
          [&]
          {
              e().getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
              pumpMessages (40);
          } },
        { "a click on an empty place", [&] { screen.click ({ 120.0f, 30.0f }); } },
    };

    for (const auto& ending : endings)
    {
        SCOPED_TRACE (ending.name);
        bpm.beginEdit();
        ASSERT_NE (bpm.getEditor(), nullptr);
        EXPECT_TRUE (keeper->isKeeping());
        ending.act();
        EXPECT_FALSE (keeper->isKeeping());
        bpm.finishEdit (false);
        pumpMessages (50);
    }
}
} // namespace
