/*
 * Builds the performance page: a phrase grid feeding a PhraseSequencer, an on-screen keyboard, the
 * BEND, MOD, VEL and PRESS controls, and rows of tabs, all pushing events into one performance
 * sink. The page is also the sequencer's Host, telling it which keys the user holds and how many
 * sink slots to leave alone. Room in the sink is budgeted: a note-off for every held key and for
 * the sequencer's owed note is kept free, plus resetSlots for resets. Controller moves that find
 * no room are parked in pendingController, and tick retries them before stepping the sequencer.
 * Panic, hiding and destruction release keys and reset bend and pressure.
 */
#include "panels/PlayOverlay.h"

#include "uicore/ThemePalette.h"
#include "panels/SlideOutPage.h"
#include "panels/PanelStyle.h"
#include "processor/BrennixAudioProcessor.h"
#include "widgetkit/TextStyle.h"
#include "widgetkit/Theme.h"

#include <cmath>
#include <limits>

namespace brennix::ui::widgets
{
namespace
{
using lustav::widgets::ColourRole;
using lustav::widgets::TextStyle;

constexpr int framePadding = 16;
constexpr int sequencerHz = 30;
constexpr int cMajorMask = 0xab5;
// The LENGTH tabs in order: lengthTabs[i] selects lengthChoices[i] beats, and setLoopLengthBeats
// lights the tab at the same index.
constexpr int lengthChoices[] = { 1, 2, 4, 8 };

// The page's rows, down the content area: the title row (PlayOverlay::titleRowHeight),
// the captions, the tabs, the phrase grid, then the keyboard with the performance
// controls at its right.
constexpr int closeButtonSize = 44;
// The title text stops short of the close button by a gap.
constexpr int titleTextRightInset = closeButtonSize + 8;
constexpr int captionRowHeight = 22;
constexpr int captionWidth = 200;
constexpr int tabRowHeight = 44;
constexpr int wideTabWidth = 96;
constexpr int tabWidth = 44;
// Between the items of one group (tabs, performance controls), and between groups.
constexpr int itemGap = 8;
constexpr int groupGap = 16;
// Under the title row, and between the tab row, the grid and the bottom row.
constexpr int titleGap = 8;
constexpr int rowGap = 16;
constexpr int gridHeight = 390;
constexpr int bottomRowHeight = 96;
// BEND, MOD, VEL and PRESS with the gaps between them.
constexpr int controlBlockWidth = 252;
constexpr int wheelWidth = 44;
constexpr int padWidth = 96;

juce::Colour kitColour (ColourRole role)
{
    return lustav::widgets::getDefaultTheme().getColour (role);
}

// NaN marks a controller with nothing pending. It is tested with isnan, since NaN never compares
// equal to anything.
const float noValue = std::numeric_limits<float>::quiet_NaN();
} // namespace

//==============================================================================
juce::String PlayOverlay::bendText (float value)
{
    // The value is scaled by 2 semitones. For example, 0.74 gives round(1.48) = 1, shown as "+1
    // st". A value of -1 gives "-2 st", with the sign coming from the number itself. A value of
    // 0.2 rounds to 0 and shows "0".
    const auto st = (int) std::round (2.0f * value);
    if (st == 0)
        return "0";
    return (st >= 1 ? "+" : "") + juce::String (st) + " st";
}

juce::String PlayOverlay::midiValueText (float value)
{
    // For example, 0.85 gives round(107.95) = 108.
    return juce::String ((int) std::round (value * 127.0f));
}

//==============================================================================
PlayOverlay::PlayOverlay (BrennixAudioProcessor& p)
    : PlayOverlay (p, p, [] { return juce::Time::getMillisecondCounterHiRes(); })
{
}

// The tempo pointer is the tree's raw lfoSyncBpm value. An ID the tree lacks gives null, which the
// sequencer reads as 120 BPM.
PlayOverlay::PlayOverlay (BrennixAudioProcessor& p, PerformanceEventSink& eventSink, Clock sequencerClock)
    : sink (eventSink),
      sequencer (eventSink, std::move (sequencerClock), *this,
                 p.getParameterTree().getRawParameterValue ("lfoSyncBpm"))
{
    // Every controller starts with nothing pending.
    pendingController.fill (noValue);

    setTitle ("Performance");
    setWantsKeyboardFocus (true);
    // The frame lets clicks through to whatever lies below; this page sits over the main
    // page, so a click on its gaps or captions must stop here.
    setInterceptsMouseClicks (true, true);

    setPadding (framePadding);

    grid.setPitchRange (36, 13);
    grid.setStepsPerBeat (4);
    grid.setBeatsPerBar (4);
    // The grid takes its step count from the sequencer so the two agree from the start.
    grid.setStepCount (sequencer.getStepCount());
    grid.setShowStepNumbers (true);
    // The grid and the keyboard are given the same scale mask, so both show the same scale.
    grid.setScale (0, cMajorMask);
    // Each grid edit is copied into the sequencer. Clearing is sent to both separately.
    grid.onStepChanged = [this] (int index, PhraseSequencer::Step step) { sequencer.setStep (index, step); };
    addAndMakeVisible (grid);

    keyboard.setKeyRange (36, 24);
    keyboard.setScale (0, cMajorMask);
    keyboard.onNoteOn = [this] (int note, float velocity) { keyNoteOn (note, velocity); };
    keyboard.onNoteOff = [this] (int note) { keyNoteOff (note); };
    addAndMakeVisible (keyboard);

    bendWheel.setCaption ("BEND");
    bendWheel.setValueFormatter (bendText);
    // Moves go out as ordinary controller changes, so they are parked when the sink lacks room.
    bendWheel.onValueChange = [this] (float v) { sendController (Controller::bend, v, false); };
    modSlider.setCaption ("MOD");
    modSlider.setValueFormatter (midiValueText);
    modSlider.onValueChange = [this] (float v) { sendController (Controller::mod, v, false); };
    velSlider.setCaption ("VEL");
    velSlider.setValueFormatter (midiValueText);
    velSlider.setValue (0.85f, false);
    pressPad.setCaption ("PRESS");
    pressPad.setValueFormatter (midiValueText);
    pressPad.onValueChange = [this] (float v) { sendController (Controller::pressure, v, false); };
    for (juce::Component* c : { (juce::Component*) &bendWheel, (juce::Component*) &modSlider,
                                (juce::Component*) &velSlider, (juce::Component*) &pressPad })
        addAndMakeVisible (c);

    playTab.setTooltip ("Start / stop the phrase grid playback (Space)");
    // The tab has already toggled itself when onClick runs, so its state is the one wanted.
    playTab.onClick = [this] { setPlaying (playTab.getToggleState()); };
    holdTab.setTooltip ("Sustain played notes after key release");
    holdTab.onClick = [this]
    {
        // Turning hold off sends note-offs for every held key, whether latched or still pressed.
        hold = holdTab.getToggleState();
        if (! hold)
            releaseHeldNotes();
    };

    const char* const editTips[] = { "Edit mode: place notes by clicking the grid",
                                     "Edit mode: toggle ties (sustain across steps)",
                                     "Edit mode: toggle accents (boosted velocity)",
                                     "Edit mode: click steps to erase them" };
    for (int mode = 0; mode < 4; ++mode)
    {
        auto& tab = *editTabs[(size_t) mode];
        tab.setTooltip (editTips[mode]);
        tab.onClick = [this, mode] { setEditMode (mode); };
    }

    for (size_t i = 0; i < lengthTabs.size(); ++i)
    {
        const int beats = lengthChoices[i];
        lengthTabs[i].setTooltip ("Loop length: " + juce::String (beats) + (beats == 1 ? " beat" : " beats"));
        lengthTabs[i].onClick = [this, beats] { setLoopLengthBeats (beats); };
    }

    // Clear and panic are one-shot actions: they do not toggle on click, and each onClick also
    // sets its tab back to off.
    clearTab.style = 1;
    clearTab.setClickingTogglesState (false);
    clearTab.setTooltip ("Erase every step in the phrase grid");
    clearTab.onClick = [this]
    {
        grid.clearSteps();
        sequencer.clearSteps();
        clearTab.setToggleState (false, juce::dontSendNotification);
    };

    panicTab.style = 1;
    panicTab.setClickingTogglesState (false);
    panicTab.setTooltip ("Force-stop every sounding note (MIDI panic)");
    panicTab.onClick = [this]
    {
        panic();
        panicTab.setToggleState (false, juce::dontSendNotification);
    };

    for (auto* tab : { &playTab, &holdTab, &noteTab, &tieTab, &accTab, &eraseTab, &clearTab, &panicTab })
        addAndMakeVisible (tab);
    for (auto& tab : lengthTabs)
        addAndMakeVisible (tab);

    // Selects note editing and lights its tab before the page is shown.
    setEditMode (lustav::widgets::StepPhraseGrid::note);
    // Sets the grid's step count and lights the 8-beat tab.
    setLoopLengthBeats (8);

    styleSlideOutCloseButton (closeButton, "Close play overlay", "Close the performance page.");
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    startTimerHz (sequencerHz);
}

PlayOverlay::~PlayOverlay()
{
    // The timer goes first: a tick between the panic's note-offs and the children's end
    // would start a note that nothing ever ends.
    stopTimer();
    panic();
}

//==============================================================================
// Queue room

int PlayOverlay::heldKeyCount() const
{
    // Counts the user's held keys; each one owes a note-off.
    int count = 0;
    for (auto held : heldKeys)
        count += held ? 1 : 0;

    return count;
}

int PlayOverlay::owedNoteOffs() const
{
    // One owed note-off per held key, plus one while the sequencer's note is still its own to end.
    return heldKeyCount() + (sequencer.owesNoteOff() ? 1 : 0);
}

int PlayOverlay::slotsKeptByHost() const
{
    // The sequencer must leave room for the keys' note-offs and the reset slots. It adds its own
    // owed note-off itself.
    return heldKeyCount() + resetSlots;
}

bool PlayOverlay::hasRoomFor (int events) const
{
    // With 2 keys held and the sequencer owing a note-off, sending 2 events needs 3 + resetSlots +
    // 2 free slots.
    return sink.getFreeEventSlots() >= owedNoteOffs() + resetSlots + events;
}

void PlayOverlay::sendController (Controller which, float value, bool isReset)
{
    auto& pending = pendingController[(size_t) which];

    // A reset may use the few slots kept for resets, never those kept for note-offs.
    const bool room = isReset ? sink.getFreeEventSlots() >= owedNoteOffs() + 1 : hasRoomFor (1);
    bool sent = false;

    if (room)
    {
        switch (which)
        {
            case Controller::bend:     sent = sink.pushPitchBend (value); break;
            case Controller::mod:      sent = sink.pushModWheel (value); break;
            case Controller::pressure: sent = sink.pushPressure (value); break;
        }
    }

    // An unsent value replaces any older pending one, so only the latest position is retried. A
    // sent value clears the entry.
    pending = sent ? noValue : value;
}

void PlayOverlay::flushPendingControllers()
{
    for (size_t i = 0; i < pendingController.size(); ++i)
        if (! std::isnan (pendingController[i]) && hasRoomFor (1))
            sendController (static_cast<Controller> (i), pendingController[i], false);
}

//==============================================================================
// On-screen keys

void PlayOverlay::keyNoteOn (int note, float velocity)
{
    // Out-of-range notes are clamped rather than dropped, so the note is always a valid index into
    // heldKeys.
    note = juce::jlimit (0, 127, note);
    heldKeys[(size_t) note] = true;
    keyboard.setKeyHeld (note, true);
    // With hold on, a pressed key is also highlighted as latched.
    if (hold)
        keyboard.setKeyHighlighted (note, true);

    // With the queue nearly full the key is held without sounding; its note-off still
    // goes out on release and ends nothing.
    if (hasRoomFor (2))
        sink.pushNoteOn (note, scaledNoteVelocity (velocity, velocityScale()));
}

void PlayOverlay::keyNoteOff (int note)
{
    // Unlike a note-on, an out-of-range note-off is ignored.
    if (! juce::isPositiveAndBelow (note, 128))
        return;

    // Under hold the key stays held and highlighted. Its note ends when hold is turned off, or on
    // panic.
    if (hold)
    {
        keyboard.setKeyHeld (note, true);
        keyboard.setKeyHighlighted (note, true);
        return;
    }

    heldKeys[(size_t) note] = false;
    keyboard.setKeyHighlighted (note, false);

    // The sequencer sounds this very note: a note-off now would end its note too. Its
    // own note-off comes when its step ends.
    if (note == sequencer.getSoundingNote())
    {
        // The key is still drawn as held, to match the sequencer's sounding note.
        keyboard.setKeyHeld (note, true);
        return;
    }

    keyboard.setKeyHeld (note, false);
    sink.pushNoteOff (note);
}

void PlayOverlay::releaseHeldNotes()
{
    // Every held key gets a note-off except the one the sequencer sounds, which the sequencer ends
    // itself. The keyboard is then cleared, and only the sequencer's key is drawn held again.
    for (int note = 0; note < 128; ++note)
    {
        if (! heldKeys[(size_t) note])
            continue;

        heldKeys[(size_t) note] = false;
        if (note != sequencer.getSoundingNote())
            sink.pushNoteOff (note);
    }

    keyboard.clearKeys();
    if (const auto note = sequencer.getSoundingNote(); note >= 0)
        keyboard.setKeyHeld (note, true);
}

//==============================================================================
// Sequencer

void PlayOverlay::setPlaying (bool shouldPlay)
{
    // The request is compared with the sequencer, not the tab: a click has already flipped the
    // tab, so comparing with the tab would always return early.
    if (shouldPlay == sequencer.isPlaying())
        return;

    playTab.setToggleState (shouldPlay, juce::dontSendNotification);
    sequencer.setPlaying (shouldPlay);
}

void PlayOverlay::tick()
{
    // Parked controller values get the sink's room before the sequencer can spend it on a new
    // note.
    flushPendingControllers();
    sequencer.tick();
}

void PlayOverlay::setLoopLengthBeats (int beats)
{
    sequencer.setLoopLengthBeats (beats);
    // The grid is resized only when the step count actually changed.
    if (sequencer.getStepCount() != grid.getStepCount())
        grid.setStepCount (sequencer.getStepCount());

    for (size_t i = 0; i < lengthTabs.size(); ++i)
        lengthTabs[i].setToggleState (lengthChoices[i] == sequencer.getLoopBeats(), juce::dontSendNotification);

    repaint();
}

void PlayOverlay::setEditMode (int mode)
{
    grid.setEditMode (mode);
    for (int i = 0; i < 4; ++i)
        editTabs[(size_t) i]->setToggleState (i == mode, juce::dontSendNotification);
}

//==============================================================================
// Panic and visibility

void PlayOverlay::resetBendAndPressure()
{
    // These are resets, so they may use the reset slots and can go out when ordinary controller
    // moves cannot.
    sendController (Controller::bend, 0.0f, true);
    sendController (Controller::pressure, 0.0f, true);
    // The widgets are zeroed after the events, so the display matches what was sent.
    bendWheel.setValue (0.0f, false);
    pressPad.setValue (0.0f, false);
}

void PlayOverlay::panic()
{
    // Stopping first ends the sequencer's note and sets its sounding note to -1, so
    // releaseHeldNotes then sends a note-off for every held key. All-notes-off and the resets
    // follow.
    setPlaying (false);
    releaseHeldNotes();
    sink.pushAllNotesOff();
    resetBendAndPressure();
}

void PlayOverlay::visibilityChanged()
{
    // Keys can no longer be released once the page is gone; the sequencer plays on.
    if (! isVisible())
    {
        releaseHeldNotes();
        resetBendAndPressure();
    }
}

bool PlayOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::spaceKey)
        return false;

    // Flipping the tab with notification runs its onClick, so Space takes the same path as a
    // click.
    playTab.setToggleState (! playTab.getToggleState(), juce::sendNotification);
    return true;
}

