#include "EditorTestAids.h"

#include "uicore/ThemePalette.h"

namespace
{
using namespace brennix::test;
using brennix::ui::Editor;
using Panel = Editor::Panel;

using EditorWindow = EditorFixture;

// A first open with an empty settings folder gives scale 1.0, tooltips on, the dark theme and the
// main page with no footer page lit.
TEST_F (EditorWindow, OpensAtTheDesignSizeWithTheDefaultsAndWritesOnlyTheTooltipsFlag)
{
    auto& e = open();

    EXPECT_EQ (e.getWidth(), 1332);
    EXPECT_EQ (e.getHeight(), 842);
    EXPECT_EQ (e.getDisplayScale(), 1.0f);
    EXPECT_TRUE (e.getShowTooltips());
    EXPECT_TRUE (e.hasTooltipWindow());
    EXPECT_EQ (e.getThemeName(), "dark");
    EXPECT_EQ (e.getActivePanel(), Panel::Canvas);
    EXPECT_TRUE (e.getCanvasView().isVisible());
    EXPECT_FALSE (e.getBrowseView().isVisible());
    EXPECT_EQ (&e.getLookAndFeel(), dynamic_cast<juce::LookAndFeel*> (&e.getLookAndFeel()));
    // The look and feel in use is the editor's own class, not JUCE's default one.
    EXPECT_NE (dynamic_cast<brennix::ui::LookAndFeel*> (&e.getLookAndFeel()), nullptr);

    for (auto* caption : { "MATRIX", "PERFORM", "FX" })
    {
        auto* button = findButton (e.getFooter(), caption);
        ASSERT_NE (button, nullptr) << caption;
        EXPECT_FALSE (button->getToggleState()) << caption;
    }

    // Only showTooltips is on disk; the scale and theme defaults are not written at a first open.
    EXPECT_EQ (folder.keyCountOnDisk(), 1);
    EXPECT_EQ (folder.valueOnDisk ("showTooltips"), "1");
    EXPECT_EQ (e.getCanvas().getTransform(), juce::AffineTransform::scale (1.0f));
    // The canvas view leaves 24 pixels on each side, 24 + 1284 + 24 = 1332, and starts 114 pixels
    // down.
    EXPECT_EQ (e.getCanvasView().getBounds(), juce::Rectangle<int> (24, 114, 1284, 636));
}

// A stored number snaps to the nearest step and is clamped at the ends, so 9 gives 1.5 and -3
// gives 0.75.
TEST_F (EditorWindow, StoredSettingsAreReadAndAScaleBetweenStepsSnaps)
{
    struct Case
    {
        const char* stored;
        float scale;
        int width, height;
    };
    // Window sizes are the design size times the scale: 1332 x 0.75 = 999 and 842 x 0.75 = 631.5,
    // which is expected as 632; 842 x 1.25 = 1052.5, which is expected as 1052.
    const Case cases[] = {
        { "1.1", 1.0f, 1332, 842 },
        { "1.25", 1.25f, 1665, 1052 },
        { "0.875", 0.75f, 999, 632 }, // a tie keeps the smaller step
        { "1.5", 1.5f, 1998, 1263 },
        { "9", 1.5f, 1998, 1263 },
        { "-3", 0.75f, 999, 632 },
        { "zoom", 1.0f, 1332, 842 }, // no number: the default
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        {
            // The store lives only in this block, so it is gone before the editor opens and reads
            // the same file.
            brennix::ui::SettingsStore store (folder.settingsFile());
            store.setString ("displayScale", c.stored);
            store.setBool ("showTooltips", false);
        }

        auto& e = open();
        EXPECT_EQ (e.getDisplayScale(), c.scale);
        EXPECT_EQ (e.getWidth(), c.width);
        EXPECT_EQ (e.getHeight(), c.height);
        EXPECT_FALSE (e.getShowTooltips());
        EXPECT_FALSE (e.hasTooltipWindow());
        EXPECT_EQ (folder.valueOnDisk ("displayScale"), c.stored) << "not rewritten until the scale changes";
        // The editor is dropped so that the next row writes the file with no editor open.
        editor.reset();
    }
}

// Ctrl with = or with Shift+= (+) steps up, Ctrl with - or with Shift+- (_) steps down, and Ctrl+0
// goes back to 1.0. The rows run in order on one editor, so each row starts from the scale the row
// before it left.
TEST_F (EditorWindow, ZoomKeysStepThroughTheFourScalesAndStoreEachStep)
{
    auto& e = open();

    struct Step
    {
        int key;
        int mods;
        bool consumed;
        float scale;
        int width, height;
    };
    const Step steps[] = {
        { '=', ctrl, true, 1.25f, 1665, 1052 },
        { '+', ctrl | shift, true, 1.5f, 1998, 1263 },
        { '=', ctrl, true, 1.5f, 1998, 1263 },  // at the top: consumed, nothing changes
        { '-', ctrl, true, 1.25f, 1665, 1052 },
        { '_', ctrl | shift, true, 1.0f, 1332, 842 },
        { '-', ctrl, true, 0.75f, 999, 632 },
        { '-', ctrl, true, 0.75f, 999, 632 },   // at the bottom: consumed, nothing changes
        { '0', ctrl, true, 1.0f, 1332, 842 },
        { '=', 0, false, 1.0f, 1332, 842 },     // without Ctrl the keys are not the editor's
        { '-', alt, false, 1.0f, 1332, 842 },
        { 'x', ctrl, false, 1.0f, 1332, 842 },
    };

    for (const auto& s : steps)
    {
        // The trace names the key, so a failing row can be told apart.
        SCOPED_TRACE (juce::KeyPress (s.key, juce::ModifierKeys (s.mods), 0).getTextDescription());
        EXPECT_EQ (press (e, s.key, juce::ModifierKeys (s.mods)), s.consumed);
        EXPECT_EQ (e.getDisplayScale(), s.scale);
        EXPECT_EQ (e.getWidth(), s.width);
        EXPECT_EQ (e.getHeight(), s.height);
        // The canvas keeps its design bounds and is scaled by a transform, so its children are
        // laid out in design units at every scale.
        EXPECT_EQ (e.getCanvas().getTransform(), juce::AffineTransform::scale (s.scale));
        EXPECT_EQ (e.getCanvas().getBounds(), juce::Rectangle<int> (0, 0, 1332, 842));
        // A consumed key writes the scale even when it stays at an end; the text on disk is
        // compared as a number.
        if (s.consumed)
        {
            EXPECT_EQ (folder.valueOnDisk ("displayScale").getDoubleValue(), (double) s.scale);
        }
    }
}

// The scale reaches the file inside the key press itself, with no messages pumped.
TEST_F (EditorWindow, CtrlEqualsWritesTheScaleAtOnce)
{
    auto& e = open();
    ASSERT_TRUE (press (e, '=', ctrl));
    EXPECT_EQ (e.getWidth(), 1665);
    EXPECT_EQ (e.getHeight(), 1052);
    EXPECT_EQ (folder.valueOnDisk ("displayScale"), "1.25");
}

// The expected values fit taking the smaller of width / 1332 and height / 842 and snapping it to a
// step. For 1166 x 736 the ratios are 0.8754 and 0.8741; the smaller is below the 0.875 midpoint,
// so the step is 0.75. For 1167 x 737 the ratios are 0.8761 and 0.8753, so the step is 1.0. Zero
// or negative sizes give the smallest step.
TEST_F (EditorWindow, NearestScaleForSizeAndTheWindowSizes)
{
    struct Case
    {
        int width, height;
        float scale;
    };
    const Case cases[] = {
        { 1000, 700, 0.75f }, { 999, 842, 0.75f }, { 1332, 842, 1.0f }, { 1450, 920, 1.0f }, { 1500, 950, 1.25f },
        { 1665, 1052, 1.25f }, { 1998, 1263, 1.5f }, { 5000, 5000, 1.5f }, { 0, 0, 0.75f },
        { -100, 20, 0.75f }, { 1166, 736, 0.75f }, { 1167, 737, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (brennix::ui::nearestScaleForSize (c.width, c.height), c.scale) << c.width << " x " << c.height;

    EXPECT_EQ (brennix::ui::windowSizeForScale (0.75f), juce::Point<int> (999, 632));
    EXPECT_EQ (brennix::ui::windowSizeForScale (1.0f), juce::Point<int> (1332, 842));
    EXPECT_EQ (brennix::ui::windowSizeForScale (1.25f), juce::Point<int> (1665, 1052));
    EXPECT_EQ (brennix::ui::windowSizeForScale (1.5f), juce::Point<int> (1998, 1263));
    // A NaN or infinite scale falls to the smallest step, not the largest.
    EXPECT_EQ (brennix::ui::nearestScaleStep (std::numeric_limits<float>::quiet_NaN()), 0.75f);
    EXPECT_EQ (brennix::ui::nearestScaleStep (std::numeric_limits<float>::infinity()), 0.75f);
    EXPECT_EQ (brennix::ui::nearestScaleStep (1.1f), 1.0f);
    EXPECT_EQ (brennix::ui::nearestScaleStep (1.125f), 1.0f) << "a tie keeps the smaller step";
}

// The scale and the store follow a host's setSize inside the call, while the move to the exact
// size is posted and runs only when messages are pumped.
TEST_F (EditorWindow, AHostSizeFollowsTheNearestStepAtOnceAndTheExactSizeAfterTheDeferredCall)
{
    auto& e = open();

    e.setSize (1000, 700);
    EXPECT_EQ (e.getDisplayScale(), 0.75f) << "the scale follows at once";
    EXPECT_EQ (folder.valueOnDisk ("displayScale"), "0.75");
    EXPECT_EQ (e.getWidth(), 1000) << "the exact size waits for the message loop";
    pumpMessages();
    EXPECT_EQ (e.getWidth(), 999);
    EXPECT_EQ (e.getHeight(), 632);

    // Going back to 1332 x 842 first makes the following 999 x 842 a real change from the exact
    // 1.0 size.
    e.setSize (1332, 842);
    e.setSize (999, 842); // equally far from 0.75 and 1.0
    EXPECT_EQ (e.getDisplayScale(), 0.75f);
    pumpMessages();
    EXPECT_EQ (e.getWidth(), 999);
    EXPECT_EQ (e.getHeight(), 632);
}

// A host that resizes the editor and then deletes it must leave the posted exact-size call with
// nothing to touch; the test passes if pumping messages does not crash.
TEST_F (EditorWindow, ADeferredSizeCallStillQueuedWhenTheEditorGoesDoesNothing)
{
    auto& e = open();
    e.setSize (1000, 700);
    editor.reset();
    pumpMessages(); // would touch the deleted editor
    SUCCEED();
}

// A host window that puts its own size back whenever the editor changes its size, at
// once (inside the editor's call) or on its next message.
struct RefusingHost : juce::ComponentListener
{
    // hostSize is the size the host always puts back; deferred chooses between answering inside
    // the resize or through a posted call.
    RefusingHost (juce::Component& c, juce::Rectangle<int> size, bool deferred)
        : editor (&c), hostSize (size), answerLater (deferred)
    {
        c.addComponentListener (this);
    }
    // The editor may already be gone.
    ~RefusingHost() override
    {
        // The SafePointer becomes null once the editor is deleted, so the listener is only removed
        // from an editor that still exists.
        if (editor != nullptr)
            editor->removeComponentListener (this);
    }

    void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
    {
        // Moves without a size change are ignored.
        if (! wasResized)
            return;
        // Every size change is counted, including the host's own answers, so a test can see
        // whether the editor and the host keep bouncing.
        ++resizes;
        // The host's own answer arrives here too; at the host's size nothing is answered, so each
        // change the editor makes gets one answer.
        if (c.getBounds() == hostSize)
            return;
        if (answerLater)
            juce::MessageManager::callAsync ([target = editor, size = hostSize] {
                if (target != nullptr)
                    target->setBounds (size);
            });
        else
            c.setBounds (hostSize);
    }

    juce::Component::SafePointer<juce::Component> editor;
    juce::Rectangle<int> hostSize;
    bool answerLater;
    int resizes = 0;
};

// The editor given the size of a host that keeps it, after the host's answers: the
// editor asks for its exact size a few times at most.
std::unique_ptr<RefusingHost> settleInRefusingHost (Editor& e, juce::Rectangle<int> size, bool deferred)
{
    // The host listens before the first setBounds, so it answers that first size too.
    auto host = std::make_unique<RefusingHost> (e, size, deferred);
    e.setBounds (size);
    pumpMessages (300);
    // Fewer than 8 size changes over the pumped messages shows that the editor asked for its exact
    // size a bounded number of times and then settled.
    EXPECT_LT (host->resizes, 8) << "the editor and the host bounce";
    return host;
}

// Whether the host answers at once or later, the editor takes the scale for the host's size (1000
// x 700 gives 0.75) and stops asking once the host has put its own size back.
TEST_F (EditorWindow, AHostThatRefusesTheExactSizeIsNotAnsweredForever)
{
    for (const auto deferred : { false, true })
    {
        SCOPED_TRACE (deferred ? "host answers later" : "host answers at once");
        auto& e = open();
        const auto host = settleInRefusingHost (e, { 0, 0, 1000, 700 }, deferred);
        EXPECT_EQ (e.getDisplayScale(), 0.75f);
        EXPECT_EQ (e.getCanvas().getTransform(), juce::AffineTransform::scale (0.75f));

        // A later, different host size is corrected again.
        host->hostSize = { 0, 0, 1665, 1052 };
        // For 1700 x 1000 the ratios are 1700 / 1332 = 1.28 and 1000 / 842 = 1.19, so the nearest
        // step is 1.25. Its exact size, 1665 x 1052, is the size the host keeps, so the editor
        // ends exactly there.
        e.setBounds (0, 0, 1700, 1000);
        pumpMessages (300);
        EXPECT_EQ (e.getDisplayScale(), 1.25f);
        EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 1665, 1052));
        editor.reset();
    }
}

// A host holding 1332 x 842 refuses the smaller 0.75 window. The editor then reports, lights and
// stores 1.0, the scale its window really has, not the scale the settings page asked for.
TEST_F (EditorWindow, AHostThatKeepsItsLargerWindowLeavesTheSettingsPageOnTheScaleInUse)
{
    // As Ardour keeps its plug-in window at least as large as the editor first opened.
    for (const auto deferred : { false, true })
    {
        SCOPED_TRACE (deferred ? "host answers later" : "host answers at once");
        auto& e = open();
        RefusingHost host (e, { 0, 0, 1332, 842 }, deferred);
        e.setActivePanel (Panel::Settings);

        e.getSettingsPanel().onScaleChanged (0.75f);
        pumpMessages (300);

        EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 1332, 842));
        EXPECT_EQ (e.getDisplayScale(), 1.0f);
        // Scale tabs 0 to 3 stand for 0.75, 1.0, 1.25 and 1.5.
        EXPECT_FALSE (e.getSettingsPanel().getScaleTab (0).getToggleState());
        EXPECT_TRUE (e.getSettingsPanel().getScaleTab (1).getToggleState());
        EXPECT_EQ (folder.valueOnDisk ("displayScale").getDoubleValue(), 1.0);
        editor.reset();
    }
}

