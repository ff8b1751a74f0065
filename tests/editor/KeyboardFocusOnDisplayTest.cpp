/*
 * Checks keyboard focus in the real editor window on a display, with keys and clicks delivered
 * through the window's peer: Tab and the arrow keys stay on the page on show, Tab walks the filter
 * card in reading order, clicks on parts that take no focus leave keys harmless, the save dialog
 * focuses its name field and asks before overwriting, and focus shows on every Tab stop. The
 * KeyboardFocusOnDisplay fixture waits in its constructor until the window's focus has reached the
 * editor, so each test starts from a settled focus. Its helpers send keys straight to the peer and
 * then pump messages, and they poll until focus has been granted. SaveDialogOnDisplay adds the
 * user preset folder. Each test first asserts hasDisplay.
 */
#include "EditorTestAids.h"
#include "HeaderFooterTestAids.h"

#include "editor/SettingsStore.h"
#include "editor/SingleCanvasView.h"
#include "panels/EnvelopePanels.h"
#include "panels/SourceChip.h"
#include "panels/VoiceFilterPanel.h"
#include "support/RepaintCounter.h"

#include <algorithm>
#include <string>
#include <vector>

// Keyboard focus in the real editor window: keys and clicks go through the window's peer
// the way the window system delivers them.
namespace
{
using namespace brennix::test;
using Panel = brennix::ui::Editor::Panel;

// One EditorOnScreen per test; every helper reaches the editor through screen.editor.
struct KeyboardFocusOnDisplay : ::testing::Test
{
    EditorOnScreen screen;

    // Dereferences screen.editor without a check; each test asserts hasDisplay before calling it.
    brennix::ui::Editor& e() { return *screen.editor; }

    // The window system reports the window focused before the framework has read the
    // window's first focus event (it can wait in the display connection's queue for the
    // next event to wake the message loop). Reading it, the framework gives the focus to
    // the editor, taking it from whatever the test focused meanwhile; keys sent straight
    // to the peer overtake that event, where a user's keys queue behind it. So the tests
    // start once the framework has handed the window's focus to the editor.
    KeyboardFocusOnDisplay()
    {
        // Without an editor or a peer there is nothing to wait for, and the constructor returns at
        // once.
        if (auto* peer = screen.editor != nullptr ? screen.editor->getPeer() : nullptr)
        {
            peer->grabFocus();
            // hasKeyboardFocus (true) also counts a child of the editor holding the focus, so a
            // focused child settles the wait too.
            const auto settled = [&] { return peer->isFocused() && screen.editor->hasKeyboardFocus (true); };
            // At most 250 rounds of 20 ms, about five seconds, and the loop stops as soon as both
            // conditions hold.
            for (int i = 0; i < 250 && ! settled(); ++i)
                pumpMessages (20);
            // A failure is only recorded here; the test body still runs afterwards.
            EXPECT_TRUE (settled()) << "the window's focus never reached the editor";
        }
    }

    void key (const juce::KeyPress& k)
    {
        // The key goes straight to the peer, ahead of anything the window system has queued. The
        // 30 ms pump lets the work the key posts run before the caller checks the result.
        e().getPeer()->handleKeyPress (k);
        pumpMessages (30);
    }

    // Typing, key by key, into the window that holds this component.
    static void typeInto (juce::Component& inWindow, const juce::String& text)
    {
        // Each character becomes a KeyPress whose key code and text character are both that
        // character, with no modifiers. All keys go in before one pump.
        for (auto c : text)
            inWindow.getPeer()->handleKeyPress (juce::KeyPress ((int) c, {}, c));
        pumpMessages (30);
    }

    // The window system grants the focus asynchronously.
    static bool focusOn (juce::Component& c)
    {
        c.grabKeyboardFocus();
        // Polls up to 50 times 20 ms. hasKeyboardFocus (false) counts only the component itself,
        // not its children. The result is false if the focus never arrived, and callers assert on
        // it.
        for (int i = 0; i < 50 && ! c.hasKeyboardFocus (false); ++i)
            pumpMessages (20);
        return c.hasKeyboardFocus (false);
    }

