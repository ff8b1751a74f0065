#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/voice/DriveShaper.h"
#include "engine/voice/FeedbackLoop.h"
#include "engine/dsp/HalfBandDownsampler.h"
#include "engine/dsp/LastValueCache.h"
#include "engine/dsp/Lfo.h"
#include "engine/dsp/ParameterClamps.h"
#include "engine/fx/ModFx.h"
#include "engine/voice/ModulationMatrix.h"
#include "engine/voice/MultiModelFilter.h"
#include "engine/voice/MultibandDrive.h"
#include "engine/dsp/NoiseGenerator.h"
#include "engine/dsp/OnePoleHighpass.h"
#include "engine/voice/PdOscillator.h"
#include "engine/voice/PdWave.h"
#include "engine/voice/PostEq.h"
#include "engine/voice/SubOscillator.h"

#include <array>
#include <atomic>
#include <cmath>
#include <vector>

namespace brennix::engine
{

// The monophonic voice: two phase-distortion oscillators (each a left and a right
// instance), sub, noise, drive, filter, feedback, three-band drive, the engine's own
// modulation effects, post equaliser and the output stages. The voice runs at twice the
// host rate; modulation, envelopes, the LFO and parameter smoothing run at the host rate.
class SynthEngine
{
public:
    explicit SynthEngine (juce::AudioProcessorValueTreeState& parameters);

    void prepare (double sampleRate, int maximumBlockSize);
    int getLatencySamples() const;

    void noteOn (int note, float velocity, bool legato);

    // After a whole state was applied (a state restore, a preset load): the next
    // render or note-on, on the audio thread, sets every smoothed parameter value to
    // its parameter's at once instead of gliding there. A knob moved by hand or by
    // automation still glides. Any thread.
    void snapToParametersAtNextBlock() noexcept { snapPending.store (true, std::memory_order_release); }
    void noteOff();

    // Adds the voice into the buffer from startSample for numSamples (a one-channel
    // buffer receives the mono sum).
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    // What matrix slot 0 .. 7 contributed at the last host step; read by the editor
    // without a lock.
    float getLiveSlotValue (int slot) const noexcept { return matrix.getLiveValue (slot); }

    // With sharing off, every right-side stage runs itself instead of being stood in
    // for by the left one while the two would be equal. Slower; for checking that the
    // sharing leaves the output unchanged. Set before the first note.
    void setSideSharing (bool on) noexcept;

    // True once after a chunk that produced a non-finite sample: the voice's state was
    // cleared and the chunk left silent, so the effects after it should be cleared too.
    bool takeNonFiniteReset() noexcept
    {
        const bool was = nonFiniteReset;
        nonFiniteReset = false;
        return was;
    }

    // The rows the voice clamps by, under their parameters' IDs.
    static std::vector<ParameterClamp> parameterClamps();

