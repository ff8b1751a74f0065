#pragma once

#include "processor/PerformanceEventSink.h"
#include "widgetkit/StepPhraseGrid.h"

#include <array>
#include <atomic>
#include <functional>

namespace brennix::ui::widgets
{
// A velocity level (a key's, a step's) scaled by the page's VEL, kept audible: never
// below 0.05, never above 1, and 0.05 for anything not finite.
float scaledNoteVelocity (float level, float velocityScale);

// The performance page's step sequencer: a phrase of up to 32 sixteenth-note steps,
// played in a loop of 1, 2, 4 or 8 beats at the tempo of a parameter, as note-ons and
// note-offs into a performance sink. It keeps no timer: its owner calls tick() often
// (the page does 30 times a second) and it steps when a step is due. Message thread
// only.
//
// The sequencer shares the processor's held-note stack with the page's keys, where a
// note-off ends a note whoever started it; the Host tells it which keys the user holds,
// how much of the sink's room the keys need, and shows what it plays.
class PhraseSequencer
{
public:
    using Step = lustav::widgets::StepPhraseGrid::Step;
    // Milliseconds on a steady clock.
    using Clock = std::function<double()>;

    struct Host
    {
        virtual ~Host() = default;

        // A key the user holds owns its note: the sequencer sends no note-off for it.
        virtual bool isKeyHeldByUser (int note) const = 0;
        // The sink's slots the host keeps for itself (its keys' note-offs, its resets);
        // a step sounds only with room for its note-on and note-off beyond them.
        virtual int slotsKeptByHost() const = 0;
        // The VEL scale, 0..1, read as each step's note starts.
        virtual float velocityScale() const = 0;

        virtual void playheadMoved (int step) = 0;
        virtual void sequencerNoteChanged (int note, bool sounding) = 0;
    };

    static constexpr int stepsPerBeat = 4;
    static constexpr int maxSteps = lustav::widgets::StepPhraseGrid::maxSteps;

    // The tempo is read in beats per minute as each step starts (40..240; 120 when null
    // or not finite). Sink, host and tempo outlive the sequencer.
    PhraseSequencer (PerformanceEventSink& sink, Clock clock, Host& host, const std::atomic<float>* tempoBpm);

    // The phrase: steps past the loop's length are kept but not played.
    Step getStep (int index) const;
    void setStep (int index, Step step);
    void clearSteps();

    // 1, 2, 4 or 8 beats; anything else is 8.
    void setLoopLengthBeats (int beats);
    int getLoopBeats() const noexcept { return loopBeats; }
    int getStepCount() const noexcept { return loopBeats * stepsPerBeat; }

    // Starting plays the first step on the next tick; stopping ends the sounding note.
    void setPlaying (bool shouldPlay);
    bool isPlaying() const noexcept { return playing; }

    // Plays the next step when it is due. A step lasts from the tick that plays it, so a
    // late tick never shortens the next step and a stalled clock fires no burst.
    void tick();

    int getCurrentStep() const noexcept { return currentStep; }
    // The note the sequencer sounds, -1 when none.
    int getSoundingNote() const noexcept { return soundingNote; }
    // Whether the sounding note's note-off is still the sequencer's to send.
    bool owesNoteOff() const;

private:
    void stopNote();
    void startNote (const Step& step);
    double stepMilliseconds() const;

    PerformanceEventSink& sink;
    Clock clock;
    Host& host;
    const std::atomic<float>* tempo;

    std::array<Step, maxSteps> steps {};
    int loopBeats = 8;
    bool playing = false;
    int currentStep = -1;
    int soundingNote = -1;
    double nextStepTime = 0.0;
};
} // namespace brennix::ui::widgets