//==============================================================================
// Layout and painting

void PlayOverlay::resized()
{
    // Each cut is clamped to what is left, so a small window squeezes the later rows to zero
    // height instead of giving them negative sizes.
    auto c = getContentBounds();
    const auto takeTop = [&c] (int h) { return c.removeFromTop (juce::jmin (h, c.getHeight())); };
    const auto takeLeft = [] (juce::Rectangle<int>& r, int w) { return r.removeFromLeft (juce::jmin (w, r.getWidth())); };
    const auto takeRight = [] (juce::Rectangle<int>& r, int w) { return r.removeFromRight (juce::jmin (w, r.getWidth())); };

    // The title row holds the same 44 x 44 close button as the other pages; the grid
    // gives up the height it takes.
    auto title = takeTop (titleRowHeight);
    closeButton.setBounds (takeRight (title, closeButtonSize));

    takeTop (titleGap);
    auto captions = takeTop (captionRowHeight);
    transportCaption = takeLeft (captions, captionWidth);
    takeLeft (captions, groupGap);
    editCaption = takeLeft (captions, captionWidth);
    takeLeft (captions, groupGap);
    lengthCaption = takeLeft (captions, captionWidth);
    dangerCaption = takeRight (captions, captionWidth);

    auto tabs = takeTop (tabRowHeight);
    // Laid out from the left in order, with nullptr entries as bare gaps: 200 + 16 + 200 + 16 +
    // 200 = 632 px in all.
    const std::pair<juce::Component*, int> fromLeft[] = {
        { &playTab, wideTabWidth }, { nullptr, itemGap }, { &holdTab, wideTabWidth }, { nullptr, groupGap },
        { &noteTab, tabWidth }, { nullptr, itemGap }, { &tieTab, tabWidth }, { nullptr, itemGap },
        { &accTab, tabWidth }, { nullptr, itemGap }, { &eraseTab, tabWidth }, { nullptr, groupGap },
        { &lengthTabs[0], tabWidth }, { nullptr, itemGap }, { &lengthTabs[1], tabWidth }, { nullptr, itemGap },
        { &lengthTabs[2], tabWidth }, { nullptr, itemGap }, { &lengthTabs[3], tabWidth },
    };
    auto left = tabs;
    for (const auto& [component, width] : fromLeft)
    {
        const auto r = takeLeft (left, width);
        if (component != nullptr)
            component->setBounds (r);
    }
    // Panic takes the far right, and clear sits to its left after an 8 px gap.
    panicTab.setBounds (takeRight (tabs, wideTabWidth));
    takeRight (tabs, itemGap);
    clearTab.setBounds (takeRight (tabs, wideTabWidth));

    takeTop (rowGap);
    grid.setBounds (takeTop (gridHeight));

    takeTop (rowGap);
    auto bottom = takeTop (bottomRowHeight);
    // The control block is cut from the right first, so a narrow page shrinks the keyboard rather
    // than the controls.
    auto block = takeRight (bottom, controlBlockWidth);
    takeRight (bottom, groupGap);
    keyboard.setBounds (bottom);

    bendWheel.setBounds (takeLeft (block, wheelWidth));
    takeLeft (block, itemGap);
    modSlider.setBounds (takeLeft (block, wheelWidth));
    takeLeft (block, itemGap);
    velSlider.setBounds (takeLeft (block, wheelWidth));
    takeLeft (block, itemGap);
    pressPad.setBounds (takeLeft (block, padWidth));
}