    std::atomic<float> modWheel { 0.0f };
    std::atomic<float> pressure { 0.0f };
    float pitchBendSemitones = 0.0f;
    double tempoBpm = 120.0;
    int currentNote = -1;

private:
    //==============================================================================
    // Raw parameter values, bound by ID in prepare().
#define BRENNIX_ENGINE_PARAMETERS(X) \
    X (osc1Level) X (osc2Level) X (subLevel) X (drive) X (osc2Detune) X (osc2DetuneHz) \
    X (stereoWidth) X (osc1DcwDepth) X (osc2DcwDepth) X (oscDrift) X (subDcwDepth) X (filterReso) \
    X (lfo1Depth) X (noiseRouting) X (driveMix) X (reeseSpread) X (pdMorphAmount) X (phaseStereo) \
    X (feedbackAmount) X (modFxDepth) X (postEqNotchDepth) X (phaseMix) X (phaseNotch) \
    X (subDriveSend) X (mbdMix) X (modFxMix) X (filterCutoff) X (filterEnvAmount) X (outputGain) \
    X (noiseLevel) X (driveGain) X (lfo1Rate) X (lfo1Phase) X (osc1PulseWidth) X (osc2PulseWidth) \
    X (osc1Semitone) X (osc1Fine) X (osc2Semitone) X (osc2Fine) X (filterEnabled) \
    X (monoLowEnabled) X (monoLowFreq) X (reeseBeat) X (feedbackTone) \
    X (filterAttack) X (filterDecay) X (filterSustain) X (filterRelease) \
    X (mbdLowAmount) X (mbdMidAmount) X (mbdHighAmount) X (mbdLowCross) X (mbdHighCross) \
    X (modFxRate) X (modFxFeedback) X (postEqTilt) X (postEqNotchHz) \
    X (phaseMode) X (mode) X (detuneMode) X (osc1Wave) X (osc2Wave) X (subWave) X (subMode) \
    X (subOctave) X (subSemitone) X (subFine) X (syncOsc1) X (syncOsc2) X (driveMode) \
    X (drivePosition) X (driveAutoMakeup) X (filterModel) X (noiseColour) X (subRouting) \
    X (velToFilterEnv) X (velToDrive) X (osc2PhaseOffset) X (lfo1Retrig) X (glideTime) X (octave) \
    X (reeseLock) X (feedbackPosition) X (mbdEnable) X (mbdLowMode) X (mbdMidMode) X (mbdHighMode) \
    X (modFxEnable) X (modFxMode) X (postEqEnable) X (stereoMode) \
    X (ampAttack) X (ampDecay) X (ampSustain) X (ampRelease) \
    X (osc1DcwAttack) X (osc1DcwDecay) X (osc1DcwSustain) X (osc1DcwRelease) \
    X (osc2DcwAttack) X (osc2DcwDecay) X (osc2DcwSustain) X (osc2DcwRelease) \
    X (lfo1Shape) X (lfo1Sync)

#define BRENNIX_ENUM_ENTRY(name) p_##name,
    enum Param { BRENNIX_ENGINE_PARAMETERS (BRENNIX_ENUM_ENTRY) numParams };
#undef BRENNIX_ENUM_ENTRY

    float raw (Param p, float fallback) const noexcept
    {
        const auto* v = rawValues[(size_t) p];

        if (v == nullptr)
            return fallback;

        // A value written around the parameter's own range checks (a raw store, a bad
        // state) must not reach the voice as NaN.
        const float value = v->load (std::memory_order_relaxed);
        return std::isfinite (value) ? value : fallback;
    }

    // The range each clamped parameter's value is held to, and its value while unbound.
    using Clamp = ClampRow<Param>;
    static constexpr Clamp clamps[] = {
        { p_stereoWidth, 0.0f, 1.0f, 0.0f },
        { p_osc1DcwDepth, 0.0f, 1.0f, 0.0f },
        { p_osc2DcwDepth, 0.0f, 1.0f, 0.0f },
        { p_oscDrift, 0.0f, 1.0f, 0.0f },
        { p_subDcwDepth, 0.0f, 1.0f, 0.0f },
        { p_filterReso, 0.0f, 1.0f, 0.0f },
        { p_lfo1Depth, 0.0f, 1.0f, 0.0f },
        { p_noiseRouting, 0.0f, 1.0f, 0.0f },
        { p_driveMix, 0.0f, 1.0f, 0.0f },
        { p_reeseSpread, 0.0f, 1.0f, 0.0f },
        { p_pdMorphAmount, 0.0f, 1.0f, 0.0f },
        { p_phaseStereo, 0.0f, 1.0f, 0.0f },
        { p_feedbackAmount, 0.0f, 1.0f, 0.0f },
        { p_modFxDepth, 0.0f, 1.0f, 0.5f },
        { p_postEqNotchDepth, 0.0f, 1.0f, 0.0f },
        { p_phaseMix, 0.0f, 1.0f, 0.5f },
        { p_phaseNotch, 0.0f, 1.0f, 1.0f },
        { p_subDriveSend, 0.0f, 1.0f, 1.0f },
        { p_mbdMix, 0.0f, 1.0f, 1.0f },
        { p_modFxMix, 0.0f, 1.0f, 0.5f },
        { p_filterCutoff, 20.0f, 20000.0f, 0.0f },
        { p_lfo1Rate, 0.05f, 20.0f, 0.0f },
        { p_lfo1Phase, -180.0f, 180.0f, 0.0f },
        { p_osc1PulseWidth, 0.05f, 0.95f, 0.0f },
        { p_osc2PulseWidth, 0.05f, 0.95f, 0.0f },
        { p_monoLowFreq, 40.0f, 300.0f, 120.0f },
        { p_reeseBeat, 0.0f, 20.0f, 0.0f },
        { p_feedbackTone, 80.0f, 12000.0f, 2500.0f },
        { p_filterAttack, 0.001f, 4.0f, 0.005f },
        { p_filterDecay, 0.001f, 4.0f, 0.5f },
        { p_filterSustain, 0.0f, 1.0f, 0.6f },
        { p_filterRelease, 0.001f, 4.0f, 0.3f },
        { p_mbdLowAmount, 0.0f, 24.0f, 0.0f },
        { p_mbdMidAmount, 0.0f, 24.0f, 0.0f },
        { p_mbdHighAmount, 0.0f, 24.0f, 0.0f },
        { p_mbdLowCross, 60.0f, 600.0f, 200.0f },
        { p_mbdHighCross, 800.0f, 8000.0f, 2200.0f },
        { p_modFxRate, 0.05f, 8.0f, 0.6f },
        { p_modFxFeedback, 0.0f, 0.95f, 0.0f },
        { p_postEqTilt, -12.0f, 12.0f, 0.0f },
        { p_postEqNotchHz, 80.0f, 8000.0f, 800.0f },
        { p_glideTime, 0.0f, 2.0f, 0.0f },
        { p_velToFilterEnv, 0.0f, 1.0f, 0.0f },
        { p_velToDrive, 0.0f, 1.0f, 0.0f },
        { p_drive, 0.0f, 24.0f, 0.0f },
    };