// A plug-in host's window around the editor: it takes every size the editor asks for,
// inside the editor's own call, as a VST3 host answers a resize request.
struct AcceptingHost : juce::Component
{
    // The host takes the editor as a child and matches its own size to it; the fixture still owns
    // the editor.
    explicit AcceptingHost (juce::Component& e) : editor (e)
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
    }
    // The editor outlives the host, so it is taken out first and is not left with a parent that
    // has been deleted.
    ~AcceptingHost() override { removeChildComponent (&editor); }

    // Any size the editor gives itself, including its posted exact-size call, resizes the host to
    // match at once.
    void childBoundsChanged (juce::Component*) override { setSize (editor.getWidth(), editor.getHeight()); }

    // The host's own request, as a user dragging its window gives it.
    void request (int width, int height)
    {
        // The host resizes itself first and then hands its whole area to the editor, as a user
        // dragging the host's window would.
        setSize (width, height);
        editor.setBounds (getLocalBounds());
    }

    juce::Component& editor;
};

// Each round repeats two requests. 1465 x 926 is about 1.10 of the design size, so the nearest
// step is 1.0 and the editor goes to 1332 x 842. 1100 x 695 is about 0.83, so the nearest step is
// 0.75 and the editor goes to 999 x 632. Three rounds show that a request equal to an earlier one
// is still corrected after the host took the exact size.
TEST_F (EditorWindow, AHostThatTookTheExactSizeHasARepeatedRequestCorrectedAgain)
{
    auto& e = open();
    AcceptingHost host (e);

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        host.request (1465, 926);
        pumpMessages();
        EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 1332, 842));
        // The host followed the editor's correction through childBoundsChanged.
        EXPECT_EQ (host.getBounds().getWidth(), 1332);

        host.request (1100, 695);
        pumpMessages();
        EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 999, 632));
    }
}

