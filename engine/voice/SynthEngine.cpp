#include "engine/voice/SynthEngine.h"

#include "engine/math/FastExp.h"
#include "engine/math/FloatBits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace brennix::engine
{

namespace
{
constexpr float halfPi = juce::MathConstants<float>::halfPi;

float dbToGain (float db, float threshold = -90.0f) noexcept
{
    return db > threshold ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

float clamp01 (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v); }

// 2^(semitones / 12), worked out per step while a pitch glides or a cutoff follows its
// envelope: the fast kernel within its range (0.55 float steps, a ten-thousandth of a
// cent), the library beyond it and for NaN.
float ratioOfSemitones (float semitones) noexcept
{
    const float octaves = semitones / 12.0f;
    return std::abs (octaves) <= 100.0f ? fastExp2Within100 (octaves) : std::pow (2.0f, octaves);
}

// The pitch bend and pitch slots' factor, out of line: a vibrato slot asks for it at
// every step, and the chunk loop it would be inlined into is at its inlining limits.
// A bend within a sixteenth of an octave (three quarters of a semitone: any vibrato)
// takes the short power (within 0.5 float steps plus 1e-11, where the kernel above
// is within 0.55), a larger one ratioOfSemitones.
[[gnu::noinline]] float bendRatio (float semitones) noexcept
{
    const float octaves = semitones / 12.0f;
    return std::abs (octaves) <= 0.0625f ? fastExp2WithinSixteenth (octaves) : ratioOfSemitones (semitones);
}

// The cutoff's ratio, out of line for the same reason: its two call sites in the
// control step would each inline the power.
[[gnu::noinline]] float cutoffRatioOf (float semitones) noexcept
{
    return ratioOfSemitones (semitones);
}

// The played note's ratio to A 440 while it glides, out of line as well.
[[gnu::noinline]] float noteRatioOf (float note) noexcept
{
    return ratioOfSemitones (note - 69.0f);
}

int crossfadeLength (double rate, double seconds) noexcept
{
    return std::max ((int) std::lround (seconds * rate), 1);
}

// A choice value as an index. The float comes from a parameter, but converting one far
// outside the int range would be undefined, so it is bounded first.
int toIndex (float v) noexcept { return (int) juce::jlimit (-1000.0f, 1000.0f, v); }

int maxChunk (int maximumBlockSize) noexcept { return std::max (64, maximumBlockSize); }

constexpr std::uint64_t bit (modulation::Destination d) noexcept { return (std::uint64_t) 1 << (unsigned) d; }

} // namespace

//==============================================================================
SynthEngine::SynthEngine (juce::AudioProcessorValueTreeState& p)
    : parameters (p),
      oversampler (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false)
{
    for (auto* env : { &ampEnvelope, &filterEnvelope, &dcw1Envelope, &dcw2Envelope })
        env->setSampleRate (sampleRate);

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

//==============================================================================
void SynthEngine::bindParameters()
{
    static const char* const ids[] = {
#define BRENNIX_ID_ENTRY(name) #name,
        BRENNIX_ENGINE_PARAMETERS (BRENNIX_ID_ENTRY)
#undef BRENNIX_ID_ENTRY
    };
    static_assert (sizeof (ids) / sizeof (ids[0]) == numParams, "one ID per parameter");

    for (size_t i = 0; i < (size_t) numParams; ++i)
        rawValues[i] = parameters.getRawParameterValue (ids[i]);

    matrix.bind (parameters);

    hasLfoRateRange = false;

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

    for (auto& side : sides)
    {
        for (auto& o : side.osc)
            o.prepare (R);

        side.sub.prepare (R);
    }

    drift.random.setSeed (0x5a0d1234);
    drift.value = drift.target = 0.0f;
    drift.countdown = 0;
    drift.period = std::max ((int) std::lround (0.22 * r), 1);
    drift.coefficient = r > 0.0 ? (float) (1.0 - std::exp (-1.0 / (0.035 * r))) : 1.0f;

    noteRandomGenerator.setSeed (0x51a7e11);

    smoothRandom.random.setSeed (0x5a771ce);
    smoothRandom.value = smoothRandom.target = 0.0f;
    smoothRandom.countdown = 0;
    smoothRandom.period = std::max ((int) std::lround (0.125 * r), 1);
    smoothRandom.coefficient = r > 0.0 ? (float) (1.0 - std::exp (-1.0 / (0.05 * r))) : 1.0f;

    beatPhase = 0.0f;
    held.beatStep = beatStepFor (held.beatSpan);

    drivePosition.length = crossfadeLength (R, 0.005);
    drivePosition.countdown = 0;
    subRouting.length = crossfadeLength (R, 0.005);
    subRouting.countdown = 0;

    mainChain = 0;

    for (auto& side : sides)
    {
        for (auto& chain : side.chains)
        {
            chain.shaper.prepare (R);
            chain.filter.prepare (R);
        }

        side.feedback.prepare (r);
        side.multiband.prepare (R);
        side.modFx.prepare (r);
        side.postEq.prepare (r);
        side.oscDcBlocker.prepare (R, 15.0f);
        side.outputDcBlocker.prepare (r, 10.0f);
    }

    sides[0].modFx.phaseOffset = 0.0f;
    sides[1].modFx.phaseOffset = juce::MathConstants<float>::halfPi;

    monoLow.prepare (r);
    lastMonoLowFreq = std::numeric_limits<float>::quiet_NaN();

    for (auto* env : { &ampEnvelope, &filterEnvelope, &dcw1Envelope, &dcw2Envelope })
        env->setSampleRate (r > 0.0 ? r : 44100.0);

    sides[0].noise.prepare (r, 0xa1b2c3d4u);
    sides[1].noise.prepare (r, 0xd4c3b2a1u);

    lfo.prepare (r);

    // The framework's oversampler only reports the latency; the voice is brought down
    // by the downsampler below.
    oversampler.initProcessing ((size_t) chunk);
    oversampler.reset();

    amplitude.assign ((size_t) chunk, 0.0f);
    postNoiseLeft.assign ((size_t) chunk, 0.0f);
    postNoiseRight.assign ((size_t) chunk, 0.0f);

    fadeInLength = std::max ((int) std::lround (0.003 * r), 1);
    fadeInCountdown = 0;

    if (workBuffer.getNumChannels() != 2 || workBuffer.getNumSamples() != chunk)
        workBuffer.setSize (2, chunk);

    workBuffer.clear();

    if (upBuffer.getNumChannels() != 2 || upBuffer.getNumSamples() != 2 * chunk)
        upBuffer.setSize (2, 2 * chunk);

    upBuffer.clear();
    downsampler.reset();

    if (rightSide != RightSide::unshared)
        setRightSide (RightSide::joined);

    rejoinAtNextStep = false;

    bindParameters();

    const int steps = std::max ((int) std::floor (0.005 * r), 0);
    rampSteps = steps;

    for (auto& s : linear)
        s.reset (steps);

    for (auto& s : frequency)
        s.reset (steps);

    snapSmoothers (true);
    setSmootherTargets();
    matrix.readSlots();
    snapSmoothers (true);

    updateLfoRate (current (s_lfo1Rate), current (s_lfo1Rate), current (s_lfo1Phase));
    lfoRateCurrent = false;

    velocityRamp = VelocityRamp {};
}

//==============================================================================
float SynthEngine::knobGain (size_t cacheIndex, float db, float silentDb) noexcept
{
    auto& cache = knobGainCache[cacheIndex];

    // Each cache serves one knob, whose silent level is always the same.
    if (! (db == cache.lastInput))
    {
        cache.lastInput = db;
        cache.lastOutput = dbToGain (db, silentDb);
    }

    return cache.lastOutput;
}

// A smoother's new target, out of line: the sixty call sites of one chunk's targets
// would each inline it for a call that nearly always finds the target unchanged.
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
    const auto unit = [this] (Param p, float fallback) { return clamp01 (raw (p, fallback)); };
    const auto range = [this] (Param p, float lo, float hi, float fallback) { return juce::jlimit (lo, hi, raw (p, fallback)); };
    const auto on = [this] (Param p, float fallback) { return raw (p, fallback) > 0.5f ? 1.0f : 0.0f; };

    set (s_osc1Level, knobGain (0, raw (p_osc1Level, 0.0f)));
    set (s_osc2Level, knobGain (1, raw (p_osc2Level, 0.0f)));
    set (s_subLevel, knobGain (2, raw (p_subLevel, 0.0f), -110.0f));
    set (s_drive, raw (p_drive, 0.0f));
    set (s_osc2Detune, raw (p_osc2Detune, 0.0f));
    set (s_osc2DetuneHz, raw (p_osc2DetuneHz, 0.0f));

    set (s_stereoWidth, unit (p_stereoWidth, 0.0f));
    set (s_osc1DcwDepth, unit (p_osc1DcwDepth, 0.0f));
    set (s_osc2DcwDepth, unit (p_osc2DcwDepth, 0.0f));
    set (s_oscDrift, unit (p_oscDrift, 0.0f));
    set (s_subDcwDepth, unit (p_subDcwDepth, 0.0f));
    set (s_filterReso, unit (p_filterReso, 0.0f));
    set (s_lfo1Depth, unit (p_lfo1Depth, 0.0f));
    set (s_noiseRouting, unit (p_noiseRouting, 0.0f));
    set (s_driveMix, unit (p_driveMix, 0.0f));
    set (s_reeseSpread, unit (p_reeseSpread, 0.0f));
    set (s_pdMorphAmount, unit (p_pdMorphAmount, 0.0f));
    set (s_phaseStereo, unit (p_phaseStereo, 0.0f));
    set (s_feedbackAmount, unit (p_feedbackAmount, 0.0f));
    set (s_modFxDepth, unit (p_modFxDepth, 0.5f));
    set (s_postEqNotchDepth, unit (p_postEqNotchDepth, 0.0f));
    set (s_phaseMix, unit (p_phaseMix, 0.5f));
    set (s_phaseNotch, unit (p_phaseNotch, 1.0f));
    set (s_subDriveSend, unit (p_subDriveSend, 1.0f));
    set (s_mbdMix, unit (p_mbdMix, 1.0f));
    set (s_modFxMix, unit (p_modFxMix, 0.5f));

    setF (f_filterCutoff, range (p_filterCutoff, 20.0f, 20000.0f, 0.0f));
    set (s_filterEnvAmount, raw (p_filterEnvAmount, 0.0f));
    set (s_outputGain, knobGain (3, raw (p_outputGain, 0.0f)));
    set (s_noiseLevel, knobGain (4, raw (p_noiseLevel, 0.0f)));
    set (s_driveGain, knobGain (5, raw (p_driveGain, 0.0f)));

    set (s_modWheel, modWheel.load (std::memory_order_relaxed));
    set (s_pressure, pressure.load (std::memory_order_relaxed));
    set (s_pitchBend, pitchBendSemitones);

    set (s_lfo1Rate, range (p_lfo1Rate, 0.05f, 20.0f, 0.0f));
    set (s_lfo1Phase, range (p_lfo1Phase, -180.0f, 180.0f, 0.0f));
    set (s_osc1PulseWidth, range (p_osc1PulseWidth, 0.05f, 0.95f, 0.0f));
    set (s_osc2PulseWidth, range (p_osc2PulseWidth, 0.05f, 0.95f, 0.0f));
    set (s_osc1Semitones, raw (p_osc1Semitone, 0.0f) + raw (p_osc1Fine, 0.0f) / 100.0f);
    set (s_osc2Semitones, raw (p_osc2Semitone, 0.0f) + raw (p_osc2Fine, 0.0f) / 100.0f);
    set (s_filterEnabled, on (p_filterEnabled, 0.0f));
    set (s_monoLowEnabled, on (p_monoLowEnabled, 1.0f));
    set (s_monoLowFreq, range (p_monoLowFreq, 40.0f, 300.0f, 120.0f));
    set (s_reeseBeat, range (p_reeseBeat, 0.0f, 20.0f, 0.0f));
    set (s_feedbackTone, range (p_feedbackTone, 80.0f, 12000.0f, 2500.0f));
    set (s_filterAttack, range (p_filterAttack, 0.0f, 4.0f, 0.005f));
    set (s_filterDecay, range (p_filterDecay, 0.0f, 4.0f, 0.5f));
    set (s_filterRelease, range (p_filterRelease, 0.0f, 4.0f, 0.3f));
    set (s_filterSustain, unit (p_filterSustain, 0.6f));
    set (s_mbdLowAmount, range (p_mbdLowAmount, 0.0f, 24.0f, 0.0f));
    set (s_mbdMidAmount, range (p_mbdMidAmount, 0.0f, 24.0f, 0.0f));
    set (s_mbdHighAmount, range (p_mbdHighAmount, 0.0f, 24.0f, 0.0f));
    setF (f_mbdLowCross, range (p_mbdLowCross, 60.0f, 600.0f, 200.0f));
    setF (f_mbdHighCross, range (p_mbdHighCross, 800.0f, 8000.0f, 2200.0f));
    set (s_modFxRate, range (p_modFxRate, 0.05f, 8.0f, 0.6f));
    set (s_modFxFeedback, range (p_modFxFeedback, 0.0f, 0.95f, 0.0f));
    set (s_postEqTilt, range (p_postEqTilt, -12.0f, 12.0f, 0.0f));
    setF (f_postEqNotchHz, range (p_postEqNotchHz, 80.0f, 8000.0f, 800.0f));
}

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

    lfoRateCurrent = false;
    fullSteps = true;
}

