/*
 * Tests the play overlay against a real prepared processor, with a recording sink between the
 * overlay and the processor's event queue and a clock that the test moves by hand. Each push the
 * overlay makes passes through the sink, which forwards it, records it as text and marks it when
 * the queue refused it. Tests drive the overlay by clicking its tabs, driving the mouse over its
 * keyboard or calling tick() at chosen clock times. They then compare the recorded text, the
 * overlay's state and, after a processed block, the engine's note calls. The last test puts the
 * overlay inside a full editor and checks that clicks on its empty areas never reach the controls
 * below.
 */
#include <gtest/gtest.h>

#include "editor/EditorTestAids.h"
#include "uicore/ThemePalette.h"
#include "panels/PlayOverlay.h"
#include "support/ComponentTestAids.h"
#include "support/EngineRecorder.h"
#include "support/MouseDriver.h"
#include "support/PreparedProcessor.h"
#include "support/ParameterRig.h"

#include <functional>
#include <memory>
#include <vector>

namespace
{
using brennix::test::EngineCall;
using brennix::test::EngineRecorder;
using brennix::ui::widgets::PlayOverlay;
using Step = lustav::widgets::StepPhraseGrid::Step;
using Events = std::vector<std::string>;

// Forwards every push to the processor and writes it down as text, with whether the
// queue took it.
struct RecordingSink : PerformanceEventSink
{
    // Keeps a reference only, so the target must outlive the sink; in the fixture the processor is
    // declared before the sink and is destroyed after it.
    explicit RecordingSink (PerformanceEventSink& t) : target (t) {}

    bool pushNoteOn (int note, float velocity) override
    {
        // Both arguments are evaluated before note_ runs, so the push has already reached the
        // target when onPush fires. The velocity is written with three decimals, so 0.72 × 0.85
        // shows as "on 36 0.612".
        return note_ ("on " + std::to_string (note) + " " + juce::String (velocity, 3).toStdString(),
                      target.pushNoteOn (note, velocity));
    }
    bool pushNoteOff (int note) override { return note_ ("off " + std::to_string (note), target.pushNoteOff (note)); }
    bool pushPitchBend (float v) override { return note_ ("bend " + juce::String (v, 2).toStdString(), target.pushPitchBend (v)); }
    bool pushModWheel (float v) override { return note_ ("mod " + juce::String (v, 2).toStdString(), target.pushModWheel (v)); }
    bool pushPressure (float v) override { return note_ ("press " + juce::String (v, 2).toStdString(), target.pushPressure (v)); }
    bool pushAllNotesOff() override { return note_ ("all off", target.pushAllNotesOff()); }
    int getFreeEventSlots() const override { return target.getFreeEventSlots(); }

    // onPush runs before the event is written down. A refused push is still recorded, with "
    // (dropped)" appended, so tests can see both what was tried and what the queue took.
    bool note_ (std::string text, bool accepted)
    {
        if (onPush)
            onPush();
        events.push_back (accepted ? text : text + " (dropped)");
        return accepted;
    }

    // Clearing after the move leaves a known empty list, so each take returns only the events
    // pushed since the previous one.
    Events take()
    {
        auto result = std::move (events);
        events.clear();
        return result;
    }

    PerformanceEventSink& target;
    Events events;
    std::function<void()> onPush;
};

// The real processor, prepared, with a recorder on its engine; the overlay on it at the
// editor's size, with a clock the test moves by hand.
struct Overlay : ::testing::Test
{
    brennix::test::PreparedProcessor p;
    EngineRecorder engine { p.processor };
    RecordingSink sink { p.processor };
    // The overlay's clock lambda reads this field, so the overlay sees whatever time the test last
    // set.
    double nowMs = 1000.0;
    std::unique_ptr<PlayOverlay> overlay;

    void SetUp() override
    {
        // The theme and palette are set before the overlay is built, so layout and snapshot tests
        // paint with the default built-in theme.
        brennix::ui::applyBuiltinTheme (brennix::ui::defaultBuiltinTheme());
        brennix::ui::syncKitPalette();
        overlay = std::make_unique<PlayOverlay> (p.processor, sink, [this] { return nowMs; });
        // This is the size whose child bounds LayoutAtTheEditorsSize checks.
        overlay->setSize (1284, 636);
        overlay->setVisible (true);
    }

    // Destroys the overlay first, while the sink and processor it pushes to on destruction are
    // still alive.
    void TearDown() override { overlay.reset(); }

