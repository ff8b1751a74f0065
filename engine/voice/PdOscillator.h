#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/dsp/AdsrEnvelope.h"
#include "engine/math/FloatBits.h"
#include "engine/dsp/LastValueCache.h"
#include "engine/voice/PdWave.h"

#include <cmath>
#include <limits>

namespace brennix::engine
{

// Polynomial band-limited step residual of a rising step of 2 at phase 0 (the
// pulse's -1 to +1 edge): t is the phase 0 .. 1, dt the phase increment per
// sample. 0 when dt is not above 0.
inline float polyBlep (float t, float dt)
{
    if (! (dt > 0.0f))
        return 0.0f;
    if (t < dt)
    {
        const float u = t / dt;
        return 2.0f * u - u * u - 1.0f;
    }
    if (t > 1.0f - dt)
    {
        const float u = (t - 1.0f) / dt;
        return u * u + 2.0f * u + 1.0f;
    }
    return 0.0f;
}

// One phase-distortion oscillator of the voice, run at twice the host rate. The
// engine sets its frequency, DCW depth, wave, pulse width and morph every host
// sample and drives its DCW envelope; everything here is allocation-free.
//
// The output runs one sample behind the oscillator's phase: a hard-sync reset is
// only known once its sample is being computed, and the band-limited step needs
// half of its correction on the sample before the reset.
//
// Sync follows the partner's wrap in the partner's latest nextSample: a partner
// computed earlier in the same sample gives same-sample sync, one computed later
// syncs a sample late.
class PdOscillator
{
public:
    explicit PdOscillator (const PdOscillator* syncPartner = nullptr);

    void prepare (double sampleRate);

    // The sample function is picked whenever the wave, morph, a reset crossfade or sync
    // changes: the wave's own plain sample, the same behind a test of the sync
    // partner's wrap, or the long path; so a plain sample neither tests those nor
    // switches on the wave, and makes no calls of its own.
    float nextSample() { return sampleFunction (*this); }

    // Two successive samples, bit for bit what two nextSample calls give, and the same
    // state after them. The frequency and settings hold for both (they change once per
    // host step), so a plain wave's two samples run in the lanes of one vector: one
    // wave evaluation and at most one shape build for the pair. For a voice whose hard
    // sync is off: with sync on, a partner's wrap must be read between the two samples,
    // which only interleaved nextSample calls give. Sync steps, reset crossfades, morph
    // and the pulse take two nextSample calls here.
    void nextSamplePair (float& first, float& second)
    {
        if (sampleFunction != plainSample)
        {
            if (sampleFunction == morphedSample)
            {
                morphedPairSample (*this, first, second);
                return;
            }
            first = nextSample();
            second = nextSample();
            return;
        }
        pairSample (*this, first, second);
    }

    // Two oscillators' pairs at once, bit for bit what a.nextSamplePair (a1, a2) and then
    // b.nextSamplePair (b1, b2) give, and the same state after them. Where both run their
    // plain sample of the same wave (no sync, no morph, no reset fade; a left and a right
    // oscillator of one pair always share the wave), the four samples fill the four
    // lanes of one vector: one wave evaluation and at most one shape build for all. Any
    // other case takes the two pair calls. a and b must be different objects.
    static void nextSamplePairs (PdOscillator& a, float& a1, float& a2, PdOscillator& b, float& b1, float& b2)
    {
        jassert (&a != &b);
        // plainSample points at the wave's own function, so this is also the test that
        // the waves match.
        if (a.sampleFunction == a.plainSample && b.sampleFunction == a.plainSample)
        {
            a.pairsSample (a, b, a1, a2, b1, b2);
            return;
        }
        a.nextSamplePair (a1, a2);
        b.nextSamplePair (b1, b2);
    }