//==============================================================================
SynthEngine::EnvelopeQuad SynthEngine::readQuad (Param a, Param d, Param s, Param r) const noexcept
{
    EnvelopeQuad q;
    q.attack = std::max (0.0f, raw (a, 0.0f));
    q.decay = std::max (0.0f, raw (d, 0.0f));
    q.sustain = clamp01 (raw (s, 0.0f));
    q.release = std::max (0.0f, raw (r, 0.0f));
    return q;
}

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
    ampCache.valid = filterCache.valid = dcw1Cache.valid = dcw2Cache.valid = false;
    updateEnvelopeParameters();
}

//==============================================================================
void SynthEngine::updateGlideCoefficient() noexcept
{
    const float t = juce::jlimit (0.0f, 2.0f, raw (p_glideTime, 0.0f));
    glideCoefficient = t > 0.0f ? (float) (1.0 - std::exp (-1.0 / (sampleRate * (double) t))) : 1.0f;

    if (! std::isfinite (glideCoefficient))
        glideCoefficient = 1.0f;
}

void SynthEngine::updateTargetNote (int note) noexcept
{
    const int shift = rawValues[(size_t) p_octave] != nullptr ? 12 * (toIndex (raw (p_octave, 2.0f)) - 2) : 0;
    targetNote = (float) juce::jlimit (0, 127, note + shift);
    key = targetNote / 127.0f;
}

void SynthEngine::updateLfoRate (float rate, float knobRate, float phaseDegrees) noexcept
{
    lfo.setFreeRate (juce::jlimit (0.001f, 200.0f, rate));

    float normalised = 0.0f;

    if (hasLfoRateRange)
        normalised = lfoRateNormalised.get (knobRate, [this] (float r)
                                            { return lfoRateRange.convertTo0to1 (juce::jlimit (lfoRateRange.start, lfoRateRange.end, r)); });

    const auto& row = lfoSyncDivisions[(size_t) lfoSyncDivisionIndex (normalised)];
    lfo.setSyncBeats (juce::jlimit (0.03125, 16.0, row.beats));
    lfo.setShape (juce::jlimit (0, 3, toIndex (raw (p_lfo1Shape, 0.0f))));
    lfo.setSynced (toIndex (raw (p_lfo1Sync, 0.0f)) == 1);
    lfo.updateIncrement();
    lfo.setPhaseOffset (phaseDegrees / 360.0f);
}

void SynthEngine::resetPhases() noexcept
{
    float o = (raw (p_osc2PhaseOffset, 0.0f) + osc2PhaseOffsetMod) / 360.0f;
    o = std::isfinite (o) ? o - std::floor (o) : 0.0f;

    sides[0].osc[0].resetPhase (0.0f);
    sides[1].osc[0].resetPhase (0.0f);
    sides[0].osc[1].resetPhase (o);
    sides[1].osc[1].resetPhase (o);

    for (auto& side : sides)
        side.sub.resetPhase();

    lfo.retrigger();
}

//==============================================================================
void SynthEngine::applyWaves() noexcept
{
    const int wave1 = juce::jlimit (0, 9, toIndex (raw (p_osc1Wave, 0.0f)));
    const int wave2 = raw (p_reeseLock, 0.0f) > 0.5f ? wave1 : juce::jlimit (0, 9, toIndex (raw (p_osc2Wave, 0.0f)));
    sides[0].osc[0].setWave (wave1);
    sides[1].osc[0].setWave (wave1);
    sides[0].osc[1].setWave (wave2);
    sides[1].osc[1].setWave (wave2);

    const int colour = toIndex (raw (p_noiseColour, 0.0f));

    for (auto& side : sides)
    {
        side.sub.setMode (toIndex (raw (p_subMode, 0.0f)));
        side.sub.setWave (juce::jlimit (0, 9, toIndex (raw (p_subWave, 0.0f))));
        side.noise.setColour (colour);
    }
}

void SynthEngine::updateVoiceSettings() noexcept
{
    applyWaves();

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

    drivePosition.current = drivePosition.previous = position;
    drivePosition.countdown = 0;
    subRouting.current = subRouting.previous = toIndex (raw (p_subRouting, 0.0f));
    subRouting.countdown = 0;
}