void PlayOverlay::paint (juce::Graphics& g)
{
    SectionFrame::paint (g);

    const auto inner = getContentBounds();
    // The title text stops before the close button's area, clamped so a narrow page gives an empty
    // width rather than a negative one.
    const auto title = inner.withHeight (juce::jmin (titleRowHeight, inner.getHeight()))
                           .withTrimmedRight (juce::jmin (inner.getWidth(), titleTextRightInset));
    lustav::widgets::drawKitText (g, TextStyle::heading2, "PERFORMANCE", title, kitColour (ColourRole::textPrimary),
                                  juce::Justification::centredLeft);
    // The step count follows the grid: 8 beats give 32 STEPS.
    lustav::widgets::drawKitText (g, TextStyle::bodySmall,
                                  juce::String (grid.getStepCount())
                                      + juce::String::fromUTF8 (" STEPS  \xc2\xb7  C MAJOR"),
                                  title, kitColour (captionRole), juce::Justification::centredRight);

    const std::pair<juce::Rectangle<int>, const char*> captions[] = {
        { transportCaption, "TRANSPORT" }, { editCaption, "EDIT MODE" }, { lengthCaption, "LENGTH" }, { dangerCaption, "DANGER" },
    };
    for (const auto& [area, text] : captions)
        if (area.getWidth() >= 1 && area.getHeight() >= 1)
            lustav::widgets::drawKitText (g, TextStyle::bodySmall, text, area, kitColour (captionRole),
                                          area == dangerCaption ? juce::Justification::centredRight
                                                                : juce::Justification::centredLeft);
}
} // namespace brennix::ui::widgets
