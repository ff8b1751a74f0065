#include "engine/voice/SubOscillator.h"

#include "engine/math/FastSine.h"
#include "engine/voice/PdWave.h"

#include <algorithm>
#include <cmath>

namespace brennix::engine
{

using simd::Float4;

SubOscillator::SubOscillator()
{
    applyWave (0);
}

void SubOscillator::prepare (double rate)
{
    sampleRate = rate;
    inverseRate = rate > 0.0 ? (float) (1.0 / rate) : 0.0f;
    phase = 0.0f;
    resetLength = std::max ((int) std::lround (0.005 * rate), 1);
    resetCountdown = 0;
    applyWave (wave); // builds the gain table off the audio thread
}

void SubOscillator::setMode (int newMode)
{
    // The engine sets the mode and wave at every chunk. While the mode is "pd" the
    // shape follows every DCW and wave change, so an unchanged mode or wave keeps it;
    // in "sine" it is not read, and a change to "pd" builds it here.
    if ((newMode == 1 ? 1 : 0) == mode)
        return;
    mode = newMode == 1 ? 1 : 0;
    shape = makePdWaveShape (wave, dcw, 16.0f);
}

void SubOscillator::setWave (int newWave)
{
    if (std::min (std::max (newWave, 0), pdWaveCount - 1) != wave)
        applyWave (newWave);
}

void SubOscillator::applyWave (int newWave)
{
    wave = std::min (std::max (newWave, 0), pdWaveCount - 1);
    waveGain = getWaveGain (wave);
    shape = makePdWaveShape (wave, dcw, 16.0f);
}

void SubOscillator::resetPhase()
{
    oldPhase = phase;
    resetCountdown = resetLength;
    phase = 0.0f;
}

float SubOscillator::pitchRatio (int octaveIndex, float semitones, float cents)
{
    return std::exp2 (pitchExponent (octaveIndex, semitones, cents));
}

float SubOscillator::pitchExponent (int octaveIndex, float semitones, float cents)
{
    return (float) (octaveIndex - 2) + semitones / 12.0f + cents / 1200.0f;
}

float SubOscillator::pdWaveAt (float p) const
{
    return pdWaveValue (shape, p) * waveGain;
}

void SubOscillator::nextSamplePairOther (float& first, float& second)
{
    if ((resetCountdown | mode) == 0)
    {
        const float p2 = advance (phase, increment);
        const float p3 = advance (p2, increment);
        sinePair (phase, p2, first, second);
        phase = p3;
        return;
    }
    if (resetCountdown == 0)
    {
        // The pd wave's two samples in the lanes of one vector, with the wave known at
        // compile time: both phases lie within the turn, where the lane form gives the
        // run-time wave's value bit for bit.
        const float p1 = phase;
        const float p2 = advance (p1, increment);
        phase = advance (p2, increment);
        withKnownPdWave (wave, [&] (auto w)
        {
            const Float4 v = pdWaveValueFor<w(), true> (PdWaveShapeLanes::broadcast (shape), Float4::lanes (p1, p2, p1, p2)) * Float4 (waveGain);
            first = simd::first (v);
            second = simd::laneValue<1> (v);
        });
        return;
    }
    first = nextSample();
    second = nextSample();
}

float SubOscillator::nextSampleInFade()
{
    float v = shapeAt (phase);
    const float o = shapeAt (oldPhase);
    oldPhase = advance (oldPhase, increment);
    const float t = 1.0f - (float) resetCountdown / (float) resetLength;
    const float s = (3.0f - 2.0f * t) * t * t;
    v = (1.0f - s) * o + s * v;
    --resetCountdown;
    phase = advance (phase, increment);
    return v;
}

} // namespace brennix::engine