//==============================================================================
void SynthEngine::noteOn (int note, float newVelocity, bool legato)
{
    snapToLoadedParameters();

    const bool wasActive = ampEnvelope.isActive();
    currentNote = note;

    updateTargetNote (note);

    if (! wasActive)
        glideNote = targetNote;

    const float previousVelocity = velocity;
    velocity = std::isfinite (newVelocity) ? clamp01 (newVelocity) : 0.0f;

    // A sounding voice takes a new velocity's level over a ramp (worked out at the next
    // step, where the matrix has the new velocity); a note from silence fades in.
    if (wasActive && velocity != previousVelocity)
    {
        if (! velocityRamp.pending)
        {
            velocityRamp.previousVelocity = previousVelocity;
            velocityRamp.lastMultiplier = matrix.amplitudeMultiplier() + velocityRamp.remainder();
        }
        velocityRamp.pending = velocityRamp.active = true;
    }
    else if (! wasActive)
    {
        velocityRamp = VelocityRamp {};
    }
    noteRandom = 2.0f * noteRandomGenerator.nextFloat() - 1.0f;

    snapVoiceSettings();

    filterEnvVelocityScale = 1.0f + (velocity - 1.0f) * clamp01 (raw (p_velToFilterEnv, 0.0f));
    driveVelocityScale = 1.0f + (velocity - 1.0f) * clamp01 (raw (p_velToDrive, 0.0f));

    updateGlideCoefficient();

    if (! legato)
    {
        const int phaseModeIndex = toIndex (raw (p_phaseMode, 0.0f));
        const bool reset = phaseModeIndex == 2 || (phaseModeIndex == 1 && ! wasActive);

        if (reset)
            resetPhases();
        else if (toIndex (raw (p_lfo1Retrig, 0.0f)) == 1)
            lfo.retrigger();
    }

    // A note from silence lets a voice whose sides were parted run them as one again
    // if its first step feeds them alike (see controlStep).
    if (! wasActive)
        rejoinAtNextStep = true;

    if (! wasActive)
    {
        setSmootherTargets();
        snapSmoothers (false);
        fadeInCountdown = fadeInLength;
    }

    if (! legato)
    {
        for (auto* env : { &ampEnvelope, &filterEnvelope, &dcw1Envelope, &dcw2Envelope })
            env->noteOn();

        for (auto& side : sides)
            for (auto& o : side.osc)
                o.getDcwEnvelope().noteOn();
    }
}

float SynthEngine::VelocityRamp::remainder() const noexcept
{
    return stepsLeft > 0 ? jump * (float) stepsLeft * perStep : 0.0f;
}

float SynthEngine::rampVelocity (float multiplier) noexcept
{
    if (velocityRamp.pending)
        startVelocityRamp (multiplier);

    multiplier += velocityRamp.remainder();

    if (velocityRamp.stepsLeft > 0)
        --velocityRamp.stepsLeft;

    velocityRamp.active = velocityRamp.stepsLeft > 0;
    return multiplier;
}

void SynthEngine::startVelocityRamp (float newMultiplier) noexcept
{
    velocityRamp.pending = false;

    // What the remainder of a ramp still running would have added.
    const float carried = velocityRamp.remainder();

    // The multiplier the previous velocity would give now, from the slots that read
    // the velocity onto the amplitude; the other sources' moves are not smoothed.
    const float before = matrix.amplitudeFactorOf (modulation::sourceVelocity, velocityRamp.previousVelocity);
    const float after = matrix.amplitudeFactorOf (modulation::sourceVelocity, velocity);
    float jump = after > 1.0e-6f ? newMultiplier * (before / after - 1.0f) + carried
                                 : velocityRamp.lastMultiplier - newMultiplier;

    if (! std::isfinite (jump) || rampSteps <= 0)
        jump = 0.0f;

    velocityRamp.jump = jump;
    velocityRamp.stepsLeft = jump != 0.0f ? rampSteps : 0;
    velocityRamp.perStep = rampSteps > 0 ? 1.0f / (float) rampSteps : 0.0f;
}

void SynthEngine::noteOff()
{
    for (auto* env : { &ampEnvelope, &filterEnvelope, &dcw1Envelope, &dcw2Envelope })
        env->noteOff();

    for (auto& side : sides)
        for (auto& o : side.osc)
            o.getDcwEnvelope().noteOff();

    currentNote = -1;
}

//==============================================================================
void SynthEngine::render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    snapToLoadedParameters();

    if (! ampEnvelope.isActive() || numSamples < 1)
        return;

    const int chunk = workBuffer.getNumSamples();

    if (chunk <= 0)
        return;

    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (chunk, numSamples - done);
        renderSegment (buffer, startSample + done, n);
        done += n;
    }
}

void SynthEngine::renderSegment (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (! ampEnvelope.isActive() || numSamples < 1)
        return;

    // Block-rate updates
    setSmootherTargets();
    matrix.readSlots();
    updateEnvelopeParameters();

    if (currentNote >= 0)
    {
        updateTargetNote (currentNote);
        updateGlideCoefficient();
    }

    updateVoiceSettings();

    lfo.setTempo (tempoBpm > 0.0 ? tempoBpm : 120.0);
    updateLfoRate (current (s_lfo1Rate), current (s_lfo1Rate), current (s_lfo1Phase));
    lfoRateCurrent = false;

    // Block-rate values may have changed: the chunk's first step is a full one. A ramp
    // started now ends within one ramp length of steps.
    fullSteps = true;
    smoothingStepsLeft = anySmootherMoving() ? rampSteps : 0;

    subExponent = SubOscillator::pitchExponent (toIndex (raw (p_subOctave, 0.0f)), raw (p_subSemitone, 0.0f), raw (p_subFine, 0.0f));
    reeseLocked = raw (p_reeseLock, 0.0f) > 0.5f;
    bandsOn = raw (p_mbdEnable, 0.0f) > 0.5f;

    for (auto& side : sides)
        side.multiband.enabled = bandsOn;

    bandModes = { toIndex (raw (p_mbdLowMode, 0.0f)), toIndex (raw (p_mbdMidMode, 0.0f)), toIndex (raw (p_mbdHighMode, 0.0f)) };
    modFxOn = raw (p_modFxEnable, 0.0f) > 0.5f;
    modFxModeIndex = toIndex (raw (p_modFxMode, 0.0f));
    eqOn = raw (p_postEqEnable, 0.0f) > 0.5f;
    step.feedbackPostFilter = raw (p_feedbackPosition, 0.0f) > 0.5f;

    mixMode = toIndex (raw (p_mode, 0.0f));
    detuneModeIndex = toIndex (raw (p_detuneMode, 0.0f));
    autoMakeup = raw (p_driveAutoMakeup, 0.0f) > 0.5f;

    auto* upLeft = upBuffer.getWritePointer (0);
    auto* upRight = upBuffer.getWritePointer (1);
    noiseInChunk = false;

    // The note's own sources hold within a chunk, as does whether a slot reads the
    // beat (its source is written at each step when one does).
    {
        using namespace modulation;
        sources[sourceOff] = 0.0f;
        sources[sourceVelocity] = velocity;
        sources[sourceKey] = key;
        sources[sourceNoteRandom] = noteRandom;
        sources[sourceBeatPhase] = 0.0f;
    }

    // Crossfades start only at a chunk's start: a chunk that starts without one runs
    // none. (One that ends within the chunk leaves the rest of it on the full path.)
    const bool plainChunk = drivePosition.countdown <= 0 && subRouting.countdown <= 0 && ! bandsOn;

    for (int i = 0; i < numSamples; ++i)
    {
        controlStep (i);

        // The subs read nothing the oscillators or the chains write, so they run
        // ahead of the step, from one place for every kind of step. [sample][side]
        float sub[2][2];
        sides[0].sub.nextSamplePair (sub[0][0], sub[1][0]);

        if (rightSide == RightSide::unshared)
            sides[1].sub.nextSamplePair (sub[0][1], sub[1][1]);

        // So do the oscillators, which read nothing of the step either. [osc][sample][side]
        float o[2][2][2];
        runOscillators (o);

        // The step's branches on what it need not do are taken once, here. The amount
        // is tested by its bits, one compare with memory: a negative zero, if one ever
        // came, would take the general step, which adds no feedback at amount 0 either.
        std::uint32_t feedbackBits;
        std::memcpy (&feedbackBits, &sides[0].feedback.amount, sizeof feedbackBits);
        const bool plain = plainChunk && feedbackBits == 0;

        if (joined())
        {
            if (plain)
                voiceStep<true, true> (sub, o, upLeft + 2 * i, upRight + 2 * i);
            else
                voiceStep<true, false> (sub, o, upLeft + 2 * i, upRight + 2 * i);
        }
        else
        {
            if (plain)
                voiceStep<false, true> (sub, o, upLeft + 2 * i, upRight + 2 * i);
            else
                voiceStep<false, false> (sub, o, upLeft + 2 * i, upRight + 2 * i);
        }

        // The voice stops with the sample whose amp envelope step ended the release,
        // wherever the chunk ends: what runs on while it sounds (the LFO, the drift,
        // the oscillators, the filters' tails) then stops at the same point for every
        // host block size.
        if (! ampEnvelope.isActive())
        {
            numSamples = i + 1;
            break;
        }
    }

    // Read by the next note-on: the last step's offset (the matrix moves only in steps).
    osc2PhaseOffsetMod = matrix.offset (modulation::destOsc2Phase);

    auto* left = workBuffer.getWritePointer (0);
    auto* right = workBuffer.getWritePointer (1);

    // A chunk the sides ran joined throughout is brought down once. Sides join only at
    // a chunk's first step (a note from silence), so joined at its end means joined
    // throughout; the right side's down-sampling state follows the left's meanwhile.
    if (joined())
    {
        downsampler.process (0, upLeft, left, numSamples);
        downsampler.copyState (0, 1);
        std::copy (left, left + numSamples, right);
    }
    else
    {
        downsampler.processPair (upLeft, upRight, left, right, numSamples);
    }

    // Stages that are off pass their input through untouched; their settings are
    // those of the chunk's last host step.
    const bool voiceFxOn = ! sides[0].modFx.passesThrough() || ! sides[1].modFx.passesThrough();
    const bool eqRuns = sides[0].postEq.enabled || sides[1].postEq.enabled;

    // Steps before the noise first ran in the chunk hold zeros; a chunk it never ran
    // in holds none.
    if (noiseInChunk)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] += postNoiseLeft[(size_t) i];
            right[i] += postNoiseRight[(size_t) i];
        }
    }

    if (voiceFxOn)
    {
        sides[0].modFx.processBlock (left, numSamples);
        sides[1].modFx.processBlock (right, numSamples);
    }

    const bool monoLowRamps = linear[(size_t) s_monoLowEnabled].isSmoothing() || linear[(size_t) s_monoLowFreq].isSmoothing();

    // Each stage runs over the chunk in turn: every stage is a function of its own
    // state and its input sample, so the order within a sample carries over. A note
    // from silence fades in over the chunk's first gains.
    for (int i = 0; i < numSamples && fadeInCountdown > 0; ++i)
    {
        const float t = 1.0f - (float) fadeInCountdown / (float) fadeInLength;
        amplitude[(size_t) i] *= (3.0f - 2.0f * t) * t * t;
        --fadeInCountdown;
    }

    if (eqRuns)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = sides[0].postEq.processSample (left[i]);
            right[i] = sides[1].postEq.processSample (right[i]);
        }
    }

    // The mono-low split's on/off value for the next sample, its cutoff set as it moves.
    const auto nextMonoLow = [this]
    {
        const float monoLowFreq = next (s_monoLowFreq);

        if (! (monoLowFreq == lastMonoLowFreq))
        {
            monoLow.setCutoff (monoLowFreq);
            lastMonoLowFreq = monoLowFreq;
        }

        return next (s_monoLowEnabled);
    };

    bool finite;

    if (! monoLowRamps)
    {
        // The mono-low smoothers only start a ramp at a chunk's start: resting now, they
        // hold for the whole chunk, and one pass does the gains, the DC blockers and the
        // split (a new cutoff starts a fresh group of the side filter).
        finite = monoLow.processBlockAfterBlockersProbed (sides[0].outputDcBlocker, sides[1].outputDcBlocker, amplitude.data(), left,
                                                          right, nextMonoLow(), numSamples);
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] *= amplitude[(size_t) i];
            right[i] *= amplitude[(size_t) i];
        }

        OnePoleHighpass::processPair (sides[0].outputDcBlocker, sides[1].outputDcBlocker, left, right, numSamples);

        // Any infinity or NaN among the samples turns this sum into NaN.
        float nonFiniteProbe = 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            monoLow.process (left[i], right[i], nextMonoLow());
            nonFiniteProbe += left[i] * 0.0f + right[i] * 0.0f;
        }

        finite = nonFiniteProbe == nonFiniteProbe;
    }

    for (auto s : { s_filterAttack, s_filterDecay, s_filterRelease, s_filterSustain })
        linear[(size_t) s].skip (numSamples);

    if (! finite)
    {
        // One bad sample would otherwise live on in every filter state and silence the
        // instrument until the next prepare: drop the chunk and start the chain afresh.
        clearVoiceState();
        nonFiniteReset = true;
        return;
    }

    if (buffer.getNumChannels() >= 2)
    {
        buffer.addFrom (0, startSample, workBuffer, 0, 0, numSamples);
        buffer.addFrom (1, startSample, workBuffer, 1, 0, numSamples);
    }
    else if (buffer.getNumChannels() == 1)
    {
        auto* out = buffer.getWritePointer (0, startSample);

        for (int i = 0; i < numSamples; ++i)
            out[i] += (left[i] + right[i]) * 0.7071068f;
    }
}

