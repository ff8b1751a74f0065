/*
 * Runs the performance page's step sequencer. Steps live in a fixed array. tick advances the
 * playhead once the steady clock reaches nextStepTime and turns each step into note-on and
 * note-off pushes on the sink. The host is asked which keys the user holds, how many slots it
 * keeps and what the velocity scale is. At most one sequencer note sounds at a time
 * (soundingNote), and each start first checks that the sink has room for the note-on and its
 * note-off.
 */
#include "panels/PhraseSequencer.h"

#include <cmath>

namespace brennix::ui::widgets
{
namespace
{
// Step velocities: an accent plays at full VEL, a plain step a little softer.
constexpr float plainStepLevel = 0.72f;
constexpr float minimumVelocity = 0.05f;
} // namespace

float scaledNoteVelocity (float level, float velocityScale)
{
    // A plain step (0.72) at VEL 0.85 gives 0.612. VEL 0 gives 0, which is raised to 0.05, and a
    // NaN or infinite product also gives 0.05.
    const auto v = level * velocityScale;
    return std::isfinite (v) ? juce::jlimit (minimumVelocity, 1.0f, v) : minimumVelocity;
}

PhraseSequencer::PhraseSequencer (PerformanceEventSink& eventSink, Clock steadyClock, Host& owner,
                                  const std::atomic<float>* tempoBpm)
    : sink (eventSink), clock (std::move (steadyClock)), host (owner), tempo (tempoBpm)
{
}

//==============================================================================
PhraseSequencer::Step PhraseSequencer::getStep (int index) const
{
    // Indices outside the current loop read as a default step, and writes to them are dropped,
    // even though the array holds maxSteps.
    return juce::isPositiveAndBelow (index, getStepCount()) ? steps[(size_t) index] : Step {};
}

void PhraseSequencer::setStep (int index, Step step)
{
    if (juce::isPositiveAndBelow (index, getStepCount()))
        steps[(size_t) index] = step;
}

void PhraseSequencer::clearSteps()
{
    steps.fill (Step {});
}

void PhraseSequencer::setLoopLengthBeats (int beats)
{
    // For example, 3 or 16 becomes 8.
    if (beats != 1 && beats != 2 && beats != 4 && beats != 8)
        beats = 8;

    loopBeats = beats;
    // Shrinking the loop pulls the playhead back inside it: step 20 with a 2-beat loop (8 steps)
    // becomes 7, and the next tick wraps to 0. A stopped playhead (-1) stays at -1.
    currentStep = juce::jmin (currentStep, getStepCount() - 1);
}

//==============================================================================
void PhraseSequencer::setPlaying (bool shouldPlay)
{
    if (shouldPlay == playing)
        return;

    playing = shouldPlay;

    if (playing)
    {
        // The first step is due at once, so the next tick moves from -1 to step 0.
        nextStepTime = clock();
        return;
    }

    // Stopping reports the playhead as -1 to the host and ends the sounding note.
    host.playheadMoved (-1);
    currentStep = -1;
    stopNote();
}

void PhraseSequencer::tick()
{
    if (! playing)
        return;

    const auto now = clock();
    if (nextStepTime > now)
        return;

    // From -1 this gives 0. At the end of the loop it wraps: (31 + 1) % 32 = 0.
    currentStep = (currentStep + 1) % getStepCount();
    host.playheadMoved (currentStep);

    const auto step = getStep (currentStep);
    // A rest (negative note) ends the previous note, and a plain step retriggers. A tie keeps a
    // sounding note and starts one only when nothing sounds.
    if (step.note < 0)
    {
        stopNote();
    }
    else if (! step.tie)
    {
        stopNote();
        startNote (step);
    }
    else if (soundingNote < 0)
    {
        startNote (step);
    }

    // The next step is timed from now rather than from the previous due time, so a late tick
    // delays the phrase instead of firing catch-up steps.
    nextStepTime = now + stepMilliseconds();
}

bool PhraseSequencer::owesNoteOff() const
{
    // A note the user holds is the user's to end, so the sequencer owes nothing for it.
    return soundingNote >= 0 && ! host.isKeyHeldByUser (soundingNote);
}

//==============================================================================
void PhraseSequencer::stopNote()
{
    if (soundingNote < 0)
        return;

    const auto note = soundingNote;
    // The note is forgotten before the held-key check, so the sequencer lets go of it even when it
    // leaves the note-off to the user.
    soundingNote = -1;

    // A key the user still holds keeps sounding: the held-note stack knows the note only
    // once, so this note-off would end the user's note as well.
    if (host.isKeyHeldByUser (note))
        return;

    sink.pushNoteOff (note);
    host.sequencerNoteChanged (note, false);
}

void PhraseSequencer::startNote (const Step& step)
{
    const auto note = juce::jlimit (0, 127, step.note);

    // Without room for the note-on and its note-off the step stays silent rather than
    // risk a note that cannot be ended.
    const auto owed = owesNoteOff() ? 1 : 0;
    // If the host keeps 3 slots and no note-off is owed, 3 + 0 + 2 = 5 free slots are needed.
    if (sink.getFreeEventSlots() < host.slotsKeptByHost() + owed + 2)
        return;

    // A failed push leaves soundingNote at -1, so no note-off is owed for it.
    if (! sink.pushNoteOn (note, scaledNoteVelocity (step.accent ? 1.0f : plainStepLevel, host.velocityScale())))
        return;

    soundingNote = note;
    host.sequencerNoteChanged (note, true);
}

double PhraseSequencer::stepMilliseconds() const
{
    // At 120 BPM a step lasts 60000 / 120 / 4 = 125 ms. A tempo of 300 is held to 240, which gives
    // 62.5 ms.
    auto bpm = tempo != nullptr ? (double) tempo->load (std::memory_order_relaxed) : 120.0;
    bpm = std::isfinite (bpm) ? juce::jlimit (40.0, 240.0, bpm) : 120.0;
    return 60000.0 / bpm / stepsPerBeat;
}
} // namespace brennix::ui::widgets
