/*
 * Binds every parameter ID to its raw atomic value, prepares both stereo sides' stages (some at
 * the host rate, some at twice it), and turns the parameters into smoother targets at each chunk's
 * start. prepare must run bindParameters before any target is set, since raw falls back to
 * defaults while pointers are null. Envelope settings are cached per envelope and passed on only
 * when they change. The right side's sharing level moves only through setRightSide: each level
 * that starts running copies the left side's state, and the sync partners are linked again to
 * match.
 */
#include "engine/voice/SynthEngine.h"
#include "engine/voice/SynthEngineHelpers.h"

#include <algorithm>
#include <cmath>

// Binding and preparation: the parameters, the smoothers' targets, the envelopes' and
// the modes' settings, the sides' sharing and the clearing of the voice's state.
namespace brennix::engine
{

using namespace voicehelpers;

namespace
{
// The engine's parameters by ID, in the order of SynthEngine::Param.
const char* const parameterIds[] = {
#define BRENNIX_ID_ENTRY(name) #name,
    BRENNIX_ENGINE_PARAMETERS (BRENNIX_ID_ENTRY)
#undef BRENNIX_ID_ENTRY
};

// Anything at or below the threshold, NaN included, gives exactly 0. For example, -6 dB gives
// 10^(-0.3) ≈ 0.501, while -90 dB with the default threshold gives 0.
float dbToGain (float db, float threshold = -90.0f) noexcept
{
    return db > threshold ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

// Rounds to the nearest sample and never returns less than 1. For example, 5 ms at 88200 Hz gives
// 441, and a rate of 0 gives 1.
int crossfadeLength (double rate, double seconds) noexcept
{
    return std::max ((int) std::lround (seconds * rate), 1);
}

// The chunk is never shorter than 64 samples, even when the host's maximum block is smaller.
int maxChunk (int maximumBlockSize) noexcept { return std::max (64, maximumBlockSize); }

// A random walk from its seed: a new target every periodSeconds, followed by a one-pole
// glide of time constant glideSeconds.
template <typename Walk>
void restartWalk (Walk& walk, juce::int64 seed, double rate, double periodSeconds, double glideSeconds) noexcept
{
    // The same seed at every prepare makes the walk repeat the same sequence. A countdown of 0
    // makes the first step draw a target at once.
    walk.random.setSeed (seed);
    walk.value = walk.target = 0.0f;
    walk.countdown = 0;
    // For example, 0.22 s at 44100 Hz gives a period of 9702 steps.
    walk.period = std::max ((int) std::lround (periodSeconds * rate), 1);
    // The one-pole coefficient for the glide time: 0.035 s at 44100 Hz gives 1 - exp(-1/1543.5) ≈
    // 0.00065. A rate that is not positive gives 1, which jumps straight to the target.
    walk.coefficient = rate > 0.0 ? (float) (1.0 - std::exp (-1.0 / (glideSeconds * rate))) : 1.0f;
}

// One side's stages at the host rate r (the oscillators, the sub and the drive and
// filter chains run at twice it).
template <typename Side>
void prepareSide (Side& side, double r, std::uint32_t noiseSeed, float modFxPhaseOffset)
{
    // The oscillators, the sub, both chains, the three-band drive and the oscillator DC blocker
    // take R. The feedback, modulation effects, post EQ, output DC blocker and noise take r.
    const double R = 2.0 * r;

    for (auto& o : side.osc)
        o.prepare (R);

    side.sub.prepare (R);

    for (auto& chain : side.chains)
    {
        chain.shaper.prepare (R);
        chain.filter.prepare (R);
    }

    side.feedback.prepare (r);
    side.multiband.prepare (R);
    side.modFx.prepare (r);
    side.modFx.phaseOffset = modFxPhaseOffset;
    side.postEq.prepare (r);
    side.oscDcBlocker.prepare (R, 15.0f);
    side.outputDcBlocker.prepare (r, 10.0f);
    side.noise.prepare (r, noiseSeed);
}

// A cleared buffer of the given shape, allocated again only when the shape changes.
void sizeCleared (juce::AudioBuffer<float>& buffer, int channels, int samples)
{
    // setSize runs only on a change of shape. The clear runs every time, so no earlier samples
    // remain in the buffer.
    if (buffer.getNumChannels() != channels || buffer.getNumSamples() != samples)
        buffer.setSize (channels, samples);

    buffer.clear();
}
} // namespace

// A two-channel oversampler of factor 2^1 with half-band polyphase IIR filters. The engine uses it
// for its latency report, and the voice is brought down by the separate downsampler.
SynthEngine::SynthEngine (juce::AudioProcessorValueTreeState& p)
    : parameters (p),
      oversampler (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false)
{
    // Until prepare, the envelopes and oscillators use the default 44100 Hz rate, so the
    // oscillators run at 88200 Hz.
    for (auto* env : { &ampEnvelope, &filterEnvelope, &dcw1Envelope, &dcw2Envelope })
        env->setSampleRate (sampleRate);

    // Sets the sync partner pointers at construction, for the joined level the engine starts in.
    linkSyncPartners();

    for (auto& side : sides)
    {
        for (auto& o : side.osc)
            o.prepare (2.0 * sampleRate);

        side.sub.prepare (2.0 * sampleRate);
    }

    lfo.prepare (sampleRate);
}

int SynthEngine::getLatencySamples() const
{
    // The half-band filters' delay is fractional; the host can only compensate whole samples.
    return (int) oversampler.getLatencyInSamples();
}

std::vector<ParameterClamp> SynthEngine::parameterClamps()
{
    return clampsWithIds (clamps, parameterIds);
}

void SynthEngine::bindParameters()
{
    // The ID table and the Param enum come from the same X-macro list. This check keeps their
    // counts equal.
    static_assert (sizeof (parameterIds) / sizeof (parameterIds[0]) == numParams, "one ID per parameter");

    // An ID the tree does not hold leaves a null pointer, and raw then returns its fallback for
    // that parameter.
    for (size_t i = 0; i < (size_t) numParams; ++i)
        rawValues[i] = parameters.getRawParameterValue (parameterIds[i]);

    matrix.bind (parameters);

    hasLfoRateRange = false;

    // The rate's range is used to normalise the knob's rate into a sync division. Forgetting the
    // cache makes the next lookup use the new range.
    if (auto* rate = dynamic_cast<juce::RangedAudioParameter*> (parameters.getParameter ("lfo1Rate")))
    {
        lfoRateRange = rate->getNormalisableRange();
        hasLfoRateRange = true;
        lfoRateNormalised.forget();
    }
}

void SynthEngine::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    const double r = newSampleRate;
    const double R = 2.0 * r;
    const int chunk = maxChunk (maximumBlockSize);

