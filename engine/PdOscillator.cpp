#include "engine/PdOscillator.h"

#include "engine/PdWave.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float engineRatio = 16.0f;

float clampf (float x, float lo, float hi) { return std::min (std::max (x, lo), hi); }
float wrap01 (float x) { return x - std::floor (x); }
} // namespace

float polyBlep (float t, float dt)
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

PdOscillator::PdOscillator (const PdOscillator* partner) : syncPartner (partner)
{
    setWave (0);
}

void PdOscillator::prepare (double rate)
{
    sampleRate = rate;
    inverseRate = rate > 0.0 ? (float) (1.0 / rate) : 0.0f;
    increment = frequency * inverseRate;
    phase = 0.0f;
    wrapped = false;
    wrapFraction = 0.0f;
    resetCountdown = 0;
    updateLongPath();
    oldDcw = 0.0f;
    heldOutput = 0.0f;
    resetLength = std::max ((int) std::lround (0.005 * rate), 1);
    dcwLimit = limitFor (frequency);
    if (rate > 0.0)
        dcwEnvelope.setSampleRate (rate);

    // Builds the gain table here rather than on the audio thread's first sample.
    setWave (wave);
}

void PdOscillator::setWave (int newWave)
{
    wave = juce::jlimit (0, pdWaveCount - 1, newWave);
    waveGain = getWaveGain (wave);
    morphTargetGain = getWaveGain ((wave + 1) % pdWaveCount);
    updateLongPath();
    shape = PdWaveShape {};
    shape.wave = wave;
    shapeDcw = std::numeric_limits<float>::quiet_NaN();
    morphShapeDcw = std::numeric_limits<float>::quiet_NaN();
}

void PdOscillator::resetPhase (float newPhase)
{
    oldPhase = phase;
    oldDcw = effectiveDcw;
    resetCountdown = resetLength;
    updateLongPath();
    phase = std::isfinite (newPhase) ? wrap01 (newPhase) : 0.0f;
    if (phase >= 1.0f)
        phase = 0.0f;
}

float PdOscillator::pulseAt (float p, float dt, bool bandLimited) const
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

float PdOscillator::valueWith (const PdWaveShape& main, const PdWaveShape& next, float p, float dt, bool bandLimited) const
{
    if (wave == pdWavePwm)
        return pulseAt (p, dt, bandLimited) * waveGain;

    float v = pdWaveValue (main, p) * waveGain;
    if (morph > 0.0f)
    {
        // The morph target is the plain +-1 pulse, hence the offset put back.
        const float t = next.wave == pdWavePwm ? pulseAt (p, dt, bandLimited) + (1.0f - 2.0f * pulseWidth)
                                               : pdWaveValue (next, p);
        v += (t * morphTargetGain - v) * morph;
    }
    return v;
}

void PdOscillator::updateShapes (float dcw)
{
    // NaN never compares equal, so a NaN key always rebuilds.
    if (! (dcw == shapeDcw))
    {
        shapeDcw = dcw;
        shape = makePdWaveShape (wave, dcw, engineRatio);
    }
    if (morph > 0.0f && ! (dcw == morphShapeDcw))
    {
        morphShapeDcw = dcw;
        morphShape = makePdWaveShape ((wave + 1) % pdWaveCount, dcw, engineRatio);
    }
}

float PdOscillator::valueAt (float p, float dcw, float dt, bool bandLimited)
{
    if (wave != pdWavePwm)
        updateShapes (dcw);
    return valueWith (shape, morphShape, p, dt, bandLimited);
}

float PdOscillator::limitFor (float hz) const
{
    // The limit fades the phase distortion out as the pitch rises: it is gone at
    // 1/60 of the oscillator's rate, above which its harmonics would fold. Worked
    // out in double so that exactly rate / 60 gives exactly 0: the square's fourth
    // root turns a rounding residue of 1e-7 into an audible bend.
    return sampleRate > 0.0 ? (float) juce::jlimit (0.0, 1.0, 1.0 - 60.0 * std::abs ((double) hz) / sampleRate)
                            : 1.0f;
}

inline float PdOscillator::nextEffectiveDcw()
{
    const float e = dcwEnvelope.getNextSample() * dcwDepth;
    return std::min (dcwLimit, clampf (e, 0.0f, 1.0f));
}