    // Two oscillators' two samples in the order a, b, a, b, bit for bit what
    //     a1 = a.nextSample(); b1 = b.nextSample(); a2 = a.nextSample(); b2 = b.nextSample();
    // gives, and the same state after them: the call for a pair whose hard sync may be
    // on (each may read the other's wrap, or any other oscillator's). A sync source
    // only acts on a sample where it has just wrapped, and a phase that wraps on
    // neither of its next two samples is known beforehand; so when no source can have
    // wrapped before any of the four reads, every synced sample is its plain one and
    // the four run as nextSamplePairs runs them. That is all but the pairs around a
    // wrap of either oscillator; those, and reset crossfades and morph, take the four
    // calls.
    static void nextSyncedSamplePairs (PdOscillator& a, float& a1, float& a2, PdOscillator& b, float& b1, float& b2)
    {
        jassert (&a != &b);
        if ((a.sampleFunction != a.plainSample || b.sampleFunction != b.plainSample) && ! syncedPairRunsPlain (a, b))
        {
            a1 = a.nextSample();
            b1 = b.nextSample();
            a2 = a.nextSample();
            b2 = b.nextSample();
            return;
        }
        if (a.plainSample == b.plainSample)
        {
            a.pairsSample (a, b, a1, a2, b1, b2);
            return;
        }
        a.pairSample (a, a1, a2);
        b.pairSample (b, b1, b2);
    }

    // The engine calls these every host sample, mostly with the value they already
    // hold, so they are inline and an unchanged value costs a compare.
    //
    // A pitch at or below (1 - depth) x unlimitedHzAtNoDepth (unlimitedHz) is finite
    // and its DCW limit lies above the depth, which no envelope value (0 .. 1) times
    // the depth can reach; the limit then takes no part in min (limit, DCW), so 1
    // stands in for it and the moving pitch of a drifting or gliding voice skips the
    // double division.
    void setFrequency (float hz)
    {
        if (hz == frequency)
            return;
        if (std::abs (hz) <= unlimitedHz)
        {
            frequency = hz;
            increment = hz * inverseRate;
            setDcwLimit (1.0f);
            return;
        }
        frequency = std::isfinite (hz) ? hz : 0.0f;
        increment = frequency * inverseRate;
        setDcwLimit (limitFor (frequency));
    }
    void setDcwDepth (float depth)
    {
        dcwDepthLanes[0] = dcwDepthLanes[1] = std::min (std::max (depth, 0.0f), 1.0f);
        unlimitedHz = (1.0f - dcwDepthLanes[0]) * unlimitedHzAtNoDepth;
        // A stand-in 1 held for the old depth only; the real limit serves every depth,
        // so a depth that moves at every step pays for it once (a real limit of 1, at
        // 0 Hz, is the same either way).
        if (dcwLimitLanes[0] == 1.0f)
            setDcwLimit (limitFor (frequency));
    }
    // Also takes the wave's loudness gain from the gain table. The engine sets the
    // wave at every chunk; an unchanged one keeps the built shapes.
    void setWave (int newWave)
    {
        if (newWave == wave && plainSample != nullptr)
            return;
        applyWave (newWave);
    }
    void setPulseWidth (float width) { pulseWidth = std::min (std::max (width, 0.05f), 0.95f); }
    void setMorph (float amount)
    {
        const float m = std::min (std::max (amount, 0.0f), 1.0f);
        if (m == morph)
            return;
        // The call picked depends on whether morph is on, not on how far: a morph that
        // moves at every step picks again only when it turns on or off.
        const bool wasOn = morph > 0.0f;
        morph = m;
        if ((m > 0.0f) != wasOn)
            chooseSampleFunction();
    }
    // A copy of another side's oscillator keeps that side's partner until this is
    // called again; it re-points the sync source as well.
    void setSyncPartner (const PdOscillator* partner)
    {
        syncPartner = partner;
        syncSource = syncOn ? partner : nullptr;
        chooseSampleFunction();
    }
    void setSyncEnabled (bool on)
    {
        syncOn = on;
        syncSource = on ? syncPartner : nullptr;
        chooseSampleFunction();
    }

    // Note-on phase reset: restarts at newPhase (wrapped into 0 .. 1) and fades
    // from the old phase over 5 ms.
    void resetPhase (float newPhase);

    AdsrEnvelope& getDcwEnvelope() { return dcwEnvelope; }

    float getPhase() const { return phase; }
    bool hasWrapped() const { return wrapped; }
    // The fraction is only kept up to date on the samples that wrap.
    float getWrapFraction() const { return wrapped ? wrapFraction : 0.0f; }
    float getEffectiveDcw() const { return dcwLanes[1]; }

private:
    // setWave's work, done whether or not the wave changed.
    void applyWave (int newWave);

