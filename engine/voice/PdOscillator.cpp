#include "engine/voice/PdOscillator.h"

#include "engine/voice/PdWave.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace brennix::engine
{

namespace
{
float clampf (float x, float lo, float hi) { return std::min (std::max (x, lo), hi); }
float wrap01 (float x) { return x - std::floor (x); }
} // namespace

PdOscillator::PdOscillator (const PdOscillator* partner) : syncPartner (partner)
{
    applyWave (0);
}

void PdOscillator::prepare (double rate)
{
    limitDivisor = rate > 0.0 ? rate : std::numeric_limits<double>::infinity();
    inverseRate = rate > 0.0 ? (float) (1.0 / rate) : 0.0f;
    increment = frequency * inverseRate;
    phase = 0.0f;
    wrapped = false;
    wrapFraction = 0.0f;
    resetCountdown = 0;
    chooseSampleFunction();
    oldDcw = 0.0f;
    heldLanes[1] = 0.0f;
    resetLength = std::max ((int) std::lround (0.005 * rate), 1);
    setDcwLimit (limitFor (frequency));
    unlimitedHzAtNoDepth = unlimitedHzAtNoDepthFor();
    unlimitedHz = (1.0f - dcwDepthLanes[0]) * unlimitedHzAtNoDepth;
    if (rate > 0.0)
        dcwEnvelope.setSampleRate (rate);

    // Builds the gain table here rather than on the audio thread's first sample.
    applyWave (wave);
}

void PdOscillator::applyWave (int newWave)
{
    wave = juce::jlimit (0, pdWaveCount - 1, newWave);
    plainSample = withKnownPdWave (wave, [] (auto w) -> PlainSampleFunction { return &PdOscillator::plainSampleFor<w()>; });
    syncedSample = withKnownPdWave (wave, [] (auto w) -> PlainSampleFunction { return &PdOscillator::syncedSampleFor<w()>; });
    morphedSample = withKnownPdWave (wave, [] (auto w) -> PlainSampleFunction { return &PdOscillator::morphedSampleFor<w()>; });
    pairSample = withKnownPdWave (wave, [] (auto w) -> PairSampleFunction { return &PdOscillator::pairSampleFor<w()>; });
    pairsSample = withKnownPdWave (wave, [] (auto w) -> PairsSampleFunction { return &PdOscillator::pairsSampleFor<w()>; });
    morphedPairSample = withKnownPdWave (wave, [] (auto w) -> PairSampleFunction { return &PdOscillator::morphedPairFor<w()>; });
    waveGain = getWaveGain (wave);
    morphTargetGain = getWaveGain ((wave + 1) % pdWaveCount);
    chooseSampleFunction();
    shape = PdWaveShape {};
    shape.wave = wave;
    shapeDcw.forget();
    morphShapeDcw.forget();
    laneShapeDcw[0] = laneShapeDcw[1] = std::numeric_limits<float>::quiet_NaN();
}

void PdOscillator::resetPhase (float newPhase)
{
    oldPhase = phase;
    oldDcw = dcwLanes[1];
    resetCountdown = resetLength;
    chooseSampleFunction();
    phase = std::isfinite (newPhase) ? wrap01 (newPhase) : 0.0f;
    if (phase >= 1.0f)
        phase = 0.0f;
}

template <int current>
float PdOscillator::plainSampleFor (PdOscillator& osc)
{
    osc.dcwLanes[1] = osc.nextEffectiveDcw();
    float v;
    if constexpr (current == pdWavePwm)
    {
        v = osc.pulseAt (osc.phase, osc.increment, true);
    }
    else
    {
        if (osc.shapeDcw.moved (osc.dcwLanes[1]))
        {
            // setWave and the long path leave shape built for this wave.
            setPdWaveShapeDcw<current, true> (osc.shape, osc.dcwLanes[1], shapeRatio);
        }
        v = pdWaveValueFor<current, true> (osc.shape, osc.phase);
    }

    const float out = osc.heldLanes[1];
    osc.heldLanes[1] = v * osc.waveGain;
    return osc.advancePhase (out);
}

template <int current>
float PdOscillator::syncedSampleFor (PdOscillator& osc)
{
    if (osc.syncSource->wrapped)
        return osc.nextSampleWithExtras();
    return plainSampleFor<current> (osc);
}

template <int current>
void PdOscillator::pairSampleFor (PdOscillator& osc, float& first, float& second)
{
    if constexpr (current == pdWavePwm)
    {
        // Two plain pulse samples: the DCW envelope's two steps (the pulse ignores the
        // DCW, so only the second sample's is worked out; the first is overwritten), the
        // phase's two advances, and one test of all four edge distances, so a pair with
        // no edge within an increment takes no band-limited step at all.
        float e1, e2;
        osc.dcwEnvelope.getNextSamplePair (e1, e2);
        osc.dcwLanes[1] = osc.effectiveDcwFor (e2);
        const float held = osc.heldLanes[1];
        const float dt = osc.increment;
        const float p1 = osc.phase;
        const float p2 = osc.advancePhaseTwice();
        const float v1 = osc.pulseAt (p1, dt, false);
        const float v2 = osc.pulseAt (p2, dt, false);
        const float gain = osc.waveGain;
        if (osc.pulseEdgeNear (p1, p2, dt))
        {
            osc.heldLanes[1] = osc.pulseAt (p2, dt, true) * gain;
            first = held;
            second = osc.pulseAt (p1, dt, true) * gain;
            return;
        }
        osc.heldLanes[1] = v2 * gain;
        first = held;
        second = v1 * gain;
        return;
    }
    if constexpr (current != pdWavePwm)
    {
        // The scalar steps of both samples in their order: two DCW envelope steps and
        // two phase advances (which leave the wrap flag and fraction of the second).
        float e1, e2;
        osc.dcwEnvelope.getNextSamplePair (e1, e2);
        // effectiveDcwFor in lanes 0 and 1, as pairsSampleFor works it. The depth, the
        // limit and the kept shape load as pairs with lanes 2 and 3 zero, one load
        // each: those lanes' DCWs are then min (max (0, e x 0), 0) = 0 (NaN and -0
        // included), equal to the zero kept DCW, so the four-lane test is the test of
        // lanes 0 and 1; their values are never read.
        using simd::Float4;
        const Float4 e = Float4::lanes (e1, e2, e1, e2) * Float4::loadLowPair (osc.dcwDepthLanes);
        const Float4 d = min (max (Float4::zero(), e), Float4::loadLowPair (osc.dcwLimitLanes));
        // The outputs are written last: a float reference may alias the oscillator's
        // float fields, which a store through it earlier would make every read wait on.
        const float held = osc.heldLanes[1];
        const float p1 = osc.phase;
        const float p2 = osc.advancePhaseTwice();
        storeLowPair (osc.dcwLanes, d);

        // The first sample would use the kept shape when d1 matches it, else build one
        // for d1; building it afresh gives the same fields, so only a pair that keeps
        // the DCW for both samples may skip the build. The shape kept is the lane copy
        // that the four-lane pair keeps too (laneShape): each copy follows its own DCW.
        PdWaveShapeLanes lanes;
        if (signBits (d == Float4::loadLowPair (osc.laneShapeDcw)) == 15)
        {
            lanes = PdWaveShapeLanes::fromFieldPair<current> (osc.laneShape);
        }
        else
        {
            setPdWaveShapeDcw<current, true> (lanes, d, shapeRatio);
            lanes.storeFieldPair<current> (osc.laneShape);
            storeLowPair (osc.laneShapeDcw, simd::shuffle<1, 1, 1, 1> (d, d));
        }

        const Float4 v = pdWaveValueFor<current, true> (lanes, Float4::lanes (p1, p2, p1, p2)) * Float4 (osc.waveGain);
        storeLowPair (osc.heldLanes, v);
        first = held;
        second = simd::first (v);
        return;
    }
    first = plainSampleFor<current> (osc);
    second = plainSampleFor<current> (osc);
}

template <int current>
void PdOscillator::pairsSampleFor (PdOscillator& a, PdOscillator& b, float& a1, float& a2, float& b1, float& b2)
{
    if constexpr (current != pdWavePwm)
    {
        // Lanes 0 and 1 hold a's two samples, lanes 2 and 3 b's. The DCW envelope steps
        // come first in each oscillator's order; the effective DCW is nextEffectiveDcw's
        // min (limit, max (e x depth, 0)) per lane (std::max (e, 0) is maxps (0, e) and
        // std::min (limit, m) minps (m, limit), NaN included).
        //
        // The first outputs are the held samples, written before any step. (The outputs
        // are never the oscillators' own fields, and every field is read after these
        // stores.)
        a1 = a.heldLanes[1];
        b1 = b.heldLanes[1];
        float ea1, ea2, eb1, eb2;
        a.dcwEnvelope.getNextSamplePair (ea1, ea2);
        b.dcwEnvelope.getNextSamplePair (eb1, eb2);
        using simd::Float4;
        const Float4 depth = PdWaveShapeLanes::loadPairs (a.dcwDepthLanes, b.dcwDepthLanes);
        const Float4 limit = PdWaveShapeLanes::loadPairs (a.dcwLimitLanes, b.dcwLimitLanes);
        const Float4 d = min (max (Float4::zero(), Float4::lanes (ea1, ea2, eb1, eb2) * depth), limit);
        storeLowPair (a.dcwLanes, d);
        storeHighPair (b.dcwLanes, d);

        const float pa1 = a.phase;
        const float pa2 = a.advancePhaseTwice();
        const float pb1 = b.phase;
        const float pb2 = b.advancePhaseTwice();

        // As in pairSampleFor: a pair keeps an oscillator's shape only when both its
        // DCWs match the one the shape was built for; building afresh gives the same
        // fields, so all four lanes are built whenever any of them moved. The shapes
        // kept are the lane copies (laneShape).
        const Float4 kept = PdWaveShapeLanes::loadPairs (a.laneShapeDcw, b.laneShapeDcw);
        PdWaveShapeLanes lanes;
        if (signBits (d == kept) == 15)
        {
            lanes = PdWaveShapeLanes::fromFieldPairs<current> (a.laneShape, b.laneShape);
        }
        else
        {
            setPdWaveShapeDcw<current, true> (lanes, d, shapeRatio);
            lanes.storeFieldPairs<current> (a.laneShape, b.laneShape);
            const Float4 built = simd::shuffle<1, 1, 3, 3> (d, d);
            storeLowPair (a.laneShapeDcw, built);
            storeHighPair (b.laneShapeDcw, built);
        }

        // The gain follows the wave alone (setWave), and the waves match.
        const Float4 v = pdWaveValueFor<current, true> (lanes, Float4::lanes (pa1, pa2, pb1, pb2)) * Float4 (a.waveGain);
        storeLowPair (a.heldLanes, v);
        storeHighPair (b.heldLanes, v);
        a2 = simd::first (v);
        b2 = simd::laneValue<2> (v);
        return;
    }
    pairSampleFor<current> (a, a1, a2);
    pairSampleFor<current> (b, b1, b2);
}

template <int current>
inline float PdOscillator::valueFor (float p, float dcw, float dt, bool bandLimited)
{
    if constexpr (current == pdWavePwm)
    {
        return pulseAt (p, dt, bandLimited) * waveGain;
    }
    else
    {
        constexpr int next = (current + 1) % pdWaveCount;
        // A NaN key always rebuilds.
        if (shapeDcw.moved (dcw))
        {
            // Every DCW here is an effective one, within 0 .. 1; setWave left shape
            // built for this wave, and morphShape's fields are the next wave's.
            setPdWaveShapeDcw<current, true> (shape, dcw, shapeRatio);
        }

        float v = pdWaveValueFor<current, true> (shape, p) * waveGain;
        if (morph > 0.0f)
        {
            if (morphShapeDcw.moved (dcw))
                setPdWaveShapeDcw<next, true> (morphShape, dcw, shapeRatio);
            // The morph target is the plain +-1 pulse, hence the offset put back.
            float t;
            if constexpr (next == pdWavePwm)
                t = pulseAt (p, dt, bandLimited) + (1.0f - 2.0f * pulseWidth);
            else
                t = pdWaveValueFor<next, true> (morphShape, p);
            v += (t * morphTargetGain - v) * morph;
        }
        return v;
    }
}

float PdOscillator::valueAt (float p, float dcw, float dt, bool bandLimited)
{
    // The wave and the morph target known at compile time, as on the short path.
    return withKnownPdWave (wave, [&] (auto w) { return valueFor<w()> (p, dcw, dt, bandLimited); });
}

template <int current>
float PdOscillator::morphedSampleFor (PdOscillator& osc)
{
    osc.dcwLanes[1] = osc.nextEffectiveDcw();
    const float v = osc.valueFor<current> (osc.phase, osc.dcwLanes[1], osc.increment, true);
    const float out = osc.heldLanes[1];
    osc.heldLanes[1] = v;
    return osc.advancePhase (out);
}

void PdOscillator::wrapPhase()
{
    if (phase >= 1.0f)
    {
        wrapped = true;
        wrapFraction = increment > 0.0f ? clampf (1.0f - (phase - 1.0f) / increment, 0.0f, 1.0f) : 0.0f;
    }
    else
    {
        wrapped = false;
    }
    // A negative frequency (a large negative hz detune on a low note) runs the wave
    // backwards; left unwrapped the resonant waves' windows would grow without
    // bound. A tiny negative phase wraps to exactly 1, and NaN fails both tests.
    phase -= std::floor (phase);
    if (! (phase >= 0.0f && phase < 1.0f))
        phase = 0.0f;
}

float PdOscillator::nextSampleWithExtras()
{
    if (resetCountdown == 0 && ! (syncOn && syncPartner != nullptr && syncPartner->wrapped))
        return nextMorphedSample();

    bool synced = false;
    float jump = 0.0f;
    float syncFraction = 0.0f;
    // The pulse's band-limited steps around a sync reset, in pulse units (before the
    // wave gain): what the held sample and this one need added.
    float pulseHeldFix = 0.0f, pulseValueFix = 0.0f;
    bool pulseSynced = false;
    if (syncOn && syncPartner != nullptr && syncPartner->wrapped)
    {
        syncFraction = clampf (syncPartner->wrapFraction, 0.0f, 1.0f);
        const float dt = increment;
        if (wave == pdWavePwm && dt > 0.0f && dt < 0.5f)
        {
            pulseSynced = true;
            syncPulse (syncFraction, pulseHeldFix, pulseValueFix);
        }
        else
        {
            const float before = valueAt (phase, dcwLanes[1], increment, false);
            phase = wrap01 ((1.0f - syncFraction) * increment);
            if (phase >= 1.0f)
                phase = 0.0f;
            const float after = valueAt (phase, dcwLanes[1], increment, false);
            jump = after - before;
            synced = true;
        }
    }

    dcwLanes[1] = nextEffectiveDcw();

    float v = valueAt (phase, dcwLanes[1], increment, true);

    // The pulse's own step at phase 0 belongs to a wrap, not to a reset, whose step
    // syncPulse has worked out already.
    if (pulseSynced && phase < increment)
        pulseValueFix -= polyBlep (phase, increment);

    float fade = 1.0f;
    if (resetCountdown > 0)
    {
        const float o = fadingValue();
        const float u = 1.0f - (float) resetCountdown / (float) resetLength;
        fade = (3.0f - 2.0f * u) * u * u;
        v = (1.0f - fade) * o + fade * v;
        // wrap01 leaves a phase within the turn as it is.
        const float nextOldPhase = oldPhase + increment;
        oldPhase = isWithinTurn (nextOldPhase) ? nextOldPhase : wrap01 (nextOldPhase);
        if (! (oldPhase >= 0.0f && oldPhase < 1.0f))
            oldPhase = 0.0f;
        --resetCountdown;
        chooseSampleFunction();
    }

    if (pulseSynced)
    {
        heldLanes[1] += pulseHeldFix * waveGain * fade;
        v += pulseValueFix * waveGain * fade;
    }

    // Two-sample band-limited step: the reset happened (1 - f) samples before this
    // sample, so half the jump is spread over the held sample before it and half
    // over this one, each weighted by its distance to the step.
    if (synced && std::abs (jump) > 0.000000001f)
    {
        const float halfJump = 0.5f * jump * fade;
        const float before = 1.0f - syncFraction;
        heldLanes[1] += halfJump * before * before;
        v -= halfJump * syncFraction * syncFraction;
    }

    const float out = heldLanes[1];
    heldLanes[1] = v;
    return advancePhase (out);
}

void PdOscillator::syncPulse (float f, float& heldFix, float& valueFix)
{
    // Between the held sample (n - 1) and this one (n) the pulse ran on from the held
    // sample's phase for the fraction f of the step, then restarted at phase 0. Every
    // step of that stretch gets its band-limited pair: a step J at n - 1 + tau adds
    // J/2 (1 - tau)^2 to the held sample and takes J/2 tau^2 from this one. The held
    // sample was made expecting the pulse to run on for the whole step, so the halves
    // it took for edges of that path come out again.
    const float dt = increment;
    const float w = pulseWidth;
    float previous = phase - dt;
    if (previous < 0.0f)
        previous += 1.0f;

    if (previous > 1.0f - dt)
        heldFix -= polyBlep (previous, dt);
    float q = previous - w;
    if (q < 0.0f)
        q += 1.0f;
    if (q > 1.0f - dt)
        heldFix += polyBlep (q, dt);

    const auto step = [&] (float tau, float size)
    {
        heldFix += 0.5f * size * (1.0f - tau) * (1.0f - tau);
        valueFix -= 0.5f * size * tau * tau;
    };

    // Which edges the stretch crossed follows the plain pulse's own comparisons, so a
    // reset landing on an edge gives two steps that cancel.
    const float run = f * dt;
    float atReset = previous + run;
    const bool wraps = atReset >= 1.0f;
    if (wraps)
    {
        atReset -= 1.0f;
        step (std::min ((1.0f - previous) / dt, f), 2.0f);
    }
    const bool falls = wraps ? (previous < w || w <= atReset) : (previous < w && w <= atReset);
    if (falls)
    {
        float toFall = w - previous;
        if (toFall < 0.0f)
            toFall += 1.0f;
        step (std::min (toFall / dt, f), -2.0f);
    }

    phase = wrap01 ((1.0f - f) * dt);
    if (phase >= 1.0f)
        phase = 0.0f;
    step (f, pulseAt (phase, dt, false) - pulseAt (atReset, dt, false));
}

PdOscFrequencies computeOscFrequencies (const PdOscPitch& p)
{
    PdOscRatioCache fresh;
    return computeOscFrequencies (p, fresh);
}

float centsRatio (float cents)
{
    // The library's exp2f of the same quotient, bit for bit, with fewer instructions
    // for the detune knob's range (a modulated detune moves it at every step). Within
    // 100 cents (|x| <= 1/12) 2^x is its degree-5 Taylor polynomial in double, whose
    // remainder (x ln 2)^6 / 720 stays under 6e-11 relative, a thousandth of a float
    // step. The float nearest to it is then the correctly rounded power unless
    // the polynomial lies within that of a rounding midpoint; a library exp2f within
    // 0.51 float steps (glibc's is within 0.502) rounds correctly there too. So where
    // the polynomial keeps clear of the midpoint by 1/64 of a step both give the same
    // float; the rest (about 3%) and any wider detune take the library call.
    const float x = cents / 1200.0f;
    if (std::abs (x) <= 1.0f / 12.0f)
    {
        constexpr double c1 = 0.69314718055994530942, c2 = 0.24022650695910071233, c3 = 0.05550410866482157995,
                         c4 = 0.00961812910762847716, c5 = 0.00133335581464284434;
        const double r = x;
        const double p = 1.0 + r * (c1 + r * (c2 + r * (c3 + r * (c4 + r * c5))));
        // The 29 bits that rounding to float drops; the midpoint is the top one alone.
        std::uint64_t bits;
        std::memcpy (&bits, &p, sizeof bits);
        constexpr std::uint64_t dropped = (std::uint64_t { 1 } << 29) - 1, midpoint = std::uint64_t { 1 } << 28,
                                guard = std::uint64_t { 1 } << 23;
        if (((bits & dropped) - (midpoint - guard)) >= 2 * guard)
            return (float) p;
    }
    return std::exp2 (x);
}

float semitoneRatio (float semitones)
{
    return semitones == 0.0f ? 1.0f : std::exp2 (semitones / 12.0f);
}

} // namespace brennix::engine