//==============================================================================
void SynthEngine::controlStep (int i) noexcept
{
    using namespace modulation;

    // While the sides are joined only the left side's objects are set and run.
    const size_t sideCount = runningSides();

    // A step is full while a smoother ramps (and at a chunk's first step, when
    // block-rate values may have changed). Otherwise each stage's settings are made
    // again only when one of their inputs moved: set again, they would be the same.
    const bool full = fullSteps;

    // 1. Glide. At the target the step would add a zero.
    if (glideNote != targetNote)
        glideNote += (targetNote - glideNote) * glideCoefficient;

    // The smoothers read at every step. Outside full steps none of them ramps, so each
    // would give its target, which is the value it gave last.
    if (full)
    {
        // The wheel and pressure sources move only here. A chunk whose matrix runs
        // runs it at its first step, which is a full one, so the matrix reads them as
        // written here.
        sources[modulation::sourceModWheel] = next (s_modWheel);
        sources[modulation::sourceAftertouch] = next (s_pressure);
        held.lfoRate = next (s_lfo1Rate);
        held.lfoPhase = next (s_lfo1Phase);
        held.lfoDepth = next (s_lfo1Depth);
    }

    // 2. Envelopes
    const float filterEnv = filterEnvelope.getNextSample();
    const float ampEnv = ampEnvelope.getNextSample();
    const float dcw1 = dcw1Envelope.getNextSample();
    const float dcw2 = dcw2Envelope.getNextSample();

    // 3. LFO
    const float lfoRate = held.lfoRate;
    const float lfoPhase = held.lfoPhase;
    // The rate's inputs move only in a full step or with the matrix's rate offset. (A
    // chunk's first step is a full one, so the rate is current after it.)
    if (full || lfoRateOffsetMoved)
    {
        const float lfoRateInput = juce::jlimit (0.001f, 200.0f, lfoRate + lfoRateOffset);

        if (! (lfoRateCurrent && lfoRateInput == lastLfoRate && lfoRate == lastLfoKnobRate && lfoPhase == lastLfoPhase))
        {
            // A modulated rate moves at every step while the knob and the phase hold (the
            // shape and the sync settings are read at a chunk's first step): then only the
            // free rate and the increment follow it.
            if (lfoRateCurrent && lfoRate == lastLfoKnobRate && lfoPhase == lastLfoPhase)
            {
                lfo.setFreeRate (lfoRateInput);
                lfo.updateIncrement();
            }
            else
            {
                updateLfoRate (lfoRateInput, lfoRate, lfoPhase);
            }

            lastLfoRate = lfoRateInput;
            lastLfoKnobRate = lfoRate;
            lastLfoPhase = lfoPhase;
            lfoRateCurrent = true;
        }

        lfoRateOffsetMoved = false;
    }

    const float lfoDepth = held.lfoDepth;

    // An LFO that no slot reads still moves on (its phase and held value carry over).
    const float lfoValue = matrix.readsSource (sourceLfo1) ? lfo.next() * clamp01 (lfoDepth + lfoDepthOffset) : (lfo.advance(), 0.0f);

    // 4. Matrix
    smoothRandom.step();

    // The matrix reads its slots at the chunk's start, so the velocity, key and note
    // random sources only move before the chunk's first step. A matrix that reads no
    // other source moves nothing after that step.
    const bool matrixRuns = i == 0 || matrix.readsSourcesMovingWithinChunk();

    if (matrixRuns && matrix.hasActiveSlots())
    {
        sources[sourceLfo1] = lfoValue;
        sources[sourceDcwEnv1] = dcw1;
        sources[sourceDcwEnv2] = dcw2;
        sources[sourceFilterEnv] = filterEnv;
        sources[sourceAmpEnv] = ampEnv;
        sources[sourceSmoothRandom] = smoothRandom.value;

        if (matrix.readsSource (sourceBeatPhase))
            sources[sourceBeatPhase] = beatSineCache.get (beatPhase, [] (float b) { return std::sin (juce::MathConstants<float>::twoPi * b); });
    }

    const auto matrixMoved = matrixRuns ? matrix.processWithinChunk (sources) : std::uint64_t { 0 };
    const auto movedBits = full ? ~(std::uint64_t) 0 : matrixMoved;

    const auto moved = [movedBits] (std::uint64_t destinations) { return (movedBits & destinations) != 0; };

    const auto& m = matrix;

    // 5 to 7. Pitch, spread, beat and the oscillator frequencies
    const bool pitchInputsMove = full || moved (bit (destPitch) | bit (destReeseSpread) | bit (destReeseBeat) | bit (destOsc2Detune) | bit (destOsc2DetuneHz) | bit (destDrift));
    const bool pitchMoves = pitchInputsMove || glideNote != held.glideNote || held.driftAmount > 0.0f;

    if (pitchMoves)
    {
        // The knobs and offsets behind the pitch hold between full steps unless one of
        // their destinations moved; the glide and the drift walk move on their own.
        if (pitchInputsMove)
        {
            // The knobs are read in full steps; outside them no smoother ramps, so each
            // would give what it gave in the last full step.
            auto& knobs = held.pitchKnobs;

            if (full)
            {
                knobs.bend = next (s_pitchBend);
                knobs.width = next (s_stereoWidth);
                knobs.reeseSpread = next (s_reeseSpread);
                knobs.detuneCents = next (s_osc2Detune);
                knobs.detuneHz = next (s_osc2DetuneHz);
                knobs.beatHz = next (s_reeseBeat);
                knobs.semitones1 = next (s_osc1Semitones);
                knobs.semitones2 = next (s_osc2Semitones);
                knobs.drift = next (s_oscDrift);
            }

            const float p = m.offset (destPitch) + knobs.bend;
            held.bendFactor = p == 0.0f ? 1.0f : bendFactorCache.get (p, bendRatio);

            auto& pitch = held.pitch;
            pitch.detuneMode = detuneModeIndex;
            pitch.detuneCents = knobs.detuneCents + m.offset (destOsc2Detune);
            pitch.detuneHz = knobs.detuneHz + m.offset (destOsc2DetuneHz);
            pitch.spread = clamp01 (knobs.reeseSpread + knobs.width + m.offset (destReeseSpread));
            pitch.beatHz = juce::jlimit (0.0f, 40.0f, knobs.beatHz + m.offset (destReeseBeat));
            pitch.semitones1 = knobs.semitones1;
            pitch.semitones2 = knobs.semitones2;

            held.driftAmount = clamp01 (knobs.drift + m.offset (destDrift));
        }

        const float base = 440.0f * glidePitchCache.get (glideNote, noteRatioOf) * held.bendFactor;

        // The held pitch takes this step's base and drift in place: a copy of it cost
        // more than the frequencies' own sums.
        auto& pitch = held.pitch;
        pitch.baseHz = base;
        pitch.driftFactor = 1.0f;

        if (held.driftAmount > 0.0f)
        {
            drift.step();
            pitch.driftFactor = driftFactor (held.driftAmount, drift.value);
        }

        const auto f = computeOscFrequencies (pitch, oscRatioCache);
        const float subHz = subExponentCache.get (subExponent, [] (float e) { return std::exp2 (e); }) * base;

        // A right oscillator or sub that the left one stands in for takes the left
        // one's settings over when it starts to run.
        sides[0].osc[0].setFrequency (f.osc1);
        sides[0].osc[1].setFrequency (f.osc2Left);
        sides[0].sub.setFrequency (subHz);

        if (rightRuns (RightSide::osc2Runs))
        {
            if (rightRuns (RightSide::oscsRun))
                sides[1].osc[0].setFrequency (f.osc1);

            sides[1].osc[1].setFrequency (f.osc2Right);

            if (rightSide == RightSide::unshared)
                sides[1].sub.setFrequency (subHz);
        }

        held.glideNote = glideNote;
        if (f.beatSpan != held.beatSpan)
        {
            held.beatSpan = f.beatSpan;
            held.beatStep = beatStepFor (f.beatSpan);
        }

        held.osc2Right = f.osc2Right;
        held.pitchSidesDiffer = f.osc2Left != f.osc2Right;

        if (rightSide == RightSide::parted && held.pitchSidesDiffer)
            setRightSide (partedLevelNeeded());
    }

    advanceBeatPhase();

    const auto mainIndex = (size_t) mainChain, spareIndex = (size_t) (1 - mainChain);
    const bool blending = drivePosition.countdown > 0;

    const auto setCutoff = [this, sideCount] (size_t chain, float cutoff)
    {
        if (sideCount == 2)
            MultiModelFilter::setCutoffPair (sides[0].chains[chain].filter, sides[1].chains[chain].filter, cutoff);
        else
            sides[0].chains[chain].filter.setCutoff (cutoff);
    };

    // 8 to 10 and 12 to 19: settings that follow only the smoothers and the matrix.
    // In a step where neither moved, each would be set to what it already is. (A full
    // step has every bit set.)
    if ((movedBits & settingDestinations) != 0)
        updateSettings (movedBits, full);

    // 11. Filter. The cutoff follows the envelope at most steps; the resonance and the
    // phase model's settings are set again only when their own inputs moved.
    const bool filterInputsMove = full || moved (bit (destCutoff) | bit (destFilterEnv) | bit (destResonance) | bit (destPhaseMix) | bit (destPhaseNotch))
                                  || blending != filtersBlending;
    const bool envelopeMovesCutoff = filterEnv != held.filterEnv && held.filterEnvWeight != 0.0f;

    if (! filterInputsMove)
    {
        // Only the envelope moved: the cutoff's other inputs are those of the last
        // step that set it (no smoother ramps outside full steps).
        if (envelopeMovesCutoff)
        {
            const float cutoffExponent = m.offset (destCutoff) + filterEnv * held.filterEnvWeight;
            const float cutoff = juce::jlimit (20.0f, 20000.0f, held.filterKnobs.cutoff * cutoffRatioCache.get (cutoffExponent, cutoffRatioOf));

            setCutoff (mainIndex, cutoff);

            if (blending)
                setCutoff (spareIndex, cutoff);

            held.filterEnv = filterEnv;
        }
    }
    else
    {
        const bool cutoffMoves = full || moved (bit (destCutoff) | bit (destFilterEnv)) || envelopeMovesCutoff || blending != filtersBlending;
        const bool filterShapeMoves = full || moved (bit (destResonance) | bit (destPhaseMix) | bit (destPhaseNotch)) || blending != filtersBlending;
        // As the pitch's knobs: read in full steps, held between them.
        auto& knobs = held.filterKnobs;

        if (full)
        {
            knobs.cutoff = next (f_filterCutoff);
            knobs.envAmount = next (s_filterEnvAmount);
            knobs.resonance = next (s_filterReso);
            knobs.phaseMix = next (s_phaseMix);
            knobs.phaseNotch = next (s_phaseNotch);
            knobs.phaseStereo = next (s_phaseStereo);
        }

        const float filterEnvWeight = knobs.envAmount * filterEnvVelocityScale + m.offset (destFilterEnv);
        const float cutoffExponent = m.offset (destCutoff) + filterEnv * filterEnvWeight;
        const float cutoffRatio = cutoffRatioCache.get (cutoffExponent, cutoffRatioOf);
        const float cutoff = juce::jlimit (20.0f, 20000.0f, knobs.cutoff * cutoffRatio);
        // The stereo shift moves only in full steps, which always set the shape.
        const float phaseStereo = filterShapeMoves ? clamp01 (knobs.phaseStereo) : held.phaseStereo;

        // Always inlined: called twice, the compiler may leave it out of line.
        const auto setFilters = [&] (size_t chain) __attribute__ ((always_inline))
        {
            if (cutoffMoves)
                setCutoff (chain, cutoff);

            if (filterShapeMoves)
            {
                // Worked out only when they are set: a slot on the cutoff moves it at
                // every step while the shape holds.
                const float resonance = clamp01 (knobs.resonance + m.offset (destResonance));
                const float phaseMix = clamp01 (knobs.phaseMix + m.offset (destPhaseMix));
                const float phaseNotch = clamp01 (knobs.phaseNotch + m.offset (destPhaseNotch));

                for (size_t side = 0; side < sideCount; ++side)
                {
                    auto& filter = sides[side].chains[chain].filter;
                    filter.setResonance (resonance);
                    filter.setPhaseMix (phaseMix);
                    filter.setPhaseNotch (phaseNotch);
                    filter.setOctaveShift (side == 0 ? -phaseStereo : phaseStereo);
                }
            }
        };

        setFilters (mainIndex);

        // The spare chain costs nothing unless a drive-position blend is running.
        if (blending)
            setFilters (spareIndex);

        held.filterEnv = filterEnv;
        held.filterEnvWeight = filterEnvWeight;
        held.phaseStereo = phaseStereo;
        filtersBlending = blending;
    }

    // 15. Amplitude. A note that changes the velocity of a sounding voice moves the
    // velocity's share of the level over the smoothing ramp rather than in one step.
    float multiplier = m.amplitudeMultiplier();

    if (velocityRamp.active)
        multiplier = rampVelocity (multiplier);

    amplitude[(size_t) i] = held.outputGain * ampEnv * multiplier;

    // 17. Noise draws
    if (step.noiseRunning)
    {
        if (! noiseInChunk)
        {
            std::fill (postNoiseLeft.begin(), postNoiseLeft.begin() + i, 0.0f);
            std::fill (postNoiseRight.begin(), postNoiseRight.begin() + i, 0.0f);
            noiseInChunk = true;
        }

        // The step's three draws from each side's generator: the post-routed sample
        // now, then one for each 2x sample, which take theirs in this same order.
        NoiseGenerator::nextSamples (sides[0].noise, sides[1].noise, sides[0].noiseDraws.data(), sides[1].noiseDraws.data(), 3);
        postNoiseLeft[(size_t) i] = sides[0].noiseDraws[0] * held.routing * held.noiseGain;
        postNoiseRight[(size_t) i] = sides[1].noiseDraws[0] * held.routing * held.noiseGain;
    }
    else if (noiseInChunk)
    {
        postNoiseLeft[(size_t) i] = postNoiseRight[(size_t) i] = 0.0f;
    }

    // Only a full step counts the ramp down: the steps after the ramp's last are not
    // full until the next chunk's start sets the count afresh. (A chunk's first step
    // with no ramp takes the count below zero, which counts as none.)
    if (full)
        fullSteps = --smoothingStepsLeft > 0;

    // 20. Do the sides part here? Only the right oscillator 2's pitch, the phase
    // model's stereo shift and pre-routed noise differ between them. Parted sides
    // stay parted until a note from silence.
    if (joined() || rejoinAtNextStep)
    {
        const bool sidesDiffer = held.pitchSidesDiffer || held.phaseStereo != 0.0f || step.preNoiseGain != 0.0f;

        // The right side's state held from an earlier stereo note is dropped for the
        // left's; the note's output fade-in covers the change.
        if (rejoinAtNextStep)
        {
            rejoinAtNextStep = false;

            if (! sidesDiffer && rightSide != RightSide::unshared)
                setRightSide (RightSide::joined);
        }

        if (joined() && sidesDiffer)
        {
            // setRightSide sets the right osc 2's pitch if it is to run.
            setRightSide (partedLevelNeeded(), i);
            sides[1].chains[mainIndex].filter.setOctaveShift (held.phaseStereo);

            if (blending)
                sides[1].chains[spareIndex].filter.setOctaveShift (held.phaseStereo);
        }
    }
}

