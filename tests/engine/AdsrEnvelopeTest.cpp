/*
 * Checks AdsrEnvelope against juce::ADSR by driving both through the same scripted or random
 * sequence of note, parameter, sample-rate and reset calls and comparing every output sample by
 * its float bits. Event lists are built with the small factory helpers, applied to a Pair at their
 * sample index, and firstDifference steps both envelopes, optionally taking AdsrEnvelope's samples
 * two at a time through getNextSamplePair. Further tests cover random call sequences, copy
 * assignment mid-note, and stages millions of samples long where float rounding accumulates.
 */
#include "engine/dsp/AdsrEnvelope.h"
#include "engine/math/FloatBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace brennix::engine;

// AdsrEnvelope must give juce::ADSR's values bit for bit: the voice's envelopes were
// tuned and the factory sounds measured with the framework's envelope. Every case
// drives both with the same calls and compares each sample's float bits and the
// active flag.
namespace
{
using Params = juce::ADSR::Parameters;

// One scheduled call, applied before the output of sample at; only the field its kind needs is
// read, p for params and sampleRate for rate.
struct Event
{
    enum Kind { noteOn, noteOff, params, rate, reset };
    int at = 0;
    Kind kind = noteOn;
    Params p {};
    double sampleRate = 0.0;
};

// Keeps the reference and the tested envelope side by side so each event reaches both in the same
// order, which the per-sample comparison relies on.
struct Pair
{
    juce::ADSR framework;
    AdsrEnvelope own;

    void apply (const Event& e)
    {
        switch (e.kind)
        {
            case Event::noteOn:  framework.noteOn(); own.noteOn(); break;
            case Event::noteOff: framework.noteOff(); own.noteOff(); break;
            // Parameters go to both sides unchanged, so a case with a time of exactly 0 tests each
            // side's own handling of a zero-length stage.
            case Event::params:  framework.setParameters (e.p); own.setParameters (e.p); break;
            case Event::rate:    framework.setSampleRate (e.sampleRate); own.setSampleRate (e.sampleRate); break;
            case Event::reset:   framework.reset(); own.reset(); break;
        }
    }
};

// Runs the events (sorted by sample) for the given length; returns the first sample
// where the two differ, or -1. With inPairs, AdsrEnvelope takes two samples per
// getNextSamplePair call wherever no event falls between them.
int firstDifference (const std::vector<Event>& events, int length, std::string& what, bool inPairs = false)
{
    Pair pair;
    // Both start at 96 kHz before any event; a rate event at sample 0 is applied after this and
    // overrides it.
    pair.framework.setSampleRate (96000.0);
    pair.own.setSampleRate (96000.0);
    size_t next = 0;
    for (int n = 0; n < length; ++n)
    {
        // Only events whose at equals n are applied, so the list must be sorted by at; several
        // events at one sample run in list order, as in the case that changes the sustain twice at
        // sample 100.
        while (next < events.size() && events[next].at == n)
            pair.apply (events[next++]);

        // The flag is compared before the sample is taken, so a change an event makes at once,
        // such as a zero release going idle, is checked on that same sample.
        if (pair.framework.isActive() != pair.own.isActive())
        {
            what = "active flag";
            return n;
        }
        // A pair is taken only when sample n + 1 has no event, since no event can be applied
        // inside one getNextSamplePair call: with events at 5 and 7, samples 5 and 6 go as a pair,
        // while an event at 6 would make sample 5 a single step. The n + 1 < length test keeps a
        // pair from running past the end.
        if (inPairs && n + 1 < length && (next >= events.size() || events[next].at != n + 1))
        {
            const float a1 = pair.framework.getNextSample();
            const float a2 = pair.framework.getNextSample();
            float b1, b2;
            pair.own.getNextSamplePair (b1, b2);
            if (floatBits (a1) != floatBits (b1) || floatBits (a2) != floatBits (b2))
            {
                what = "pair " + std::to_string (a1) + ", " + std::to_string (a2) + " vs " + std::to_string (b1) + ", " + std::to_string (b2);
                return n;
            }
            // Together with the loop's own increment this moves past both samples; the active flag
            // is not compared between the two samples of a pair.
            ++n;
            continue;
        }

        const float a = pair.framework.getNextSample();
        const float b = pair.own.getNextSample();
        if (floatBits (a) != floatBits (b))
        {
            what = "value " + std::to_string (a) + " vs " + std::to_string (b);
            return n;
        }
    }
    // -1 means every sample and every active flag matched over the whole length.
    return -1;
}

// Aggregate initialisation fills at, kind, p and sampleRate in declaration order; fields left out
// keep their defaults.
Event on (int at) { return { at, Event::noteOn }; }
Event off (int at) { return { at, Event::noteOff }; }
Event set (int at, float a, float d, float s, float r) { return { at, Event::params, Params { a, d, s, r } }; }
Event rate (int at, double sr) { return { at, Event::rate, {}, sr }; }
Event resetAt (int at) { return { at, Event::reset }; }

struct Case
{
    const char* name;
    std::vector<Event> events;
};
} // namespace