    // Building the wave gain table costs tens of thousands of wave evaluations: do it
    // here rather than at the first note on the audio thread.
    juce::ignoreUnused (getWaveGainTable());

    // The two seeds differ so the sides' noise is not identical. The right side's modulation
    // effects start a quarter turn (half pi) ahead of the left's.
    prepareSide (sides[0], r, 0xa1b2c3d4u, 0.0f);
    prepareSide (sides[1], r, 0xd4c3b2a1u, juce::MathConstants<float>::halfPi);

    restartWalk (drift, 0x5a0d1234, r, 0.22, 0.035);
    restartWalk (smoothRandom, 0x5a771ce, r, 0.125, 0.05);
    noteRandomGenerator.setSeed (0x51a7e11);

    beatPhase = 0.0f;
    // The beat step depends on the rate, so it is worked out again from the held beat span.
    held.beatStep = beatStepFor (held.beatSpan);

    // Both crossfades count at the 2x rate: 5 ms at R = 88200 Hz gives 441 samples.
    drivePosition.length = crossfadeLength (R, 0.005);
    drivePosition.countdown = 0;
    subRouting.length = crossfadeLength (R, 0.005);
    subRouting.countdown = 0;

    mainChain = 0;

    monoLow.prepare (r);
    monoLowCutoff.forget();

    for (auto* env : { &ampEnvelope, &filterEnvelope, &dcw1Envelope, &dcw2Envelope })
        env->setSampleRate (r > 0.0 ? r : 44100.0);

    lfo.prepare (r);

