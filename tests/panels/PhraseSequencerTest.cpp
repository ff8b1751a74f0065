#include <gtest/gtest.h>

#include "panels/PhraseSequencer.h"

#include <string>
#include <vector>

namespace
{
using brennix::ui::widgets::PhraseSequencer;
using Events = std::vector<std::string>;

// The sink and the host in one, writing down every event and note shown; the sink has
// room for everything and the user holds no key.
struct Recorder : PerformanceEventSink, PhraseSequencer::Host
{
    bool pushNoteOn (int note, float velocity) override
    {
        return write ("on " + std::to_string (note) + " " + juce::String (velocity, 3).toStdString());
    }
    bool pushNoteOff (int note) override { return write ("off " + std::to_string (note)); }
    bool pushPitchBend (float) override { return write ("bend"); }
    bool pushModWheel (float) override { return write ("mod"); }
    bool pushPressure (float) override { return write ("press"); }
    bool pushAllNotesOff() override { return write ("all off"); }
    int getFreeEventSlots() const override { return 256; }

    bool isKeyHeldByUser (int) const override { return false; }
    int slotsKeptByHost() const override { return 3; }
    float velocityScale() const override { return 0.5f; }
    void playheadMoved (int step) override { playhead = step; }
    void sequencerNoteChanged (int note, bool sounding) override
    {
        write ((sounding ? "show " : "hide ") + std::to_string (note));
    }

    bool write (std::string text)
    {
        events.push_back (std::move (text));
        return true;
    }

    Events take() { return std::exchange (events, {}); }

    Events events;
    int playhead = -1;
};
} // namespace

// At 120 BPM a step lasts 125 ms, counted from the tick that plays it.
TEST (PhraseSequencer, PlaysItsStepsOnTimeAndStopEndsTheNote)
{
    Recorder recorder;
    double now = 1000.0;
    std::atomic<float> bpm { 120.0f };
    PhraseSequencer sequencer (recorder, [&now] { return now; }, recorder, &bpm);
    sequencer.setLoopLengthBeats (1);
    sequencer.setStep (0, { 36, false, true, 0.72f });
    sequencer.setStep (1, { 40, false, false, 0.72f });
    sequencer.setStep (2, { 40, true, false, 0.72f });

    sequencer.tick();
    EXPECT_TRUE (recorder.take().empty()) << "a stopped sequencer plays nothing";
    sequencer.setPlaying (true);

    struct Tick { double at; int step; Events events; };
    const Tick ticks[] = {
        { 1000.0, 0, { "on 36 0.500", "show 36" } },                       // accent: full VEL
        { 1124.0, 0, {} },                                                 // not due yet
        { 1125.0, 1, { "off 36", "hide 36", "on 40 0.360", "show 40" } },  // plain step: 0.72 of VEL
        { 1250.0, 2, {} },                                                 // a tie holds the note
        { 1400.0, 3, { "off 40", "hide 40" } },                            // a rest, played late
        { 1524.0, 3, {} },
        { 1525.0, 0, { "on 36 0.500", "show 36" } },                       // the loop starts again
    };
    for (const auto& t : ticks)
    {
        now = t.at;
        sequencer.tick();
        EXPECT_EQ (recorder.take(), t.events) << "tick at " << t.at;
        EXPECT_EQ (sequencer.getCurrentStep(), t.step) << "tick at " << t.at;
        EXPECT_EQ (recorder.playhead, t.step) << "tick at " << t.at;
    }

    sequencer.setPlaying (false);
    EXPECT_EQ (recorder.take(), (Events { "off 36", "hide 36" }));
    EXPECT_EQ (sequencer.getSoundingNote(), -1);
    EXPECT_EQ (recorder.playhead, -1);
}