    PlayOverlay& o() { return *overlay; }

    static void click (juce::Component& c) { brennix::test::click (c, c.getLocalBounds().getCentre().toFloat()); }

    // A tick at this clock time.
    void tickAt (double ms)
    {
        // The clock is set before the tick because tick() reads the time through the lambda.
        nowMs = ms;
        o().tick();
    }

    void setSteps (std::initializer_list<Step> steps)
    {
        // Steps are written from index 0 onwards; the grid's later steps keep what they held.
        int i = 0;
        for (const auto& s : steps)
            o().getGrid().setStep (i++, s);
    }

    // Where a key of the on-screen keyboard is, low on the key (so white keys are hit
    // below the black ones).
    juce::Point<float> keyPoint (int note)
    {
        auto& kb = o().getKeyboard();
        // Black and white keys have separate bounds, so the key kind picks which rectangle to aim
        // at.
        const auto r = lustav::widgets::PianoKeyboard::isBlackKey (note) ? kb.blackKeyBounds (note) : kb.whiteKeyBounds (note);
        // The point sits 4 px above the key's bottom edge, which keeps it inside the key and below
        // any black key.
        return { r.getCentreX(), r.getBottom() - 4.0f };
    }

    void pressKey (int note)
    {
        // The driver starts at no particular point; only the press at the key matters here.
        brennix::test::MouseDriver m { o().getKeyboard(), {} };
        const auto at = keyPoint (note);
        m.down (at.x, at.y);
    }

    // The note-on a press of pressKey sends at the current VEL.
    std::string keyOn (int note)
    {
        // Repeats the overlay's rule: key velocity at that height times VEL, clamped to 0.05–1.
        // With VEL at 0 the result is 0.05, never silence.
        const auto v = juce::jlimit (0.05f, 1.0f, o().getKeyboard().velocityForY (keyPoint (note).y) * o().getVelSlider().getValue());
        return "on " + std::to_string (note) + " " + juce::String (v, 3).toStdString();
    }

    void releaseKey (int note)
    {
        // The driver starts at the key, so the release happens where the press was.
        brennix::test::MouseDriver m { o().getKeyboard(), keyPoint (note) };
        m.up (keyPoint (note).x, keyPoint (note).y);
    }

