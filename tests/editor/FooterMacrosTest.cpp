/*
 * Tests the footer's time texts and MacroGestureWriter, which turns one macro position into values
 * for two parameters. Each gesture test builds a fresh processor and a GestureLog that counts
 * begins and ends per parameter, then drives the writer with Begin, Drag and End calls. The checks
 * pin the mapping, require exactly one begin and one end per parameter however the calls arrive,
 * and cover ignored or clamped input and undo of a whole gesture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "HeaderFooterTestAids.h"

#include "editor/FooterMacros.h"
#include "processor/BrennixAudioProcessor.h"

using brennix::ui::MacroGesture;
using brennix::ui::MacroGestureWriter;

namespace
{
// One row of a time-text table; its name is printed when the row fails.
struct TimeCase
{
    const char* name;
    float seconds;
    const char* expected;
};
} // namespace

TEST (FooterMacros, GlideTextsFollowTheWidenedFloat)
{
    // 0.0125f is a little above 0.0125 once widened, so it reads 13 ms, not 12.
    const TimeCase cases[] = {
        { "zero", 0.0f, "0 ms" },
        { "below one millisecond", 0.0004f, "0 ms" },
        { "half millisecond above the cut", 0.0125f, "13 ms" },
        { "just under a second reads as a second", 0.9996f, "1.0 s" },
        { "seconds with one decimal", 1.5f, "1.5 s" },
        { "whole seconds keep the decimal", 2.0f, "2.0 s" },
        { "not a number reads as nothing", std::numeric_limits<float>::quiet_NaN(), "0 ms" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (brennix::ui::formatFooterGlideTime (c.seconds), juce::String (c.expected)) << c.name;
}

TEST (FooterMacros, TimeValueTexts)
{
    using brennix::ui::formatTimeValue;
    // Below one second the text is whole milliseconds, and from one second up it is seconds with
    // the given number of decimals: 0.25 reads 250ms, 1.5 reads 1.5s.
    EXPECT_EQ (formatTimeValue (0.25, 1, false, std::nullopt), "250ms");
    EXPECT_EQ (formatTimeValue (1.5, 1, false, std::nullopt), "1.5s");
    // The float just under 1 reads as 1.0s, not as milliseconds.
    EXPECT_EQ (formatTimeValue ((double) std::nextafter (1.0f, 0.0f), 1, false, std::nullopt), "1.0s");
    // With the third argument true a space comes before the unit, and two decimals give 3.00.
    EXPECT_EQ (formatTimeValue (3.0, 2, true, std::nullopt), "3.00 s");
    EXPECT_EQ (formatTimeValue (0.0004, 1, true, std::nullopt), "0 ms");
    // 0.6 ms rounds up to 1 ms, while the 0.4 ms above rounds down to 0.
    EXPECT_EQ (formatTimeValue (0.0006, 1, true, std::nullopt), "1 ms");
    // With 0.001 as the last argument, the same 0.6 ms reads 0 ms.
    EXPECT_EQ (formatTimeValue (0.0006, 1, true, 0.001), "0 ms");
    EXPECT_EQ (brennix::ui::unitSuffix (true, "ms"), " ms");
    EXPECT_EQ (brennix::ui::unitSuffix (false, "s"), "s");
}

TEST (FooterMacros, EachMacroMovesItsTwoParametersInOneGestureEach)
{
    struct Case
    {
        int macro;
        float value;
        const char* first;
        float firstValue;
        const char* second;
        float secondValue;
    };

    // Macro 3 is checked at both 1.0 and 0.0 to pin both ends of its range.
    const Case cases[] = {
        { 0, 1.0f, "drive", 20.0f, "feedbackAmount", 0.28f },
        { 1, 0.5f, "lfo1Depth", 0.5f, "reeseSpread", 0.4f },
        { 2, 0.5f, "subLevel", -45.0f, "monoLowFreq", 140.0f },
        { 3, 1.0f, "noiseLevel", -48.0f, "phaseStereo", 1.0f },
        { 3, 0.0f, "noiseLevel", -90.0f, "phaseStereo", 0.0f },
    };

    for (const auto& c : cases)
    {
        BrennixAudioProcessor processor;
        brennix::test::GestureLog log (processor);
        auto& state = processor.getParameterTree();

        MacroGestureWriter writer;
        writer.apply (state, c.macro, 0.0f, MacroGesture::Begin);
        EXPECT_EQ (writer.getMacroInDrag(), c.macro);
        // A drag halfway adds no gesture of its own; the counts below stay at one each.
        writer.apply (state, c.macro, c.value * 0.5f, MacroGesture::Drag);
        writer.apply (state, c.macro, c.value, MacroGesture::End);
        // -1 means no macro is held after End.
        EXPECT_EQ (writer.getMacroInDrag(), -1);

        const auto context = "macro " + std::to_string (c.macro);
        EXPECT_NEAR (brennix::test::getParameter (state, c.first), c.firstValue, 0.01f) << context;
        EXPECT_NEAR (brennix::test::getParameter (state, c.second), c.secondValue, 0.01f) << context;

        for (auto* id : { c.first, c.second })
        {
            EXPECT_EQ (log.beginsOf (state, id), 1) << context << " " << id;
            EXPECT_EQ (log.endsOf (state, id), 1) << context << " " << id;
        }

        // Exactly two in all, so no other parameter is touched.
        EXPECT_EQ (log.totalBegins(), 2) << context;
        EXPECT_EQ (log.totalEnds(), 2) << context;
    }
}

TEST (FooterMacros, OutOfRangeMacroChangesNothing)
{
    BrennixAudioProcessor processor;
    brennix::test::GestureLog log (processor);
    auto& state = processor.getParameterTree();
    const auto before = brennix::test::plainValues (processor);

    MacroGestureWriter writer;
    // Below zero and from 4 up, every kind of call is ignored.
    for (auto macro : { -1, 4, 100 })
        for (auto gesture : { MacroGesture::Begin, MacroGesture::Drag, MacroGesture::End })
            brennix::ui::applyMacroGesture (state, writer, macro, 0.7f, gesture);

    EXPECT_EQ (brennix::test::plainValues (processor), before);
    EXPECT_EQ (log.totalBegins(), 0);
    EXPECT_EQ (log.totalEnds(), 0);
}

TEST (FooterMacros, DragOrReleaseWithoutPressWritesOneWholeGesture)
{
    // The host must never see an end without a begin, nor a gesture left open.
    for (auto gesture : { MacroGesture::Drag, MacroGesture::End })
    {
        BrennixAudioProcessor processor;
        brennix::test::GestureLog log (processor);
        auto& state = processor.getParameterTree();
        MacroGestureWriter writer;

        // A lone Drag or End still opens and closes both parameters' gestures around the write.
        writer.apply (state, 2, 0.5f, gesture);

        EXPECT_NEAR (brennix::test::getParameter (state, "subLevel"), -45.0f, 0.01f);
        EXPECT_NEAR (brennix::test::getParameter (state, "monoLowFreq"), 140.0f, 0.05f);
        EXPECT_EQ (log.totalBegins(), 2);
        EXPECT_EQ (log.totalEnds(), 2);
        EXPECT_EQ (writer.getMacroInDrag(), -1);
    }
}

TEST (FooterMacros, AGestureLeftOpenEndsWithTheWriterOrTheNextPress)
{
    BrennixAudioProcessor processor;
    brennix::test::GestureLog log (processor);
    auto& state = processor.getParameterTree();

    {
        MacroGestureWriter writer;
        writer.apply (state, 0, 0.3f, MacroGesture::Begin);
        // Pressing macro 1 while macro 0 is held closes drive's gesture first.
        writer.apply (state, 1, 0.3f, MacroGesture::Begin);
        EXPECT_EQ (log.endsOf (state, "drive"), 1) << "a new press ends the previous macro's gestures";
        EXPECT_EQ (log.endsOf (state, "lfo1Depth"), 0);
    }

    // The writer's destruction closed macro 1's two gestures: 2 + 2 begins and 2 + 2 ends.
    EXPECT_EQ (log.totalBegins(), 4);
    EXPECT_EQ (log.totalEnds(), 4);
}

TEST (FooterMacros, ValuesOutsideTheKnobRangeAreClamped)
{
    BrennixAudioProcessor processor;
    auto& state = processor.getParameterTree();

    MacroGestureWriter writer;
    // 7.0 is clamped to 1, the top, where drive reads 20 as in the table above.
    writer.apply (state, 0, 7.0f, MacroGesture::Begin);
    EXPECT_NEAR (brennix::test::getParameter (state, "drive"), 20.0f, 0.01f);

    // Not-a-number counts as 0, the bottom, where drive reads 0.
    writer.apply (state, 0, std::numeric_limits<float>::quiet_NaN(), MacroGesture::End);
    EXPECT_NEAR (brennix::test::getParameter (state, "drive"), 0.0f, 0.01f);
}

TEST (FooterMacros, AMacroGestureIsItsOwnUndoStep)
{
    BrennixAudioProcessor processor;
    auto& state = processor.getParameterTree();
    auto& undo = processor.getUndoManager();

    // An earlier edit, flushed into the tree as its own transaction.
    undo.beginNewTransaction();
    brennix::test::setParameter (state, "drive", 5.0f);
    // Pushes the pending change into the tree so it forms its own transaction before the macro
    // begins.
    brennix::test::flushParameterTree (state);

    MacroGestureWriter writer;
    writer.apply (state, 2, 0.5f, MacroGesture::Begin);
    writer.apply (state, 2, 0.5f, MacroGesture::End);
    brennix::test::flushParameterTree (state);

    // One undo must revert the macro's whole gesture and nothing earlier.
    ASSERT_TRUE (undo.undo());
    brennix::test::flushParameterTree (state);

    // subLevel goes back to -90, while drive keeps the 5 from the earlier transaction.
    EXPECT_NEAR (brennix::test::getParameter (state, "subLevel"), -90.0f, 0.01f);
    EXPECT_NEAR (brennix::test::getParameter (state, "drive"), 5.0f, 0.01f);
}