// A size below the smallest step's (999 x 632, the constrainer's minimum, in either
// dimension) is a host's placeholder while it builds its window, not a choice of scale.
TEST_F (EditorWindow, AHostSizeBelowTheSmallestStepLeavesTheScaleItsStoreAndItsTab)
{
    struct Stored
    {
        const char* text;
        float scale;
        int tab;
    };
    // Tab 2 is the 1.25 step and tab 1 is the 1.0 step.
    const Stored stored[] = {
        { "1.25", 1.25f, 2 },
        { "1.0", 1.0f, 1 },
        { "1.3", 1.25f, 2 }, // not a step: snapped in use, not rewritten
    };
    // Each placeholder has a width below 999 or a height below 632; 998 x 842 and 1332 x 631 miss
    // the minimum in one dimension only.
    const juce::Point<int> placeholders[] = {
        { 0, 0 }, { 1, 1 }, { 10, 10 }, { 998, 631 }, { 998, 842 }, { 1332, 631 },
    };

    for (const auto& s : stored)
    {
        for (const auto size : placeholders)
        {
            SCOPED_TRACE (juce::String (s.text) + " stored, host size " + size.toString());
            brennix::ui::SettingsStore (folder.settingsFile()).setString ("displayScale", s.text);
            auto& e = open();
            e.setActivePanel (Panel::Settings);
            const auto exact = brennix::ui::windowSizeForScale (s.scale);
            // These checks run both before and after the posted calls, so neither the host's
            // request nor the editor's own correction may change the scale, the lit tab or the
            // stored text.
            const auto expectUnchanged = [&]
            {
                EXPECT_EQ (e.getDisplayScale(), s.scale);
                for (int tab = 0; tab < 4; ++tab)
                    EXPECT_EQ (e.getSettingsPanel().getScaleTab (tab).getToggleState(), tab == s.tab) << "tab " << tab;
                EXPECT_EQ (folder.valueOnDisk ("displayScale"), s.text);
            };
            {
                // The host is scoped so that it is destroyed, taking the editor out as its child,
                // before editor.reset() deletes the editor it refers to.
                AcceptingHost host (e);
                host.request (size.x, size.y);
                expectUnchanged();
                pumpMessages();
                expectUnchanged();
                // For example, with 1.25 stored the editor ends at 1665 x 1052 and the host
                // follows it.
                EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, exact.x, exact.y)) << "back at its exact size";
                EXPECT_EQ (host.getWidth(), exact.x);
                EXPECT_EQ (e.getCanvas().getTransform(), juce::AffineTransform::scale (s.scale));
            }
            editor.reset();
        }
    }

    // A host that keeps its placeholder is asked for the exact size once, not forever.
    for (const auto deferred : { false, true })
    {
        SCOPED_TRACE (deferred ? "host answers later" : "host answers at once");
        brennix::ui::SettingsStore (folder.settingsFile()).setString ("displayScale", "1.25");
        auto& e = open();
        // A 1 x 1 host that never gives way leaves the stored 1.25 in use and on disk, and the
        // editor stops asking within the bounce limit.
        const auto host = settleInRefusingHost (e, { 0, 0, 1, 1 }, deferred);
        EXPECT_EQ (e.getDisplayScale(), 1.25f);
        EXPECT_EQ (folder.valueOnDisk ("displayScale"), "1.25");
        editor.reset();
    }
}