    // Tempo is set through the lfoSyncBpm parameter. At its default, the tests below count 125 ms
    // per step, which is a quarter of a 500 ms beat at 120 bpm.
    void setTempo (float bpm) { brennix::test::setParameter (p.processor, "lfoSyncBpm", bpm); }
};

// These are MIDI note numbers; 36 is also the on-screen keyboard's lowest key.
constexpr int C = 36, D = 38, E = 40, G = 43;

// The fields are pitch, tie flag, accent and step velocity. The 0.72 is never read, as the
// velocity test shows.
Step note (int n, bool accent = false) { return { n, false, accent, 0.72f }; }
Step tie (int n) { return { n, true, false, 0.72f }; }
// A default Step is a rest; a cleared grid step compares equal to it.
Step rest() { return {}; }

//==============================================================================
TEST_F (Overlay, APhraseAt120BpmPlaysExactlyItsEventsOnTheirTicks)
{
    setSteps ({ note (C), tie (D), rest(), note (C), note (C) });
    click (o().getPlayTab());
    EXPECT_TRUE (o().isPlaying());
    // PLAY only arms the sequencer; the first note-on comes from the next tick.
    EXPECT_TRUE (sink.take().empty()) << "starting plays nothing until the next tick";

    struct Tick { double at; int step; Events events; };
    // 0.612 is 0.72 × 0.85, the plain-step factor times the default VEL. After the late tick at
    // 1290, the next step falls due at 1290 + 125 = 1415. The timing restarts from the tick that
    // fired rather than keeping the 1375 grid.
    const Tick ticks[] = {
        { 1000.0, 0, { "on 36 0.612" } },
        { 1124.9, 0, {} },                   // not yet due
        { 1125.0, 1, {} },                   // the tie keeps C, whatever its own pitch
        { 1290.0, 2, { "off 36" } },         // a late tick: the rest ends C
        { 1414.9, 2, {} },                   // due 125 ms after that tick, not after 1375
        { 1415.0, 3, { "on 36 0.612" } },
        { 1540.0, 4, { "off 36", "on 36 0.612" } }, // a repeated note without a tie restarts
    };

    for (const auto& t : ticks)
    {
        tickAt (t.at);
        EXPECT_EQ (sink.take(), t.events) << "tick at " << t.at;
        EXPECT_EQ (o().getCurrentStep(), t.step) << "tick at " << t.at;
        EXPECT_EQ (o().getGrid().getPlayheadStep(), t.step) << "tick at " << t.at;
    }

    // A tick that comes late does not fire the missed steps in a burst.
    tickAt (3000.0);
    EXPECT_EQ (o().getCurrentStep(), 5);
    EXPECT_EQ (sink.take(), Events { "off 36" }) << "step 5 is a rest";
    // Ticking again at the same time does nothing, because the next step is not yet due.
    tickAt (3000.0);
    EXPECT_EQ (o().getCurrentStep(), 5);

    // Stopping sets both the overlay's step and the grid's playhead to -1, meaning no step.
    click (o().getPlayTab());
    EXPECT_FALSE (o().isPlaying());
    EXPECT_EQ (o().getGrid().getPlayheadStep(), -1);
    EXPECT_EQ (o().getCurrentStep(), -1);
    EXPECT_TRUE (sink.take().empty()) << "the rest had ended the note already";
}

TEST_F (Overlay, StepVelocityComesFromAccentAndVelClampedAndNeverFromTheStep)
{
    struct Case { const char* name; bool accent; float vel; const char* expected; };
    // The plain factor is 0.72 and the accent factor is 1.0, both times VEL. For example, 1.0 ×
    // 0.85 = 0.850. At VEL 0, both clamp up to 0.05.
    const Case cases[] = {
        { "plain at 0.85", false, 0.85f, "on 36 0.612" },
        { "accent at 0.85", true, 0.85f, "on 36 0.850" },
        { "plain at full", false, 1.0f, "on 36 0.720" },
        { "accent at full", true, 1.0f, "on 36 1.000" },
        { "plain at zero", false, 0.0f, "on 36 0.050" },
        { "accent at zero", true, 0.0f, "on 36 0.050" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The value is set with notification, so any reaction from the overlay would show up as a
        // push.
        o().getVelSlider().setValue (c.vel, true);
        EXPECT_TRUE (sink.take().empty()) << "VEL sends nothing";

        // The step's own velocity (dragged in the grid) is not read.
        o().getGrid().setStep (0, { C, false, c.accent, 0.1f });
        // Start, one tick at the current time, then stop: this yields exactly the note-on and the
        // note-off from stopping.
        o().setPlaying (true);
        tickAt (nowMs);
        o().setPlaying (false);
        const auto events = sink.take();
        ASSERT_EQ (events.size(), 2u);
        EXPECT_EQ (events[0], c.expected);
    }
}

TEST_F (Overlay, OnScreenKeysPlayAtKeyVelocityTimesVelClamped)
{
    struct Case { const char* name; float vel; float y; };
    // The y values are heights inside a 64 px tall key, so 1 and 62 test the two ends of
    // velocityForY.
    const Case cases[] = { { "top of the key", 0.85f, 1.0f }, { "bottom", 0.85f, 62.0f }, { "VEL zero", 0.0f, 30.0f } };
    auto& kb = o().getKeyboard();
    brennix::test::MouseDriver m { kb, {} };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        o().getVelSlider().setValue (c.vel, false);
        const auto x = kb.whiteKeyBounds (E).getCentreX();
        m.down (x, c.y);
        m.up (x, c.y);
        // Computed the same way as keyOn, so the expectation follows the keyboard's own mapping.
        const auto expected = juce::jlimit (0.05f, 1.0f, kb.velocityForY (c.y) * c.vel);
        EXPECT_EQ (sink.take(), (Events { "on 40 " + juce::String (expected, 3).toStdString(), "off 40" }));
        // With HOLD off, releasing the key lets it go at once.
        EXPECT_FALSE (kb.isKeyHeld (E));
    }
}

TEST_F (Overlay, HoldKeepsReleasedKeysSoundingAndHighlightedAndOffReleasesEachHeldKey)
{
    auto& kb = o().getKeyboard();
    click (o().getHoldTab());
    EXPECT_TRUE (o().isHolding());

    for (int n : { G, C, E })
    {
        // Keys are pressed out of order (G, C, E) to show that turning HOLD off releases them in
        // ascending order anyway.
        pressKey (n);
        releaseKey (n);
    }
    auto events = sink.take();
    ASSERT_EQ (events.size(), 3u) << "note-ons only";
    for (int n : { C, E, G })
    {
        EXPECT_TRUE (kb.isKeyHeld (n)) << n;
        EXPECT_TRUE (kb.isKeyHighlighted (n)) << n;
        EXPECT_TRUE (o().isKeyHeldByUser (n)) << n;
    }

    click (o().getHoldTab());
    EXPECT_FALSE (o().isHolding());
    // The note-offs come in ascending note order, one per held key, whatever the press order was.
    EXPECT_EQ (sink.take(), (Events { "off 36", "off 40", "off 43" })) << "ascending, one per held key";
    for (int n : { C, E, G })
    {
        EXPECT_FALSE (kb.isKeyHeld (n)) << n;
        EXPECT_FALSE (kb.isKeyHighlighted (n)) << n;
        EXPECT_FALSE (o().isKeyHeldByUser (n)) << n;
    }
}

TEST_F (Overlay, ShorteningTheLoopBelowTheLastStepMakesStepZeroNext)
{
    // All 32 steps hold notes, so every due tick starts a note and the step count is easy to
    // follow.
    for (int i = 0; i < 32; ++i)
        o().getGrid().setStep (i, note (C + (i % 12)));

    o().setPlaying (true);
    // Ticks at 1000, 1125, … 3500 advance through steps 0 to 20.
    for (int i = 0; i <= 20; ++i)
        tickAt (1000.0 + 125.0 * i);
    ASSERT_EQ (o().getCurrentStep(), 20);

    // Tab 0 is one beat, which is 4 steps; the running step 20 now lies beyond the loop.
    click (o().getLengthTab (0));
    EXPECT_EQ (o().getLoopBeats(), 1);
    EXPECT_EQ (o().getGrid().getStepCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (o().getLengthTab (i).getToggleState(), i == 0) << i;

    // The next due step wraps to 0 rather than continuing to 21.
    tickAt (1000.0 + 125.0 * 21);
    EXPECT_EQ (o().getCurrentStep(), 0);
    EXPECT_EQ (o().getGrid().getPlayheadStep(), 0);

    // Clicking the length that is on keeps it on; an odd value falls back to 8 beats.
    click (o().getLengthTab (0));
    EXPECT_TRUE (o().getLengthTab (0).getToggleState());
    // 3 is not one of the tab lengths, so the overlay uses 8 beats, which is tab 3.
    o().setLoopLengthBeats (3);
    EXPECT_EQ (o().getLoopBeats(), 8);
    EXPECT_TRUE (o().getLengthTab (3).getToggleState());
}

TEST_F (Overlay, ClearWhilePlayingEndsTheNoteAtTheNextDueStepAndPlaysOn)
{
    // The ties keep one C sounding across four steps, so only the cleared grid can end it.
    setSteps ({ note (C), tie (C), tie (C), tie (C) });
    o().setPlaying (true);
    tickAt (1000.0);
    EXPECT_EQ (sink.take(), Events { "on 36 0.612" });

    click (o().getClearTab());
    // CLEAR acts as a one-shot and never stays lit.
    EXPECT_FALSE (o().getClearTab().getToggleState());
    EXPECT_EQ (o().getGrid().getStep (0), Step {});
    tickAt (1100.0);
    EXPECT_TRUE (sink.take().empty()) << "nothing before the step is due";
    // At the next due step the now-empty step ends C; playing carries on to step 1.
    tickAt (1125.0);
    EXPECT_EQ (sink.take(), Events { "off 36" });
    EXPECT_TRUE (o().isPlaying());
    EXPECT_EQ (o().getCurrentStep(), 1);
}

TEST_F (Overlay, HidingKeepsTheSequencerAndReturnsBendAndPressureToZero)
{
    setSteps ({ note (C), note (D) });
    o().setPlaying (true);
    tickAt (1000.0);
    o().getBendWheel().setValue (0.5f, true);
    o().getPressPad().setValue (0.25f, true);
    o().getModSlider().setValue (0.5f, true);
    click (o().getHoldTab());
    pressKey (G);
    releaseKey (G);
    // MOD is recorded between bend and the key because each control pushes when its value is set.
    EXPECT_EQ (sink.take(), (Events { "on 36 0.612", "bend 0.50", "press 0.25", "mod 0.50", keyOn (G) }));

    o().setVisible (false);
    // Hiding releases the HOLD keys and zeroes bend and pressure. MOD and the sequencer's C stay
    // as they are.
    EXPECT_EQ (sink.take(), (Events { "off 43", "bend 0.00", "press 0.00" }));
    EXPECT_EQ (o().getBendWheel().getValue(), 0.0f);
    EXPECT_EQ (o().getPressPad().getValue(), 0.0f);
    EXPECT_EQ (o().getModSlider().getValue(), 0.5f);
    EXPECT_TRUE (o().isTimerRunning());
    EXPECT_TRUE (o().isPlaying());
    EXPECT_EQ (o().getSequencerNote(), C);
    EXPECT_TRUE (o().getKeyboard().isKeyHeld (C)) << "the sequencer's note still shows";

    // The timer keeps running while hidden, so the phrase advances to D.
    tickAt (1125.0);
    EXPECT_EQ (sink.take(), (Events { "off 36", "on 38 0.612" })) << "the phrase plays on while hidden";

    o().setVisible (true);
    EXPECT_TRUE (sink.take().empty()) << "showing sends nothing";
}

// The order the panic and the destructor share: the sequencer's note, the held keys,
// all notes off, then bend and pressure back to zero.
const Events panicEvents { "off 36", "off 40", "off 43", "all off", "bend 0.00", "press 0.00" };

// The sequencer playing C while E and G are held by the HOLD tab: the state both tear
// downs start from.
void playAndHoldTwoKeys (Overlay& t)
{
    // C sounds from the one-step phrase. HOLD is then turned on, so E and G stay held after
    // release, giving three sounding notes.
    t.setSteps ({ note (C) });
    t.o().setPlaying (true);
    t.tickAt (1000.0);
    t.click (t.o().getHoldTab());
    t.pressKey (E);
    t.releaseKey (E);
    t.pressKey (G);
    t.releaseKey (G);
}

TEST_F (Overlay, PanicStopsPlaysOffEveryNoteAndResetsInOrder)
{
    playAndHoldTwoKeys (*this);
    o().getBendWheel().setValue (-0.5f, true);
    o().getModSlider().setValue (0.4f, true);
    // Discards the setup events so that only the panic's output is compared.
    sink.take();

    click (o().getPanicTab());
    EXPECT_EQ (sink.take(), panicEvents);
    EXPECT_FALSE (o().getPanicTab().getToggleState());
    EXPECT_FALSE (o().isPlaying());
    EXPECT_FALSE (o().getPlayTab().getToggleState());
    EXPECT_EQ (o().getBendWheel().getValue(), 0.0f);
    EXPECT_EQ (o().getModSlider().getValue(), 0.4f);
    // VEL is still at its default, 0.85; panic leaves VEL and MOD alone.
    EXPECT_EQ (o().getVelSlider().getValue(), 0.85f);
    for (int n : { C, E, G })
        EXPECT_FALSE (o().getKeyboard().isKeyHeld (n)) << n;
}

TEST_F (Overlay, TheDestructorStopsTheTimerThenSendsThePanicInOrder)
{
    playAndHoldTwoKeys (*this);
    sink.take();

    // The pointer to the timer is taken before the reset, so onPush can record the timer's state
    // at each push the destructor makes.
    juce::Timer* timer = overlay.get();
    std::vector<bool> timerRunning;
    sink.onPush = [&] { timerRunning.push_back (timer->isTimerRunning()); };
    overlay.reset();
    sink.onPush = nullptr;

    EXPECT_EQ (sink.take(), panicEvents);
    ASSERT_EQ (timerRunning.size(), panicEvents.size());
    for (auto running : timerRunning)
        EXPECT_FALSE (running) << "the timer must be stopped before the first event";

    // Processing a block delivers the queued events to the engine recorder.
    p.block();
    EXPECT_EQ (engine.noteCalls().back(), EngineCall::off());
    EXPECT_EQ (p.processor.getEngine().pitchBendSemitones, 0.0f);
}

TEST_F (Overlay, SpaceTogglesPlayAndOtherKeysPassOn)
{
    setSteps ({ note (C) });
    // Returns true because Space is used here to toggle play.
    EXPECT_TRUE (o().keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (o().isPlaying());
    EXPECT_TRUE (o().getPlayTab().getToggleState());
    tickAt (1000.0);

    EXPECT_TRUE (o().keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (o().isPlaying());
    EXPECT_FALSE (o().getPlayTab().getToggleState());
    EXPECT_EQ (sink.take(), (Events { "on 36 0.612", "off 36" }));

    // Unhandled keys return false, so they go on to the parent.
    EXPECT_FALSE (o().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "Escape belongs to the editor";
    EXPECT_FALSE (o().keyPressed (juce::KeyPress ('a')));
}

TEST_F (Overlay, EditModeTabsAreOneAtATimeAndSetTheGridMode)
{
    // 0 comes twice to show that clicking the active mode tab keeps it the only one on.
    for (int mode : { 1, 2, 3, 0, 0 })
    {
        click (o().getEditTab (mode));
        EXPECT_EQ (o().getGrid().getEditMode(), mode);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (o().getEditTab (i).getToggleState(), i == mode) << "mode " << mode << " tab " << i;
    }
}

//==============================================================================
// The user and the sequencer meet in the processor's held-note stack, which holds a
// note once: neither side may end a note the other still holds.
TEST_F (Overlay, TheSequencerEndingTheNoteTheUserHoldsLeavesItSounding)
{
    setSteps ({ note (C), rest() });
    pressKey (C);
    // Each block moves queued events into the engine, so each step is seen in order.
    p.block();
    o().setPlaying (true);
    tickAt (1000.0);
    p.block();
    tickAt (1125.0); // the rest: the sequencer's C ends, but the user still holds C
    p.block();

    // The last engine call is still a note-on for C, so the rest's note-off did not silence the
    // user's key.
    EXPECT_EQ (engine.noteCalls().back().kind, EngineCall::noteOn);
    EXPECT_EQ (engine.noteCalls().back().start, C);
    EXPECT_EQ (p.processor.getEngine().currentNote, C);
    EXPECT_TRUE (o().getKeyboard().isKeyHeld (C));

    releaseKey (C);
    p.block();
    EXPECT_EQ (engine.noteCalls().back(), EngineCall::off()) << "the user's release ends it";
    EXPECT_FALSE (o().getKeyboard().isKeyHeld (C));
}

TEST_F (Overlay, TheUserReleasingTheSequencersNoteLeavesItSoundingUntilItsStepEnds)
{
    // The tie keeps the sequencer's C through step 1, and only the rest at step 2 ends it.
    setSteps ({ note (C), tie (C), rest() });
    o().setPlaying (true);
    tickAt (1000.0);
    p.block();
    pressKey (C);
    releaseKey (C);
    p.block();

    EXPECT_EQ (engine.noteCalls().back().kind, EngineCall::noteOn);
    EXPECT_EQ (p.processor.getEngine().currentNote, C);
    EXPECT_TRUE (o().getKeyboard().isKeyHeld (C)) << "the key shows the sequencer's note";

    tickAt (1125.0); // the tie goes on sounding
    p.block();
    EXPECT_EQ (engine.noteCalls().back().kind, EngineCall::noteOn);

    tickAt (1250.0); // the rest ends it
    p.block();
    EXPECT_EQ (engine.noteCalls().back(), EngineCall::off());
    EXPECT_FALSE (o().getKeyboard().isKeyHeld (C));
}

//==============================================================================
TEST_F (Overlay, TenSecondsWithoutABlockNeverDropANoteOff)
{
    // At 240 bpm a step every other tick, each ending one note and starting the next:
    // far more events than the queue holds.
    setTempo (240.0f);
    for (int i = 0; i < 32; ++i)
        o().getGrid().setStep (i, note (i % 2 == 0 ? C : E));
    o().setPlaying (true);
    for (int t = 0; t < 300; ++t)
        tickAt (1000.0 + t * 1000.0 / 30.0);
    o().getModSlider().setValue (0.3f, true); // held back, not squeezed in
    o().setPlaying (false);

    const auto events = sink.take();
    int ons = 0, offs = 0;
    for (const auto& e : events)
    {
        // No push is ever refused: the overlay leaves a step silent rather than send a note it
        // could not end.
        EXPECT_EQ (e.find ("(dropped)"), std::string::npos) << e;
        ons += e.rfind ("on ", 0) == 0 ? 1 : 0;
        offs += e.rfind ("off ", 0) == 0 ? 1 : 0;
    }
    EXPECT_GT (ons, 100);
    // Equal counts mean every note that was started was also ended.
    EXPECT_EQ (ons, offs);
    EXPECT_LT (ons + offs, 150 * 2) << "some steps had to stay silent";

    p.block();
    const auto calls = engine.noteCalls();
    // Every recorded push reached the engine, alternating note-on and note-off, so the last note
    // ends and currentNote is -1.
    ASSERT_EQ ((int) calls.size(), ons + offs);
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ (calls[i].kind, i % 2 == 0 ? EngineCall::noteOn : EngineCall::noteOff) << "call " << i;
    EXPECT_EQ (p.processor.getEngine().currentNote, -1);

    // The held-back wheel value goes out once there is room again.
    o().tick();
    EXPECT_EQ (sink.take(), Events { "mod 0.30" });
}

TEST_F (Overlay, AKeyPressedIntoANearlyFullQueueStillEnds)
{
    // Mod-wheel pushes fill the queue until only 4 slots are free.
    while (p.processor.getFreeEventSlots() > 4)
        p.processor.pushModWheel (0.1f);

    pressKey (C);
    releaseKey (C);
    // Only the note-off is recorded, so the note-on was not pushed; the sink records every push,
    // even a refused one.
    EXPECT_EQ (sink.take(), Events { "off 36" }) << "no room for the note-on and its note-off: the key stays silent";
}

//==============================================================================
TEST_F (Overlay, FormattersShowSemitonesAndMidiValues)
{
    struct Case { float value; const char* bend; const char* midi; };
    // Bend text is value × 2 rounded to semitones: 0.24 gives 0.48, shown as "0", and 0.75 gives
    // 1.5, shown as "+2 st". The MIDI text is value × 127 rounded: 0.25 gives 31.75, shown as
    // "32".
    const Case cases[] = {
        { 0.0f, "0", "0" }, { 0.24f, "0", "30" }, { 0.25f, "+1 st", "32" }, { 1.0f, "+2 st", "127" },
        { -0.25f, "-1 st", "-32" }, { -1.0f, "-2 st", "-127" }, { 0.5f, "+1 st", "64" }, { 0.75f, "+2 st", "95" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (PlayOverlay::bendText (c.value), c.bend) << c.value;
        EXPECT_EQ (PlayOverlay::midiValueText (c.value), c.midi) << c.value;
    }

    EXPECT_EQ (o().getBendWheel().getValueText(), "0");
    // The default VEL of 0.85 × 127 = 107.95 rounds to 108.
    EXPECT_EQ (o().getVelSlider().getValueText(), "108");
}

TEST_F (Overlay, LayoutAtTheEditorsSize)
{
    using R = juce::Rectangle<int>;
    struct Case { const char* name; R actual; R expected; };
    // Margins are 16 px, tabs are 44 px square or 96 px wide, and groups are 16 px apart.
    const Case cases[] = {
        { "close", o().getCloseButton().getBounds(), R (1224, 16, 44, 44) },
        { "transport", o().getTransportCaption(), R (16, 68, 200, 22) },
        { "edit", o().getEditCaption(), R (232, 68, 200, 22) },
        { "length", o().getLengthCaption(), R (448, 68, 200, 22) },
        { "danger", o().getDangerCaption(), R (1068, 68, 200, 22) },
        { "PLAY", o().getPlayTab().getBounds(), R (16, 90, 96, 44) },
        { "HOLD", o().getHoldTab().getBounds(), R (120, 90, 96, 44) },
        { "NOTE", o().getEditTab (0).getBounds(), R (232, 90, 44, 44) },
        { "ERASE", o().getEditTab (3).getBounds(), R (388, 90, 44, 44) },
        { "1", o().getLengthTab (0).getBounds(), R (448, 90, 44, 44) },
        { "8", o().getLengthTab (3).getBounds(), R (604, 90, 44, 44) },
        { "PANIC", o().getPanicTab().getBounds(), R (1172, 90, 96, 44) },
        { "CLEAR", o().getClearTab().getBounds(), R (1068, 90, 96, 44) },
        { "grid", o().getGrid().getBounds(), R (16, 150, 1252, 390) },
        { "keyboard", o().getKeyboard().getBounds(), R (16, 556, 984, 64) },
        { "BEND", o().getBendWheel().getBounds(), R (1016, 556, 44, 64) },
        { "MOD", o().getModSlider().getBounds(), R (1068, 556, 44, 64) },
        { "VEL", o().getVelSlider().getBounds(), R (1120, 556, 44, 64) },
        { "PRESS", o().getPressPad().getBounds(), R (1172, 556, 96, 64) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected) << c.name;

    // Too small for everything: nothing gets a negative size.
    o().setSize (120, 90);
    for (auto* child : o().getChildren())
        EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0);
    brennix::test::snapshot (o());
}

TEST_F (Overlay, BuiltAsThePartSaysWithThePagesCloseButton)
{
    EXPECT_EQ (o().getCloseButton().getButtonText(), juce::String::fromUTF8 ("\xe2\x9c\x95"));
    EXPECT_EQ (o().getCloseButton().getTitle(), "Close play overlay");
    EXPECT_EQ (o().getCloseButton().getTooltip(), "Close play overlay");
    EXPECT_EQ (o().getLengthTab (0).getTooltip(), "Loop length: 1 beat");
    EXPECT_EQ (o().getLengthTab (2).getTooltip(), "Loop length: 4 beats");
    EXPECT_EQ (o().getGrid().getStepCount(), 32);
    EXPECT_EQ (o().getKeyboard().getLowestNote(), 36);
    EXPECT_EQ (o().getKeyboard().getKeyCount(), 24);
    EXPECT_TRUE (o().isTimerRunning());
    EXPECT_FALSE (o().getClearTab().getClickingTogglesState());

    int closes = 0;
    o().onClose = [&] { ++closes; };
    click (o().getCloseButton());
    EXPECT_EQ (closes, 1);

    // The title row paints over the frame.
    const auto image = brennix::test::snapshot (o());
    const auto frame = image.getPixelAt (600, 300);
    int textPixels = 0;
    // Counts pixels in the title area that differ from the pixel at (8, 8), so the title text must
    // draw over the frame.
    for (int x = 16; x < 200; ++x)
        for (int y = 16; y < 38; ++y)
            textPixels += image.getPixelAt (x, y) != image.getPixelAt (8, 8) ? 1 : 0;
    EXPECT_GT (textPixels, 50) << "PERFORMANCE is drawn";
    juce::ignoreUnused (frame);
}

//==============================================================================
// The overlay lies over the main page: a click on its gaps and captions lands on the
// overlay itself, and no parameter below changes.
using OverlayInEditor = brennix::test::EditorFixture;

TEST_F (OverlayInEditor, ClicksInTheGapsAndCaptionsChangeNoParameter)
{
    auto& e = open();
    e.setVisible (true); // hit-testing finds visible components only
    e.setActivePanel (brennix::ui::Editor::Panel::Play);
    auto& overlay = e.getPlayOverlay();
    ASSERT_TRUE (overlay.isVisible());

    // This count is the one the on-screen test checks too.
    const int count = processor->getNumSynthParameters();
    ASSERT_EQ (count, 157);
    std::vector<float> before;
    for (int i = 0; i < count; ++i)
        before.push_back (processor->getSynthParameter (i)->getValue());

    struct Place { const char* name; juce::Point<int> at; };
    const Place places[] = {
        { "padding", { 6, 300 } },
        { "title", { 300, 27 } },
        { "transport caption", overlay.getTransportCaption().getCentre() },
        { "edit caption", overlay.getEditCaption().getCentre() },
        { "length caption", overlay.getLengthCaption().getCentre() },
        { "danger caption", overlay.getDangerCaption().getCentre() },
        { "between PLAY and HOLD", { 116, 90 } },
        { "between the lengths and CLEAR", { 850, 90 } },
        { "above the grid", { 640, 120 } },
        { "between the keyboard and BEND", { 1008, 590 } },
        { "bottom padding", { 640, 630 } },
    };

    for (const auto& place : places)
    {
        SCOPED_TRACE (place.name);
        // The place is converted to editor coordinates, so getComponentAt finds the topmost
        // component there, as a real click would.
        const auto inEditor = e.getLocalPoint (&overlay, place.at);
        auto* target = e.getComponentAt (inEditor);
        ASSERT_NE (target, nullptr);
        EXPECT_TRUE (target == &overlay || overlay.isParentOf (target))
            << "the click reaches " << target->getName() << " / " << target->getTitle() << " below the overlay";

        const auto local = target->getLocalPoint (&e, inEditor).toFloat();
        // A press and a 40 px downward drag, which would move a slider or knob if one received it.
        brennix::test::MouseDriver m { *target, local };
        m.down (local.x, local.y);
        m.drag (local.x, local.y + 40.0f);
        m.up (local.x, local.y + 40.0f);
        brennix::test::pumpMessages (5);
    }

    // Every parameter must keep its value from before the clicks; the message names any that
    // changed.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ (processor->getSynthParameter (i)->getValue(), before[(size_t) i])
            << processor->getSynthParameter (i)->getParameterID();
}
} // namespace