    // v held to p's range: where modulation moves a value, it stays in its parameter's range.
    template <Param p>
    static float inRange (float v) noexcept
    {
        constexpr Clamp c = clampRow<clamps, p>();
        return c.hold (v);
    }

    // The raw value held to its row's range, the row's fallback while unbound.
    template <Param p>
    float clamped() const noexcept
    {
        constexpr Clamp c = clampRow<clamps, p>();
        return c.hold (raw (p, c.fallback));
    }

    //==============================================================================
    // Smoothed values (5 ms at the host rate).
    enum Linear
    {
        s_osc1Level, s_osc2Level, s_subLevel, s_drive, s_osc2Detune, s_osc2DetuneHz,
        s_stereoWidth, s_osc1DcwDepth, s_osc2DcwDepth, s_oscDrift, s_subDcwDepth, s_filterReso,
        s_lfo1Depth, s_noiseRouting, s_driveMix, s_reeseSpread, s_pdMorphAmount, s_phaseStereo,
        s_feedbackAmount, s_modFxDepth, s_postEqNotchDepth, s_phaseMix, s_phaseNotch,
        s_subDriveSend, s_mbdMix, s_modFxMix, s_filterEnvAmount, s_outputGain, s_noiseLevel,
        s_driveGain, s_modWheel, s_pressure, s_pitchBend, s_lfo1Rate, s_lfo1Phase,
        s_osc1PulseWidth, s_osc2PulseWidth, s_osc1Semitones, s_osc2Semitones, s_filterEnabled,
        s_monoLowEnabled, s_monoLowFreq, s_reeseBeat, s_feedbackTone,
        s_filterAttack, s_filterDecay, s_filterRelease, s_filterSustain,
        s_mbdLowAmount, s_mbdMidAmount, s_mbdHighAmount, s_modFxRate, s_modFxFeedback, s_postEqTilt,
        numLinear
    };

    enum Frequency { f_filterCutoff, f_mbdLowCross, f_mbdHighCross, f_postEqNotchHz, numFrequency };

    using LinearSmoother = juce::SmoothedValue<float>;
    using FrequencySmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

    float next (Linear s) noexcept { return linear[(size_t) s].getNextValue(); }
    float current (Linear s) const noexcept { return linear[(size_t) s].getCurrentValue(); }
    float next (Frequency s) noexcept { return frequency[(size_t) s].getNextValue(); }

    //==============================================================================
    struct EnvelopeQuad
    {
        float attack = 0.0f, decay = 0.0f, sustain = 0.0f, release = 0.0f;
        bool valid = false;

        bool differs (const EnvelopeQuad& o) const noexcept
        {
            return ! valid || attack != o.attack || decay != o.decay || sustain != o.sustain || release != o.release;
        }