TEST_F (EditorWindow, TheConstrainerSnapsADragToTheFourWindowSizes)
{
    auto& e = open();
    auto* constrainer = e.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The limits are the smallest step's width and the largest step's height.
    EXPECT_EQ (constrainer->getMinimumWidth(), 999);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1263);

    const juce::Rectangle<int> previous (100, 100, 1332, 842);
    const juce::Rectangle<int> limits (0, 0, 4000, 4000);

    struct Case
    {
        const char* name;
        juce::Rectangle<int> dragged;
        bool top, left, bottom, right;
        int width, height;
    };
    // In these cases the dragged edge decides the step. Dragging the right edge out to 1650 wide
    // gives 1650 / 1332 = 1.24, so the nearest step is 1.25 and the untouched height grows to 1052
    // as well. Moving the top edge in to a height of 642 gives 642 / 842 = 0.76, so the nearest
    // step is 0.75.
    const Case cases[] = {
        { "right edge out", { 100, 100, 1650, 842 }, false, false, false, true, 1665, 1052 },
        { "left edge out", { -230, 100, 1660, 842 }, false, true, false, false, 1665, 1052 },
        { "top edge in", { 100, 300, 1332, 642 }, true, false, false, false, 999, 632 },
        { "bottom edge in a little", { 100, 100, 1332, 800 }, false, false, true, false, 1332, 842 },
        { "corner far out", { 100, 100, 3000, 3000 }, false, false, true, true, 1998, 1263 },
        { "top-left corner far in", { 900, 700, 300, 200 }, true, true, false, false, 999, 632 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bounds = c.dragged;
        constrainer->checkBounds (bounds, previous, limits, c.top, c.left, c.bottom, c.right);
        EXPECT_EQ (bounds.getWidth(), c.width);
        EXPECT_EQ (bounds.getHeight(), c.height);
        // Edges that were not dragged stay put, so a left or top drag keeps the opposite edge
        // where it was in previous.
        if (c.left && ! c.right)
        {
            EXPECT_EQ (bounds.getRight(), previous.getRight()) << "the right edge stays";
        }
        if (c.top && ! c.bottom)
        {
            EXPECT_EQ (bounds.getBottom(), previous.getBottom()) << "the bottom edge stays";
        }
        if (c.right && ! c.left)
        {
            EXPECT_EQ (bounds.getX(), previous.getX()) << "the left edge stays";
        }
    }
}