//==============================================================================
// The settings that follow the smoothers and the matrix: one setter per modulation
// destination, called for each destination that moved. A setter that makes several
// destinations' settings in one go covers all their bits.
constexpr SynthEngine::SettingTable SynthEngine::settingTable = []
{
    using namespace modulation;

    SettingTable t {};
    const auto add = [&t] (std::initializer_list<Destination> destinations, SettingSetter set)
    {
        std::uint64_t covers = 0;

        for (auto d : destinations)
            covers |= bit (d);

        for (auto d : destinations)
            t[(size_t) d] = { set, covers };
    };

    add ({ destOsc1Dcw }, &SynthEngine::setOsc1Dcw);
    add ({ destOsc2Dcw }, &SynthEngine::setOsc2Dcw);
    add ({ destPdMorph }, &SynthEngine::setMorph);
    add ({ destSubDcw }, &SynthEngine::setSubDcw);
    add ({ destOsc1Pw }, &SynthEngine::setOsc1PulseWidth);
    add ({ destOsc2Pw }, &SynthEngine::setOsc2PulseWidth);
    add ({ destOsc1Level }, &SynthEngine::setOsc1Level);
    add ({ destOsc2Level }, &SynthEngine::setOsc2Level);
    add ({ destSubLevel }, &SynthEngine::setSubLevel);
    add ({ destDrive }, &SynthEngine::setDrive);
    add ({ destMbdLow, destMbdMid, destMbdHigh }, &SynthEngine::setBands);
    add ({ destModFxRate, destModFxDepth }, &SynthEngine::setModFx);
    add ({ destEqNotchHz }, &SynthEngine::setPostEq);
    add ({ destOutput }, &SynthEngine::setOutputLevel);
    add ({ destLfo1Rate }, &SynthEngine::setLfoRateOffset);
    add ({ destLfo1Depth }, &SynthEngine::setLfoDepthOffset);
    add ({ destNoiseLevel }, &SynthEngine::setNoise);
    add ({ destFeedback }, &SynthEngine::setFeedback);
    return t;
}();