        juce::ADSR::Parameters toParameters() const noexcept { return { attack, decay, sustain, release }; }
    };

    // A wandering value: a new random target every period, followed by a one-pole glide.
    struct RandomWalk
    {
        juce::Random random;
        float value = 0.0f, target = 0.0f, coefficient = 1.0f;
        int countdown = 0, period = 1;

        void step() noexcept
        {
            if (countdown <= 0)
            {
                target = 2.0f * random.nextFloat() - 1.0f;
                countdown = period;
            }

            --countdown;
            value += (target - value) * coefficient;
        }
    };

    struct Crossfade
    {
        int current = 0, previous = 0, countdown = 0, length = 1;
    };

    // One side's drive and filter. Each side keeps two chains so that a change of drive
    // position can blend the old order (the main chain) into the new one (the spare).
    struct DriveFilterChain
    {
        DriveShaper shaper;
        MultiModelFilter filter;
    };

    // Everything of one stereo side: the left side is sides[0], the right sides[1].
    struct Side
    {
        std::array<PdOscillator, 2> osc; // osc 1, osc 2
        SubOscillator sub;
        NoiseGenerator noise;
        // This host step's draws: the post-routed sample, then one for each 2x sample.
        std::array<float, 3> noiseDraws {};
        OnePoleHighpass oscDcBlocker;
        std::array<DriveFilterChain, 2> chains;
        FeedbackLoop feedback;
        MultibandDrive multiband;
        ModFx modFx;
        PostEq postEq;
        OnePoleHighpass outputDcBlocker;
    };

    // How much of the right side runs itself. While every per-side input is the same on
    // both sides and both start from the same state, the right side's samples equal the
    // left's bit for bit, and the right side repeats them instead of running. Each level
    // runs what the one before it runs and more.
    enum class RightSide
    {
        joined,     // nothing: the voice runs the left side and copies its samples
        parted,     // the chains (from the oscillators' mix on); the oscillators and the sub repeat the left ones
        osc2Runs,   // and osc 2 (its pitch differs, or a sync ties it to an osc 1 that runs)
        oscsRun,    // and osc 1 (a sync ties it to the right osc 2)
        unshared    // and the sub: the sharing is switched off (setSideSharing)
    };

    // Values the host-rate control step hands to the two 2x samples that follow it.
    struct StepValues
    {
        float osc1Gain = 0.0f, osc2Gain = 0.0f, subGain = 0.0f;
        float preNoiseGain = 0.0f;
        bool noiseRunning = false;
        float subSend = 0.0f;
        float driveMix = 1.0f, wetGain = 1.0f, filterAmount = 0.0f;
        bool feedbackPostFilter = false;
    };

    //==============================================================================
    void bindParameters();
    void setSmootherTargets() noexcept;
    void snapSmoothers (bool includeFrequencyRamps) noexcept;
    // snapToParametersAtNextBlock's work, when one is pending.
    void snapToLoadedParameters() noexcept
    {
        if (snapPending.load (std::memory_order_relaxed) && snapPending.exchange (false, std::memory_order_acquire))
            snapToParameters();
    }
    void snapToParameters() noexcept;

    void updateEnvelopeParameters() noexcept;
    void applyEnvelopeQuads() noexcept;
    EnvelopeQuad readQuad (Param attack, Param decay, Param sustain, Param release) const noexcept;
    EnvelopeQuad filterQuad() const noexcept;

    // At the first step after a note-on that changed a sounding voice's velocity.
    void startVelocityRamp (float newMultiplier) noexcept;
    // The step's amplitude multiplier with the ramp's share, while one is pending or runs.
    [[gnu::noinline]] float rampVelocity (float multiplier) noexcept;

    void updateGlideCoefficient() noexcept;
    void updateTargetNote (int note) noexcept;
    void updateLfoRate (float rate, float knobRate, float phaseDegrees) noexcept;
    // The rate from the smoothers' current values; the next control step sets it afresh.
    void setLfoRateAtChunkStart() noexcept;
    void forgetLfoRateInputs() noexcept;
    void resetPhases() noexcept;

    void applyWaves() noexcept;
    void updateVoiceSettings() noexcept;
    void snapVoiceSettings() noexcept;