    // The Tab stops of the page on show, as the framework's traverser walks them.
    std::vector<juce::Component*> tabStops()
    {
        // The focus scope's own traverser lists the focusable components under the editor, in the
        // order Tab would visit them.
        return e().getFocusScope().createKeyboardFocusTraverser()->getAllComponents (&e());
    }

    // Builds failure text from the title or else the name, the button text for buttons, and the
    // type and screen bounds. A null pointer reads "nothing".
    static std::string describe (juce::Component* c)
    {
        if (c == nullptr)
            return "nothing";
        auto text = c->getTitle().isNotEmpty() ? c->getTitle() : c->getName();
        if (auto* button = dynamic_cast<juce::Button*> (c))
            text << " " << button->getButtonText();
        return (text + " (" + typeid (*c).name() + " at " + c->getScreenBounds().toString() + ")").toStdString();
    }

    // The main page is left out, because the test requires a focus scope other than the canvas.
    static constexpr Panel pages[] = { Panel::Fx, Panel::Matrix, Panel::Play, Panel::Settings, Panel::Browser };
};

TEST_F (KeyboardFocusOnDisplay, TabAndTheArrowKeysStayOnThePageOnShow)
{
    ASSERT_TRUE (hasDisplay());
    auto& state = screen.processor.getParameterTree();

    for (auto panel : pages)
    {
        SCOPED_TRACE ((int) panel);
        e().setActivePanel (panel);
        pumpMessages (50);
        auto& page = e().getFocusScope();
        // If the scope were the canvas, the walk would cover the main page instead of the page on
        // show.
        ASSERT_NE (&page, &e().getCanvas());

        // The traverser, from the page itself, in both directions: every step lands on a
        // control of the page, and a whole round comes back to where it began.
        const auto stops = tabStops();
        ASSERT_FALSE (stops.empty());
        for (bool forwards : { true, false })
        {
            auto traverser = page.createKeyboardFocusTraverser();
            juce::Component* at = &page;
            std::vector<juce::Component*> visited;
            // stops.size() + 1 steps starting from the page itself. With three stops, forwards
            // visits s1, s2, s3 and then s1 again, so the first and last visits match only if the
            // round wraps.
            for (size_t i = 0; i <= stops.size(); ++i)
            {
                at = forwards ? traverser->getNextComponent (at) : traverser->getPreviousComponent (at);
                ASSERT_NE (at, nullptr);
                EXPECT_TRUE (page.isParentOf (at)) << describe (at) << " lies outside the page";
                visited.push_back (at);
            }
            EXPECT_EQ (visited.front(), visited.back()) << "a round wraps at the page's ends";
            // Going backwards, the first step from the page must land on the last stop.
            EXPECT_EQ (visited.front(), forwards ? stops.front() : stops.back());
        }

        // Real keys: the focus never leaves the page, and the main page's LFO shape (the
        // control Shift+Tab reached under the effects page) never changes.
        ASSERT_TRUE (focusOn (page) || page.hasKeyboardFocus (true));
        // The LFO shape is read before the keys, and any key that escapes to the main page would
        // change it.
        const auto shape = getParameter (state, "lfo1Shape");
        // Shift+Tab comes first because that is the key that reached the LFO shape. The arrows in
        // between would change whatever control holds the focus.
        const juce::KeyPress keys[] = { { juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0 },
                                        juce::KeyPress (juce::KeyPress::downKey),
                                        juce::KeyPress (juce::KeyPress::tabKey),
                                        juce::KeyPress (juce::KeyPress::tabKey),
                                        juce::KeyPress (juce::KeyPress::upKey),
                                        { juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0 },
                                        { juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0 },
                                        juce::KeyPress (juce::KeyPress::downKey) };
        for (const auto& k : keys)
        {
            key (k);
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            // The focus may sit on the page itself or on anything inside it.
            EXPECT_TRUE (focused == &page || page.isParentOf (focused))
                << k.getTextDescription() << " took the focus to " << describe (focused);
        }
        EXPECT_EQ (getParameter (state, "lfo1Shape"), shape);

        // Returning to the main page makes each iteration start from the same state.
        e().setActivePanel (Panel::Canvas);
        pumpMessages (30);
    }
}

// Tab and Shift+Tab walk the filter card in its reading order: the title row from left to
// right, then the bottom row of knobs from left to right, the envelope's last.
TEST_F (KeyboardFocusOnDisplay, TabWalksTheFilterCardInReadingOrder)
{
    ASSERT_TRUE (hasDisplay());
    auto& filter = e().getCanvasView().getVoiceFilterPanel();
    auto& envelope = filter.getEnvelopeEditor().getKnobRow();

    struct Case
    {
        const char* name;
        // The model value is written to the filterModel parameter. The case names say which model
        // each value selects.
        float model;
        std::vector<juce::Component*> stops;
    };
    const Case cases[] = {
        { "the ladder model",
          0.0f,
          { &filter.getModelChoice(), &filter.getEnableButton(), &filter.getCutoffKnob(), &filter.getResoKnob(),
            &filter.getEnvKnob(), &envelope.getKnob (0), &envelope.getKnob (1), &envelope.getKnob (2),
            &envelope.getKnob (3) } },
        { "the phase model with its two knobs",
          3.0f,
          { &filter.getModelChoice(), &filter.getEnableButton(), &filter.getCutoffKnob(), &filter.getResoKnob(),
            &filter.getPhaseKnob(), &filter.getNotchKnob(), &filter.getEnvKnob(), &envelope.getKnob (0),
            &envelope.getKnob (1), &envelope.getKnob (2), &envelope.getKnob (3) } },
    };

    // The card's control that holds the focus (a drop-down's focus lies on its box).
    const auto focusedStop = [] (const std::vector<juce::Component*>& stops) -> juce::Component*
    {
        // Maps a focused child, such as a drop-down's box, to the stop that contains it. A focus
        // outside every stop is returned as it is, so it shows in the failure text.
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        for (auto* stop : stops)
            if (focused == stop || stop->isParentOf (focused))
                return stop;
        return focused;
    };
    const auto describeAll = [] (const std::vector<juce::Component*>& list)
    {
        std::string all;
        for (auto* c : list)
            all += describe (c) + "\n";
        return all;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setParameter (screen.processor, "filterModel", c.model);
        // Called straight after the parameter change so the card's controls match the model before
        // the walk, for example the phase knob and the notch knob.
        filter.updateModelControls();
        pumpMessages (50);

        for (bool forwards : { true, false })
        {
            auto expected = c.stops;
            // Shift+Tab expects the same stops in reverse, starting from the last one.
            if (! forwards)
                std::reverse (expected.begin(), expected.end());

            auto* first = expected.front();
            // The first stop may not take focus itself, as with a drop-down, so its first child
            // that wants the focus is used instead.
            auto* firstFocusable = first->getWantsKeyboardFocus() ? first : nullptr;
            for (auto* child : first->getChildren())
                if (firstFocusable == nullptr && child->getWantsKeyboardFocus())
                    firstFocusable = child;
            ASSERT_NE (firstFocusable, nullptr);
            ASSERT_TRUE (focusOn (*firstFocusable));

            // The walk starts with the stop already focused and adds one key per remaining stop.
            // The ladder case has nine stops and so takes eight key presses.
            std::vector<juce::Component*> walked { focusedStop (expected) };
            while (walked.size() < expected.size())
            {
                key (forwards ? juce::KeyPress (juce::KeyPress::tabKey)
                              : juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
                walked.push_back (focusedStop (expected));
            }
            EXPECT_EQ (walked, expected) << (forwards ? "Tab" : "Shift+Tab") << " walked:\n" << describeAll (walked)
                                         << "instead of:\n" << describeAll (expected);
        }
    }
}

TEST_F (KeyboardFocusOnDisplay, AClickOnWhatTakesNoFocusLeavesReturnAndTheArrowsHarmless)
{
    ASSERT_TRUE (hasDisplay());
    auto& canvas = e().getCanvas();
    // A depth-first search of the canvas view finds the first envelope editor, and its graph row
    // is the target for the press.
    auto& graph = [&]() -> juce::Component&
    {
        std::function<brennix::ui::widgets::AdsrEnvelopeEditor*(juce::Component&)> find = [&] (juce::Component& c)
        {
            if (auto* found = dynamic_cast<brennix::ui::widgets::AdsrEnvelopeEditor*> (&c))
                return found;
            for (auto* child : c.getChildren())
                if (auto* found = find (*child))
                    return found;
            return (brennix::ui::widgets::AdsrEnvelopeEditor*) nullptr;
        };
        auto* envelope = find (e().getCanvasView());
        EXPECT_NE (envelope, nullptr);
        return envelope->getGraphRow();
    }();
    // The graph row's area in the editor's coordinates, which the place below needs.
    const auto graphArea = screen.inEditor (graph);

    struct Place
    {
        const char* name;
        std::function<void()> act;
    };
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const Place places[] = {
        { "the logo", [&] { screen.click ({ 54.0f, 76.0f }); } },
        { "an empty part of the header", [&] { screen.click ({ 229.0f, 50.0f }); } },
        { "an empty part of the footer", [&] { screen.click ({ 614.0f, 788.0f }); } },
        { "a right-click on the preset name",
          [&]
          {
              // Pressing and releasing the right button opens the menu. Dismissing it keeps the
              // menu from holding the focus for the next place.
              screen.send ({ 300.0f, 68.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
              screen.send ({ 300.0f, 68.0f }, {});
              pumpMessages (100);
              juce::PopupMenu::dismissAllActiveMenus();
              pumpMessages (100);
          } },
        { "the end of a macro drag", [&] { screen.dragBetween ({ 370.0f, 788.0f }, { 380.0f, 788.0f }); } },
        { "a press on an envelope graph",
          [&]
          {
              // 12 pixels above the bottom of the graph, centred horizontally.
              const juce::Point<float> at (graphArea.getCentreX(), graphArea.getBottom() - 12.0f);
              // Move, press with the left button, then release, all at the same point.
              screen.send (at, {});
              screen.send (at, left);
              screen.send (at, {});
          } },
    };

    for (const auto& place : places)
    {
        SCOPED_TRACE (place.name);
        // Each place starts with the canvas focused, so any change afterwards comes from the
        // action.
        ASSERT_TRUE (focusOn (canvas));
        place.act();

        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        // Anything other than nothing, the canvas or the editor means the action handed the focus
        // to a control.
        EXPECT_TRUE (focused == nullptr || focused == &canvas || focused == &e())
            << "the focus went to " << describe (focused);

        // The parameter values, preset position and preset source are recorded so the check can
        // show that Return, the arrows and Space change none of them.
        const auto values = plainValues (screen.processor);
        const auto position = e().getCurrentPresetIndex();
        const auto source = screen.processor.getPresetSource();
        for (auto code : { juce::KeyPress::returnKey, juce::KeyPress::upKey, juce::KeyPress::downKey,
                           juce::KeyPress::leftKey, juce::KeyPress::rightKey, juce::KeyPress::spaceKey })
            key (juce::KeyPress (code));
        pumpMessages (100);

        EXPECT_EQ (plainValues (screen.processor), values);
        EXPECT_EQ (e().getCurrentPresetIndex(), position);
        EXPECT_EQ (screen.processor.getPresetSource(), source);
    }
}

//==============================================================================
struct SaveDialogOnDisplay : KeyboardFocusOnDisplay
{
    // The folder is created or found by ensureUserPresetFolder, and both save tests write into it.
    juce::File folder = brennix::ui::ensureUserPresetFolder();

    // Counts only the .xml files directly in the folder, not in subfolders.
    int fileCount() const { return folder.findChildFiles (juce::File::findFiles, false, "*.xml").size(); }
};

TEST_F (SaveDialogOnDisplay, SaveAsTakesTheTypedNameAndReturnSavesUnderIt)
{
    ASSERT_TRUE (hasDisplay());
    // The test expects the save-as dialog to propose this name, selected.
    ASSERT_TRUE (e().writeUserPreset (folder, "Old Name"));
    const auto old = folder.getChildFile ("Old Name.xml");
    const auto oldText = old.loadFileAsString();

    e().saveCurrentPreset (true);
    auto* dialog = e().getSaveDialog();
    ASSERT_NE (dialog, nullptr);
    auto* field = dialog->getTextEditor ("name");
    pumpMessages (100);
    // The field may receive the focus after the dialog appears, so the test polls up to 50 times
    // 20 ms.
    for (int i = 0; i < 50 && ! field->hasKeyboardFocus (false); ++i)
        pumpMessages (20);
    ASSERT_TRUE (field->hasKeyboardFocus (false)) << "the name field has the focus, not "
                                                  << describe (juce::Component::getCurrentlyFocusedComponent());
    EXPECT_EQ (field->getHighlightedText(), "Old Name") << "the name is selected, so typing replaces it";

    // The typed text goes through the peer of the window that holds the dialog.
    typeInto (*dialog, "Dark Lead");
    dialog->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (200);

    EXPECT_EQ (e().getSaveDialog(), nullptr);
    const auto typed = folder.getChildFile ("Dark Lead.xml");
    ASSERT_TRUE (typed.existsAsFile());
    EXPECT_EQ (juce::parseXML (typed)->getStringAttribute ("displayName"), "Dark Lead");
    EXPECT_EQ (old.loadFileAsString(), oldText) << "no other file changed";
    // Two files: "Old Name.xml" and "Dark Lead.xml".
    EXPECT_EQ (fileCount(), 2);
    EXPECT_EQ (screen.processor.getPresetName(), "Dark Lead");
}

TEST_F (SaveDialogOnDisplay, SavingOverAnotherPresetsFileAsksFirst)
{
    ASSERT_TRUE (hasDisplay());
    const auto other = folder.getChildFile ("Other.xml");
    // The file names another preset than the one being edited, whose source is set to a factory
    // path, so saving under its name must ask first.
    ASSERT_TRUE (other.replaceWithText ("<PARAMS displayName=\"Other\"/>"));
    screen.processor.setPresetInfo ("Mine", "factory:none.xml");

    // Cancel keeps the other file; Replace writes it.
    for (int answer : { 0, 1 })
    {
        SCOPED_TRACE (answer);
        e().saveUnderName (folder, "Other");
        auto* question = e().getSaveDialog();
        ASSERT_NE (question, nullptr) << "the file of another preset is not replaced without asking";
        EXPECT_NE (findButton (*question, "Replace"), nullptr);
        // Answer 0 stands for Cancel and 1 for Replace, passed as the dialog's modal result.
        question->exitModalState (answer);
        pumpMessages (100);
        // The file keeps its old text exactly when the answer was Cancel.
        EXPECT_EQ (other.loadFileAsString() == "<PARAMS displayName=\"Other\"/>", answer == 0);
    }
    // After Replace the file is the source of the preset being edited, which is why the save below
    // asks nothing.
    EXPECT_EQ (screen.processor.getPresetSource(), "user:" + other.getFullPathName());

    // The file of the preset being edited is saved again without a question.
    e().saveUnderName (folder, "Other");
    EXPECT_EQ (e().getSaveDialog(), nullptr);
}

//==============================================================================
TEST_F (KeyboardFocusOnDisplay, ASourceChipRedrawsWhenTheFocusComesAndGoes)
{
    ASSERT_TRUE (hasDisplay());
    const auto stops = tabStops();
    const auto chip = std::find_if (stops.begin(), stops.end(), [] (auto* c)
                                    { return dynamic_cast<brennix::ui::widgets::SourceChip*> (c) != nullptr; });
    ASSERT_NE (chip, stops.end());
    // A stop must precede the chip, so that one Tab from it lands on the chip.
    ASSERT_NE (chip, stops.begin());
    ASSERT_TRUE (focusOn (**std::prev (chip)));

    // The counter attaches to the chip alone. The count is checked after Tab arrives and again
    // after Tab leaves, with a reset in between.
    auto& repaints = RepaintCounter::attachTo (**chip);
    key (juce::KeyPress (juce::KeyPress::tabKey));
    ASSERT_TRUE ((*chip)->hasKeyboardFocus (false));
    EXPECT_GT (repaints.count, 0) << "the ring shows when Tab arrives";

    repaints.count = 0;
    key (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_FALSE ((*chip)->hasKeyboardFocus (false));
    EXPECT_GT (repaints.count, 0) << "the ring goes when the focus leaves";
}

TEST_F (KeyboardFocusOnDisplay, SpaceTogglesPlayFromEveryControlOfThePerformancePage)
{
    ASSERT_TRUE (hasDisplay());
    e().setActivePanel (Panel::Play);
    pumpMessages (50);
    auto& overlay = e().getPlayOverlay();

    for (auto* stop : tabStops())
    {
        SCOPED_TRACE (describe (stop));
        ASSERT_TRUE (focusOn (*stop));
        // The state is read before each press, so the check holds whether play starts on or off.
        const auto playing = overlay.isPlaying();
        key (juce::KeyPress (juce::KeyPress::spaceKey));
        EXPECT_NE (overlay.isPlaying(), playing);
        EXPECT_EQ (overlay.getPlayTab().getToggleState(), overlay.isPlaying());
    }
}

TEST_F (KeyboardFocusOnDisplay, UpAndDownInTheBrowsersSearchFieldMoveTheList)
{
    ASSERT_TRUE (hasDisplay());
    e().setActivePanel (Panel::Browser);
    pumpMessages (50);
    // Depth-first search for the component whose ID is "search" inside the browse view.
    std::function<juce::Component*(juce::Component&)> find = [&] (juce::Component& c) -> juce::Component*
    {
        if (c.getComponentID() == "search")
            return &c;
        for (auto* child : c.getChildren())
            if (auto* found = find (*child))
                return found;
        return nullptr;
    };
    auto* search = dynamic_cast<juce::TextEditor*> (find (e().getBrowseView()));
    ASSERT_NE (search, nullptr);
    ASSERT_TRUE (focusOn (*search));

    typeInto (*search, "a");
    ASSERT_EQ (search->getText(), "a");
    // More than two rows are needed so that two Down presses can move the selection.
    ASSERT_GT (e().getBrowseView().getNumRows(), 2);
    const auto caret = search->getCaretPosition();
    const auto row = e().getBrowseView().getSelectedRow();

    key (juce::KeyPress (juce::KeyPress::downKey));
    key (juce::KeyPress (juce::KeyPress::downKey));
    const auto down = e().getBrowseView().getSelectedRow();
    EXPECT_GT (down, row);
    key (juce::KeyPress (juce::KeyPress::upKey));
    // Up moves the selection back exactly one row.
    EXPECT_EQ (e().getBrowseView().getSelectedRow(), down - 1);
    // An unchanged caret shows that the arrows went to the list, not to the text.
    EXPECT_EQ (search->getCaretPosition(), caret) << "the caret stays";
    EXPECT_TRUE (search->hasKeyboardFocus (false));
}

TEST_F (KeyboardFocusOnDisplay, EveryTabStopShowsThatItHasTheFocus)
{
    ASSERT_TRUE (hasDisplay());
    std::vector<std::string> unmarked;

    for (auto panel : { Panel::Canvas, Panel::Fx, Panel::Matrix, Panel::Play, Panel::Settings, Panel::Browser })
    {
        e().setActivePanel (panel);
        pumpMessages (50);
        int index = 0;
        for (auto* stop : tabStops())
        {
            ++index;
            // The canvas is focused first, so the "without" snapshot shows the stop unfocused.
            ASSERT_TRUE (focusOn (e().getCanvas()));
            const auto without = stop->createComponentSnapshot (stop->getLocalBounds());
            ASSERT_TRUE (focusOn (*stop));
            const auto with = stop->createComponentSnapshot (stop->getLocalBounds());

            bool differs = false;
            // Compares pixel by pixel and stops at the first difference. A stop whose two
            // snapshots match shows no focus.
            for (int y = 0; y < with.getHeight() && ! differs; ++y)
                for (int x = 0; x < with.getWidth() && ! differs; ++x)
                    differs = with.getPixelAt (x, y) != without.getPixelAt (x, y);
            if (! differs)
                unmarked.push_back ("page " + std::to_string ((int) panel) + ", stop " + std::to_string (index) + ": "
                                    + describe (stop));
        }
    }
    // All unmarked stops of all pages are reported in one failure.
    EXPECT_TRUE (unmarked.empty()) << [&]
    {
        std::string all;
        for (const auto& u : unmarked)
            all += u + "\n";
        return all;
    }();
}
} // namespace