// Rows run in order on one editor, so each switch starts from the page the row before left open.
TEST_F (EditorWindow, EachPanelStateShowsItsPagesHighlightsAndTopPage)
{
    auto& e = open();

    struct Case
    {
        Panel panel;
        bool canvasView, browser, settings, matrix, play, fx, footer;
        const char* highlight; // footer button lit, or empty
        // The page expected as the canvas's last child, which is drawn on top, or null when no
        // page is checked.
        juce::Component* (*front) (Editor&);
    };
    const auto none = [] (Editor&) -> juce::Component* { return nullptr; };
    const Case cases[] = {
        { Panel::Settings, true, false, true, false, false, false, true, "",
          [] (Editor& ed) -> juce::Component* { return &ed.getSettingsPanel(); } },
        { Panel::Matrix, true, false, false, true, false, false, true, "MATRIX",
          [] (Editor& ed) -> juce::Component* { return &ed.getMatrixSlideOut(); } },
        { Panel::Play, true, false, false, false, true, false, true, "PERFORM",
          [] (Editor& ed) -> juce::Component* { return &ed.getPlayOverlay(); } },
        { Panel::Fx, true, false, false, false, false, true, true, "FX",
          [] (Editor& ed) -> juce::Component* { return &ed.getFxSlideOut(); } },
        { Panel::Browser, false, true, false, false, false, false, false, "", none },
        { Panel::Canvas, true, false, false, false, false, false, true, "", none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.panel);
        e.setActivePanel (c.panel);
        EXPECT_EQ (e.getActivePanel(), c.panel);
        // The browser replaces the canvas view and the footer; every other page shows over the
        // canvas view.
        EXPECT_EQ (e.getCanvasView().isVisible(), c.canvasView);
        EXPECT_EQ (e.getBrowseView().isVisible(), c.browser);
        EXPECT_EQ (e.getSettingsPanel().isVisible(), c.settings);
        EXPECT_EQ (e.getMatrixSlideOut().isVisible(), c.matrix);
        EXPECT_EQ (e.getPlayOverlay().isVisible(), c.play);
        EXPECT_EQ (e.getFxSlideOut().isVisible(), c.fx);
        EXPECT_EQ (e.getFooter().isVisible(), c.footer);
        EXPECT_TRUE (e.getHeader().isVisible());

        // Only the toggle whose caption equals the highlight is lit; an empty highlight lights
        // none.
        for (auto* caption : { "MATRIX", "PERFORM", "FX" })
            EXPECT_EQ (findButton (e.getFooter(), caption)->getToggleState(), juce::String (caption) == c.highlight)
                << caption;

        if (auto* front = c.front (e))
        {
            EXPECT_EQ (e.getCanvas().getChildren().getLast(), front);
        }

        // The settings panel keeps the canvas view's top 114, its height 636 and its right edge:
        // 888 + 420 = 1308 = 24 + 1284.
        EXPECT_EQ (e.getSettingsPanel().getBounds(), juce::Rectangle<int> (888, 114, 420, 636));
    }
}

