/*
 * Tests the stereo echo sample by sample: echo time and level at several rates, the ring length at
 * each rate, mix, ping-pong routing, the filtering and bounds of the feedback loop, flushing of
 * tiny values, glides of the delay time, freezing while off, and bit-exact agreement between
 * processBlock and per-sample process. makeDelay builds each delay and runs a second of silence
 * through it, so the time glide has settled before the test starts. run processes a Stereo buffer
 * in place, one pair at a time.
 */
#include <gtest/gtest.h>

#include "engine/fx/StereoDelay.h"
#include "support/Analysis.h"
#include "support/StereoSignal.h"

#include <cmath>
#include <vector>

using namespace brennix::engine;

using namespace brennix::test;

namespace
{
void run (StereoDelay& d, Stereo& s)
{
    for (size_t i = 0; i < s.left.size(); ++i)
        d.process (s.left[i], s.right[i]);
}

// Prepared at a short time, then moved to the wanted one and left to glide there over
// a second of silence, as a host's first blocks would.
StereoDelay makeDelay (double sampleRate, float delaySamples, float mix, float feedback, bool pingPong = false,
                       float tone = 20000.0f)
{
    StereoDelay d;
    // The delay is prepared at 1 ms (48 samples at 48 kHz), so the time it starts from is short.
    d.targetLeft = d.targetRight = (float) (0.001 * sampleRate);
    d.tone = tone;
    d.prepare (sampleRate);
    d.enabled = true;
    d.mix = mix;
    d.feedback = feedback;
    d.pingPong = pingPong;
    // The wanted time is only a target. The one-second pre-roll is about 33 of the 30 ms glide
    // time constants, so the current time has settled on the target before the test begins.
    d.targetLeft = d.targetRight = delaySamples;

    Stereo preRoll ((size_t) sampleRate);
    run (d, preRoll);
    return d;
}
} // namespace

TEST (StereoDelay, ImpulseReturnsAfterTheDelayTimeAloneAtMixOne)
{
    juce::ScopedNoDenormals noDenormals;

    struct Case { const char* name; double sampleRate; float delay; };
    const Case cases[] = {
        { "250 ms at 48 kHz", 48000.0, 12000.0f },
        { "1.5 s at 44.1 kHz", 44100.0, 66150.0f },
        { "1.5 s at 192 kHz", 192000.0, 288000.0f },
    };

    for (const auto& c : cases)
    {
        auto d = makeDelay (c.sampleRate, c.delay, 1.0f, 0.0f);
        // The buffer holds the echo at the delay time, plus about a delay and 100 samples after
        // it, so a second echo would be seen.
        Stereo s ((size_t) c.delay * 2 + 100);
        s.left[0] = 1.0f;
        s.right[0] = -0.5f;
        run (d, s);

        // The delays here are whole samples, so the echo lands on a single sample, here at the
        // full input value on each side.
        const int at = (int) c.delay;
        EXPECT_EQ (firstSampleAbove (s.l(), 1.0e-6f), at) << c.name;
        EXPECT_NEAR (s.left[(size_t) at], 1.0f, 1.0e-3f) << c.name;
        EXPECT_NEAR (s.right[(size_t) at], -0.5f, 1.0e-3f) << c.name;
        // From two samples past the echo onward, everything must stay under 1e-3.
        EXPECT_LT (peak (s.l (at + 2)), 1.0e-3f) << c.name << ": feedback 0 gives a single echo";
    }
}

TEST (StereoDelay, RingHoldsTheLongestTimeAtEachRate)
{
    struct Case { double sampleRate; int length; };
    // The ring is the power of two at or above 1.5 s plus 2 samples. At 48 kHz that minimum is
    // 72002, so the ring is 131072. A rate of 0 gets the 44.1 kHz length.
    for (const auto& c : { Case { 44100.0, 131072 }, Case { 48000.0, 131072 }, Case { 96000.0, 262144 }, Case { 192000.0, 524288 },
                           Case { 0.0, 131072 } })
    {
        StereoDelay d;
        d.prepare (c.sampleRate);
        EXPECT_EQ (d.getRingLength(), c.length) << c.sampleRate;
        EXPECT_GE (d.getRingLength(), (int) std::ceil (1.5 * d.getSampleRate()) + 2) << c.sampleRate;
    }
}

TEST (StereoDelay, MixBlendsDryAndEcho)
{
    juce::ScopedNoDenormals noDenormals;
    // With a mix of 0.25, the dry path keeps 0.75 of the click at sample 0, and the echo returns
    // 0.25 of it 480 samples later.
    auto d = makeDelay (48000.0, 480.0f, 0.25f, 0.0f);
    Stereo s (2000);
    s.left[0] = 1.0f;
    run (d, s);
    EXPECT_NEAR (s.left[0], 0.75f, 1.0e-6f);
    EXPECT_NEAR (s.left[480], 0.25f, 1.0e-4f);
}

