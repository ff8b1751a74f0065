/*
 * Tests the status footer's macro knobs, its text formatting, its repaints, its page buttons and
 * its layout. FooterFixture sizes the footer to 1284 x 60 and records each onMacroGesture callback
 * into sent as a Sent triple. It drives the footer with synthetic mouse events through press, drag
 * and release. press stores downAt, so the later drags and the release report the same mouse-down
 * point. Sent compares values within 1e-6, and its stream operator lets gtest print mismatching
 * vectors.
 */
#include <gtest/gtest.h>

#include "HeaderFooterTestAids.h"

#include "editor/StatusFooter.h"
#include "uicore/ThemePalette.h"

using namespace brennix::test;
using brennix::ui::ThemePalette;
using brennix::ui::widgets::StatusFooter;
using Gesture = StatusFooter::MacroGesture;

namespace
{
struct Sent
{
    int slot;
    float value;
    Gesture gesture;

    bool operator== (const Sent& other) const
    {
        // The 1e-6 tolerance absorbs float rounding in the knob mapping; slot and gesture must
        // match exactly.
        return slot == other.slot && std::abs (value - other.value) < 1.0e-6f && gesture == other.gesture;
    }
};

// Prints a Sent as (slot, value, gesture number), so an EXPECT_EQ failure on a Sent or a vector of
// Sent stays readable.
std::ostream& operator<< (std::ostream& os, const Sent& s)
{
    return os << "(" << s.slot << ", " << s.value << ", " << (int) s.gesture << ")";
}

struct FooterFixture : ::testing::Test
{
    BrennixAudioProcessor processor;
    StatusFooter footer { processor.getParameterTree() };
    std::vector<Sent> sent;

    FooterFixture()
    {
        footer.setBounds (0, 0, 1284, 60);
        footer.setVisible (true);
        footer.onMacroGesture = [this] (int slot, float value, Gesture gesture) { sent.push_back ({ slot, value, gesture }); };
    }

    // Kept from the last press so that each drag and the release carry the same mouse-down
    // position, as a real gesture would.
    juce::Point<float> downAt;

    void press (float x, float y = 30.0f)
    {
        downAt = { x, y };
        footer.mouseDown (mouseEventFor (footer, downAt, leftButton(), downAt));
    }

    void drag (float x, float y = 30.0f)
    {
        footer.mouseDrag (mouseEventFor (footer, { x, y }, leftButton(), downAt, 1, true));
    }

    void release (float x, float y = 30.0f)
    {
        // The release passes no buttons, as a real mouse-up does, while the drags hold the left
        // button.
        footer.mouseUp (mouseEventFor (footer, { x, y }, {}, downAt));
    }
};
} // namespace

TEST_F (FooterFixture, MacroFollowsThePointerAcrossTheKnob)
{
    // Knob 0 spans x 324 to 367, 44 px wide. A press at its left edge sends Begin with 0, and
    // dragging 22 px right gives 22 / 44 = 0.5, so the value follows the pointer's position across
    // the knob.
    press (324.0f);
    drag (346.0f);
    release (346.0f);

    const std::vector<Sent> expected { { 0, 0.0f, Gesture::Begin }, { 0, 0.5f, Gesture::Drag }, { 0, 0.5f, Gesture::End } };
    EXPECT_EQ (sent, expected);
    EXPECT_FLOAT_EQ (footer.getMacroValue (0), 0.5f);
    // -1 means that no macro is active once the gesture has ended.
    EXPECT_EQ (footer.getActiveMacro(), -1);
}

