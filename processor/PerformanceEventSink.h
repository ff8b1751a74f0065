#pragma once

// Where the editor's performance controls (keyboard, wheels, pad, phrase sequencer) send
// their events. The processor implements it with its editor-event queue; tests put a
// recorder in between to read the exact events.
//
// Message thread only. Each push returns false when the event was dropped because the
// queue was full.
struct PerformanceEventSink
{
    virtual ~PerformanceEventSink() = default;

    virtual bool pushNoteOn (int note, float velocity) = 0;
    virtual bool pushNoteOff (int note) = 0;
    virtual bool pushPitchBend (float value) = 0;
    virtual bool pushModWheel (float value) = 0;
    virtual bool pushPressure (float value) = 0;
    virtual bool pushAllNotesOff() = 0;

    // How many more events fit before pushes are dropped. A snapshot: the consumer may
    // free slots at any moment, never take them, so the true number is never smaller.
    virtual int getFreeEventSlots() const = 0;
};