TEST (AdsrEnvelope, MatchesTheFrameworkEnvelopeBitForBitInEveryStageAndChange)
{
    // Each case aims at a stage change: zero times, a sustain above 1, retriggers, note-offs
    // mid-stage and parameter or rate changes while a stage runs.
    const std::vector<Case> cases {
        { "full ADSR cycle", { set (0, 0.01f, 0.02f, 0.6f, 0.03f), on (10), off (5000) } },
        { "all times zero, sustain 1", { set (0, 0.0f, 0.0f, 1.0f, 0.0f), on (0), off (300) } },
        { "zero attack starts the decay from 1", { set (0, 0.0f, 0.01f, 0.3f, 0.01f), on (5), off (3000) } },
        { "zero attack and decay go to sustain", { set (0, 0.0f, 0.0f, 0.4f, 0.01f), on (5), off (100) } },
        { "zero decay after attack", { set (0, 0.005f, 0.0f, 0.4f, 0.01f), on (5), off (2000) } },
        { "zero release goes idle at once", { set (0, 0.005f, 0.01f, 0.5f, 0.0f), on (1), off (3000) } },
        { "note-off during the attack", { set (0, 0.05f, 0.02f, 0.6f, 0.01f), on (0), off (1234) } },
        { "note-off during the decay", { set (0, 0.001f, 0.05f, 0.2f, 0.02f), on (0), off (600) } },
        { "retrigger during the release", { set (0, 0.01f, 0.01f, 0.5f, 0.05f), on (0), off (3000), on (4000), off (9000) } },
        { "attack time cut to 0 mid-attack", { set (0, 0.05f, 0.01f, 0.5f, 0.01f), on (0), set (700, 0.0f, 0.01f, 0.5f, 0.01f), off (5000) } },
        { "attack time cut to 0 with decay 0", { set (0, 0.05f, 0.01f, 0.5f, 0.01f), on (0), set (700, 0.0f, 0.0f, 0.5f, 0.01f), off (5000) } },
        { "decay time cut to 0 mid-decay", { set (0, 0.0f, 0.05f, 0.5f, 0.01f), on (0), set (900, 0.0f, 0.0f, 0.5f, 0.01f), off (3000) } },
        { "sustain raised above a decaying value", { set (0, 0.0f, 0.05f, 0.1f, 0.01f), on (0), set (2000, 0.0f, 0.05f, 0.9f, 0.01f), off (4000) } },
        { "sustain changed while held", { set (0, 0.0f, 0.0f, 0.5f, 0.01f), on (0), set (100, 0.0f, 0.0f, 0.8f, 0.01f), set (200, 0.0f, 0.0f, 0.2f, 0.01f), off (300) } },
        { "parameters changed during the release", { set (0, 0.001f, 0.001f, 0.7f, 0.1f), on (0), off (1000), set (2000, 0.001f, 0.001f, 0.3f, 0.1f) } },
        { "release time cut to 0 mid-release", { set (0, 0.001f, 0.001f, 0.7f, 0.1f), on (0), off (1000), set (2000, 0.001f, 0.001f, 0.7f, 0.0f) } },
        { "sustain 0 release", { set (0, 0.001f, 0.01f, 0.0f, 0.05f), on (0), off (3000) } },
        { "sample rate changed between notes", { set (0, 0.01f, 0.01f, 0.5f, 0.01f), on (0), off (3000), rate (5000, 44100.0), set (5000, 0.01f, 0.01f, 0.5f, 0.01f), on (6000), off (9000) } },
        { "sample rate changed mid-note without new rates", { set (0, 0.01f, 0.02f, 0.5f, 0.01f), on (0), rate (500, 22050.0), off (4000) } },
        { "reset mid-decay, then a new note", { set (0, 0.0f, 0.05f, 0.5f, 0.02f), on (0), resetAt (1000), on (1500), off (6000) } },
        { "note-off while idle", { set (0, 0.01f, 0.01f, 0.5f, 0.01f), off (10), on (20), off (3000) } },
        { "default parameters", { on (0), off (20000) } },
        { "sustain above 1 has no decay", { set (0, 0.01f, 0.01f, 1.5f, 0.01f), on (0), off (3000) } },
        // A note-on or note-off in the same sample as a sustain change, or right
        // after a stage ended in the sustain at another value, starts from the value
        // before the sustain sample that would store the level.
        { "sustain changed, then note-off before its sample", { set (0, 0.0f, 0.0f, 0.5f, 0.01f), on (0), set (100, 0.0f, 0.0f, 0.8f, 0.01f), off (100) } },
        { "sustain changed, then note-on before its sample", { set (0, 0.0f, 0.0f, 0.5f, 0.01f), on (0), set (100, 0.01f, 0.0f, 0.2f, 0.01f), on (100), off (3000) } },
        { "attack into sustain below 1, note-off at once", { set (0, 0.001f, 0.0f, 0.4f, 0.01f), on (0), off (96) } },
        { "decay cut by a raised sustain, note-off at once", { set (0, 0.0f, 0.05f, 0.1f, 0.01f), on (0), set (2000, 0.0f, 0.05f, 0.9f, 0.01f), off (2000) } },
        { "sustain changed twice before its sample", { set (0, 0.0f, 0.0f, 0.5f, 0.01f), on (0), set (100, 0.0f, 0.0f, 0.8f, 0.01f), set (100, 0.0f, 0.0f, 0.5f, 0.01f), off (300) } },
    };

    for (const auto& c : cases)
    {
        // Every case runs both ways for 24000 samples, a quarter second at 96 kHz, past the last
        // event of every case.
        for (const bool inPairs : { false, true })
        {
            std::string what;
            EXPECT_EQ (firstDifference (c.events, 24000, what, inPairs), -1) << c.name << (inPairs ? " (pairs)" : "") << ": " << what;
        }
    }
}

