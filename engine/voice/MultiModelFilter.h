#pragma once

#include "engine/dsp/LastValueCache.h"
#include "engine/math/FastTanh.h"


namespace brennix::engine
{

// The "phase" filter model: six first-order allpass sections spread geometrically from
// half to twice the (octave-shifted) cutoff, with feedback around the cascade and a dry
// mix that turns the phase shift into notches.
class AllpassCascade
{
public:
    static constexpr int numStages = 6;

    // Recomputes the six coefficients from cutoff, octaveShift and sampleRate.
    void updateCoefficients();

    // left.updateCoefficients() and right.updateCoefficients(), with the same results,
    // in one pass over both cascades' stages.
    static void updateCoefficientsPair (AllpassCascade& left, AllpassCascade& right);

    float process (float x);
    void reset();

    // Stage i's allpass coefficient (0 .. numStages - 1).
    float coefficient (int stage) const noexcept { return lanes.a[stage + 1 + stage / 3]; }

    double sampleRate = 44100.0;
    float cutoff = 1000.0f;
    float feedback = 0.0f;
    float mix = 0.5f;
    float notch = 1.0f;
    float wetShare = 0.5f; // mix notch, refreshed by the filter's two setters
    float octaveShift = 0.0f;

    // The six serial stages run as a scan over two four-lane vectors of three stages
    // each, the lowest lane of each holding what enters them (the cascade's input, then
    // the third stage's output). A stage's output is a sum of the old states and that
    // input weighted by products of the coefficients, so the samples need no chain of
    // six dependent stages. The coefficients in the lanes the scan reads them from:
    struct Lanes
    {
        // a0, a1, a2 in lanes 1 .. 3, a3, a4, a5 in lanes 5 .. 7: a lane's coefficient
        // against its lower neighbour (lanes 0 and 4 are not read; 0 or a finite
        // coefficient).
        alignas (16) float a[8] = {};
    };
    Lanes lanes;
    // The stages' states in the lanes of their coefficients (lanes 0 and 4 are not read).
    alignas (16) float states[8] = {};
    float lastOutput = 0.0f;

private:
    // Works out lanes from the six coefficients.
    void setLanes (const float (&stageCoefficients)[numStages]);
    // The lowest stage's frequency, 0.5 cutoff 2^octaveShift (the power kept per shift).
    double lowestStageHz();
    // The rate's angle constants below, worked out again when the rate changed.
    void useRate();

    // 2^octaveShift, kept for the shift it was computed from.
    LastInput<float> factorShift;
    double shiftFactor = 1.0;
    // pi / (2 sampleRate) and the stages' 20 Hz clamp as a half angle (in four lanes), for
    // the rate they were computed from.
    LastInput<double> rateInUse;
    float halfRadiansPerHz = 0.0f;
    alignas (16) float lowestHalfAngle[4] = {};
};

// The voice filter: four models with independent states ("ladder", "diode", "state"
// four-pole zero-delay-feedback low-passes with saturating feedback, and "phase"), and a
// 5 ms equal-power blend when the model changes. Only the selected model runs outside a
// blend; the others keep their states frozen.
//
// A plain value type: the engine swaps whole filters between its two chains, so it must
// stay copyable and hold no pointers to data (its route points at code only, which
// every copy may share).
class MultiModelFilter
{
public:
    enum Model
    {
        ladder = 0,
        diode = 1,
        state = 2,
        phase = 3
    };

    // Sets the rate of every model and the 5 ms blend length, and clears all states.
    void prepare (double sampleRate);

    // Clears every model's state and any running blend; keeps settings and model.
    void reset();

    // Cutoff in Hz, clamped to 20 .. 0.45 x the rate. Coefficients are recomputed only
    // when the clamped value changes, and only for the models that run (the others' on
    // a model change).
    void setCutoff (float hz);

    // setCutoff (hz) on both filters. The right one takes the left one's coefficients
    // when both run at the same rate, instead of working out the same tangent again, and
    // a running phase cascade's too while both cascades have the same octave shift.
    static void setCutoffPair (MultiModelFilter& left, MultiModelFilter& right, float hz);

    // Resonance 0 .. 1 as the voice maps it: ladder k = 3.95 r, diode k = 4.2 r, state
    // k = 0.95 r, phase feedback = 0.95 r.
    void setResonance (float resonance);

    void setPhaseMix (float mix)
    {
        allpass.mix = mix;
        allpass.wetShare = allpass.mix * allpass.notch;
    }
    void setPhaseNotch (float notch)
    {
        allpass.notch = notch;
        allpass.wetShare = allpass.mix * allpass.notch;
    }

    // The phase cascade's shift in octaves; ignored when it moved by less than 0.00001.
    void setOctaveShift (float octaves);

    // Starts the 5 ms blend from the current model when the model differs.
    void setModel (int newModel);

    // Takes a model at once, without a blend (used at a note-on).
    void snapModel (int newModel);

    // One sample with the current model and the model blend.
    float process (float x) { return route (*this, x); }