    void renderSegment (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    // A chunk's start, its way down to the host rate and its output stages, inlined into
    // renderSegment: called out of line they cost 3 to 9 instructions per host sample,
    // in the spills around the loop.
    [[gnu::always_inline]] inline void startChunk();
    [[gnu::always_inline]] inline void bringDownChunk (int numSamples);
    [[gnu::always_inline]] inline void finishChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    // The control step of host step i, and its stages in the order it calls them.
    [[gnu::always_inline]] inline void controlStep (int i) noexcept;
    struct StepEnvelopes
    {
        float filter, amp, dcw1, dcw2;
    };
    // The drive and filter chain that runs (main), the one a drive-position blend runs
    // beside it (spare), and whether one does.
    struct StepChains
    {
        size_t main, spare;
        bool blending;
    };
    [[gnu::always_inline]] inline void stepGlide() noexcept;
    // A full step's reading of the smoothers the LFO and the matrix's sources hold.
    [[gnu::always_inline]] inline void readStepKnobs() noexcept;
    // The LFO's value for the matrix (its rate set again when an input moved).
    [[gnu::always_inline]] inline float stepLfo (bool full) noexcept;
    // The matrix's destinations whose offsets moved.
    [[gnu::always_inline]] inline std::uint64_t stepMatrix (int i, const StepEnvelopes& env, float lfoValue) noexcept;
    [[gnu::always_inline]] inline void stepPitch (std::uint64_t movedBits, bool full) noexcept;
    [[gnu::always_inline]] inline void stepFilter (std::uint64_t movedBits, bool full, float filterEnv, const StepChains& chains) noexcept;
    [[gnu::always_inline]] inline void stepAmplitude (int i, float ampEnv) noexcept;
    [[gnu::always_inline]] inline void stepNoise (int i) noexcept;
    // Do the sides part (or join again) at this step?
    [[gnu::always_inline]] inline void stepSideParting (int i, const StepChains& chains) noexcept;
    // The two 2x samples of one host step. A plain step has no crossfade running, no
    // feedback flowing and the three-band drive off: most steps of most sounds.
    template <bool sidesAlike, bool plain>
    [[gnu::always_inline]] inline void voiceStep (float (&sub)[2][2], const float (&o)[2][2][2], float* outLeft, float* outRight) noexcept;
    // The four oscillators' samples of one host step, both sides (a right oscillator the
    // left one stands in for gives the left one's samples).
    [[gnu::always_inline]] inline void runOscillators (float (&o)[2][2][2]) noexcept;
    // The one way the right side changes level. What starts to run takes over the left
    // side's state, which is the state it would have reached itself; stepsInChunk: the
    // host steps of the chunk that ran joined before (their samples are copied over).
    void setRightSide (RightSide to, int stepsInChunk = 0) noexcept;
    // The level a parted right side needs: the oscillators that differ from the left
    // ones, or that a sync ties to one that does.
    RightSide partedLevelNeeded() const noexcept;
    bool joined() const noexcept { return rightSide == RightSide::joined; }
    bool rightRuns (RightSide level) const noexcept { return rightSide >= level; }
    // The sides whose objects the step sets: the left one, or both.
    size_t runningSides() const noexcept { return joined() ? 1 : 2; }
    void linkSyncPartners() noexcept;
    // The beat phase's advance per host sample for a beat of beatSpan Hz.
    float beatStepFor (float beatSpan) const noexcept;
    [[gnu::always_inline]] inline void advanceBeatPhase() noexcept;
    // A level knob's gain as its smoother's target, worked out again only when the knob
    // moved (a library power, at every chunk's start).
    float knobGain (size_t cacheIndex, float db, float silentDb = -90.0f) noexcept;
    std::array<LastValueCache, 6> knobGainCache;
    // The settings that follow the smoothers and the matrix, made again for the
    // destinations in movedBits (a full step's has every bit set). A full step first
    // reads the smoothers behind them into held.settingKnobs; the steps between full
    // ones have no smoother ramping and use what it read.
    [[gnu::noinline]] void updateSettings (std::uint64_t movedBits, bool full) noexcept;
    void readSettingKnobs() noexcept;
    // One destination's settings (a few make several destinations' together); full: the
    // step is a full one.
    using SettingSetter = void (SynthEngine::*) (bool full) noexcept;
    struct SettingEntry
    {
        SettingSetter set = nullptr;
        std::uint64_t covers = 0; // the destinations the setter makes
    };
    using SettingTable = std::array<SettingEntry, (size_t) modulation::numDestinations>;
    static const SettingTable settingTable;
    // Every destination some setter covers.
    static const std::uint64_t settingDestinations;
    void setOsc1Dcw (bool full) noexcept;
    void setOsc2Dcw (bool full) noexcept;
    void setMorph (bool full) noexcept;
    void setSubDcw (bool full) noexcept;
    void setOsc1PulseWidth (bool full) noexcept;
    void setOsc2PulseWidth (bool full) noexcept;
    void setOsc1Level (bool full) noexcept;
    void setOsc2Level (bool full) noexcept;
    void setSubLevel (bool full) noexcept;
    void setDrive (bool full) noexcept;
    void setBands (bool full) noexcept;
    void setModFx (bool full) noexcept;
    void setPostEq (bool full) noexcept;
    void setOutputLevel (bool full) noexcept;
    void setLfoRateOffset (bool full) noexcept;
    void setLfoDepthOffset (bool full) noexcept;
    void setNoise (bool full) noexcept;
    void setFeedback (bool full) noexcept;
    float pulseWidth1() const noexcept;
    // set applied to osc 1 (osc 2): the left one, and the right one where it runs itself.
    template <typename Set>
    void eachOsc1 (Set&& set) noexcept;
    template <typename Set>
    void eachOsc2 (Set&& set) noexcept;
    bool anySmootherMoving() const noexcept;
    [[gnu::always_inline]] inline float runChain (DriveFilterChain& chain, int position, float x) noexcept;
    void clearSpareChain() noexcept;
    void clearVoiceState() noexcept;

    //==============================================================================
    juce::AudioProcessorValueTreeState& parameters;
    std::array<std::atomic<float>*, numParams> rawValues {};

    double sampleRate = 44100.0;

    std::array<Side, 2> sides;
    RightSide rightSide = RightSide::joined;
    // A note from silence: its first step joins parted sides again if it feeds them alike.
    bool rejoinAtNextStep = false;
    int mainChain = 0;
    MonoLowSplit monoLow;
    LastInput<float> monoLowCutoff; // the side filter's cutoff, set only when it moves

    AdsrEnvelope ampEnvelope, filterEnvelope, dcw1Envelope, dcw2Envelope;
    EnvelopeQuad ampCache, filterCache, dcw1Cache, dcw2Cache;

    Lfo lfo;
    juce::NormalisableRange<float> lfoRateRange;
    bool hasLfoRateRange = false;
    LastValueCache lfoRateNormalised;

    ModulationMatrix matrix;
    ModulationMatrix::Sources sources {};

    juce::dsp::Oversampling<float> oversampler;

    // The voice at twice the host rate, and the way back down. Nothing is up-sampled:
    // the voice makes its samples at the doubled rate.
    juce::AudioBuffer<float> upBuffer;
    HalfBandDownsampler downsampler;
    bool noiseInChunk = false;

    std::array<LinearSmoother, numLinear> linear;
    std::array<FrequencySmoother, numFrequency> frequency;

    // Note state
    float glideNote = 60.0f, targetNote = 60.0f, glideCoefficient = 1.0f;
    float velocity = 1.0f, key = 0.0f;
    float filterEnvVelocityScale = 1.0f, driveVelocityScale = 1.0f;

    // Random sources
    RandomWalk drift, smoothRandom;
    juce::Random noteRandomGenerator;
    float noteRandom = 0.0f;
    float beatPhase = 0.0f;

    // A velocity change of a sounding voice, brought to the amplitude over the ramp
    // length: the multiplier gets jump x stepsLeft x perStep added, stepsLeft counting
    // down from rampSteps.
    struct VelocityRamp
    {
        bool active = false; // pending or running: the one test of a step
        bool pending = false;
        float previousVelocity = 1.0f;
        float jump = 0.0f, perStep = 0.0f;
        int stepsLeft = 0;
        float lastMultiplier = 1.0f; // the multiplier before the note-on, ramp included

        // What the ramp still adds at its current step.
        float remainder() const noexcept;
    };

    VelocityRamp velocityRamp;

    Crossfade drivePosition, subRouting;
    int fadeInLength = 1, fadeInCountdown = 0;

    // Modulation carried to the next host step (or the next note-on).
    float lfoRateOffset = 0.0f, lfoDepthOffset = 0.0f, osc2PhaseOffsetMod = 0.0f;

    // Per-chunk modes and values
    int mixMode = 0, detuneModeIndex = 0;
    bool autoMakeup = false;
    float subExponent = 0.0f;
    bool reeseLocked = false, bandsOn = false, modFxOn = false, eqOn = false;
    std::array<int, 3> bandModes {};
    int modFxModeIndex = 0;

    StepValues step;

    // Per-sample transcendental results, recomputed only when their input moves.
    LastValueCache bendFactorCache, glidePitchCache, shaperGainCache, cutoffRatioCache;
    std::array<LastValueCache, 3> bandGainCache;
    LastValueCache notchRatioCache, beatSineCache;
    PdOscRatioCache oscRatioCache;
    LastValueCache subExponentCache, makeupCache;
    LastInput<float> makeupCacheMode;

    juce::AudioBuffer<float> workBuffer;
    std::vector<float> amplitude, postNoiseLeft, postNoiseRight;

    bool nonFiniteReset = false;
    std::atomic<bool> snapPending { false };

    bool sync1On = false, sync2On = false;

    // The inputs of the last per-sample LFO rate update; unchanged inputs give the
    // same settings, so the update is skipped.
    LastInput<float> lastLfoRate, lastLfoKnobRate, lastLfoPhase;
    bool lfoRateOffsetMoved = false;

    // What the last host step computed, for the steps that do not compute it again.
    struct HeldStep
    {
        float glideNote = 0.0f, driftAmount = 0.0f, beatSpan = 0.0f, beatStep = 0.0f, osc2Right = 0.0f;
        float filterEnv = 0.0f, filterEnvWeight = 0.0f, phaseStereo = 0.0f;
        float outputGain = 0.0f, routing = 0.0f, noiseGain = 0.0f;
        float lfoRate = 0.0f, lfoPhase = 0.0f, lfoDepth = 0.0f;
        // The pitch's parts that only full steps and their own destinations move.
        PdOscPitch pitch;
        // The knobs behind the pitch and the filter, as the last full step read them.
        struct PitchKnobs
        {
            float bend = 0.0f, width = 0.0f, reeseSpread = 0.0f, detuneCents = 0.0f, detuneHz = 0.0f;
            float beatHz = 0.0f, semitones1 = 0.0f, semitones2 = 0.0f, drift = 0.0f;
        } pitchKnobs;
        // The smoothers behind updateSettings, as the last full step read them.
        struct SettingKnobs
        {
            float osc1Dcw = 0.0f, osc2Dcw = 0.0f, morph = 0.0f, subDcw = 0.0f, pulseWidth1 = 0.5f, pulseWidth2 = 0.5f;
            float osc1Level = 0.0f, osc2Level = 0.0f, subLevel = 0.0f, drive = 0.0f, driveGain = 1.0f;
            float bandMix = 1.0f, lowCross = 200.0f, highCross = 2200.0f, bandLow = 0.0f, bandMid = 0.0f, bandHigh = 0.0f;
            float fxRate = 0.6f, fxDepth = 0.5f, fxFeedback = 0.0f, fxMix = 0.5f;
            float eqTilt = 0.0f, eqNotchHz = 800.0f, eqNotchDepth = 0.0f, output = 1.0f;
            float noiseRouting = 0.0f, noiseLevel = 0.0f, feedbackAmount = 0.0f, feedbackTone = 2500.0f;
        } settingKnobs;
        struct FilterKnobs
        {
            float cutoff = 0.0f, envAmount = 0.0f, resonance = 0.0f, phaseMix = 0.0f, phaseNotch = 0.0f, phaseStereo = 0.0f;
        } filterKnobs;
        float bendFactor = 1.0f;
        bool pitchSidesDiffer = false;
    };

    HeldStep held;
    bool fullSteps = true, filtersBlending = false;
    int rampSteps = 0, smoothingStepsLeft = 0;

    JUCE_DECLARE_NON_COPYABLE (SynthEngine)
};

} // namespace brennix::engine
