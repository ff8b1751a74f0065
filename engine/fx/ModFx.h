#pragma once

#include "engine/dsp/DelayLine.h"
#include "engine/dsp/LastValueCache.h"
#include "engine/math/FastSine.h"

#include <array>
#include <limits>

namespace brennix::engine
{

// A mono chorus, flanger or phaser with its own sine LFO. Units come in left/right
// pairs that differ only in the LFO's phase offset (pi/2 on the right). The settings are
// plain members that the owner writes before processing.
class ModFx
{
public:
    enum Mode { chorus = 0, flanger = 1, phaser = 2 };

    // Clears the ring, the phaser and the LFO. The phase offset is kept; owners set it
    // again after each prepare.
    void prepare (double sampleRate);

    // Clears the ring, the phaser and the LFO without allocating (audio thread).
    void reset() noexcept;

    float processSample (float x) noexcept;

    // The same over numSamples samples in place, equal to one processSample call per
    // sample; the sweep is computed a stretch ahead and the state kept in locals.
    void processBlock (float* samples, int numSamples) noexcept;

    // Off, or fully dry: processSample returns its input and moves no state.
    bool passesThrough() const noexcept { return ! enabled || ! (mix > 0.0f); }

    // x plus the four-stage allpass of x (with feedback); lfo in -1 .. 1.
    float processPhaser (float x, float lfo) noexcept;

    // The LFO's sine for angles within -2 pi .. 4 pi: FastSine.h's fastSinInFloat, under
    // the name the plate reverb's tank modulation calls it by.
    static float sweepSine (float angle) noexcept { return fastSinInFloat (angle); }

    // The unit's LFO sine for angles within -2 pi .. 4 pi: a quartic about an anchor
    // angle, sin (a + d) = S + d (C + d (-S/2 + d (-C/6 + d S/24))), S and C worked out
    // in double at the anchor, valid for d in 0 .. maximumAnchorSpan. An angle outside
    // that span becomes the new anchor, so the value depends only on the sequence of
    // angles, not on how the calls split it. Maximum error against the double sine of
    // the same float angle: 1e-7 absolute, below fastSinInFloat's 2e-7 (the series' remainder
    // is under 8e-9; the rest is float rounding), which moves the deepest chorus sweep by
    // under 1e-4 samples at rates up to 96 kHz; held by ModFxTest. The run gives the scalar's values bit for
    // bit, in place.
    float anchoredSweep (float angle) noexcept;
    void anchoredSweepRun (float* angles, int count) noexcept;
    // The same for angles known not to fall along the run: float subtraction keeps their
    // order, so when the first and the last lie within the anchor's span all do, and the
    // run goes without a test per group.
    void anchoredSweepRisingRun (float* angles, int count) noexcept;
    static constexpr float maximumAnchorSpan = 0.0625f;

    bool enabled = false;
    int mode = chorus;
    float rate = 1.0f;        // LFO rate in Hz
    float depth = 0.5f;       // 0 .. 1
    float feedback = 0.0f;    // 0 .. 0.95
    float mix = 0.5f;         // 0 .. 1
    float phaseOffset = 0.0f; // radians, added to the LFO phase

private:
    struct PhaserStage
    {
        double sampleRate = 44100.0;
        float coefficient = 0.0f;
        float previousInput = 0.0f;
        float previousOutput = 0.0f;
    };

    double sampleRate = 44100.0;
    float lfoPhase = 0.0f;
    float phaserLastOutput = 0.0f;
    float chorusState = 0.0f;
    float chorusCoefficient = 1.0f;
    // The sweep frequency the stage coefficients were computed for: with the depth at 0
    // (or the sweep at a standstill) the four coefficient tangents are skipped.
    LastInput<float> coefficientsHz;
    // The LFO's phase step, for the rate it was computed from.
    LastInput<float> incrementRate;
    float lfoIncrement = 0.0f;
    float msToSamples = 44.1f;
    // pi / (2 sampleRate), and the phaser stages' 20 Hz and 0.45 x rate clamps as half
    // angles (the upper one is the same at every rate).
    float phaserHalfRadiansPerHz = 3.5618964e-5f;
    float phaserLowestHalfAngle = 7.1237929e-4f;
    static constexpr float phaserHighestHalfAngle = 0.706858347f;
    // The anchored sweep's angle (NaN: none yet) and its quartic, constant term first.
    float anchorAngle = std::numeric_limits<float>::quiet_NaN();
    float anchorQuartic[5] {};
    void anchorSweepAt (float angle) noexcept;
    // The chorus's delays, (18 + scale x sine) x toSamples, straight from rising angles as
    // anchoredSweepRisingRun takes them: false, with nothing written, unless the first
    // and last angle lie within the anchor's span.
    bool chorusDelaysRising (const float* angles, float* delays, int count, float scale, float toSamples) const noexcept;
    DelayLine delayLine;
    std::array<PhaserStage, 4> stages;
};

} // namespace brennix::engine