TEST (StereoDelay, PingPongAlternatesSidesWhileStereoKeepsThem)
{
    juce::ScopedNoDenormals noDenormals;
    const double sr = 48000.0;
    const int t = 4800;

    for (bool pingPong : { false, true })
    {
        // A click on the left only, at a feedback of 0.6. Each repeat k is looked for in a
        // 400-sample window that opens 10 samples before k times the delay.
        auto d = makeDelay (sr, (float) t, 1.0f, 0.6f, pingPong);
        Stereo s ((size_t) t * 5);
        s.left[0] = 1.0f; // a click on the left only
        run (d, s);

        for (int k = 1; k <= 4; ++k)
        {
            const float l = peak (s.l (k * t - 10, 400));
            const float r = peak (s.r (k * t - 10, 400));
            // In ping-pong, odd repeats land on the right and even ones back on the left. In
            // stereo, every repeat stays on the left.
            const bool expectLeft = pingPong ? (k % 2 == 0) : true;
            const char* mode = pingPong ? "ping-pong" : "stereo";
            if (expectLeft)
            {
                EXPECT_GT (l, 0.05f) << mode << " repeat " << k << " should be on the left";
                EXPECT_LT (r, 1.0e-6f) << mode << " repeat " << k << " should not be on the right";
            }
            else
            {
                EXPECT_GT (r, 0.05f) << mode << " repeat " << k << " should be on the right";
                EXPECT_LT (l, 1.0e-6f) << mode << " repeat " << k << " should not be on the left";
            }
        }
    }
}

TEST (StereoDelay, FeedbackTailFadesTheLowEndFirstAndStaysBounded)
{
    juce::ScopedNoDenormals noDenormals;
    const double sr = 48000.0;
    const int t = 4800;
    // A 0.95 feedback keeps the tail ringing for seconds, so the low and high tones can be
    // compared long after the input stops.
    auto d = makeDelay (sr, (float) t, 1.0f, 0.95f);

    // Half a second of 60 Hz and 2 kHz together, then silence.
    const double pi = 3.141592653589793;
    Stereo s ((size_t) sr * 8);
    for (int i = 0; i < 24000; ++i)
        s.left[(size_t) i] = s.right[(size_t) i] = (float) (0.4 * std::sin (2 * pi * 60 * i / sr) + 0.4 * std::sin (2 * pi * 2000 * i / sr));
    run (d, s);

    EXPECT_EQ (countNonFinite (s.l()), 0);
    EXPECT_LT (peak (s.l()), 2.0f);

    // The early window opens one delay after the half second of tone ends. The late one starts at
    // 6 s. Both are 24000 samples long.
    const Span early = s.l (24000 + t, 24000);
    const Span late = s.l (48000 * 6, 24000);
    const double lowDrop = amplitudeAt (late, sr, 60.0) / amplitudeAt (early, sr, 60.0);
    const double highDrop = amplitudeAt (late, sr, 2000.0) / amplitudeAt (early, sr, 2000.0);
    EXPECT_GT (highDrop, 0.005) << "a 0.95 feedback keeps 2 kHz ringing";
    // The 60 Hz share of the tail must shrink more than ten times as much as the 2 kHz share.
    EXPECT_LT (lowDrop, highDrop * 0.1) << "the 120 Hz high-pass in the loop drains 60 Hz faster";
}

TEST (StereoDelay, SwitchingOffFreezesTheRingsAndTheirEchoesReturn)
{
    juce::ScopedNoDenormals noDenormals;
    // The click goes in at sample 0 with a 1000-sample delay, and only 500 samples are run, so 500
    // samples of its wait are left.
    auto d = makeDelay (48000.0, 1000.0f, 1.0f, 0.0f);
    Stereo first (500);
    first.left[0] = 1.0f;
    run (d, first);

    // While disabled, the rings neither advance nor take input. After re-enabling, the echo
    // therefore arrives at sample 500 of the new buffer.
    d.enabled = false;
    Stereo off (5000);
    run (d, off);
    EXPECT_EQ (peak (off.l()), 0.0f) << "off passes the (silent) input unchanged";

    d.enabled = true;
    Stereo back (1000);
    run (d, back);
    EXPECT_EQ (firstSampleAbove (back.l(), 1.0e-6f), 500) << "the click waited in the ring";
}

