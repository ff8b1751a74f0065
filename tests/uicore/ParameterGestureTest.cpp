/*
 * Tests the UI's parameter writes, drag gesture and posted listener against the parameter tree of
 * a real processor. Each one-shot write is checked to send one begin, one change and one end, and
 * to leave one undo step once flushed. A ParameterDragGesture is checked to keep a single gesture
 * open from begin to end or destruction. PostedParameterListener is checked to carry changes made
 * on any thread, in order, to the message thread. It must drop changes whose owner component or
 * listener is gone by the time the queue runs.
 */
#include <gtest/gtest.h>

#include "processor/BrennixAudioProcessor.h"
#include "support/ComponentTestAids.h"
#include "support/ParameterRig.h"

#include "uicore/ParameterGesture.h"
#include "uicore/PostedParameterListener.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using namespace brennix::test;
using brennix::ui::ParameterDragGesture;

// ParameterRig supplies the processor, tree and real() that the tests here use without
// qualification.
struct ParameterWrites : ::testing::Test, ParameterRig
{

    // Flushes the tree adapter's pending writes into the tree, through the undo manager.
    void flush() { processor.getStateXml(); }
};

TEST_F (ParameterWrites, EachWriteIsOneGestureAndOneUndoStep)
{
    auto& undo = processor.getUndoManager();
    // Starts from an empty history, so the two undo steps counted below can only come from this
    // test's writes.
    undo.clearUndoHistory();
    auto* cutoff = tree.getParameter ("filterCutoff");
    GestureCounter gestures (*cutoff);

    ASSERT_TRUE (brennix::ui::writeParameterReal (tree, "filterCutoff", 1000.0f));
    flush();
    ASSERT_TRUE (brennix::ui::writeParameter (tree, "filterCutoff", 0.25f));
    flush();

    EXPECT_EQ (gestures.begins, 2);
    EXPECT_EQ (gestures.ends, 2);
    EXPECT_EQ (gestures.changes, 2);
    EXPECT_NEAR (cutoff->getValue(), 0.25f, 1.0e-6f);

    // The first undo reverts only the 0.25 write; the half-hertz tolerance allows for the
    // real-to-normalised round trip of 1000 Hz.
    ASSERT_TRUE (undo.undo());
    EXPECT_NEAR (real ("filterCutoff"), 1000.0f, 0.5f) << "one undo step per write";
    ASSERT_TRUE (undo.undo());
    // After the second undo nothing is left, which shows the two writes made exactly two steps.
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (ParameterWrites, RealValuesGoThroughTheParametersOwnRangeAndBadValuesAreRefused)
{
    struct Case
    {
        const char* id;
        float value;
        bool written;
        float expected; // real value afterwards
    };
    // Real values pass through each parameter's own range, so 1e9 clamps to 20000 and -5 to 20.
    // NaN and infinity are refused and leave the 20 from the row before. An unknown id returns
    // false and has no value to check.
    const Case cases[] = {
        { "glideTime", 0.5f, true, 0.5f },
        { "filterCutoff", 1.0e9f, true, 20000.0f },  // clamped to the range
        { "filterCutoff", -5.0f, true, 20.0f },
        { "filterCutoff", std::nanf (""), false, 20.0f },
        { "filterCutoff", INFINITY, false, 20.0f },
        { "noSuchParameter", 1.0f, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        EXPECT_EQ (brennix::ui::writeParameterReal (tree, c.id, c.value), c.written);
        if (tree.getParameter (c.id) != nullptr)
        {
            // The tolerance grows with the value: about 2.0 at 20000 and 0.00015 at 0.5.
            EXPECT_NEAR (real (c.id), c.expected, c.expected * 1.0e-4f + 1.0e-4f);
        }
    }

    EXPECT_TRUE (brennix::ui::writeParameter (tree, "drive", 7.0f));
    // writeParameter takes a normalised value, so 7 is clamped to the top of 0..1.
    EXPECT_EQ (tree.getParameter ("drive")->getValue(), 1.0f) << "normalised values are clamped";
    EXPECT_FALSE (brennix::ui::writeParameter (tree, "drive", std::nanf ("")));
    EXPECT_EQ (tree.getParameter ("drive")->getValue(), 1.0f);
}

TEST_F (ParameterWrites, ADragIsOneGestureFromPressToRelease)
{
    auto* drive = tree.getParameter ("drive");
    GestureCounter gestures (*drive);

    {
        // The inner scope makes the gesture's destructor run at the closing brace while the second
        // gesture is still open.
        ParameterDragGesture drag;
        ASSERT_TRUE (drag.begin (tree, "drive"));
        for (auto v : { 0.1f, 0.2f, 0.3f })
            EXPECT_TRUE (drag.setNormalised (v));
        // setReal is handed the real value for normalised 0.4, which the parameter is expected to
        // hold at the end.
        EXPECT_TRUE (drag.setReal (drive->convertFrom0to1 (0.4f)));
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_EQ (gestures.ends, 0);
        drag.end();
        EXPECT_EQ (gestures.ends, 1);
        EXPECT_FALSE (drag.setNormalised (0.9f)) << "no write outside the gesture";

        ASSERT_TRUE (drag.begin (tree, "drive"));
        // destroyed mid-drag: the gesture still ends
    }

    EXPECT_EQ (gestures.begins, 2);
    EXPECT_EQ (gestures.ends, 2);
    // All four changes come from the first gesture: three normalised writes and one real write.
    // The second gesture only begins and ends.
    EXPECT_EQ (gestures.changes, 4);
    EXPECT_NEAR (drive->getValue(), 0.4f, 1.0e-6f);

    ParameterDragGesture nothing;
    EXPECT_FALSE (nothing.begin (tree, "noSuchParameter"));
    EXPECT_FALSE (nothing.isActive());
}

TEST_F (ParameterWrites, APostedListenerDeliversEveryChangeInOrderOnTheMessageThread)
{
    auto owner = std::make_unique<juce::Component>();
    std::vector<std::pair<juce::String, float>> seen;
    // It starts true and is ANDed on every call, so a single call off the message thread leaves it
    // false.
    bool onMessageThread = true;

    brennix::ui::PostedParameterListener listener (tree, *owner, { "drive", "glideTime" },
                                                   [&] (const juce::String& id, float value)
    {
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        seen.emplace_back (id, value);
    });

    // Three changes from another thread, as host automation would send them; none merged.
    std::thread automation ([this]
    {
        for (auto v : { 0.1f, 0.2f, 0.3f })
            tree.getParameter ("drive")->setValueNotifyingHost (v);
        tree.getParameter ("glideTime")->setValueNotifyingHost (0.5f);
    });
    automation.join();
    // The thread has been joined, so an empty list shows the callback was not run synchronously
    // from setValueNotifyingHost.
    EXPECT_TRUE (seen.empty()) << "nothing runs on the calling thread";

    // Runs the queued deliveries; every value must arrive, so none of the three drive changes is
    // merged.
    pumpMessages (50);
    ASSERT_EQ (seen.size(), 4u);
    EXPECT_TRUE (onMessageThread);
    auto* drive = tree.getParameter ("drive");
    EXPECT_EQ (seen[0].first, "drive");
    EXPECT_NEAR (seen[0].second, drive->convertFrom0to1 (0.1f), 1.0e-4f) << "the real value";
    EXPECT_NEAR (seen[2].second, drive->convertFrom0to1 (0.3f), 1.0e-4f);
    EXPECT_EQ (seen[3].first, "glideTime");
}

TEST_F (ParameterWrites, APostedChangeDoesNothingOnceTheComponentOrTheListenerIsGone)
{
    int calls = 0;

    {
        auto owner = std::make_unique<juce::Component>();
        brennix::ui::PostedParameterListener listener (tree, *owner, { "drive" }, [&] (const juce::String&, float) { ++calls; });
        tree.getParameter ("drive")->setValueNotifyingHost (0.6f);
        // The owner is destroyed after the change is queued but before the queue runs.
        owner.reset(); // the component goes while the message is queued
        pumpMessages (30);
    }
    EXPECT_EQ (calls, 0);

    juce::Component owner;
    {
        brennix::ui::PostedParameterListener listener (tree, owner, { "drive" }, [&] (const juce::String&, float) { ++calls; });
        tree.getParameter ("drive")->setValueNotifyingHost (0.7f);
    } // the listener goes while the message is queued
    pumpMessages (30);
    EXPECT_EQ (calls, 0);

    // The listener from the block above has been destroyed, so this change must reach no callback.
    tree.getParameter ("drive")->setValueNotifyingHost (0.8f); // no listener left on the tree
    pumpMessages (30);
    EXPECT_EQ (calls, 0);
}
} // namespace