    // Sync steps, reset crossfades and morph; nextSample's own body is the plain
    // wave or pulse that almost every sample is.
    float nextSampleWithExtras();
    // The plain sample of one wave; plainSample points at the current wave's.
    template <int currentWave>
    static float plainSampleFor (PdOscillator& osc);
    // The same, or the long path on a sample where the sync partner wrapped.
    template <int currentWave>
    static float syncedSampleFor (PdOscillator& osc);
    using PlainSampleFunction = float (*) (PdOscillator&);
    // The plain pair of one wave; pairSample points at the current wave's.
    template <int currentWave>
    static void pairSampleFor (PdOscillator& osc, float& first, float& second);
    using PairSampleFunction = void (*) (PdOscillator&, float&, float&);
    // Two oscillators' plain pairs of one wave; pairsSample points at the current wave's.
    template <int currentWave>
    static void pairsSampleFor (PdOscillator& a, PdOscillator& b, float& a1, float& a2, float& b1, float& b2);
    using PairsSampleFunction = void (*) (PdOscillator&, PdOscillator&, float&, float&, float&, float&);
    // Morph on, without a sync step or a reset crossfade: the long path's usual sample.
    float nextMorphedSample() { return morphedSample (*this); }
    template <int currentWave>
    static float morphedSampleFor (PdOscillator& osc);
    // Two morphed samples, bit for bit what two morphedSampleFor calls give: the wave
    // and the morph target each in the lanes of one vector. morphedPairSample points at
    // the current wave's. It saves 85 to 190 instructions per host sample (8 to 15 %) on
    // the morphing sounds. Defined in PdOscillatorMorph.cpp with the rest of the long
    // path's lane work, apart from the plain calls (docs/performance.md).
    template <int currentWave>
    static void morphedPairFor (PdOscillator& osc, float& first, float& second);
    // Morph on (and the wave not the pulse, which ignores morph) or a reset crossfade
    // running takes the long path whatever sync does.
    void chooseSampleFunction()
    {
        const bool morphing = wave != pdWavePwm && morph > 0.0f;
        if (resetCountdown > 0 || (morphing && syncSource != nullptr))
            sampleFunction = &PdOscillator::extrasSample;
        else if (morphing)
            sampleFunction = morphedSample;
        else
            sampleFunction = syncSource != nullptr ? syncedSample : plainSample;
    }
    static float extrasSample (PdOscillator& osc) { return osc.nextSampleWithExtras(); }

    // Whether the phase stays within the turn on both of its next two samples, so that
    // its wrap flag reads false after each: advancePhaseTwice's own test.
    bool staysWithinTurnTwice() const
    {
        const float between = phase + increment;
        return isWithinTurn (between) && isWithinTurn (between + increment);
    }

    // Whether, in the order a, b, a, b, both run their plain or synced sample and every
    // wrap flag a synced one reads is false: a's reads come before its first and after
    // b's first sample, b's after a's first and a's second. A flag read before its
    // owner's sample in this call is its present one.
    static bool syncedPairRunsPlain (const PdOscillator& a, const PdOscillator& b)
    {
        const bool aSynced = a.sampleFunction == a.syncedSample;
        const bool bSynced = b.sampleFunction == b.syncedSample;
        if (! (aSynced || a.sampleFunction == a.plainSample) || ! (bSynced || b.sampleFunction == b.plainSample))
            return false;
        if (aSynced)
        {
            const PdOscillator* s = a.syncSource;
            if (s->wrapped || ((s == &a || s == &b) && ! s->staysWithinTurnTwice()))
                return false;
        }
        if (bSynced)
        {
            const PdOscillator* s = b.syncSource;
            if ((s != &a && s->wrapped) || ((s == &a || s == &b) && ! s->staysWithinTurnTwice()))
                return false;
        }
        return true;
    }

    float nextEffectiveDcw() { return effectiveDcwFor (dcwEnvelope.getNextSample()); }