// Random calls with times that are often exactly 0: the state changes between the
// stages are where a rewrite most easily parts from the framework.
TEST (AdsrEnvelope, MatchesTheFrameworkEnvelopeUnderRandomCallsAndTimes)
{
    // A fixed seed makes the 300 runs the same on each execution, so a failing run number can be
    // replayed.
    std::mt19937 random (1234567u);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const auto time = [&]
    {
        const float u = unit (random);
        // About 30 % of times are exactly 0; the rest are squared toward short times, up to 50 ms:
        // u = 0.5 gives 0.25 * 0.05 = 12.5 ms.
        return u < 0.3f ? 0.0f : u * u * 0.05f;
    };

    for (int run = 0; run < 300; ++run)
    {
        std::vector<Event> events;
        int at = 0;
        while (at < 20000)
        {
            // Roughly 30 % note-ons, 30 % note-offs, 30 % parameter sets with a sustain of exactly
            // 0 about a fifth of the time, 5 % rate changes and 5 % resets.
            const float pick = unit (random);
            if (pick < 0.3f)
                events.push_back (on (at));
            else if (pick < 0.6f)
                events.push_back (off (at));
            else if (pick < 0.9f)
                events.push_back (set (at, time(), time(), unit (random) < 0.2f ? 0.0f : unit (random), time()));
            else if (pick < 0.95f)
                events.push_back (rate (at, unit (random) < 0.5f ? 88200.0 : 96000.0));
            else
                events.push_back (resetAt (at));
            // The gap is the product of two uniforms times 3000, truncated, so most gaps are short
            // and a gap of 0 puts several events on one sample.
            at += (int) (unit (random) * unit (random) * 3000.0f);
        }

        for (const bool inPairs : { false, true })
        {
            std::string what;
            // The last event falls before sample 20000, so rendering 22000 leaves at least 2000
            // samples after it; ASSERT stops at the first failing run.
            ASSERT_EQ (firstDifference (events, 22000, what, inPairs), -1) << "run " << run << (inPairs ? " (pairs)" : "") << ": " << what;
        }
    }
}