    // The framework's oversampler only reports the latency; the voice is brought down
    // by the downsampler below.
    oversampler.initProcessing ((size_t) chunk);
    oversampler.reset();

    amplitude.assign ((size_t) chunk, 0.0f);
    postNoiseLeft.assign ((size_t) chunk, 0.0f);
    postNoiseRight.assign ((size_t) chunk, 0.0f);

    // A 3 ms fade-in at the host rate: 44100 Hz gives 132 samples.
    fadeInLength = std::max ((int) std::lround (0.003 * r), 1);
    fadeInCountdown = 0;

    sizeCleared (workBuffer, 2, chunk);
    // The 2x buffer holds two samples for each host sample of the chunk.
    sizeCleared (upBuffer, 2, 2 * chunk);
    downsampler.reset();

    // A voice with sharing switched off stays unshared. Any shared level goes back to joined, and
    // its right-side stages are taken over from the left when they start again.
    if (rightSide != RightSide::unshared)
        setRightSide (RightSide::joined);

    rejoinAtNextStep = false;

    bindParameters();

    // The smoothers' ramp length, rounded down: 5 ms at 44100 Hz gives 220 steps (0.005 × 44100 =
    // 220.5). The velocity ramp uses the same count.
    const int steps = std::max ((int) std::floor (0.005 * r), 0);
    rampSteps = steps;

    for (auto& s : linear)
        s.reset (steps);

    for (auto& s : frequency)
        s.reset (steps);

    // Set targets from the parameters and the matrix's slots, then snap again, so that after
    // prepare every smoother starts at its parameter's value rather than gliding to it.
    snapSmoothers (true);
    setSmootherTargets();
    matrix.readSlots();
    snapSmoothers (true);

    // Uses the snapped current values; the first control step then sets the rate afresh.
    setLfoRateAtChunkStart();