    // The DCW an envelope value gives at the current depth and pitch.
    float effectiveDcwFor (float envelopeValue) const
    {
        const float e = envelopeValue * dcwDepthLanes[0];
        // The limit never exceeds 1, so taking it below max (e, 0) is the clamp to
        // 0 .. 1 and the limit in one (a NaN e gives the limit, as the clamp did).
        return std::min (dcwLimitLanes[0], std::max (e, 0.0f));
    }

    // The limit twice, as the depth (dcwDepthLanes).
    void setDcwLimit (float limit) { dcwLimitLanes[0] = dcwLimitLanes[1] = limit; }

    float limitFor (float hz) const
    {
        // The limit fades the phase distortion out as the pitch rises: it is gone at
        // 1/60 of the oscillator's rate, above which its harmonics would fold. Worked
        // out in double so that exactly rate / 60 gives exactly 0: the square's fourth
        // root turns a rounding residue of 1e-7 into an audible bend. Without a rate
        // the divisor is infinite, which gives 1; a finite hz over a positive rate
        // never takes the value above 1, so only the lower clamp can bite. (The engine
        // sets a moving pitch at every step, so this runs every step.)
        return (float) std::max (1.0 - 60.0 * std::abs ((double) hz) / limitDivisor, 0.0);
    }

    // (1 - depth) times this is the highest pitch whose limit stays above the depth by
    // a thousandth of the rest, far more than the rounding of either or of the float
    // product (2e-7 relative): there 1 - 60 hz / rate is at least
    // depth + 0.001 (1 - depth), which rounds to a float no lower than the depth. 0 at
    // full depth; infinite without a rate, where every limit is 1.
    float unlimitedHzAtNoDepthFor() const
    {
        return (float) (limitDivisor * (0.999 / 60.0));
    }

    float advancePhase (float out)
    {
        phase += increment;
        if (isWithinTurn (phase))
        {
            wrapped = false;
            return out;
        }
        wrapPhase();
        return out;
    }

    // Two advancePhase steps, the same state after them; returns the phase between
    // them. Neither step wraps on almost every pair, which then needs only the end
    // state stored.
    //
    // One test serves both steps: the phase starts within 0 .. 1 (never -0), and each
    // rounded sum moves the way the increment points (or stays), so the phase between
    // lies between the start and the phase after both; with both of those within the
    // turn, so is it (NaN fails the test).
    float advancePhaseTwice()
    {
        const float between = phase + increment;
        const float after = between + increment;
        if (isWithinTurn (after))
        {
            phase = after;
            wrapped = false;
            return between;
        }
        advancePhase (0.0f);
        const float p = phase;
        advancePhase (0.0f);
        return p;
    }

    void wrapPhase();
    // A hard-sync reset of the pulse at the fraction f of this step: restarts the phase
    // and gives the band-limited corrections of the held sample and of this one.
    void syncPulse (float f, float& heldFix, float& valueFix);

    float pulseAt (float p, float dt, bool bandLimited) const
    {
        // The offset is the pulse's own level shift (pulse width 0.25 sits 0.5 lower);
        // a sync jump is a difference, so it cancels there.
        float v = (pulseWidth > p ? 1.0f : -1.0f) - (1.0f - 2.0f * pulseWidth);
        if (bandLimited)
        {
            // Each edge is a step of 2 and polyBlep is the residual of a step of 2.
            // The distance to an edge is the same running backwards, hence |dt|.
            const float adt = std::abs (dt);
            const float q = p - pulseWidth < 0.0f ? p - pulseWidth + 1.0f : p - pulseWidth;
            v += polyBlep (p, adt) - polyBlep (q, adt);
        }
        return v;
    }

    // Whether either of two phases of one step may lie within |dt| of the pulse's rising
    // or falling edge, where pulseAt adds its band-limited step; elsewhere both polyBlep
    // terms are exactly 0 and pulseAt (p, dt, false) is the same value (never a zero,
    // whose sign the sum of the terms could flip: the offset stays within +-0.9). The
    // test is wider than pulseAt's own by a margin far above the rounding of either
    // (pulseAt's p - pulseWidth + 1 and 1 - |dt| round by under 1.2e-7), so a pair it
    // passes over is one pulseAt would too; a pair just outside takes the exact path
    // for nothing. A phase near 0 or 1 lies below |dt| + margin or above its
    // complement; one near the width's edge lies strictly between the width less and
    // plus that. Both phases keep clear when the lower keeps clear of the bottom, the
    // higher of the top, and the edge's window lies wholly above the higher or below
    // the lower. A |dt| of 0 has no steps, and NaN takes the exact path.
    bool pulseEdgeNear (float p1, float p2, float dt) const
    {
        constexpr float margin = 1.0e-6f;
        const float reach = std::abs (dt) + margin;
        const float lower = std::min (p1, p2);
        const float higher = std::max (p1, p2);
        const bool clearOfWrap = lower >= reach && higher <= 1.0f - reach;
        const bool clearOfWidth = higher <= pulseWidth - reach || lower >= pulseWidth + reach;
        return ! (clearOfWrap && clearOfWidth);
    }

