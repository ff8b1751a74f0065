#pragma once

#include "engine/math/FastSine.h"
#include "engine/math/FloatBits.h"
#include "engine/voice/PdWave.h"

#include <algorithm>
#include <cmath>

namespace brennix::engine
{

// The voice's sub oscillator, run at twice the host rate: a sine, or one of the
// phase-distortion waves, a few octaves, semitones and cents from the played note.
// Returns the sub before the sub level; the render chain applies gain and routing.
class SubOscillator
{
public:
    SubOscillator();

    void prepare (double sampleRate);

    // Inline: the voice calls it per side at every 2x sample, and outside the 5 ms
    // reset fade it is a sine of the phase and one add.
    float nextSample()
    {
        if (resetCountdown > 0)
            return nextSampleInFade();
        const float v = mode == 0 ? sineOfPhase (phase) : pdWaveAt (phase);
        phase = advance (phase, increment);
        return v;
    }

    // Two successive samples, bit for bit what two nextSample calls give, for a host
    // step (whose settings hold for both): the sine's two samples run in the lanes of
    // one vector. Only a sine step that does not wrap is worked here; the wrap (once a
    // cycle), the pd mode and the reset fade take nextSamplePairOther, out of line, so
    // that each of the voice's call sites inlines a few dozen instructions.
    [[gnu::always_inline]] inline void nextSamplePair (float& first, float& second)
    {
        // Both are never negative: one test for the sine outside a reset fade.
        if ((resetCountdown | mode) == 0)
        {
            const float p1 = phase;
            const float p2 = p1 + increment;
            const float p3 = p2 + increment;

            // The phase lies in 0 .. 1 and is never -0. Each rounded sum moves the way
            // the step points (or stays), so p2 lies between p1 and p3; with p3 within
            // the turn, so is p2, and neither step wraps, as advance would find twice,
            // whichever way the step points. (NaN and -0 fail the test and take the
            // exact path.)
            if (isWithinTurn (p3))
            {
                phase = p3;
                sinePair (p1, p2, first, second);
                return;
            }
        }
        nextSamplePairOther (first, second);
    }

    // 0 "sine", 1 "pd".
    void setMode (int mode);
    // Also takes the wave's loudness gain from the gain table.
    void setWave (int newWave);

    // The engine calls these two every host sample, mostly with unchanged values.
    void setDcw (float newDcw)
    {
        const float d = std::min (std::max (newDcw, 0.0f), 1.0f);
        if (d == dcw)
            return;
        dcw = d;
        if (mode == 1)
            shape = makePdWaveShape (wave, dcw, 16.0f);
    }
    void setFrequency (float hz) { increment = std::isfinite (hz) ? hz * inverseRate : 0.0f; }

    // Note-on phase reset: restarts at phase 0 and fades from the old phase over 5 ms.
    void resetPhase();

    float getPhase() const { return phase; }

    // Transposition from the raw "subOctave" index (0 .. 4 for -2 .. +2 octaves),
    // "subSemitone" and "subFine" (cents).
    static float pitchRatio (int octaveIndex, float semitones, float cents);
    // pitchRatio is 2 to this power.
    static float pitchExponent (int octaveIndex, float semitones, float cents);

private:
    // setWave's work, done whether or not the wave changed.
    void applyWave (int newWave);

    float shapeAt (float p) const { return mode == 0 ? sineOfPhase (p) : pdWaveAt (p); }
    float pdWaveAt (float p) const;
    float nextSampleInFade();
    // nextSamplePair's cases other than a sine step without a wrap.
    void nextSamplePairOther (float& first, float& second);

    static void sinePair (float p1, float p2, float& first, float& second)
    {
        const simd::Float4 v = fastSin2PiWithinTurn (simd::Float4::lanes (p1, p2, p1, p2));
        first = simd::first (v);
        second = simd::laneValue<1> (v);
    }

    // fastSin2Pi for a phase known to lie in 0 .. 1, bit for bit: the whole-turn
    // removal and the lower half-turn test of the general form have nothing to do.
    static float sineOfPhase (float p) { return fastSin2PiWithinTurn (p); }

    static float advance (float p, float step)
    {
        p += step;
        if (p >= 0.0f && p < 1.0f)
            return p;
        p -= std::floor (p);
        return p >= 0.0f && p < 1.0f ? p : 0.0f;
    }

    double sampleRate = 88200.0;
    float inverseRate = 1.0f / 88200.0f;
    float phase = 0.0f;
    float increment = 0.0f;
    int mode = 0;
    int wave = 0;
    float dcw = 0.0f;
    float waveGain = 1.0f;
    // The pd wave at the current wave and DCW, kept current while the mode is "pd".
    PdWaveShape shape;
    int resetLength = 1;
    int resetCountdown = 0;
    float oldPhase = 0.0f;
};

} // namespace brennix::engine