// The voice copies one side's oscillators (and their envelopes) onto the other.
TEST (AdsrEnvelope, ACopyContinuesExactlyWhereTheOriginalIs)
{
    AdsrEnvelope a;
    a.setSampleRate (96000.0);
    a.setParameters ({ 0.01f, 0.02f, 0.4f, 0.05f });
    a.noteOn();
    for (int i = 0; i < 1500; ++i)
        a.getNextSample();

    AdsrEnvelope b;
    // After 1500 samples with a 960-sample attack and a 1920-sample decay the original is
    // mid-decay; the copy must carry stage and level through the sustain and the note-off 3000
    // samples later.
    b = a;
    for (int i = 0; i < 5000; ++i)
    {
        if (i == 3000)
        {
            a.noteOff();
            b.noteOff();
        }
        ASSERT_EQ (floatBits (a.getNextSample()), floatBits (b.getNextSample())) << "sample " << i;
    }
}

// Long stages at the voice rate: the steps are small against the value, so the float
// sums carry the most rounding, and each stage ends only after a long run of steps
// that are not tested one by one.
TEST (AdsrEnvelope, LongStagesEndOnTheFrameworkEnvelopesSample)
{
    // At 96 kHz a 2 s attack is 192000 steps; 2400000 samples (25 s) lets the 9 s release that
    // starts at 1400000 run its 864000 samples.
    const std::vector<Case> cases {
        { "long attack, decay and release", { set (0, 2.0f, 6.0f, 0.3f, 9.0f), on (0), off (1400000) } },
        { "long release from the attack", { set (0, 12.0f, 1.0f, 0.5f, 20.0f), on (0), off (500000) } },
        { "retrigger in a long release", { set (0, 0.5f, 3.0f, 0.8f, 15.0f), on (0), off (600000), on (1000000), off (1500000) } },
        { "times changed in a long decay", { set (0, 0.1f, 10.0f, 0.1f, 5.0f), on (0), set (300000, 0.1f, 4.0f, 0.1f, 5.0f),
                                              set (600000, 0.1f, 30.0f, 0.05f, 5.0f), off (1600000) } },
        { "sustain 1 after a long attack", { set (0, 8.0f, 0.0f, 1.0f, 7.0f), on (0), off (1000000) } },
    };

    for (const auto& c : cases)
    {
        std::string what;
        // Only one-sample stepping is used for these long renders.
        EXPECT_EQ (firstDifference (c.events, 2400000, what), -1) << c.name << ": " << what;
    }
}
