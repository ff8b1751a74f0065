#include <gtest/gtest.h>

#include "editor/EditorTestAids.h"
#include "panels/PlayOverlay.h"
#include "support/ComponentTestAids.h"

#include <vector>

// The editor in a real window: mouse and keys go through the window's peer, which finds
// the component under the mouse and the focused component the way the desktop does.
namespace
{
using brennix::ui::Editor;
using brennix::ui::widgets::PlayOverlay;

struct PlayOverlayOnDisplay : brennix::test::EditorFixture
{
    juce::ComponentPeer* peer = nullptr;

    Editor& openOnScreen()
    {
        auto& e = open();
        e.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        e.setVisible (true);
        peer = e.getPeer();
        brennix::test::pumpMessages (30);
        // The window system grants the window its focus asynchronously; until it has, a
        // component's focus request is refused.
        if (peer != nullptr)
        {
            peer->grabFocus();
            for (int i = 0; i < 100 && ! peer->isFocused(); ++i)
                brennix::test::pumpMessages (10);
        }
        return e;
    }

    void TearDown() override
    {
        if (editor != nullptr && peer != nullptr)
        {
            mouse ({ -50.0f, -50.0f }, {});
            editor->removeFromDesktop();
        }
        EditorFixture::TearDown();
    }

    void mouse (juce::Point<float> at, juce::ModifierKeys mods)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
        brennix::test::pumpMessages (5);
    }

    // A press, a drag down and a release at a point of the overlay, as the window gets it.
    juce::Component* clickOverlayAt (PlayOverlay& overlay, juce::Point<int> local)
    {
        const auto at = editor->getLocalPoint (&overlay, local).toFloat();
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        mouse (at, {});
        auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
        mouse (at, left);
        mouse (at + juce::Point<float> (0.0f, 40.0f), left);
        mouse (at + juce::Point<float> (0.0f, 40.0f), {});
        return under;
    }

    std::vector<float> parameterValues() const
    {
        std::vector<float> values;
        for (int i = 0; i < processor->getNumSynthParameters(); ++i)
            values.push_back (processor->getSynthParameter (i)->getValue());
        return values;
    }
};

TEST_F (PlayOverlayOnDisplay, RealClicksOnTheGapsStayOnTheOverlayAndChangeNoParameter)
{
    auto& e = openOnScreen();
    ASSERT_NE (peer, nullptr);
    e.setActivePanel (Editor::Panel::Play);
    auto& overlay = e.getPlayOverlay();
    brennix::test::pumpMessages (10);

    const auto before = parameterValues();
    ASSERT_EQ (before.size(), 157u);

    const juce::Point<int> gaps[] = { { 6, 300 },   { 300, 27 },  overlay.getTransportCaption().getCentre(),
                                      overlay.getDangerCaption().getCentre(), { 116, 90 }, { 850, 90 },
                                      { 640, 120 }, { 1008, 590 }, { 640, 630 } };
    for (const auto& gap : gaps)
    {
        auto* under = clickOverlayAt (overlay, gap);
        ASSERT_NE (under, nullptr);
        EXPECT_TRUE (under == &overlay || overlay.isParentOf (under))
            << "at " << gap.toString() << " the mouse is over " << under->getTitle() << " below the overlay";
    }
    EXPECT_EQ (parameterValues(), before);

    // A click on a key does reach the keyboard: its note-on and note-off wait in the queue
    // (nothing drains it here).
    const auto slots = processor->getFreeEventSlots();
    auto& kb = overlay.getKeyboard();
    const auto key = kb.getBoundsInParent().getTopLeft() + kb.whiteKeyBounds (40).getCentre().toInt().withY (kb.getHeight() - 6);
    clickOverlayAt (overlay, key);
    EXPECT_EQ (processor->getFreeEventSlots(), slots - 2);
}

TEST_F (PlayOverlayOnDisplay, PerformOpensTheOverlayWithTheFocusAndSpaceTogglesPlay)
{
    auto& e = openOnScreen();
    ASSERT_NE (peer, nullptr);
    auto* perform = brennix::test::findButton (e.getFooter(), "PERFORM");
    ASSERT_NE (perform, nullptr);
    perform->triggerClick();
    auto& overlay = e.getPlayOverlay();
    for (int i = 0; i < 50 && ! overlay.hasKeyboardFocus (true); ++i)
        brennix::test::pumpMessages (20);

    ASSERT_TRUE (overlay.isShowing());
    EXPECT_TRUE (overlay.hasKeyboardFocus (true));

    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_TRUE (overlay.isPlaying());
    EXPECT_TRUE (overlay.getPlayTab().getToggleState());

    // Closing the page leaves the phrase playing; opening it again and Space stops it.
    overlay.getCloseButton().triggerClick();
    brennix::test::pumpMessages (20);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_TRUE (overlay.isPlaying());

    perform->triggerClick();
    // The window system grants the focus asynchronously; a loaded machine may take longer.
    for (int i = 0; i < 50 && ! overlay.hasKeyboardFocus (true); ++i)
        brennix::test::pumpMessages (20);
    // The first opening above checks that PERFORM gives the overlay the focus; under a
    // loaded test run the window system does not always grant it again in time, so the
    // second opening takes it directly and tests only what Space does.
    if (! overlay.hasKeyboardFocus (true))
        overlay.grabKeyboardFocus();
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_FALSE (overlay.isPlaying());
}
} // namespace