    struct LowpassModel
    {
        float k = 0.0f;
        // ! (k == 0), kept with k: the route takes the variant without feedback from it.
        bool resonant = false;
        ScaledTanh feedback; // k tanh, the saturating feedback
        // Half of each stage's state, read and written as one four-lane vector: the new
        // half state, y - s / 2, takes one operation fewer than the state, 2 y - s, and
        // both are exact halvings, so the outputs are the same (the state model, which
        // feeds its last state back, doubles that one again: a net gain for the others).
        alignas (16) float s[4] = {};
    };

    int model = ladder;
    int previousModel = ladder;
    int crossfadeLength = 441;
    int crossfadeCountdown = 0;

    double sampleRate = 44100.0;
    float cutoffHz = 0.0f; // the clamped cutoff in use; 0 before the first setCutoff

    // tan (pi fc / sr) of the low-pass stages, G / h from their coefficients (current
    // while a low-pass model runs); the stages need G and h only, so it is not kept.
    double cutoffTangent() const noexcept { return 2.0 * (double) stages.powers[0] / (double) stages.h[0]; }

    LowpassModel lowpass[3]; // ladder, diode, state
    float diodeLowpassState = 0.0f;
    float diodeLowpassCoefficient = 0.0f;

    AllpassCascade allpass;

private:
    // The low-pass stages' coefficients for one cutoff, with G = g / (1 + g) and
    // h = 1 / (1 + g), each in all four lanes where the stages' vector arithmetic reads it.
    struct StageCoefficients
    {
        // The states' part of stage i's output is sum over j <= i of h G^(i - j) s_j: h s,
        // then each lane plus G times the lane below, then plus G^2 times the lane two
        // below (a prefix sum in two steps).
        alignas (16) float h[4] = {};           // 2 h, the factor of the half states
        alignas (16) float gain[4] = {};        // G
        alignas (16) float gainSquared[4] = {}; // G^2
        alignas (16) float powers[4] = {};      // G .. G^4, the input's share of the new half states
    };
    StageCoefficients stages;
    float radiansPerHz = (float) (3.14159265358979323846 / 44100.0); // pi / sampleRate
    float cutoffTop = 0.45f * 44100.0f;                                 // 0.45 sampleRate
    float ladderInputGain = 1.0f; // 0.5 k + 1, the ladder's pass-band compensation
    ScaledTanh diodeKneeFeedback; // 0.85 k tanh, the diode's feedback below zero
    float resonanceInUse = 0.0f;  // the clamped resonance the k values above come from
    bool allpassStale = true;
    bool lowpassStale = false; // stages lag cutoffHz while only the phase model runs

    // What process runs, chosen whenever the model, the blend, the resonance's being
    // zero or the cascade's staleness changes: the model in its variant for these
    // settings, the blend, or a pass-through for an unknown model. One indirect jump per
    // sample replaces a chain of tests on settings that change per step at most.
    using Route = float (*) (MultiModelFilter&, float);
    Route route = runLadder<false>;

    bool lowpassRuns() const noexcept;
    bool phaseRuns() const noexcept;
    void routeModel() noexcept;
    void markAllpassStale() noexcept;
    void allpassCurrent() noexcept
    {
        allpassStale = false;
        if (route == runStalePhase)
            route = runPhase;
    }
    // Leaves lowpassStale to the caller: setCutoff knows it is already false. Stores
    // the same coefficients to copy too where it is given.
    void updateLowpassCoefficients (StageCoefficients* copy = nullptr) noexcept;
    // setCutoffPair's cases other than a lone low-pass model: setCutoff on the left, and
    // the right takes the left's coefficients where both sides' would be the same.
    [[gnu::noinline]] static void setCutoffPairGenerally (MultiModelFilter& left, MultiModelFilter& right, float hz);
    // hz clamped to 20 .. cutoffTop, NaN to 20.
    float clampedCutoff (float hz) const noexcept;
    float runModel (int modelToRun, float x);
    static float processBlend (MultiModelFilter& f, float x);
    static float passThrough (MultiModelFilter&, float x) { return x; }
    template <bool resonant>
    static float runLadder (MultiModelFilter& f, float x);
    template <bool resonant>
    static float runDiode (MultiModelFilter& f, float x);
    template <bool resonant>
    static float runState (MultiModelFilter& f, float x);
    static float runPhase (MultiModelFilter& f, float x);
    static float runStalePhase (MultiModelFilter& f, float x);
    // The four stages of m; inputFor (S, s4) gives the first stage's input from the
    // states' part S of the last output and the stored last state s4. Returns the last
    // stage's output.
    template <typename InputFor>
    float runStages (LowpassModel& m, InputFor inputFor);
};

// The analytic magnitude, in dB, that the filter panel draws for a model at a cutoff and
// resonance (a picture of the model's character, not a measurement of the engine).
float filterDisplayResponseDb (int model, float hz, float cutoffHz, float resonance);

} // namespace brennix::engine