// triggerClick delivers its click through the message loop, so messages are pumped before each
// check; the header and page callbacks are called directly and act at once.
TEST_F (EditorWindow, FooterTogglesOpenAndCloseTheirPagesAndEveryPageClosesBackToTheMainPage)
{
    auto& e = open();

    struct Case
    {
        const char* button;
        Panel panel;
    };
    for (const auto& c : { Case { "MATRIX", Panel::Matrix }, Case { "PERFORM", Panel::Play }, Case { "FX", Panel::Fx } })
    {
        SCOPED_TRACE (c.button);
        findButton (e.getFooter(), c.button)->triggerClick();
        pumpMessages (10);
        EXPECT_EQ (e.getActivePanel(), c.panel);
        findButton (e.getFooter(), c.button)->triggerClick();
        pumpMessages (10);
        EXPECT_EQ (e.getActivePanel(), Panel::Canvas);
    }

    e.getHeader().onBrowsePresets();
    EXPECT_EQ (e.getActivePanel(), Panel::Browser);
    e.getBrowseView().onClose();
    EXPECT_EQ (e.getActivePanel(), Panel::Canvas);

    e.getHeader().onOpenSettings();
    EXPECT_EQ (e.getActivePanel(), Panel::Settings);
    e.getSettingsPanel().onClose();
    EXPECT_EQ (e.getActivePanel(), Panel::Canvas);

    // Each page's own close callback (its close button) returns to the main page.
    e.setActivePanel (Panel::Matrix);
    ASSERT_TRUE (e.getMatrixSlideOut().onClose);
    e.getMatrixSlideOut().onClose();
    EXPECT_EQ (e.getActivePanel(), Panel::Canvas);

    e.setActivePanel (Panel::Play);
    ASSERT_TRUE (e.getPlayOverlay().onClose);
    e.getPlayOverlay().onClose();
    EXPECT_EQ (e.getActivePanel(), Panel::Canvas);

    e.setActivePanel (Panel::Fx);
    ASSERT_TRUE (e.getFxSlideOut().onClose);
    e.getFxSlideOut().onClose();
    EXPECT_EQ (e.getActivePanel(), Panel::Canvas);

    // Every trigger works from every page: MATRIX from the effects page opens the matrix.
    e.setActivePanel (Panel::Fx);
    // A footer toggle switches pages directly and hides the page it replaces.
    findButton (e.getFooter(), "MATRIX")->triggerClick();
    pumpMessages (10);
    EXPECT_EQ (e.getActivePanel(), Panel::Matrix);
    EXPECT_FALSE (e.getFxSlideOut().isVisible());
}