TEST (StereoDelay, TimeChangeGlidesInsteadOfJumping)
{
    juce::ScopedNoDenormals noDenormals;
    auto d = makeDelay (48000.0, 4800.0f, 1.0f, 0.0f);
    // The target doubles, from 4800 to 9600 samples. The current time moves toward it a little at
    // each sample.
    d.targetLeft = d.targetRight = 9600.0f;

    double previous = d.getCurrentTimeLeft();
    double largestStep = 0.0;
    Stereo s (48000);
    for (size_t i = 0; i < s.left.size(); ++i)
    {
        d.process (s.left[i], s.right[i]);
        largestStep = std::max (largestStep, std::abs (d.getCurrentTimeLeft() - previous));
        previous = d.getCurrentTimeLeft();
        // After 1440 samples (30 ms at 48 kHz), an exponential glide has covered 1 - 1/e of the
        // gap: 9600 - 4800 e^-1 is about 7834.
        if (i == 1440) // one 30 ms time constant
        {
            EXPECT_NEAR (d.getCurrentTimeLeft(), 9600.0 - 4800.0 * std::exp (-1.0), 30.0);
        }
    }
    // The first step of such a glide is about 4800 (1 - e^(-1/1440)), roughly 3.3 samples, so no
    // single step may reach 5.
    EXPECT_LT (largestStep, 5.0);
    EXPECT_NEAR (d.getCurrentTimeLeft(), 9600.0, 0.001);
}

TEST (StereoDelay, LowFeedbackTailNeverTurnsSubnormalEvenWithoutFlushing)
{
    // Deliberately without ScopedNoDenormals: the loop's own flushing must hold.
    const double sr = 48000.0;
    // A 500 Hz square wave (96 samples a period) runs through ping-pong at a feedback of 0.3 with
    // an 800 Hz tone, and then the tail dies away.
    auto d = makeDelay (sr, 480.0f, 1.0f, 0.3f, true, 800.0f);
    Stereo s ((size_t) sr * 30);
    for (int i = 0; i < 4800; ++i)
        s.left[(size_t) i] = (i % 96) < 48 ? 0.8f : -0.8f;
    run (d, s);

    EXPECT_EQ (countSubnormal (s.l()), 0);
    EXPECT_EQ (countSubnormal (s.r()), 0);
    // The last second must be exactly zero, not merely small, so the loop's flushing has ended the
    // tail.
    EXPECT_EQ (peak (s.l (48000 * 29)), 0.0f);
}

TEST (StereoDelay, BlocksGiveTheSamplesOfOnePairAtATime)
{
    juce::ScopedNoDenormals noDenormals;
    // Times shorter than a block stretch, one gliding across a stretch's length, and one
    // near the ring's length; then the settings at their ends and between, at three rates.
    const struct
    {
        float start, moved, mix, feedback, tone;
        double rate;
    } times[] = { { 900.0f, 1700.5f, 0.6f, 0.8f, 5000.0f, 48000.0 },       { 20.0f, 100.25f, 0.6f, 0.8f, 5000.0f, 48000.0 },
                  { 70.0f, 48.0f, 0.6f, 0.8f, 5000.0f, 48000.0 },          { 131060.0f, 900.0f, 0.6f, 0.8f, 5000.0f, 48000.0 },
                  { 4800.0f, 2400.75f, 1.0f, 0.0f, 20000.0f, 44100.0 },    { 300.0f, 5000.0f, 0.1f, 1.0f, 200.0f, 96000.0 },
                  { 12000.0f, 12000.0f, 0.5f, 0.95f, 1000.0f, 44100.0 },   { 129.0f, 128.5f, 0.9f, 0.5f, 12000.0f, 96000.0 } };
    // Each case runs in stereo and in ping-pong. 131060 is only 12 samples under the 131072-sample
    // ring at 48 kHz.
    for (const auto& time : times)
    for (bool pingPong : { false, true })
    {
        const double sr = time.rate;
        auto bySample = makeDelay (sr, time.start, time.mix, time.feedback, pingPong, time.tone);
        auto byBlock = makeDelay (sr, time.start, time.mix, time.feedback, pingPong, time.tone);
        Stereo a (20000);
        // A fixed seed, used once and then copied, gives both delays the same 3000 samples of
        // noise followed by silence.
        juce::Random random (9);
        for (size_t i = 0; i < 3000; ++i)
        {
            a.left[i] = random.nextFloat() * 1.6f - 0.8f;
            a.right[i] = 0.5f * a.left[i];
        }
        auto b = a;

        // Uneven blocks, and a time change midway that glides across block boundaries.
        const int sizes[] = { 1, 256, 13, 700, 64 };
        size_t start = 0;
        for (int k = 0; start < a.left.size(); ++k)
        {
            if (k == 7)
                for (auto* d : { &bySample, &byBlock })
                    d->targetRight = time.moved;
            // The final block is cut to the samples that remain.
            const auto count = std::min ((size_t) sizes[k % 5], a.left.size() - start);
            for (size_t i = start; i < start + count; ++i)
                bySample.process (a.left[i], a.right[i]);
            byBlock.processBlock (b.left.data() + start, b.right.data() + start, (int) count);
            start += count;
        }

        for (size_t i = 0; i < a.left.size(); ++i)
        {
            ASSERT_EQ (a.left[i], b.left[i]) << time.start << ", " << (pingPong ? "ping-pong" : "stereo") << ", sample " << i;
            ASSERT_EQ (a.right[i], b.right[i]) << time.start << ", " << (pingPong ? "ping-pong" : "stereo") << ", sample " << i;
        }
        // Only the 900-sample case at 48 kHz is checked for echoes still reaching 12000 samples
        // and beyond.
        if (time.start == 900.0f && time.rate == 48000.0) // the short loops' tails are gone by then
        {
            EXPECT_GT (rms (b.r (12000, 4000)), 1.0e-3) << time.start << ": echoes reach the compared stretch";
        }
    }
}

