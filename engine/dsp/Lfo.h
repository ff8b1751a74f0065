#pragma once

#include "engine/math/FastSine.h"
#include "engine/math/FloatBits.h"

#include <juce_core/juce_core.h>

#include <array>

namespace brennix::engine
{

// One tempo-sync row of the LFO: the label the LFO card shows and the length of one
// cycle in beats.
struct LfoSyncDivision
{
    const char* label;
    double beats;
};

extern const std::array<LfoSyncDivision, 10> lfoSyncDivisions;

// The row a rate knob at normalised position n (0 .. 1) selects: the slowest position
// gives "1/1", the fastest "1/32". The knob's default sits exactly on the tie between
// two rows (9 x 0.5 = 4.5), so the rule must not depend on how a host rounds the value
// it stores: halves round away from zero, with a small tolerance for the float error a
// normalise/denormalise round trip adds, and the default always reads "1/8".
int lfoSyncDivisionIndex (float normalisedPosition) noexcept;

// The voice's low-frequency oscillator, run at the host rate: sine, triangle, square or
// sample-and-hold, free-running in Hz or locked to the tempo in beats.
class Lfo
{
public:
    enum Shape { sine = 0, triangle = 1, square = 2, sampleAndHold = 3 };

    void prepare (double sampleRate);

    void setFreeRate (float hz) noexcept { freeRate = hz; }
    void setSyncBeats (double beats) noexcept { syncBeats = beats; }
    void setSynced (bool shouldSync) noexcept { synced = shouldSync; }
    void setTempo (double bpm) noexcept { tempo = bpm; }
    // Kept in double, as the step adds it: exact, and no conversion per step.
    void setPhaseOffset (float cycles) noexcept { phaseOffset = (double) cycles; }
    // Switching to sample-and-hold draws a fresh value at once; the other shapes keep
    // the running phase.
    void setShape (int newShape) noexcept;

    void updateIncrement() noexcept;

    // Back to the start of the cycle (note-on retrigger or an oscillator phase reset).
    void retrigger() noexcept;

    // The shape's value at the current phase (-1 .. 1), then one step forward. Inline
    // for the cases the control step meets nearly always (a sine or a triangle whose
    // offset phase is within a cycle, shapeAt's arithmetic there); the rest goes
    // through shapeAt.
    float next() noexcept
    {
        const double p = phase + phaseOffset;
        float value;

        if (shape == sine && isWithinTurn (p))
            value = fastSin2PiWithinTurn ((float) p);
        else if (shape == triangle && isWithinTurn (p))
            value = p < 0.5 ? (float) (4.0 * p - 1.0) : (float) (3.0 - 4.0 * p);
        else
            value = shapeAt (p);

        advance();
        return value;
    }

    // One step forward without the shape's value, for an LFO nothing listens to; the
    // phase and the held value move exactly as next() moves them.
    void advance() noexcept
    {
        phase += increment;

        if (phase >= 1.0)
            wrap();
    }

    double getIncrement() const noexcept { return increment; }

    // fastSin2Pi for x within 0 .. 1 (a phase in [0, 1) rounded to float may give 1),
    // bit for bit: there the whole-turn removal is the identity, or maps 1 to 0 which
    // the half-turn step maps alike, and the lower half-turn step never applies.
    // Within 4e-7 of the exact sine (the float rounding of the phase, then the
    // polynomial's 3e-7): a cutoff swept by 48 semitones moves by 2e-5 of one.
    int getShape() const noexcept { return shape; }


private:
    float shapeAt (double p) noexcept;
    void wrap() noexcept;

    float drawHeld() noexcept { return 2.0f * random.nextFloat() - 1.0f; }

    double sampleRate = 44100.0;
    float inverseRate = 1.0f / 44100.0f;
    double phase = 0.0;
    double increment = 0.0;
    float freeRate = 1.0f;
    double tempo = 120.0;
    double phaseOffset = 0.0;
    float held = 0.0f;
    int shape = sine;
    double syncBeats = 0.5;
    bool synced = false;
    juce::Random random { 0x10f010f };
};

} // namespace brennix::engine