constexpr std::uint64_t SynthEngine::settingDestinations = []
{
    std::uint64_t all = 0;

    for (const auto& entry : settingTable)
        all |= entry.covers;

    return all;
}();

void SynthEngine::updateSettings (std::uint64_t movedBits, bool full) noexcept
{
    using namespace modulation;

    if (full)
        readSettingKnobs();

    // With the lock on, osc 2's pulse width is osc 1's, its offset included.
    if (reeseLocked && (movedBits & bit (destOsc1Pw)) != 0)
        movedBits |= bit (destOsc2Pw);

    for (auto bits = movedBits & settingDestinations; bits != 0;)
    {
        const auto& entry = settingTable[(size_t) __builtin_ctzll (bits)];
        (this->*entry.set) (full);
        bits &= ~entry.covers;
    }
}

void SynthEngine::readSettingKnobs() noexcept
{
    auto& k = held.settingKnobs;
    k.osc1Dcw = next (s_osc1DcwDepth);
    // With the lock on, osc 2 follows osc 1 and its own smoothers pause.
    k.osc2Dcw = reeseLocked ? k.osc1Dcw : next (s_osc2DcwDepth);
    k.morph = next (s_pdMorphAmount);
    k.subDcw = next (s_subDcwDepth);
    k.pulseWidth1 = next (s_osc1PulseWidth);
    if (! reeseLocked)
        k.pulseWidth2 = next (s_osc2PulseWidth);
    k.osc1Level = next (s_osc1Level);
    k.osc2Level = next (s_osc2Level);
    k.subLevel = next (s_subLevel);
    k.drive = next (s_drive);
    k.driveGain = next (s_driveGain);
    k.bandMix = next (s_mbdMix);
    k.lowCross = next (f_mbdLowCross);
    k.highCross = next (f_mbdHighCross);
    k.bandLow = next (s_mbdLowAmount);
    k.bandMid = next (s_mbdMidAmount);
    k.bandHigh = next (s_mbdHighAmount);
    k.fxRate = next (s_modFxRate);
    k.fxDepth = next (s_modFxDepth);
    k.fxFeedback = next (s_modFxFeedback);
    k.fxMix = next (s_modFxMix);
    k.eqTilt = next (s_postEqTilt);
    k.eqNotchHz = next (f_postEqNotchHz);
    k.eqNotchDepth = next (s_postEqNotchDepth);
    k.output = next (s_outputGain);
    k.noiseRouting = next (s_noiseRouting);
    k.noiseLevel = next (s_noiseLevel);
    k.feedbackAmount = next (s_feedbackAmount);
    k.feedbackTone = next (s_feedbackTone);

    // The settings no slot moves.
    step.driveMix = clamp01 (next (s_driveMix));
    step.filterAmount = clamp01 (next (s_filterEnabled));
    const float send = clamp01 (next (s_subDriveSend));
    step.subSend = subRouting.current == 1 ? 0.0f : send;
}

template <typename Set>
void SynthEngine::eachOsc1 (Set&& set) noexcept
{
    set (sides[0].osc[0]);

    if (rightRuns (RightSide::oscsRun))
        set (sides[1].osc[0]);
}

template <typename Set>
void SynthEngine::eachOsc2 (Set&& set) noexcept
{
    set (sides[0].osc[1]);

    if (rightRuns (RightSide::osc2Runs))
        set (sides[1].osc[1]);
}

void SynthEngine::setOsc1Dcw (bool) noexcept
{
    const float depth = clamp01 (held.settingKnobs.osc1Dcw + matrix.offset (modulation::destOsc1Dcw));
    eachOsc1 ([depth] (PdOscillator& osc) { osc.setDcwDepth (depth); });
}

void SynthEngine::setOsc2Dcw (bool) noexcept
{
    const float depth = clamp01 (held.settingKnobs.osc2Dcw + matrix.offset (modulation::destOsc2Dcw));
    eachOsc2 ([depth] (PdOscillator& osc) { osc.setDcwDepth (depth); });
}

void SynthEngine::setMorph (bool) noexcept
{
    const float morph = clamp01 (held.settingKnobs.morph + matrix.offset (modulation::destPdMorph));
    const auto set = [morph] (PdOscillator& osc) { osc.setMorph (morph); };
    eachOsc1 (set);
    eachOsc2 (set);
}

void SynthEngine::setSubDcw (bool) noexcept
{
    const float dcw = clamp01 (held.settingKnobs.subDcw + matrix.offset (modulation::destSubDcw));
    sides[0].sub.setDcw (dcw);

    if (rightSide == RightSide::unshared)
        sides[1].sub.setDcw (dcw);
}

float SynthEngine::pulseWidth1() const noexcept
{
    return juce::jlimit (0.05f, 0.95f, held.settingKnobs.pulseWidth1 + matrix.offset (modulation::destOsc1Pw));
}

void SynthEngine::setOsc1PulseWidth (bool) noexcept
{
    const float width = pulseWidth1();
    eachOsc1 ([width] (PdOscillator& osc) { osc.setPulseWidth (width); });
}

void SynthEngine::setOsc2PulseWidth (bool) noexcept
{
    const float knob = reeseLocked ? pulseWidth1() : held.settingKnobs.pulseWidth2;
    const float width = juce::jlimit (0.05f, 0.95f, knob + matrix.offset (modulation::destOsc2Pw));
    eachOsc2 ([width] (PdOscillator& osc) { osc.setPulseWidth (width); });
}

void SynthEngine::setOsc1Level (bool) noexcept
{
    step.osc1Gain = modulation::modulatedLevel (held.settingKnobs.osc1Level, matrix.offset (modulation::destOsc1Level), 6.0f);
}

void SynthEngine::setOsc2Level (bool) noexcept
{
    step.osc2Gain = modulation::modulatedLevel (held.settingKnobs.osc2Level, matrix.offset (modulation::destOsc2Level), 6.0f);
}

void SynthEngine::setSubLevel (bool) noexcept
{
    step.subGain = modulation::modulatedLevel (held.settingKnobs.subLevel, matrix.offset (modulation::destSubLevel), 0.0f);
}

void SynthEngine::setDrive (bool full) noexcept
{
    const size_t sideCount = runningSides();
    const auto mainIndex = (size_t) mainChain, spareIndex = (size_t) (1 - mainChain);
    const int mainDriveMode = sides[0].chains[mainIndex].shaper.mode;
    const float driveAmount = held.settingKnobs.drive * driveVelocityScale + matrix.offset (modulation::destDrive);

    if (mainDriveMode != makeupCacheMode)
    {
        makeupCacheMode = mainDriveMode;
        makeupCache.forget();
    }

    const float makeup = autoMakeup ? makeupCache.get (driveAmount, [mainDriveMode] (float db) { return driveMakeupGain (mainDriveMode, db); }) : 1.0f;
    step.wetGain = held.settingKnobs.driveGain * makeup;

    // A slot on the drive moves it at every step: the fast power (0.55 float steps).
    const float shaperGain = shaperGainCache.get (driveAmount, [] (float db) { return dbToGainFactor (juce::jlimit (0.0f, 24.0f, db)); });

    for (size_t side = 0; side < sideCount; ++side)
        sides[side].chains[mainIndex].shaper.setGain (shaperGain);

    // The spare chain's shapers too while a blend runs. A blend starts only at a
    // chunk's start, whose first step is a full one, so outside a blend the spare's
    // gain can wait for that step: a shaper keeps its last input however its gain
    // moved, so the gain it is given then leaves it as every step's would have.
    if (full || drivePosition.countdown > 0)
        for (size_t side = 0; side < sideCount; ++side)
            sides[side].chains[spareIndex].shaper.setGain (shaperGain);
}