// Blocks through the end of a dying tail, where the feedback filters' states pass the
// range the loop flushes to zero: the block path's states must come out as one pair at a
// time leaves them, sample for sample, until both are silent.
TEST (StereoDelay, BlocksMatchOnePairAtATimeThroughTheTailsEnd)
{
    juce::ScopedNoDenormals noDenormals;
    const double sr = 48000.0;
    for (bool pingPong : { false, true })
    {
        // Each side gets its own square wave, a 10 ms delay, feedback 0.3 and an 800 Hz tone, so
        // both tails die within the 3 s compared.
        auto bySample = makeDelay (sr, 480.0f, 1.0f, 0.3f, pingPong, 800.0f);
        auto byBlock = makeDelay (sr, 480.0f, 1.0f, 0.3f, pingPong, 800.0f);
        Stereo a ((size_t) sr * 3);
        for (int i = 0; i < 4800; ++i)
        {
            a.left[(size_t) i] = (i % 96) < 48 ? 0.8f : -0.8f;
            a.right[(size_t) i] = (i % 60) < 30 ? -0.5f : 0.5f;
        }
        auto b = a;
        run (bySample, a);
        // Fixed blocks of 256 samples, the last one cut to what remains.
        for (size_t start = 0; start < b.left.size(); start += 256)
            byBlock.processBlock (b.left.data() + start, b.right.data() + start,
                                  (int) std::min ((size_t) 256, b.left.size() - start));

        for (size_t i = 0; i < a.left.size(); ++i)
        {
            ASSERT_EQ (a.left[i], b.left[i]) << (pingPong ? "ping-pong" : "stereo") << ", sample " << i;
            ASSERT_EQ (a.right[i], b.right[i]) << (pingPong ? "ping-pong" : "stereo") << ", sample " << i;
        }
        // By 2 s, the block path's output must be exactly zero, so the tail's end, where flushing
        // starts, lies inside the compared stretch.
        EXPECT_EQ (peak (b.l ((size_t) sr * 2)), 0.0f) << "the tail has ended within the compared stretch";
    }
}

// The coefficients are kept until the tone or the rate moves: a tone set after prepare
// must give the echoes of a delay prepared with it, and differ from the old tone's.
TEST (StereoDelay, ToneChangedAfterPrepareTakesEffect)
{
    juce::ScopedNoDenormals noDenormals;
    // Processes a click on both sides in 512-sample blocks, so the coefficients set before the
    // first block are the ones in use.
    auto render = [] (StereoDelay& d)
    {
        Stereo s (20000);
        s.left[0] = s.right[0] = 1.0f;
        for (size_t start = 0; start < s.left.size(); start += 512)
            d.processBlock (s.left.data() + start, s.right.data() + start, (int) std::min ((size_t) 512, s.left.size() - start));
        return s;
    };

    auto changed = makeDelay (48000.0, 4800.0f, 1.0f, 0.9f, false, 20000.0f);
    auto fresh = makeDelay (48000.0, 4800.0f, 1.0f, 0.9f, false, 500.0f);
    auto unchanged = makeDelay (48000.0, 4800.0f, 1.0f, 0.9f, false, 20000.0f);
    // changed was prepared with a 20 kHz tone and is moved to 500 Hz. unchanged calls
    // updateCoefficients with its tone left as it was.
    changed.tone = 500.0f;
    changed.updateCoefficients();
    unchanged.updateCoefficients();

    const auto a = render (changed), b = render (fresh), c = render (unchanged);
    // Comparing whole vectors demands bit-equal output from the changed delay and from the one
    // prepared at 500 Hz.
    EXPECT_EQ (a.left, b.left);
    EXPECT_NE (a.left, c.left);
    // The second echo has passed the 500 Hz tone once: its click is spread and lower.
    EXPECT_LT (peak (a.l (9600, 400)), 0.5f * peak (c.l (9600, 400)));
}