TEST_F (FooterFixture, DragBeyondTheKnobClampsAndVerticalMovesChangeNothing)
{
    press (340.0f);
    // x 900 lies past the knob, so the value clamps to 1. A drag to x 346 at y -200 gives 0.5, the
    // same as at y 30, so only x counts. x 0 clamps to 0.
    drag (900.0f);
    drag (346.0f, -200.0f);
    drag (0.0f);
    release (0.0f);

    // Begin, three drags and End make five callbacks.
    ASSERT_EQ (sent.size(), 5u);
    EXPECT_FLOAT_EQ (sent[1].value, 1.0f);
    EXPECT_FLOAT_EQ (sent[2].value, 0.5f);
    EXPECT_FLOAT_EQ (sent[3].value, 0.0f);
    EXPECT_EQ (sent[4], (Sent { 0, 0.0f, Gesture::End }));
}

TEST_F (FooterFixture, KnobEdgesDecideTheHit)
{
    struct Case
    {
        float x, y;
        int slot;
    };

    // Knob 0 covers x 324 to 367 and y 8 to 51, and each later knob starts 52 px further on. So x
    // 368 falls in a gap, x 376 hits slot 1, and x 480 = 324 + 3 * 52 hits slot 3. A press outside
    // every knob must send nothing, even after a drag.
    const Case cases[] = {
        { 323.0f, 30.0f, -1 }, { 324.0f, 30.0f, 0 }, { 367.0f, 30.0f, 0 }, { 368.0f, 30.0f, -1 },
        { 376.0f, 30.0f, 1 },  { 480.0f, 30.0f, 3 }, { 340.0f, 7.0f, -1 },  { 340.0f, 8.0f, 0 },
        { 340.0f, 52.0f, -1 },
    };

    for (const auto& c : cases)
    {
        sent.clear();
        press (c.x, c.y);
        drag (c.x + 5.0f, c.y);
        release (c.x + 5.0f, c.y);

        if (c.slot < 0)
            EXPECT_TRUE (sent.empty()) << c.x << "," << c.y;
        else
        {
            ASSERT_EQ (sent.size(), 3u) << c.x << "," << c.y;
            EXPECT_EQ (sent[0].slot, c.slot) << c.x << "," << c.y;
            EXPECT_EQ (sent[0].gesture, Gesture::Begin);
            EXPECT_EQ (sent[2].gesture, Gesture::End);
        }
    }
}

TEST_F (FooterFixture, DragRepaintsOnlyTheKnob)
{
    press (340.0f);
    auto& log = logRepaints (footer);
    drag (350.0f);
    ASSERT_EQ (log.areas.size(), 1u);
    EXPECT_EQ (log.whole, 0);
    // Only the dragged knob's 44 x 44 rectangle is repainted, and never the whole footer.
    EXPECT_EQ (log.areas[0], juce::Rectangle<int> (324, 8, 44, 44));
    release (350.0f);
}

TEST (StatusFooterTexts, SampleRate)
{
    // Whole kHz values drop the decimal; the others show one decimal place.
    EXPECT_EQ (StatusFooter::formatSampleRate (44100.0), "44.1 kHz");
    EXPECT_EQ (StatusFooter::formatSampleRate (48000.0), "48 kHz");
    EXPECT_EQ (StatusFooter::formatSampleRate (96000.0), "96 kHz");
    EXPECT_EQ (StatusFooter::formatSampleRate (88200.0), "88.2 kHz");
}

TEST_F (FooterFixture, AudioLineColoursTheLoadFromTheUnroundedValue)
{
    struct Case
    {
        float load;
        const char* text;
        juce::Colour colour;
    };

    // The colour threshold is applied to the raw load. 69.96 shows as 70.0% but keeps the
    // secondary colour, while exactly 70 turns to the warning colour. 3.25 shows as 3.2%.
    const Case cases[] = {
        { 69.96f, "70.0%", ThemePalette::textSecondary },
        { 70.0f, "70.0%", ThemePalette::semanticWarn },
        { 3.25f, "3.2%", ThemePalette::textSecondary },
    };

    footer.setSampleRate (44100.0);

    for (const auto& c : cases)
    {
        footer.setCpuLoad (c.load);
        const auto line = footer.makeAudioLine();
        // Three coloured runs: the load, the separating dot in tertiary, and the sample rate in
        // secondary.
        ASSERT_EQ (line.getNumAttributes(), 3) << c.load;
        EXPECT_EQ (line.getText(), juce::String (c.text) + juce::String::fromUTF8 (" \xc2\xb7 44.1 kHz")) << c.load;
        EXPECT_EQ (line.getAttribute (0).colour, c.colour) << c.load;
        EXPECT_EQ (line.getAttribute (1).colour, ThemePalette::textTertiary);
        EXPECT_EQ (line.getAttribute (2).colour, ThemePalette::textSecondary);
    }
}