// From another page only a bare Escape is consumed and returns to the canvas; Escape with Ctrl,
// Shift or Alt leaves the page open.
TEST_F (EditorWindow, EscapeReturnsToTheMainPageOnlyFromAnotherPageAndOnlyWithoutModifiers)
{
    auto& e = open();
    const auto escape = juce::KeyPress::escapeKey;

    EXPECT_FALSE (press (e, escape, {})) << "on the main page Escape is not the editor's";

    struct Case
    {
        int mods;
        bool consumed;
    };
    for (const auto& c : { Case { 0, true }, Case { ctrl, false }, Case { shift, false }, Case { alt, false } })
    {
        SCOPED_TRACE (c.mods);
        // Each row reopens the matrix page, because a consumed Escape in the row before left the
        // main page.
        e.setActivePanel (Panel::Matrix);
        EXPECT_EQ (press (e, escape, juce::ModifierKeys (c.mods)), c.consumed);
        EXPECT_EQ (e.getActivePanel(), c.consumed ? Panel::Canvas : Panel::Matrix);
    }
}

TEST_F (EditorWindow, CtrlShiftGTogglesTheLayoutGrid)
{
    auto& e = open();
    EXPECT_FALSE (e.isLayoutGridShown());
    // Only Ctrl and Shift together with G toggle the grid, whether the key code is G or g.
    EXPECT_FALSE (press (e, 'G', juce::ModifierKeys (ctrl))) << "Ctrl and G alone";
    EXPECT_FALSE (press (e, 'G', juce::ModifierKeys (shift)));
    EXPECT_TRUE (press (e, 'G', juce::ModifierKeys (ctrl | shift)));
    EXPECT_TRUE (e.isLayoutGridShown());
    EXPECT_TRUE (press (e, 'g', juce::ModifierKeys (ctrl | shift)));
    EXPECT_FALSE (e.isLayoutGridShown());
}