    // The wave at the oscillator's own shapes, brought to the given DCW first; p is
    // the oscillator's own phase (0 .. 1).
    float valueAt (float p, float dcw, float dt, bool bandLimited);
    template <int currentWave>
    float valueFor (float p, float dcw, float dt, bool bandLimited);
    // The value a reset crossfade fades out: the wave at the old phase and DCW.
    // Defined in PdOscillatorMorph.cpp, as morphedPairFor is.
    float fadingValue() const;
    template <int currentWave>
    float fadingValueFor() const;

    static constexpr float shapeRatio = 16.0f;

    // The rate, or infinity when it is not above 0 (limitFor's limit is then 1).
    double limitDivisor = 88200.0;
    float inverseRate = 1.0f / 88200.0f;
    float phase = 0.0f;
    float increment = 0.0f;
    float frequency = 0.0f;
    // The depth twice, so that the four-lane pair loads two oscillators' depths into
    // its lanes with two 8-byte loads; the scalar paths read the first.
    alignas (8) float dcwDepthLanes[2] = { 0.0f, 0.0f };
    float waveGain = 1.0f;
    float morphTargetGain = 1.0f;
    int wave = 0;
    // A function, not an object, so a copied oscillator runs its own state.
    PlainSampleFunction plainSample = nullptr;
    PlainSampleFunction syncedSample = nullptr;
    PlainSampleFunction morphedSample = nullptr;
    PlainSampleFunction sampleFunction = nullptr;
    PairSampleFunction pairSample = nullptr;
    PairsSampleFunction pairsSample = nullptr;
    PairSampleFunction morphedPairSample = nullptr;
    AdsrEnvelope dcwEnvelope;
    float pulseWidth = 0.5f;
    float morph = 0.0f;
    const PdOscillator* syncPartner = nullptr;
    bool syncOn = false;
    bool wrapped = false;
    float wrapFraction = 0.0f;
    int resetLength = 1;
    int resetCountdown = 0;
    float oldPhase = 0.0f;
    float oldDcw = 0.0f;
    // [1] is the effective DCW of the latest sample and the held output (the sample
    // that the next call returns first). [0] is the sample before's DCW, or the latest
    // pair's second output, after a pair call, and stale after a single sample: it is
    // never read, and lets the pair calls store a lane pair with one 8-byte write.
    alignas (8) float dcwLanes[2] = { 0.0f, 0.0f };
    alignas (8) float heldLanes[2] = { 0.0f, 0.0f };
    // The DCW limit depends on the frequency only, so it follows setFrequency; 1 while
    // the frequency is at or below (1 - depth) x unlimitedHzAtNoDepth (setFrequency).
    alignas (8) float dcwLimitLanes[2] = { 1.0f, 1.0f };
    float unlimitedHzAtNoDepth = (float) (88200.0 * (0.999 / 60.0));
    // (1 - depth) x unlimitedHzAtNoDepth, kept by the depth setter and prepare: the
    // pitch moves at every step of a drifting voice, the depth far less often.
    float unlimitedHz = (float) (88200.0 * (0.999 / 60.0));
    // The partner while sync is on, else null: one test per sample.
    const PdOscillator* syncSource = nullptr;
    // The wave's and the morph target's shapes and the DCW each was built for. The
    // morph target is only built while morph is on.
    PdWaveShape shape;
    PdWaveShape morphShape;
    LastInput<float> shapeDcw, morphShapeDcw;
    // The four-lane pair call's own copy of the shape, as the fields its wave uses with
    // each one twice, and the DCW it was built for (twice, NaN: not built): two such
    // oscillators' fields and DCWs load into the lanes without shuffles. Building a
    // shape afresh gives the same fields, so the two copies may follow the DCW apart.
    alignas (8) float laneShape[2][2] = {};
    alignas (8) float laneShapeDcw[2] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN() };
};