void SynthEngine::setBands (bool) noexcept
{
    // While the three-band drive is off its settings wait for it to come on.
    if (! bandsOn)
        return;

    using namespace modulation;
    const auto& k = held.settingKnobs;
    const size_t sideCount = runningSides();
    const int mainDriveMode = sides[0].chains[(size_t) mainChain].shaper.mode;
    const float bandMix = clamp01 (k.bandMix);
    const float lowCross = juce::jlimit (60.0f, 600.0f, k.lowCross);
    const float highCross = juce::jlimit (800.0f, 8000.0f, k.highCross);
    const auto bandGain = [] (float db) { return dbToGainFactor (juce::jlimit (0.0f, 24.0f, db)); };
    const float lowGain = bandGainCache[0].get (k.bandLow + matrix.offset (destMbdLow), bandGain);
    const float midGain = bandGainCache[1].get (k.bandMid + matrix.offset (destMbdMid), bandGain);
    const float highGain = bandGainCache[2].get (k.bandHigh + matrix.offset (destMbdHigh), bandGain);
    const int lowMode = bandShaperMode (bandModes[0], mainDriveMode);
    const int midMode = bandShaperMode (bandModes[1], mainDriveMode);
    const int highMode = bandShaperMode (bandModes[2], mainDriveMode);

    for (size_t side = 0; side < sideCount; ++side)
    {
        auto& band = sides[side].multiband;
        band.mix = bandMix;
        band.setCrossovers (lowCross, highCross);
        band.setBandGains (lowGain, midGain, highGain);
        band.setBandModes (lowMode, midMode, highMode);
    }
}

void SynthEngine::setModFx (bool) noexcept
{
    using namespace modulation;
    const auto& k = held.settingKnobs;
    const float fxRate = juce::jlimit (0.05f, 8.0f, k.fxRate + matrix.offset (destModFxRate));
    const float fxDepth = clamp01 (k.fxDepth + matrix.offset (destModFxDepth));
    const float fxFeedback = juce::jlimit (0.0f, 0.95f, k.fxFeedback);
    const float fxMix = clamp01 (k.fxMix);

    for (auto& side : sides)
    {
        auto& fx = side.modFx;
        fx.enabled = modFxOn;
        fx.mode = modFxModeIndex;
        fx.rate = fxRate;
        fx.depth = fxDepth;
        fx.feedback = fxFeedback;
        fx.mix = fxMix;
    }
}

void SynthEngine::setPostEq (bool) noexcept
{
    for (auto& side : sides)
        side.postEq.enabled = eqOn;

    // While the equaliser is off its settings wait for it to come on.
    if (! eqOn)
        return;

    const auto& k = held.settingKnobs;
    const float tilt = juce::jlimit (-12.0f, 12.0f, k.eqTilt);
    const float notchDepth = clamp01 (k.eqNotchDepth);
    float notchHz = k.eqNotchHz;
    const float notchOffset = matrix.offset (modulation::destEqNotchHz);

    if (notchOffset != 0.0f)
        notchHz *= notchRatioCache.get (notchOffset, ratioOfSemitones);

    notchHz = juce::jlimit (50.0f, 12000.0f, notchHz);

    for (auto& side : sides)
    {
        side.postEq.setTilt (tilt);
        side.postEq.setNotchFrequency (notchHz);
        side.postEq.setNotchDepth (notchDepth);
    }
}

void SynthEngine::setOutputLevel (bool) noexcept
{
    held.outputGain = modulation::modulatedLevel (held.settingKnobs.output, matrix.offset (modulation::destOutput), 6.0f);
}

// The LFO's offsets are carried to the next step.
void SynthEngine::setLfoRateOffset (bool) noexcept
{
    lfoRateOffset = matrix.offset (modulation::destLfo1Rate);
    lfoRateOffsetMoved = true;
}

void SynthEngine::setLfoDepthOffset (bool) noexcept
{
    lfoDepthOffset = matrix.offset (modulation::destLfo1Depth);
}

void SynthEngine::setNoise (bool) noexcept
{
    // Silent noise skips its generators.
    held.routing = clamp01 (held.settingKnobs.noiseRouting);
    held.noiseGain = modulation::modulatedLevel (held.settingKnobs.noiseLevel, matrix.offset (modulation::destNoiseLevel), 0.0f);
    step.noiseRunning = held.noiseGain != 0.0f;
    step.preNoiseGain = (1.0f - held.routing) * held.noiseGain;
}

void SynthEngine::setFeedback (bool) noexcept
{
    const size_t sideCount = runningSides();
    const float amount = clamp01 (held.settingKnobs.feedbackAmount + matrix.offset (modulation::destFeedback));
    const float tone = held.settingKnobs.feedbackTone;

    for (size_t side = 0; side < sideCount; ++side)
    {
        sides[side].feedback.setAmount (amount);
        sides[side].feedback.setTone (tone);
    }
}

float SynthEngine::beatStepFor (float beatSpan) const noexcept
{
    return sampleRate > 0.0 ? (float) (beatSpan / sampleRate) : 0.0f;
}