// Surrounding spaces are ignored and case does not matter. yes, 1, true and on show the grid; any
// other text does not, including text that only starts with yes.
TEST_F (EditorWindow, TheDebugGridVariableIsReadTrimmedAndWithoutRegardToCase)
{
    struct Case
    {
        const char* value;
        bool shown;
    };
    const Case cases[] = { { " Yes ", true }, { "1", true }, { "TRUE", true }, { "on", true }, { "2", false },
                           { "no", false }, { "", false }, { "yes please", false } };

    // A reference image taken with the variable unset, against which each row's probe pixel is
    // compared.
    juce::Image plain;
    {
        unsetenv ("BRENNIX_DEBUG_GRID");
        auto& e = open();
        EXPECT_FALSE (e.isLayoutGridShown());
        plain = snapshot (e);
        editor.reset();
    }

    // A point on the outline of the first grid cell, over the oscillator card.
    const auto probe = [] (const juce::Image& image) { return image.getPixelAt (24, 115); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.value + "\"");
        // The variable is set before open(), so each new editor reads this row's value.
        setenv ("BRENNIX_DEBUG_GRID", c.value, 1);
        EXPECT_EQ (brennix::ui::envFlag ("BRENNIX_DEBUG_GRID"), c.shown);
        auto& e = open();
        EXPECT_EQ (e.isLayoutGridShown(), c.shown);
        EXPECT_EQ (probe (snapshot (e)) != probe (plain), c.shown) << "a grid pixel is tinted";
        editor.reset();
    }

    // The variable is cleared so it cannot reach later tests in the same process; an unset
    // variable and a null name both read as false.
    unsetenv ("BRENNIX_DEBUG_GRID");
    EXPECT_FALSE (brennix::ui::envFlag ("BRENNIX_DEBUG_GRID"));
    EXPECT_FALSE (brennix::ui::envFlag (nullptr));
}

TEST_F (EditorWindow, TheGridDrawsInCanvasUnitsAtEveryScale)
{
    // The grid is switched on through the variable, which is cleared right after the open so that
    // only this editor sees it.
    setenv ("BRENNIX_DEBUG_GRID", "1", 1);
    auto& e = open();
    unsetenv ("BRENNIX_DEBUG_GRID");

    // At scale 1.5 a canvas point (x, y) lands on pixel (x * 3 / 2, y * 3 / 2); integer division
    // puts (133, 200) at (199, 300).
    e.setDisplayScale (1.5f);
    const auto withGrid = snapshot (e);
    // Toggling the grid off on the same editor gives the same view without the grid to compare
    // against.
    press (e, 'G', juce::ModifierKeys (ctrl | shift));
    const auto without = snapshot (e);

    // The outline of the cell of column 2, row 1 at (132, 114) in canvas units.
    EXPECT_NE (withGrid.getPixelAt (133 * 3 / 2, 200 * 3 / 2), without.getPixelAt (133 * 3 / 2, 200 * 3 / 2));
}

// The settings page callbacks act at once and write the file: tooltips off removes the tooltip
// window and stores "0", and tooltips on stores "1". A scale of 1.25 resizes the width to 1665 and
// stores "1.25".
TEST_F (EditorWindow, TooltipsFollowTheSettingsPageAndAreStored)
{
    auto& e = open();
    ASSERT_TRUE (e.getSettingsPanel().onTooltipsChanged);

    e.getSettingsPanel().onTooltipsChanged (false);
    EXPECT_FALSE (e.getShowTooltips());
    EXPECT_FALSE (e.hasTooltipWindow());
    EXPECT_EQ (folder.valueOnDisk ("showTooltips"), "0");

    e.getSettingsPanel().onTooltipsChanged (true);
    EXPECT_TRUE (e.hasTooltipWindow());
    EXPECT_EQ (folder.valueOnDisk ("showTooltips"), "1");

    e.getSettingsPanel().onScaleChanged (1.25f);
    EXPECT_EQ (e.getWidth(), 1665);
    EXPECT_EQ (folder.valueOnDisk ("displayScale"), "1.25");
}

// At scale 1.0 the pages run from x = 24 to x = 1308, so x = 5 and x = 1330 fall in the margins
// painted with the ground colour.
TEST_F (EditorWindow, TheEditorPaintsTheGroundColourAroundThePages)
{
    auto& e = open();
    const auto image = snapshot (e);
    EXPECT_EQ (image.getPixelAt (5, 5), brennix::ui::ThemePalette::bgGround);
    EXPECT_EQ (image.getPixelAt (1330, 400), brennix::ui::ThemePalette::bgGround);
}
} // namespace