// The oscillators' frequencies at one host step. Osc 1 is the same on both sides.
struct PdOscFrequencies
{
    float osc1 = 0.0f;
    float osc2Left = 0.0f;
    float osc2Right = 0.0f;
    // |left - right| of osc 2's detuned frequency before transposition and drift:
    // the beat phase advances by this over the host rate.
    float beatSpan = 0.0f;
};

struct PdOscPitch
{
    float baseHz = 440.0f;
    int detuneMode = 0;       // 0 cents, 1 hz
    float detuneCents = 0.0f; // smoothed detune plus its offset
    float detuneHz = 0.0f;    // smoothed detune plus its offset, without the beat
    float spread = 0.0f;      // 0 .. 1
    float beatHz = 0.0f;
    float semitones1 = 0.0f;  // semitone + fine / 100
    float semitones2 = 0.0f;
    float driftFactor = 1.0f;
};

PdOscFrequencies computeOscFrequencies (const PdOscPitch& pitch);

// The ratios behind computeOscFrequencies, kept from one host step to the next so
// that held detune and transposition cost no exp2 per step. Same results.
struct PdOscRatioCache
{
    LastValueCache detuneLeft, detuneRight, semitones1, semitones2;
};

// 1 for exactly 0, else 2^(s/12).
float semitoneRatio (float semitones);

// The cents ratio 2^(c/1200), out of line: it runs only when the detune moves.
float centsRatio (float cents);

// Inline: the engine calls it at every step where the pitch moves.
inline PdOscFrequencies computeOscFrequencies (const PdOscPitch& p, PdOscRatioCache& cache)
{
    float left = 0.0f;
    float right = 0.0f;
    const float side = 1.0f - 2.0f * p.spread;
    if (p.detuneMode == 1)
    {
        const float h = p.detuneHz + p.beatHz;
        left = p.baseHz + h;
        right = p.baseHz + side * h;
    }
    else
    {
        left = cache.detuneLeft.get (p.detuneCents, centsRatio) * p.baseHz + p.beatHz;
        right = cache.detuneRight.get (p.detuneCents * side, centsRatio) * p.baseHz + p.beatHz * side;
    }

    const float drift = p.driftFactor > 0.0f ? p.driftFactor : 1.0f;
    const float r1 = cache.semitones1.get (p.semitones1, semitoneRatio);
    const float r2 = cache.semitones2.get (p.semitones2, semitoneRatio);

    PdOscFrequencies f;
    f.osc1 = r1 * p.baseHz / drift;
    f.osc2Left = r2 * left * drift;
    f.osc2Right = r2 * right * drift;
    f.beatSpan = std::abs (left - right);
    return f;
}

// Pitch factor of the drift walk: amount 0 .. 1, walk value -1 .. 1, at most 60 cents.
// Inline: a drifting voice takes it at every step. Within those 60 cents (|x| up to
// 0.05 octaves) 2^x is its degree-4 Taylor polynomial, whose remainder (x ln 2)^5 / 120
// stays under 5e-10; with the float rounding the factor is within 6.3e-8 relative of
// the exact power (the library's own float result is within 6.2e-8; the test holds
// 1e-7), a ten-thousandth of a cent, where the library call with its reduction took
// three times the instructions. 0 gives
// exactly 1. Beyond a sixteenth of an octave (never from the walk) the library serves.
inline float driftFactor (float amount, float walkValue)
{
    const float x = amount * walkValue * 0.05f;
    if (! (std::abs (x) <= 0.0625f))
        return std::exp2 (x);
    // ln 2 ^ k / k!
    constexpr float c1 = 0.693147180559945f, c2 = 0.240226506959101f, c3 = 0.0555041086648216f,
                    c4 = 0.00961812910762848f;
    return 1.0f + x * (c1 + x * (c2 + x * (c3 + x * c4)));
}

} // namespace brennix::engine