    velocityRamp = VelocityRamp {};
}

// Each cache index belongs to one knob. The power is worked out again only when that knob's dB
// value changes.
float SynthEngine::knobGain (size_t cacheIndex, float db, float silentDb) noexcept
{
    // Each cache serves one knob, whose silent level is always the same.
    return knobGainCache[cacheIndex].get (db, [silentDb] (float d) { return dbToGain (d, silentDb); });
}

// A smoother's new target, out of line: sixty places call it at every chunk, and
// nearly always find the target unchanged.
template <typename Smoother>
[[gnu::noinline]] static void setChangedTarget (Smoother& smoother, float target) noexcept
{
    smoother.setTargetValue (target);
}

void SynthEngine::setSmootherTargets() noexcept
{
    // An equal target changes nothing (setTargetValue's own first test); NaN is never
    // equal and goes on to it.
    const auto set = [this] (Linear s, float v)
    {
        auto& smoother = linear[(size_t) s];
        if (! (v == smoother.getTargetValue()))
            setChangedTarget (smoother, v);
    };
    const auto setF = [this] (Frequency s, float v)
    {
        auto& smoother = frequency[(size_t) s];
        if (! (v == smoother.getTargetValue()))
            setChangedTarget (smoother, v);
    };
    // Above 0.5 counts as on. The fallback applies while the parameter is unbound: the filter
    // defaults to off and mono-low to on.
    const auto on = [this] (Param p, float fallback) { return raw (p, fallback) > 0.5f ? 1.0f : 0.0f; };

    set (s_osc1Level, knobGain (0, raw (p_osc1Level, 0.0f)));
    set (s_osc2Level, knobGain (1, raw (p_osc2Level, 0.0f)));
    // The sub level goes silent only at -110 dB, not at the default -90.
    set (s_subLevel, knobGain (2, raw (p_subLevel, 0.0f), -110.0f));
    set (s_drive, clamped<p_drive>());
    set (s_osc2Detune, raw (p_osc2Detune, 0.0f));
    set (s_osc2DetuneHz, raw (p_osc2DetuneHz, 0.0f));

    set (s_stereoWidth, clamped<p_stereoWidth>());
    set (s_osc1DcwDepth, clamped<p_osc1DcwDepth>());
    set (s_osc2DcwDepth, clamped<p_osc2DcwDepth>());
    set (s_oscDrift, clamped<p_oscDrift>());
    set (s_subDcwDepth, clamped<p_subDcwDepth>());
    set (s_filterReso, clamped<p_filterReso>());
    set (s_lfo1Depth, clamped<p_lfo1Depth>());
    set (s_noiseRouting, clamped<p_noiseRouting>());
    set (s_driveMix, clamped<p_driveMix>());
    set (s_reeseSpread, clamped<p_reeseSpread>());
    set (s_pdMorphAmount, clamped<p_pdMorphAmount>());
    set (s_phaseStereo, clamped<p_phaseStereo>());
    set (s_feedbackAmount, clamped<p_feedbackAmount>());
    set (s_modFxDepth, clamped<p_modFxDepth>());
    set (s_postEqNotchDepth, clamped<p_postEqNotchDepth>());
    set (s_phaseMix, clamped<p_phaseMix>());
    set (s_phaseNotch, clamped<p_phaseNotch>());
    set (s_subDriveSend, clamped<p_subDriveSend>());
    set (s_mbdMix, clamped<p_mbdMix>());
    set (s_modFxMix, clamped<p_modFxMix>());

    setF (f_filterCutoff, clamped<p_filterCutoff>());
    set (s_filterEnvAmount, raw (p_filterEnvAmount, 0.0f));
    set (s_outputGain, knobGain (3, raw (p_outputGain, 0.0f)));
    set (s_noiseLevel, knobGain (4, raw (p_noiseLevel, 0.0f)));
    set (s_driveGain, knobGain (5, raw (p_driveGain, 0.0f)));

    // Written from other threads; relaxed loads are enough for a glide target.
    set (s_modWheel, modWheel.load (std::memory_order_relaxed));
    set (s_pressure, pressure.load (std::memory_order_relaxed));
    set (s_pitchBend, pitchBendSemitones);

    set (s_lfo1Rate, clamped<p_lfo1Rate>());
    set (s_lfo1Phase, clamped<p_lfo1Phase>());
    set (s_osc1PulseWidth, clamped<p_osc1PulseWidth>());
    set (s_osc2PulseWidth, clamped<p_osc2PulseWidth>());
    // Semitones plus cents as a fraction of a semitone: 7 semitones and 25 cents give 7.25.
    set (s_osc1Semitones, raw (p_osc1Semitone, 0.0f) + raw (p_osc1Fine, 0.0f) / 100.0f);
    set (s_osc2Semitones, raw (p_osc2Semitone, 0.0f) + raw (p_osc2Fine, 0.0f) / 100.0f);
    set (s_filterEnabled, on (p_filterEnabled, 0.0f));
    set (s_monoLowEnabled, on (p_monoLowEnabled, 1.0f));
    set (s_monoLowFreq, clamped<p_monoLowFreq>());
    set (s_reeseBeat, clamped<p_reeseBeat>());
    set (s_feedbackTone, clamped<p_feedbackTone>());
    set (s_filterAttack, clamped<p_filterAttack>());
    set (s_filterDecay, clamped<p_filterDecay>());
    set (s_filterRelease, clamped<p_filterRelease>());
    set (s_filterSustain, clamped<p_filterSustain>());
    set (s_mbdLowAmount, clamped<p_mbdLowAmount>());
    set (s_mbdMidAmount, clamped<p_mbdMidAmount>());
    set (s_mbdHighAmount, clamped<p_mbdHighAmount>());
    setF (f_mbdLowCross, clamped<p_mbdLowCross>());
    setF (f_mbdHighCross, clamped<p_mbdHighCross>());
    set (s_modFxRate, clamped<p_modFxRate>());
    set (s_modFxFeedback, clamped<p_modFxFeedback>());
    set (s_postEqTilt, clamped<p_postEqTilt>());
    setF (f_postEqNotchHz, clamped<p_postEqNotchHz>());
}

// With false, only the filter cutoff snaps among the frequency smoothers. The crossovers and the
// notch frequency keep their ramps.
void SynthEngine::snapSmoothers (bool includeFrequencyRamps) noexcept
{
    for (auto& s : linear)
        s.setCurrentAndTargetValue (s.getTargetValue());

    if (includeFrequencyRamps)
    {
        for (auto& s : frequency)
            s.setCurrentAndTargetValue (s.getTargetValue());
    }
    else
    {
        // At a note-on from silence the crossover and notch frequencies keep ramping.
        auto& cutoff = frequency[(size_t) f_filterCutoff];
        cutoff.setCurrentAndTargetValue (cutoff.getTargetValue());
    }
}

// The targets are taken first, so the snap lands on the loaded values.
void SynthEngine::snapToParameters() noexcept
{
    setSmootherTargets();

    // The wheel, the pressure and the bend are performance, not state: they keep
    // their own glides.
    for (size_t s = 0; s < linear.size(); ++s)
        if (s != (size_t) s_modWheel && s != (size_t) s_pressure && s != (size_t) s_pitchBend)
            linear[s].setCurrentAndTargetValue (linear[s].getTargetValue());

    for (auto& s : frequency)
        s.setCurrentAndTargetValue (s.getTargetValue());

    forgetLfoRateInputs();
    // Makes the next control step a full one, so it reads every smoother again.
    fullSteps = true;
}

// Negative times become 0 and sustain is held to 0..1. An unbound parameter reads as 0.
SynthEngine::EnvelopeQuad SynthEngine::readQuad (Param a, Param d, Param s, Param r) const noexcept
{
    EnvelopeQuad q;
    q.attack = std::max (0.0f, raw (a, 0.0f));
    q.decay = std::max (0.0f, raw (d, 0.0f));
    q.sustain = clamp01 (raw (s, 0.0f));
    q.release = std::max (0.0f, raw (r, 0.0f));
    return q;
}

// Takes the smoothed current values, so filter envelope times glide as their knobs move. Those
// knobs' rows keep times at 0.001 s or more.
SynthEngine::EnvelopeQuad SynthEngine::filterQuad() const noexcept
{
    EnvelopeQuad q;
    q.attack = current (s_filterAttack);
    q.decay = current (s_filterDecay);
    q.sustain = current (s_filterSustain);
    q.release = current (s_filterRelease);
    return q;
}

void SynthEngine::updateEnvelopeParameters() noexcept
{
    // A cache that is not valid always counts as differing. A changed quad goes to every listed
    // envelope together: the engine's own envelope and, for the DCW quads, each side's matching
    // oscillator envelope.
    const auto apply = [] (EnvelopeQuad q, EnvelopeQuad& cache, std::initializer_list<AdsrEnvelope*> envelopes)
    {
        if (! cache.differs (q))
            return;

        cache = q;
        cache.valid = true;

        for (auto* e : envelopes)
            e->setParameters (q.toParameters());
    };

    apply (readQuad (p_ampAttack, p_ampDecay, p_ampSustain, p_ampRelease), ampCache, { &ampEnvelope });
    apply (filterQuad(), filterCache, { &filterEnvelope });
    apply (readQuad (p_osc1DcwAttack, p_osc1DcwDecay, p_osc1DcwSustain, p_osc1DcwRelease), dcw1Cache,
           { &dcw1Envelope, &sides[0].osc[0].getDcwEnvelope(), &sides[1].osc[0].getDcwEnvelope() });
    apply (readQuad (p_osc2DcwAttack, p_osc2DcwDecay, p_osc2DcwSustain, p_osc2DcwRelease), dcw2Cache,
           { &dcw2Envelope, &sides[0].osc[1].getDcwEnvelope(), &sides[1].osc[1].getDcwEnvelope() });
}

void SynthEngine::applyEnvelopeQuads() noexcept
{
    // Clearing the valid flags forces all four quads through to their envelopes, even when they
    // are unchanged.
    ampCache.valid = filterCache.valid = dcw1Cache.valid = dcw2Cache.valid = false;
    updateEnvelopeParameters();
}

void SynthEngine::updateGlideCoefficient() noexcept
{
    const float t = clamped<p_glideTime>();
    // A one-pole glide per host sample: 0.1 s at 44100 Hz gives 1 - exp(-1/4410) ≈ 0.000227. A
    // time of 0 gives 1, so the pitch jumps to the note.
    glideCoefficient = t > 0.0f ? (float) (1.0 - std::exp (-1.0 / (sampleRate * (double) t))) : 1.0f;

    // A rate that is not positive can make the coefficient non-finite; in that case the glide
    // becomes an immediate jump.
    if (! std::isfinite (glideCoefficient))
        glideCoefficient = 1.0f;
}

void SynthEngine::updateTargetNote (int note) noexcept
{
    // Octave index 2 is no shift, and each step is 12 semitones. For example, index 0 with note 30
    // gives 30 - 24 = 6. The result is held to 0..127, and key maps it to 0..1.
    const int shift = rawValues[(size_t) p_octave] != nullptr ? 12 * (toIndex (raw (p_octave, 2.0f)) - 2) : 0;
    targetNote = (float) juce::jlimit (0, 127, note + shift);
    key = targetNote / 127.0f;
}

void SynthEngine::forgetLfoRateInputs() noexcept
{
    lastLfoRate.forget();
    lastLfoKnobRate.forget();
    lastLfoPhase.forget();
}

void SynthEngine::setLfoRateAtChunkStart() noexcept
{
    // The rate serves as both the modulated and the knob rate. The inputs are then forgotten so
    // the next step's update is not skipped.
    updateLfoRate (current (s_lfo1Rate), current (s_lfo1Rate), current (s_lfo1Phase));
    forgetLfoRateInputs();
}

void SynthEngine::updateLfoRate (float rate, float knobRate, float phaseDegrees) noexcept
{
    // The modulated rate's range (stepLfo), wider than the knob's row on purpose.
    lfo.setFreeRate (juce::jlimit (0.001f, 200.0f, rate));

    float normalised = 0.0f;

    // Without a known range, normalised stays 0 and the sync division is chosen from that value.
    if (hasLfoRateRange)
        normalised = lfoRateNormalised.get (knobRate, [this] (float r)
                                            { return lfoRateRange.convertTo0to1 (juce::jlimit (lfoRateRange.start, lfoRateRange.end, r)); });

    const auto& row = lfoSyncDivisions[(size_t) lfoSyncDivisionIndex (normalised)];
    // The synced length is held to 1/32 .. 16 beats.
    lfo.setSyncBeats (juce::jlimit (0.03125, 16.0, row.beats));
    lfo.setShape (juce::jlimit (0, 3, toIndex (raw (p_lfo1Shape, 0.0f))));
    lfo.setSynced (toIndex (raw (p_lfo1Sync, 0.0f)) == 1);
    lfo.updateIncrement();
    // Degrees to turns: -180 gives -0.5.
    lfo.setPhaseOffset (phaseDegrees / 360.0f);
}

void SynthEngine::applyWaves() noexcept
{
    const int wave1 = juce::jlimit (0, 9, toIndex (raw (p_osc1Wave, 0.0f)));
    // With the lock on, osc 2 takes osc 1's wave. Both waves are held to 0..9.
    const int wave2 = raw (p_reeseLock, 0.0f) > 0.5f ? wave1 : juce::jlimit (0, 9, toIndex (raw (p_osc2Wave, 0.0f)));
    sides[0].osc[0].setWave (wave1);
    sides[1].osc[0].setWave (wave1);
    sides[0].osc[1].setWave (wave2);
    sides[1].osc[1].setWave (wave2);

    const int colour = toIndex (raw (p_noiseColour, 0.0f));

    for (auto& side : sides)
    {
        // Both sides' subs receive the same mode and wave. SubOscillator treats any mode other
        // than 1 as sine and does nothing for unchanged values.
        side.sub.setMode (toIndex (raw (p_subMode, 0.0f)));
        side.sub.setWave (juce::jlimit (0, 9, toIndex (raw (p_subWave, 0.0f))));
        side.noise.setColour (colour);
    }
}

void SynthEngine::updateVoiceSettings() noexcept
{
    applyWaves();

    // Only a new value starts a blend. previous keeps the value being faded from, and the
    // countdown restarts at the full length.
    const auto change = [] (Crossfade& c, int value)
    {
        if (value == c.current)
            return;

        c.previous = c.current;
        c.current = value;
        c.countdown = c.length;
    };

    const int driveMode = toIndex (raw (p_driveMode, 0.0f));
    const int filterModel = toIndex (raw (p_filterModel, 0.0f));

    for (auto& side : sides)
    {
        for (auto& chain : side.chains)
        {
            chain.shaper.setMode (driveMode);
            chain.filter.setModel (filterModel);
        }
    }

    change (drivePosition, toIndex (raw (p_drivePosition, 0.0f)));
    change (subRouting, toIndex (raw (p_subRouting, 0.0f)));
}

void SynthEngine::snapVoiceSettings() noexcept
{
    applyWaves();
    applyEnvelopeQuads();

    const bool sync1 = raw (p_syncOsc1, 0.0f) > 0.5f;
    const bool sync2 = raw (p_syncOsc2, 0.0f) > 0.5f;
    sides[0].osc[0].setSyncEnabled (sync1);
    sides[1].osc[0].setSyncEnabled (sync1);
    sides[0].osc[1].setSyncEnabled (sync2);
    sides[1].osc[1].setSyncEnabled (sync2);

    sync1On = sync1;
    sync2On = sync2;

    // A parted right side is set to the level its current syncs and pitches need. A joined one
    // stays joined.
    if (! joined())
        setRightSide (partedLevelNeeded());

    const int driveMode = toIndex (raw (p_driveMode, 0.0f));
    const int filterModel = toIndex (raw (p_filterModel, 0.0f));

    for (auto& side : sides)
    {
        for (auto& chain : side.chains)
        {
            chain.shaper.snapMode (driveMode);
            chain.filter.snapModel (filterModel);
        }
    }

    const int position = toIndex (raw (p_drivePosition, 0.0f));

    // A note that lands inside a drive-position blend keeps the chain that already runs
    // the new order, rather than switching the old chain's state onto it.
    if (drivePosition.countdown > 0 && position == drivePosition.current)
    {
        mainChain = 1 - mainChain;
        clearSpareChain();
    }

    // Any blend in progress ends, so the note starts on a single drive order and sub routing.
    drivePosition.current = drivePosition.previous = position;
    drivePosition.countdown = 0;
    subRouting.current = subRouting.previous = toIndex (raw (p_subRouting, 0.0f));
    subRouting.countdown = 0;
}

bool SynthEngine::anySmootherMoving() const noexcept
{
    for (const auto& s : linear)
        if (s.isSmoothing())
            return true;

    for (const auto& s : frequency)
        if (s.isSmoothing())
            return true;

    return false;
}

void SynthEngine::setSideSharing (bool on) noexcept
{
    // Switching sharing back on does not join at once: it drops to oscsRun, and the usual rejoin
    // path takes it down from there.
    if (! on)
        setRightSide (RightSide::unshared);
    else if (rightSide == RightSide::unshared)
        setRightSide (RightSide::oscsRun);
}

void SynthEngine::linkSyncPartners() noexcept
{
    // Each side's osc 1 and osc 2 sync to each other; the right osc 2 reads the left
    // osc 1 while that one stands in for the right one.
    sides[0].osc[0].setSyncPartner (&sides[0].osc[1]);
    sides[1].osc[0].setSyncPartner (&sides[1].osc[1]);
    sides[0].osc[1].setSyncPartner (&sides[0].osc[0]);
    // The right osc 2 syncs to the right osc 1 only while that one runs itself; otherwise the left
    // osc 1 stands in for it.
    sides[1].osc[1].setSyncPartner (rightRuns (RightSide::oscsRun) ? &sides[1].osc[0] : &sides[0].osc[0]);
}

SynthEngine::RightSide SynthEngine::partedLevelNeeded() const noexcept
{
    // Unshared is never lowered here.
    if (rightSide == RightSide::unshared)
        return rightSide;

    // What runs keeps running until the sides join again.
    const bool osc2 = rightRuns (RightSide::osc2Runs) || held.pitchSidesDiffer;
    // For example, from parted, with the sides' pitches differing and osc 1 sync on, osc 2 runs,
    // and osc 1 then runs too, giving oscsRun.
    const bool osc1 = rightRuns (RightSide::oscsRun) || (sync1On && osc2);
    return osc1 ? RightSide::oscsRun : osc2 ? RightSide::osc2Runs : RightSide::parted;
}

void SynthEngine::setRightSide (RightSide to, int stepsInChunk) noexcept
{
    const auto from = rightSide;
    rightSide = to;

    // Joined again (or sharing switched back on): what stops running is taken over
    // afresh from the left side when it next starts.
    const auto starts = [from, to] (RightSide level) { return from < level && to >= level; };

    if (starts (RightSide::parted))
    {
        // While joined, the steps kept only the left side's 2x samples; the right
        // side's so far in the chunk are the same.
        if (stepsInChunk > 0)
        {
            const auto* upLeft = upBuffer.getReadPointer (0);
            // Each host step made two 2x samples, hence 2 × stepsInChunk.
            std::copy (upLeft, upLeft + 2 * stepsInChunk, upBuffer.getWritePointer (1));
        }

        auto& left = sides[0];
        auto& right = sides[1];
        // The right chains, feedback, three-band drive and DC blocker take over the left side's
        // state, which is what they would have reached if they had run themselves.
        right.oscDcBlocker = left.oscDcBlocker;
        right.chains = left.chains;
        right.feedback = left.feedback;
        right.multiband = left.multiband;
    }

    if (starts (RightSide::osc2Runs))
    {
        sides[1].osc[1] = sides[0].osc[1];
        // The copy carries the left osc 2's frequency, so the right side's own held frequency is
        // set over it.
        sides[1].osc[1].setFrequency (held.osc2Right);
    }

    if (starts (RightSide::oscsRun))
        sides[1].osc[0] = sides[0].osc[0];

    if (starts (RightSide::unshared))
        sides[1].sub = sides[0].sub;

    // Runs last, because the right osc 2's partner depends on the level just set.
    linkSyncPartners();
}

void SynthEngine::clearSpareChain() noexcept
{
    for (auto& side : sides)
    {
        // The spare chain is the one mainChain does not name.
        auto& spare = side.chains[(size_t) (1 - mainChain)];
        spare.filter.reset();
        spare.shaper.reset();
        spare.shaper.previousMode = spare.shaper.mode;
    }
}

// Clears the memory of every stage on both sides, down to the oscillators' phases, while keeping
// their settings. A smoother with a non-finite value is reset to 0, or to 1000 Hz for the
// frequency smoothers; finite ones keep their values.
void SynthEngine::clearVoiceState() noexcept
{
    downsampler.reset();

    drivePosition.countdown = 0;
    drivePosition.previous = drivePosition.current;

    for (auto& side : sides)
    {
        for (auto& chain : side.chains)
        {
            chain.filter.reset();
            chain.shaper.reset();
        }

        side.feedback.reset();
        side.multiband.reset();
        // At an unchanged rate the rings keep their size, so this allocates nothing.
        side.modFx.prepare (sampleRate);
        side.postEq.reset();
        side.oscDcBlocker.reset();
        side.outputDcBlocker.reset();

        // Their prepare clears phases and held samples without touching the DCW envelopes.
        for (auto& o : side.osc)
            o.prepare (2.0 * sampleRate);

        side.sub.prepare (2.0 * sampleRate);
    }

    // Sets the right side's quarter-turn offset again, as prepareSide does.
    sides[1].modFx.phaseOffset = juce::MathConstants<float>::halfPi;
    monoLow.reset();

    for (auto& s : linear)
        if (! std::isfinite (s.getCurrentValue()) || ! std::isfinite (s.getTargetValue()))
            s.setCurrentAndTargetValue (0.0f);

    for (auto& s : frequency)
        if (! std::isfinite (s.getCurrentValue()) || ! std::isfinite (s.getTargetValue()))
            s.setCurrentAndTargetValue (1000.0f);

    // A non-finite glide restarts at the target note, with no glide.
    if (! std::isfinite (glideNote))
        glideNote = targetNote;

    // Drops the modulation carried between steps so none of it reaches the next note.
    lfoRateOffset = lfoDepthOffset = osc2PhaseOffsetMod = 0.0f;

    if (rightSide != RightSide::unshared)
        setRightSide (RightSide::joined);

    // Makes the next control step a full one that reads every smoother.
    rejoinAtNextStep = false;
    fullSteps = true;
}

} // namespace brennix::engine