inline float PdOscillator::advancePhase (float out)
{
    phase += increment;
    if (phase >= 0.0f && phase < 1.0f)
    {
        wrapped = false;
        wrapFraction = 0.0f;
        return out;
    }

    if (phase >= 1.0f)
    {
        wrapped = true;
        wrapFraction = increment > 0.0f ? clampf (1.0f - (phase - 1.0f) / increment, 0.0f, 1.0f) : 0.0f;
    }
    else
    {
        wrapped = false;
        wrapFraction = 0.0f;
    }
    // A negative frequency (a large negative hz detune on a low note) runs the wave
    // backwards; left unwrapped the resonant waves' windows would grow without
    // bound. A tiny negative phase wraps to exactly 1, and NaN fails both tests.
    phase -= std::floor (phase);
    if (! (phase >= 0.0f && phase < 1.0f))
        phase = 0.0f;

    return out;
}

float PdOscillator::nextSample()
{
    if (longPath || (syncSource != nullptr && syncSource->wrapped))
        return nextSampleWithExtras();

    effectiveDcw = nextEffectiveDcw();
    // One switch on the wave; the shape and the value are built for it inline.
    const float v = withPdWave (wave, 0.0f, [this] (auto w)
    {
        if constexpr (w() == pdWavePwm)
        {
            return pulseAt (phase, increment, true);
        }
        else
        {
            if (! (effectiveDcw == shapeDcw))
            {
                shapeDcw = effectiveDcw;
                // setWave and the long path leave shape built for this wave.
                setPdWaveShapeDcw<w()> (shape, effectiveDcw, engineRatio);
            }
            return pdWaveValueFor<w()> (shape, phase);
        }
    });

    const float out = heldOutput;
    heldOutput = v * waveGain;
    return advancePhase (out);
}

float PdOscillator::nextSampleWithExtras()
{
    bool synced = false;
    float jump = 0.0f;
    float syncFraction = 0.0f;
    if (syncOn && syncPartner != nullptr && syncPartner->wrapped)
    {
        syncFraction = clampf (syncPartner->wrapFraction, 0.0f, 1.0f);
        const float before = valueAt (phase, effectiveDcw, increment, false);
        phase = wrap01 ((1.0f - syncFraction) * increment);
        if (phase >= 1.0f)
            phase = 0.0f;
        const float after = valueAt (phase, effectiveDcw, increment, false);
        jump = after - before;
        synced = true;
    }

    effectiveDcw = nextEffectiveDcw();

    float v = valueAt (phase, effectiveDcw, increment, true);

    float fade = 1.0f;
    if (resetCountdown > 0)
    {
        // Rare and short, so the old DCW's shapes are built per sample rather than
        // evicting the running ones.
        const auto oldShape = makePdWaveShape (wave, oldDcw, engineRatio);
        const auto oldMorphShape = morph > 0.0f ? makePdWaveShape ((wave + 1) % pdWaveCount, oldDcw, engineRatio) : PdWaveShape {};
        const float o = valueWith (oldShape, oldMorphShape, oldPhase, increment, true);
        const float u = 1.0f - (float) resetCountdown / (float) resetLength;
        fade = (3.0f - 2.0f * u) * u * u;
        v = (1.0f - fade) * o + fade * v;
        oldPhase = wrap01 (oldPhase + increment);
        if (! (oldPhase >= 0.0f && oldPhase < 1.0f))
            oldPhase = 0.0f;
        --resetCountdown;
        updateLongPath();
    }

    // Two-sample band-limited step: the reset happened (1 - f) samples before this
    // sample, so half the jump is spread over the held sample before it and half
    // over this one, each weighted by its distance to the step.
    if (synced && std::abs (jump) > 0.000000001f)
    {
        const float halfJump = 0.5f * jump * fade;
        const float before = 1.0f - syncFraction;
        heldOutput += halfJump * before * before;
        v -= halfJump * syncFraction * syncFraction;
    }

    const float out = heldOutput;
    heldOutput = v;
    return advancePhase (out);
}

PdOscFrequencies computeOscFrequencies (const PdOscPitch& p)
{
    PdOscRatioCache fresh;
    return computeOscFrequencies (p, fresh);
}

PdOscFrequencies computeOscFrequencies (const PdOscPitch& p, PdOscRatioCache& cache)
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
        const auto cents = [] (float c) { return std::exp2 (c / 1200.0f); };
        left = cache.detuneLeft.get (p.detuneCents, cents) * p.baseHz + p.beatHz;
        right = cache.detuneRight.get (p.detuneCents * side, cents) * p.baseHz + p.beatHz * side;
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

float semitoneRatio (float semitones)
{
    return semitones == 0.0f ? 1.0f : std::exp2 (semitones / 12.0f);
}

float driftFactor (float amount, float walkValue)
{
    return std::exp2 (amount * walkValue * 60.0f / 1200.0f);
}