TEST_F (FooterFixture, SettersRepaintOnlyOnChange)
{
    footer.setVoiceText ("LEG / GLIDE 0 ms");
    footer.setCpuLoad (12.0f);
    footer.setSampleRate (44100.0);
    footer.setDirty (true);

    auto& log = logRepaints (footer);

    // Repeating the same values must not repaint. Only the switch to NaN and the return to 12
    // change anything, twice per tick over ten ticks.
    for (int tick = 0; tick < 10; ++tick)
    {
        footer.setVoiceText ("LEG / GLIDE 0 ms");
        footer.setCpuLoad (12.0f);
        footer.setSampleRate (44100.0);
        footer.setDirty (true);
        footer.setMatrixActive (false);
        footer.setCpuLoad (std::numeric_limits<float>::quiet_NaN());
        footer.setCpuLoad (12.0f);
    }

    // The NaN load reads as 0 and back: two changes per tick, nothing else.
    EXPECT_EQ (log.count(), 20);

    log.clear();
    // A new text repaints once; setting the same text again does not.
    footer.setVoiceText ("RETRIG / GLIDE 0 ms");
    footer.setVoiceText ("RETRIG / GLIDE 0 ms");
    EXPECT_EQ (log.count(), 1);
}

TEST_F (FooterFixture, PageButtonsToggleAndReport)
{
    int matrix = 0, perform = 0, fx = 0;
    footer.onToggleMatrix = [&] { ++matrix; };
    footer.onTogglePerform = [&] { ++perform; };
    footer.onToggleFx = [&] { ++fx; };

    footer.matrixButton.triggerClick();
    // triggerClick delivers the click asynchronously, so the message loop is pumped before the
    // counters are read.
    pumpMessages (20);
    EXPECT_EQ (matrix, 1);
    EXPECT_TRUE (footer.matrixButton.getToggleState());

    // setMatrixActive sets the toggle state from outside, without a click and without calling
    // onToggleMatrix.
    footer.setMatrixActive (false);
    EXPECT_FALSE (footer.matrixButton.getToggleState());

    footer.performButton.triggerClick();
    footer.fxButton.triggerClick();
    footer.macrosButton.triggerClick();
    pumpMessages (20);
    EXPECT_EQ (perform, 1);
    EXPECT_EQ (fx, 1);
    // The macros button has no callback here; only its toggle state is checked.
    EXPECT_TRUE (footer.macrosButton.getToggleState());
}

TEST_F (FooterFixture, Layout)
{
    // Buttons are 96 x 44 at y 8 with 8 px gaps. The four 44 px macro knobs sit between FX and
    // MACROS at 324 + 52 * slot.
    EXPECT_EQ (footer.matrixButton.getBounds(), juce::Rectangle<int> (0, 8, 96, 44));
    EXPECT_EQ (footer.performButton.getBounds(), juce::Rectangle<int> (104, 8, 96, 44));
    EXPECT_EQ (footer.fxButton.getBounds(), juce::Rectangle<int> (208, 8, 96, 44));
    EXPECT_EQ (footer.macrosButton.getBounds(), juce::Rectangle<int> (648, 8, 96, 44));

    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ (footer.getMacroKnobBounds (slot), juce::Rectangle<int> (324 + 52 * slot, 8, 44, 44));
}