void SynthEngine::advanceBeatPhase() noexcept
{
    // The step is worked out when the beat or the rate changes, not at every sample.
    // Tested by its bits, one compare with memory: a negative zero would add nothing.
    if (floatBits (held.beatStep) != 0)
    {
        beatPhase += held.beatStep;

        if (beatPhase >= 1.0f)
            beatPhase -= std::floor (beatPhase);
    }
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

void SynthEngine::runOscillators (float (&o)[2][2][2]) noexcept
{
    // One place for every kind of step: each call inlined here is inlined once, not
    // once per kind of step.
    // The right oscillators repeat the left ones' samples (or run not at all, while the
    // sides are joined).
    const bool leftOnly = ! rightRuns (RightSide::osc2Runs);

    auto& o1 = o[0];
    auto& o2 = o[1];

    // A right oscillator the left one stands in for gives the left one's samples.
    const auto copyLeftToRight = [] (float (&pair)[2][2]) { pair[0][1] = pair[0][0], pair[1][1] = pair[1][0]; };

    if (! sync1On && ! sync2On)
    {
        // Without hard sync no oscillator reads another, so each makes both of its
        // samples in one call.
        // Two oscillators of one wave make their four samples in one call: a left and
        // a right one always share the wave, osc 1 and osc 2 often do (the call takes
        // two pair calls by itself when they do not).

        if (leftOnly)
        {
            PdOscillator::nextSamplePairs (sides[0].osc[0], o1[0][0], o1[1][0], sides[0].osc[1], o2[0][0], o2[1][0]);

            if (! joined())
            {
                copyLeftToRight (o1);
                copyLeftToRight (o2);
            }
        }
        else
        {
            // Osc 1's pair, then osc 2's, from one place: the loop's inlining budget
            // then covers the calls where the sides run apart too.
#pragma GCC unroll 1
            for (int n = 0; n < 2; ++n)
            {
                auto& left = sides[0].osc[(size_t) n];

                if (rightRuns (n == 0 ? RightSide::oscsRun : RightSide::osc2Runs))
                {
                    PdOscillator::nextSamplePairs (left, o[n][0][0], o[n][1][0], sides[1].osc[(size_t) n], o[n][0][1], o[n][1][1]);
                }
                else
                {
                    left.nextSamplePair (o[n][0][0], o[n][1][0]);
                    copyLeftToRight (o[n]);
                }
            }
        }
    }
    else if (leftOnly)
    {
        // Osc 1 and osc 2 read only each other's wraps; the call runs them in the
        // order osc 1, osc 2, osc 1, osc 2, as the loop below does.
        PdOscillator::nextSyncedSamplePairs (sides[0].osc[0], o1[0][0], o1[1][0], sides[0].osc[1], o2[0][0], o2[1][0]);

        if (! joined())
        {
            copyLeftToRight (o1);
            copyLeftToRight (o2);
        }
    }
    else if (rightRuns (RightSide::oscsRun))
    {
        // Each side's pair reads only its own side's wraps.
        PdOscillator::nextSyncedSamplePairs (sides[0].osc[0], o1[0][0], o1[1][0], sides[0].osc[1], o2[0][0], o2[1][0]);
        PdOscillator::nextSyncedSamplePairs (sides[1].osc[0], o1[0][1], o1[1][1], sides[1].osc[1], o2[0][1], o2[1][1]);
    }
    else
    {
        // Only the right osc 2 runs itself, synced to the left osc 1: in this order, as
        // the sync reads the partner's latest wrap.
        for (int k = 0; k < 2; ++k)
        {
            o1[k][0] = sides[0].osc[0].nextSample();
            o2[k][0] = sides[0].osc[1].nextSample();
            o1[k][1] = o1[k][0];
            o2[k][1] = sides[1].osc[1].nextSample();
        }
    }
}

template <bool sidesAlike, bool plain>
void SynthEngine::voiceStep (float (&sub)[2][2], const float (&o)[2][2][2], float* outLeft, float* outRight) noexcept
{
    constexpr int sideCount = sidesAlike ? 1 : 2;

    // The sources of both 2x samples run first, then both samples' chains: nothing in
    // the chains feeds back into the sources, so each object sees the same sequence of
    // calls as sample by sample, and the two samples' independent work can overlap.
    float mix[2][2], preShare[2], postShare[2];

    // 1. Oscillators (their samples come with the call), [osc][sample][side]
    const auto& o1 = o[0];
    const auto& o2 = o[1];

    // 2. Subs (their samples come with the call)
    for (int k = 0; k < 2; ++k)
    {
        sub[k][0] *= step.subGain;

        if (! sidesAlike)
            sub[k][1] = rightSide != RightSide::unshared ? sub[k][0] : sub[k][1] * step.subGain;

        // 3. Mix

        for (int ch = 0; ch < sideCount; ++ch)
        {
            if (mixMode == 1)
                mix[k][ch] = (step.osc1Gain * o1[k][ch]) * (step.osc2Gain * o2[k][ch]);
            else
                mix[k][ch] = step.osc1Gain * o1[k][ch] + step.osc2Gain * o2[k][ch];
        }

        // 4. Pre-routed noise. The generators advance whenever the noise is audible at
        // all (the control step draws this step's samples), so the post-routed part
        // draws the same values whatever the routing; the sides are never alike while a
        // pre-routed part sounds.
        if (! sidesAlike && step.noiseRunning)
        {
            mix[k][0] += sides[0].noiseDraws[(size_t) (1 + k)] * step.preNoiseGain;
            mix[k][1] += sides[1].noiseDraws[(size_t) (1 + k)] * step.preNoiseGain;
        }

        // 5. DC blocking
        for (int ch = 0; ch < sideCount; ++ch)
            mix[k][ch] = sides[(size_t) ch].oscDcBlocker.process (mix[k][ch]);

        // 6. Sub shares; a plain step's are the step's own (below).
        if (! plain && subRouting.countdown > 0)
        {
            const float theta = (1.0f - (float) subRouting.countdown / (float) subRouting.length) * halfPi;
            const float previousSend = subRouting.previous == 0 ? step.subSend : 0.0f;
            const float c = std::cos (theta), s = std::sin (theta);
            postShare[k] = (1.0f - previousSend) * c + (1.0f - step.subSend) * s;
            preShare[k] = previousSend * c + step.subSend * s;
            --subRouting.countdown;
        }
        else
        {
            preShare[k] = step.subSend;
            postShare[k] = 1.0f - step.subSend;
        }
    }

    // Without a routing crossfade both samples take the step's shares, worked out once.
    float stepPreShare = 0.0f, stepPostShare = 0.0f;

    if constexpr (plain)
    {
        stepPreShare = step.subSend;
        stepPostShare = 1.0f - step.subSend;
    }

    const auto preShareOf = [&] (int k) { return plain ? stepPreShare : preShare[k]; };
    const auto postShareOf = [&] (int k) { return plain ? stepPostShare : postShare[k]; };

    // At feedback amount 0 the fed-back term is a zero: adding it would only change a
    // zero's sign, but it would tie each sample's chain input to the previous sample's
    // output, a chain the processor must then wait on at every sample.
    const bool feedbackFlows = ! plain && sides[0].feedback.amount != 0.0f;

    for (int k = 0; k < 2; ++k)
    {
        float y[2];
        // The main chain changes only where a blend ends, after a sample's chains.
        const auto mainIndex = (size_t) mainChain, spareIndex = (size_t) (1 - mainChain);
        const bool blending = ! plain && drivePosition.countdown > 0;
        float oldWeight = 1.0f, newWeight = 0.0f;

        if (blending)
        {
            const float theta = (1.0f - (float) drivePosition.countdown / (float) drivePosition.length) * halfPi;
            oldWeight = std::cos (theta);
            newWeight = std::sin (theta);
        }

        // One side's chain. Written out for each side: a loop over the two sides cost
        // more in its counting than its calls.
        const auto chainOf = [&] (int ch) __attribute__ ((always_inline))
        {
            // 7. Chain input
            float x = preShareOf (k) * sub[k][ch] + mix[k][ch];

            if (feedbackFlows && ! step.feedbackPostFilter)
                x += sides[(size_t) ch].feedback.fedBack();

            // 8. Drive and filter, in either order; a position change blends the old
            // order (main chain) into the new one (spare chain). The two sides' chains
            // are independent, and the processor overlaps them well as they stand:
            // packed into the lanes of one vector they measured slower.
            auto& chains = sides[(size_t) ch].chains;

            if (blending)
            {
                const float yOld = runChain (chains[mainIndex], drivePosition.previous, x);
                const float yNew = runChain (chains[spareIndex], drivePosition.current, x);
                y[ch] = oldWeight * yOld + newWeight * yNew;
            }
            else
            {
                y[ch] = runChain (chains[mainIndex], drivePosition.current, x);
            }
        };

        chainOf (0);

        if constexpr (sideCount == 2)
            chainOf (1);

        if (blending && --drivePosition.countdown == 0)
        {
            // The chain that ran with the new order carries on as the main chain.
            mainChain = 1 - mainChain;
            clearSpareChain();
            drivePosition.previous = drivePosition.current;
        }

        for (int ch = 0; ch < sideCount; ++ch)
        {
            // 9. Post-filter feedback and the tone low-pass
            auto& loop = sides[(size_t) ch].feedback;

            if (feedbackFlows && step.feedbackPostFilter)
                y[ch] += loop.fedBack();

            loop.capture (y[ch]);

            // 10. Three-band drive (which passes its input through while it is off)
            if (! plain && bandsOn)
                y[ch] = sides[(size_t) ch].multiband.process (y[ch]);
        }

        // 11. Voice output
        outLeft[k] = postShareOf (k) * sub[k][0] + y[0];
        // Alike sides keep the left side's samples only (see controlStep).
        if constexpr (! sidesAlike)
            outRight[k] = postShareOf (k) * sub[k][1] + y[1];
    }
}

void SynthEngine::setSideSharing (bool on) noexcept
{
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
    sides[1].osc[1].setSyncPartner (rightRuns (RightSide::oscsRun) ? &sides[1].osc[0] : &sides[0].osc[0]);
}

SynthEngine::RightSide SynthEngine::partedLevelNeeded() const noexcept
{
    if (rightSide == RightSide::unshared)
        return rightSide;

    // What runs keeps running until the sides join again.
    const bool osc2 = rightRuns (RightSide::osc2Runs) || held.pitchSidesDiffer;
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
            std::copy (upLeft, upLeft + 2 * stepsInChunk, upBuffer.getWritePointer (1));
        }

        auto& left = sides[0];
        auto& right = sides[1];
        right.oscDcBlocker = left.oscDcBlocker;
        right.chains = left.chains;
        right.feedback = left.feedback;
        right.multiband = left.multiband;
    }

    if (starts (RightSide::osc2Runs))
    {
        sides[1].osc[1] = sides[0].osc[1];
        sides[1].osc[1].setFrequency (held.osc2Right);
    }

    if (starts (RightSide::oscsRun))
        sides[1].osc[0] = sides[0].osc[0];

    if (starts (RightSide::unshared))
        sides[1].sub = sides[0].sub;

    linkSyncPartners();
}

float SynthEngine::runChain (DriveFilterChain& chain, int position, float x) noexcept
{
    auto& shaper = chain.shaper;
    auto& filter = chain.filter;
    const auto drive = [&] (float v)
    {
        // A bypassed shaper at unity wet gain gives v + mix (v - v): v itself, up to a
        // zero's sign. Taken as it is, it keeps the call and three dependent operations
        // off the path from each sample's input to the filter.
        if (shaper.passesThrough() && step.wetGain == 1.0f)
        {
            shaper.previousInput = v;
            return v;
        }

        // The blend's values are read after the call, so that they need not be kept
        // across it.
        const float shaped = shaper.process (v);
        return v + step.driveMix * (step.wetGain * shaped - v);
    };
    const auto filt = [&] (float v)
    {
        // The amount is read after the call, so that it need not be kept across it.
        const float filtered = filter.process (v);
        return v + step.filterAmount * (filtered - v);
    };
    return position == 1 ? drive (filt (x)) : filt (drive (x));
}

void SynthEngine::clearSpareChain() noexcept
{
    for (auto& side : sides)
    {
        auto& spare = side.chains[(size_t) (1 - mainChain)];
        spare.filter.reset();
        spare.shaper.reset();
        spare.shaper.previousMode = spare.shaper.mode;
    }
}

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

    sides[1].modFx.phaseOffset = juce::MathConstants<float>::halfPi;
    monoLow.reset();

    for (auto& s : linear)
        if (! std::isfinite (s.getCurrentValue()) || ! std::isfinite (s.getTargetValue()))
            s.setCurrentAndTargetValue (0.0f);

    for (auto& s : frequency)
        if (! std::isfinite (s.getCurrentValue()) || ! std::isfinite (s.getTargetValue()))
            s.setCurrentAndTargetValue (1000.0f);

    if (! std::isfinite (glideNote))
        glideNote = targetNote;

    lfoRateOffset = lfoDepthOffset = osc2PhaseOffsetMod = 0.0f;

    if (rightSide != RightSide::unshared)
        setRightSide (RightSide::joined);

    rejoinAtNextStep = false;
    fullSteps = true;
}

} // namespace brennix::engine
