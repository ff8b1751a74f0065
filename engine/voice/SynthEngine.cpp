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

// The destinations whose settings updateModulatedSettings makes, group by group. A step
// in which none of them moved leaves the call out.
namespace settingsGroup
{
using namespace modulation;
constexpr std::uint64_t oscShape = bit (destOsc1Dcw) | bit (destOsc2Dcw) | bit (destPdMorph) | bit (destSubDcw) | bit (destOsc1Pw) | bit (destOsc2Pw);
constexpr std::uint64_t levels = bit (destOsc1Level) | bit (destOsc2Level) | bit (destSubLevel);
constexpr std::uint64_t bands = bit (destMbdLow) | bit (destMbdMid) | bit (destMbdHigh);
constexpr std::uint64_t modFx = bit (destModFxRate) | bit (destModFxDepth);
constexpr std::uint64_t all = oscShape | levels | bit (destDrive) | bands | modFx | bit (destEqNotchHz) | bit (destOutput)
                              | bit (destLfo1Rate) | bit (destLfo1Depth) | bit (destNoiseLevel) | bit (destFeedback);
} // namespace settingsGroup
} // namespace

//==============================================================================
SynthEngine::SynthEngine (juce::AudioProcessorValueTreeState& p)
    : parameters (p),
      oversampler (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false)
{
    for (auto* env : { &ampEnvelope, &filterEnvelope, &dcw1Envelope, &dcw2Envelope })
        env->setSampleRate (sampleRate);

    linkSyncPartners();

    for (auto& o : oscillators)
        o.prepare (2.0 * sampleRate);

    for (auto& sub : subs)
        sub.prepare (2.0 * sampleRate);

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

    for (auto& o : oscillators)
        o.prepare (R);

    for (auto& sub : subs)
        sub.prepare (R);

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

    for (auto& chain : chains)
    {
        for (auto& shaper : chain.shapers)
            shaper.prepare (R);

        for (auto& filter : chain.filters)
            filter.prepare (R);
    }

    for (auto& loop : feedback)
        loop.prepare (r);

    for (auto& band : multiband)
        band.prepare (R);

    for (auto& fx : modFx)
        fx.prepare (r);

    modFx[0].phaseOffset = 0.0f;
    modFx[1].phaseOffset = juce::MathConstants<float>::halfPi;

    for (auto& eq : postEq)
        eq.prepare (r);

    for (auto& hp : oscDcBlockers)
        hp.prepare (R, 15.0f);

    for (auto& hp : outputDcBlockers)
        hp.prepare (r, 10.0f);

    monoLow.prepare (r);
    lastMonoLowFreq = std::numeric_limits<float>::quiet_NaN();

    for (auto* env : { &ampEnvelope, &filterEnvelope, &dcw1Envelope, &dcw2Envelope })
        env->setSampleRate (r > 0.0 ? r : 44100.0);

    noise[0].prepare (r, 0xa1b2c3d4u);
    noise[1].prepare (r, 0xd4c3b2a1u);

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
    downsamplerSidesAlike = true;

    sidesShared = sideSharing;
    sidesMayRejoin = false;
    osc1RightRuns = osc2RightRuns = ! sideSharing;
    linkSyncPartners();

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
           { &dcw1Envelope, &oscillators[0].getDcwEnvelope(), &oscillators[1].getDcwEnvelope() });
    apply (readQuad (p_osc2DcwAttack, p_osc2DcwDecay, p_osc2DcwSustain, p_osc2DcwRelease), dcw2Cache,
           { &dcw2Envelope, &oscillators[2].getDcwEnvelope(), &oscillators[3].getDcwEnvelope() });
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

    oscillators[0].resetPhase (0.0f);
    oscillators[1].resetPhase (0.0f);
    oscillators[2].resetPhase (o);
    oscillators[3].resetPhase (o);

    for (auto& sub : subs)
        sub.resetPhase();

    lfo.retrigger();
}

//==============================================================================
void SynthEngine::applyWaves() noexcept
{
    const int wave1 = juce::jlimit (0, 9, toIndex (raw (p_osc1Wave, 0.0f)));
    const int wave2 = raw (p_reeseLock, 0.0f) > 0.5f ? wave1 : juce::jlimit (0, 9, toIndex (raw (p_osc2Wave, 0.0f)));
    oscillators[0].setWave (wave1);
    oscillators[1].setWave (wave1);
    oscillators[2].setWave (wave2);
    oscillators[3].setWave (wave2);

    const int colour = toIndex (raw (p_noiseColour, 0.0f));

    for (size_t side = 0; side < 2; ++side)
    {
        subs[side].setMode (toIndex (raw (p_subMode, 0.0f)));
        subs[side].setWave (juce::jlimit (0, 9, toIndex (raw (p_subWave, 0.0f))));
        noise[side].setColour (colour);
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

    for (auto& chain : chains)
    {
        for (auto& shaper : chain.shapers)
            shaper.setMode (driveMode);

        for (auto& filter : chain.filters)
            filter.setModel (filterModel);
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
    oscillators[0].setSyncEnabled (sync1);
    oscillators[1].setSyncEnabled (sync1);
    oscillators[2].setSyncEnabled (sync2);
    oscillators[3].setSyncEnabled (sync2);

    sync1On = sync1;
    sync2On = sync2;

    if (! sidesShared)
        updateRightOscillators();

    const int driveMode = toIndex (raw (p_driveMode, 0.0f));
    const int filterModel = toIndex (raw (p_filterModel, 0.0f));

    for (auto& chain : chains)
    {
        for (auto& shaper : chain.shapers)
            shaper.snapMode (driveMode);

        for (auto& filter : chain.filters)
            filter.snapModel (filterModel);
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
        sidesMayRejoin = true;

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

        for (auto& o : oscillators)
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

    for (auto& o : oscillators)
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

    for (auto& band : multiband)
        band.enabled = bandsOn;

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
    partedInChunk = false;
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
        subs[0].nextSamplePair (sub[0][0], sub[1][0]);

        if (! sidesShared && ! sideSharing)
            subs[1].nextSamplePair (sub[0][1], sub[1][1]);

        // So do the oscillators, which read nothing of the step either. [osc][sample][side]
        float o[2][2][2];
        runOscillators (o);

        // The step's branches on what it need not do are taken once, here. The amount
        // is tested by its bits, one compare with memory: a negative zero, if one ever
        // came, would take the general step, which adds no feedback at amount 0 either.
        std::uint32_t feedbackBits;
        std::memcpy (&feedbackBits, &feedback[0].amount, sizeof feedbackBits);
        const bool plain = plainChunk && feedbackBits == 0;

        if (sidesShared)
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

    // A chunk the sides ran alike throughout is brought down once. The only way into
    // running alike is a note from silence, at a chunk's first step; the right side's
    // down-sampling state follows the left's from then on, as the voice's does.
    if (sidesShared && ! partedInChunk)
    {
        if (! downsamplerSidesAlike)
        {
            downsampler.copyState (0, 1);
            downsamplerSidesAlike = true;
        }

        downsampler.process (0, upLeft, left, numSamples);
        downsampler.copyState (0, 1);
        std::copy (left, left + numSamples, right);
    }
    else
    {
        downsampler.processPair (upLeft, upRight, left, right, numSamples);
        downsamplerSidesAlike = false;
    }

    // Stages that are off pass their input through untouched; their settings are
    // those of the chunk's last host step.
    const bool voiceFxOn = ! modFx[0].passesThrough() || ! modFx[1].passesThrough();
    const bool eqRuns = postEq[0].enabled || postEq[1].enabled;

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
        modFx[0].processBlock (left, numSamples);
        modFx[1].processBlock (right, numSamples);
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
            left[i] = postEq[0].processSample (left[i]);
            right[i] = postEq[1].processSample (right[i]);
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
        finite = monoLow.processBlockAfterBlockersProbed (outputDcBlockers[0], outputDcBlockers[1], amplitude.data(), left,
                                                          right, nextMonoLow(), numSamples);
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] *= amplitude[(size_t) i];
            right[i] *= amplitude[(size_t) i];
        }

        OnePoleHighpass::processPair (outputDcBlockers[0], outputDcBlockers[1], left, right, numSamples);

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

    // While the sides are alike only the left side's objects are set and run.
    const size_t sides = sidesShared ? 1 : 2;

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
        oscillators[0].setFrequency (f.osc1);
        oscillators[2].setFrequency (f.osc2Left);
        subs[0].setFrequency (subHz);

        if (sides == 2)
        {
            if (osc1RightRuns)
                oscillators[1].setFrequency (f.osc1);

            if (osc2RightRuns)
                oscillators[3].setFrequency (f.osc2Right);

            if (! sideSharing)
                subs[1].setFrequency (subHz);
        }

        held.glideNote = glideNote;
        if (f.beatSpan != held.beatSpan)
        {
            held.beatSpan = f.beatSpan;
            held.beatStep = beatStepFor (f.beatSpan);
        }

        held.osc2Right = f.osc2Right;
        held.pitchSidesDiffer = f.osc2Left != f.osc2Right;

        if (! sidesShared && held.pitchSidesDiffer && ! osc2RightRuns)
            updateRightOscillators();
    }

    advanceBeatPhase();

    auto& main = chains[(size_t) mainChain];
    auto& spare = chains[(size_t) (1 - mainChain)];
    const bool blending = drivePosition.countdown > 0;

    // 8 to 10 and 12 to 19: settings that follow only the smoothers and the matrix.
    // In a step where neither moved, each would be set to what it already is. (A full
    // step has every bit set.)
    if (const auto settingsMoved = movedBits & settingsGroup::all; settingsMoved != 0)
    {
        if (full)
            updateModulatedSettings (movedBits, true);
        else
            updateMovedSettings (settingsMoved);
    }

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

            for (auto* chain : { &main, &spare })
            {
                if (sides == 2)
                    MultiModelFilter::setCutoffPair (chain->filters[0], chain->filters[1], cutoff);
                else
                    chain->filters[0].setCutoff (cutoff);

                if (! blending)
                    break;
            }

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
        const auto setFilters = [&] (DriveFilterChain& chain) __attribute__ ((always_inline))
        {
            if (cutoffMoves)
            {
                if (sides == 2)
                    MultiModelFilter::setCutoffPair (chain.filters[0], chain.filters[1], cutoff);
                else
                    chain.filters[0].setCutoff (cutoff);
            }

            if (filterShapeMoves)
            {
                // Worked out only when they are set: a slot on the cutoff moves it at
                // every step while the shape holds.
                const float resonance = clamp01 (knobs.resonance + m.offset (destResonance));
                const float phaseMix = clamp01 (knobs.phaseMix + m.offset (destPhaseMix));
                const float phaseNotch = clamp01 (knobs.phaseNotch + m.offset (destPhaseNotch));

                for (size_t side = 0; side < sides; ++side)
                {
                    auto& filter = chain.filters[side];
                    filter.setResonance (resonance);
                    filter.setPhaseMix (phaseMix);
                    filter.setPhaseNotch (phaseNotch);
                    filter.setOctaveShift (side == 0 ? -phaseStereo : phaseStereo);
                }
            }
        };

        setFilters (main);

        // The spare chain costs nothing unless a drive-position blend is running.
        if (blending)
            setFilters (spare);

        held.filterEnv = filterEnv;
        held.filterEnvWeight = filterEnvWeight;
        held.phaseStereo = phaseStereo;
        filtersBlending = blending;

        if (filterShapeMoves)
            held.settingsSidesDiffer = phaseStereo != 0.0f || step.preNoiseGain != 0.0f;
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
        NoiseGenerator::nextSamples (noise[0], noise[1], noiseDraws[0].data(), noiseDraws[1].data(), 3);
        postNoiseLeft[(size_t) i] = noiseDraws[0][0] * held.routing * held.noiseGain;
        postNoiseRight[(size_t) i] = noiseDraws[1][0] * held.routing * held.noiseGain;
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
    if (sidesShared || sidesMayRejoin)
    {
        const bool sidesDiffer = held.pitchSidesDiffer || held.settingsSidesDiffer;

        // The right side's state held from an earlier stereo note is dropped for the
        // left's; the note's output fade-in covers the change.
        if (sidesMayRejoin)
        {
            sidesMayRejoin = false;

            if (! sidesDiffer && sideSharing)
                sidesShared = true;
        }

        if (sidesShared && sidesDiffer)
        {
            // partSides sets the right osc 2's pitch if it is to run.
            partSides (i);
            main.filters[1].setOctaveShift (held.phaseStereo);

            if (blending)
                spare.filters[1].setOctaveShift (held.phaseStereo);
        }
    }
}

// Out of line like the rest of the settings: the chunk loop is at its inlining limits.
[[gnu::noinline]] void SynthEngine::updateMovedSettings (std::uint64_t settingsMoved) noexcept
{
    // Outside full steps a slot or two moved their destinations; no smoother ramps,
    // so each setting can be made on its own from its knob's target and its offset,
    // as updateModulatedSettings would make it. Nearly always one destination moved,
    // and its setting is the whole call.
    // (Both calls are jumps, so that this one saves no registers.)
    if ((settingsMoved & (settingsMoved - 1)) != 0)
        updateMovedSettingsEach (settingsMoved);
    else
        updateMovedSetting (settingsMoved);
}

void SynthEngine::updateMovedSettingsEach (std::uint64_t settingsMoved) noexcept
{
    for (auto bits = settingsMoved; bits != 0; bits &= bits - 1)
        updateMovedSetting (bits & (~bits + 1));
}

void SynthEngine::updateMovedSetting (std::uint64_t destinationBit) noexcept
{
    using namespace modulation;

    const size_t sides = sidesShared ? 1 : 2;
    const auto& m = matrix;

    // The common ones are made here, the rest there (a group's settings made again
    // from unchanged inputs come out the same).
    const auto d = (Destination) __builtin_ctzll (destinationBit);

    if (d == destOsc1Dcw)
    {
        const float total = clamp01 (next (s_osc1DcwDepth) + m.offset (destOsc1Dcw));
        oscillators[0].setDcwDepth (total);
        if (sides == 2 && osc1RightRuns)
            oscillators[1].setDcwDepth (total);
    }
    else if (d == destOsc2Dcw)
    {
        // With the lock on, osc 2 follows osc 1's depth.
        const float depth = reeseLocked ? next (s_osc1DcwDepth) : next (s_osc2DcwDepth);
        const float total = clamp01 (depth + m.offset (destOsc2Dcw));
        oscillators[2].setDcwDepth (total);
        if (sides == 2 && osc2RightRuns)
            oscillators[3].setDcwDepth (total);
    }
    else if (d == destOsc1Pw && ! reeseLocked)
    {
        const float pw1 = juce::jlimit (0.05f, 0.95f, next (s_osc1PulseWidth) + m.offset (destOsc1Pw));
        oscillators[0].setPulseWidth (pw1);
        if (sides == 2 && osc1RightRuns)
            oscillators[1].setPulseWidth (pw1);
    }
    else if (d == destPdMorph)
    {
        const float morph = clamp01 (next (s_pdMorphAmount) + m.offset (destPdMorph));
        oscillators[0].setMorph (morph);
        if (sides == 2 && osc1RightRuns)
            oscillators[1].setMorph (morph);
        oscillators[2].setMorph (morph);
        if (sides == 2 && osc2RightRuns)
            oscillators[3].setMorph (morph);
    }
    else if (d == destOutput)
    {
        held.outputGain = modulatedLevel (next (s_outputGain), m.offset (destOutput), 6.0f);
    }
    else if (d == destDrive)
    {
        updateDriveSettings (false);
    }
    else
    {
        updateModulatedSettings (destinationBit, false);
    }
}

void SynthEngine::updateDriveSettings (bool full) noexcept
{
    using namespace modulation;

    const size_t sides = sidesShared ? 1 : 2;
    auto& main = chains[(size_t) mainChain];
    auto& spare = chains[(size_t) (1 - mainChain)];
    const int mainDriveMode = main.shapers[0].mode;
    const float driveAmount = next (s_drive) * driveVelocityScale + matrix.offset (destDrive);

    if (mainDriveMode != makeupCacheMode)
    {
        makeupCacheMode = mainDriveMode;
        makeupCache.forget();
    }

    // Outside full steps no smoother ramps and only the slot's offset moved: the mix
    // and the filter amount stay as they are, and so does the wet gain without the
    // makeup.
    if (full || autoMakeup)
    {
        const float makeup = autoMakeup ? makeupCache.get (driveAmount, [mainDriveMode] (float db) { return driveMakeupGain (mainDriveMode, db); }) : 1.0f;
        step.wetGain = next (s_driveGain) * makeup;
    }

    if (full)
    {
        step.driveMix = clamp01 (next (s_driveMix));
        step.filterAmount = clamp01 (next (s_filterEnabled));
    }

    // A slot on the drive moves it at every step: the fast power (0.55 float steps).
    const float shaperGain = shaperGainCache.get (driveAmount, [] (float db) { return dbToGainFactor (juce::jlimit (0.0f, 24.0f, db)); });

    for (size_t side = 0; side < sides; ++side)
        main.shapers[side].setGain (shaperGain);

    // The spare chain's shapers too while a blend runs. A blend starts only at a
    // chunk's start, whose first step is a full one, so outside a blend the spare's
    // gain can wait for that step: a shaper keeps its last input however its gain
    // moved, so the gain it is given then leaves it as every step's would have.
    if (full || drivePosition.countdown > 0)
        for (size_t side = 0; side < sides; ++side)
            spare.shapers[side].setGain (shaperGain);
}

void SynthEngine::updateModulatedSettings (std::uint64_t movedBits, bool full) noexcept
{
    using namespace modulation;

    const size_t sides = sidesShared ? 1 : 2;
    const auto moved = [movedBits] (std::uint64_t destinations) { return (movedBits & destinations) != 0; };
    const auto& m = matrix;

    // A full step has every bit set, so each group below runs in it.

    // 8. DCW, morph, sub DCW and pulse widths, each set again only when its own inputs
    // moved. Outside full steps no smoother ramps, so reading one gives its target.
    if (moved (settingsGroup::oscShape))
    {
        const auto eachOsc1 = [this, sides] (auto&& set)
        {
            set (oscillators[0]);
            if (sides == 2 && osc1RightRuns)
                set (oscillators[1]);
        };

        const auto eachOsc2 = [this, sides] (auto&& set)
        {
            set (oscillators[2]);
            if (sides == 2 && osc2RightRuns)
                set (oscillators[3]);
        };

        const bool dcw1Moves = moved (bit (destOsc1Dcw));
        const bool dcw2Moves = moved (bit (destOsc2Dcw));

        if (dcw1Moves || dcw2Moves)
        {
            const float dcw1Depth = next (s_osc1DcwDepth);
            // With the lock on, osc 2 follows osc 1 and its own smoothers pause.
            const float dcw2Depth = reeseLocked ? dcw1Depth : next (s_osc2DcwDepth);

            if (dcw1Moves)
            {
                const float dcw1Total = clamp01 (dcw1Depth + m.offset (destOsc1Dcw));
                eachOsc1 ([dcw1Total] (PdOscillator& osc) { osc.setDcwDepth (dcw1Total); });
            }

            if (dcw2Moves)
            {
                const float dcw2Total = clamp01 (dcw2Depth + m.offset (destOsc2Dcw));
                eachOsc2 ([dcw2Total] (PdOscillator& osc) { osc.setDcwDepth (dcw2Total); });
            }
        }

        if (moved (bit (destPdMorph)))
        {
            const float morph = clamp01 (next (s_pdMorphAmount) + m.offset (destPdMorph));
            const auto setMorph = [morph] (PdOscillator& osc) { osc.setMorph (morph); };
            eachOsc1 (setMorph);
            eachOsc2 (setMorph);
        }

        if (moved (bit (destSubDcw)))
        {
            const float subDcw = clamp01 (next (s_subDcwDepth) + m.offset (destSubDcw));
            subs[0].setDcw (subDcw);

            if (sides == 2 && ! sideSharing)
                subs[1].setDcw (subDcw);
        }

        // With the lock on, osc 2's pulse width is osc 1's, its offset included.
        const bool pw1Moves = moved (bit (destOsc1Pw));
        const bool pw2Moves = moved (bit (destOsc2Pw)) || (reeseLocked && pw1Moves);

        if (pw1Moves || pw2Moves)
        {
            const float pw1 = juce::jlimit (0.05f, 0.95f, next (s_osc1PulseWidth) + m.offset (destOsc1Pw));

            if (pw1Moves)
                eachOsc1 ([pw1] (PdOscillator& osc) { osc.setPulseWidth (pw1); });

            if (pw2Moves)
            {
                const float pw2 = juce::jlimit (0.05f, 0.95f, (reeseLocked ? pw1 : next (s_osc2PulseWidth)) + m.offset (destOsc2Pw));
                eachOsc2 ([pw2] (PdOscillator& osc) { osc.setPulseWidth (pw2); });
            }
        }
    }

    // Most steps that get here moved one oscillator's shape and nothing further down.
    if (! moved (settingsGroup::all & ~settingsGroup::oscShape))
        return;

    // 9. Levels
    if (moved (settingsGroup::levels))
    {
        step.osc1Gain = modulatedLevel (next (s_osc1Level), m.offset (destOsc1Level), 6.0f);
        step.osc2Gain = modulatedLevel (next (s_osc2Level), m.offset (destOsc2Level), 6.0f);
        step.subGain = modulatedLevel (next (s_subLevel), m.offset (destSubLevel), 0.0f);
    }

    // 10. Drive
    const int mainDriveMode = chains[(size_t) mainChain].shapers[0].mode;

    if (moved (bit (destDrive)))
        updateDriveSettings (full);

    // 12. Three-band drive; while it is off its settings wait for it to come on.
    if (moved (settingsGroup::bands))
    {
        if (bandsOn)
        {
            const float bandMix = clamp01 (next (s_mbdMix));
            const float lowCross = juce::jlimit (60.0f, 600.0f, next (f_mbdLowCross));
            const float highCross = juce::jlimit (800.0f, 8000.0f, next (f_mbdHighCross));
            const auto bandGain = [] (float db) { return dbToGainFactor (juce::jlimit (0.0f, 24.0f, db)); };
            const float lowGain = bandGainCache[0].get (next (s_mbdLowAmount) + m.offset (destMbdLow), bandGain);
            const float midGain = bandGainCache[1].get (next (s_mbdMidAmount) + m.offset (destMbdMid), bandGain);
            const float highGain = bandGainCache[2].get (next (s_mbdHighAmount) + m.offset (destMbdHigh), bandGain);
            const int lowMode = bandShaperMode (bandModes[0], mainDriveMode);
            const int midMode = bandShaperMode (bandModes[1], mainDriveMode);
            const int highMode = bandShaperMode (bandModes[2], mainDriveMode);

            for (size_t side = 0; side < sides; ++side)
            {
                auto& band = multiband[side];
                band.mix = bandMix;
                band.setCrossovers (lowCross, highCross);
                band.setBandGains (lowGain, midGain, highGain);
                band.setBandModes (lowMode, midMode, highMode);
            }
        }
        else
        {
            for (auto s : { s_mbdMix, s_mbdLowAmount, s_mbdMidAmount, s_mbdHighAmount })
                next (s);

            next (f_mbdLowCross);
            next (f_mbdHighCross);
        }
    }

    // 13. Engine modulation effects
    if (moved (settingsGroup::modFx))
    {
        const float fxRate = juce::jlimit (0.05f, 8.0f, next (s_modFxRate) + m.offset (destModFxRate));
        const float fxDepth = clamp01 (next (s_modFxDepth) + m.offset (destModFxDepth));
        const float fxFeedback = juce::jlimit (0.0f, 0.95f, next (s_modFxFeedback));
        const float fxMix = clamp01 (next (s_modFxMix));

        for (auto& fx : modFx)
        {
            fx.enabled = modFxOn;
            fx.mode = modFxModeIndex;
            fx.rate = fxRate;
            fx.depth = fxDepth;
            fx.feedback = fxFeedback;
            fx.mix = fxMix;
        }
    }

    // 14. Post equaliser; while it is off its settings wait for it to come on.
    if (moved (bit (destEqNotchHz)))
    {
        const float tilt = juce::jlimit (-12.0f, 12.0f, next (s_postEqTilt));
        float notchHz = next (f_postEqNotchHz);
        const float notchDepth = clamp01 (next (s_postEqNotchDepth));

        for (auto& eq : postEq)
            eq.enabled = eqOn;

        if (eqOn)
        {
            const float notchOffset = m.offset (destEqNotchHz);

            if (notchOffset != 0.0f)
                notchHz *= notchRatioCache.get (notchOffset, ratioOfSemitones);

            notchHz = juce::jlimit (50.0f, 12000.0f, notchHz);

            for (auto& eq : postEq)
            {
                eq.setTilt (tilt);
                eq.setNotchFrequency (notchHz);
                eq.setNotchDepth (notchDepth);
            }
        }
    }

    // 15. Output level
    if (moved (bit (destOutput)))
        held.outputGain = modulatedLevel (next (s_outputGain), m.offset (destOutput), 6.0f);

    // 16. Carried to the next step
    if (moved (bit (destLfo1Rate)))
    {
        lfoRateOffset = m.offset (destLfo1Rate);
        lfoRateOffsetMoved = true;
    }

    if (moved (bit (destLfo1Depth)))
        lfoDepthOffset = m.offset (destLfo1Depth);

    // 17. Noise; silent noise skips its generators.
    if (moved (bit (destNoiseLevel)))
    {
        held.routing = clamp01 (next (s_noiseRouting));
        held.noiseGain = modulatedLevel (next (s_noiseLevel), m.offset (destNoiseLevel), 0.0f);
        step.noiseRunning = held.noiseGain != 0.0f;
        step.preNoiseGain = (1.0f - held.routing) * held.noiseGain;
        held.settingsSidesDiffer = held.phaseStereo != 0.0f || step.preNoiseGain != 0.0f;
    }

    // 18. Sub send
    if (full)
    {
        const float send = clamp01 (next (s_subDriveSend));
        step.subSend = subRouting.current == 1 ? 0.0f : send;
    }

    // 19. Feedback
    if (moved (bit (destFeedback)))
    {
        const float feedbackAmount = clamp01 (next (s_feedbackAmount) + m.offset (destFeedback));
        const float tone = next (s_feedbackTone);

        for (size_t side = 0; side < sides; ++side)
        {
            feedback[side].setAmount (feedbackAmount);
            feedback[side].setTone (tone);
        }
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
    const bool sidesAlike = sidesShared;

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

        if (sidesAlike || (! osc1RightRuns && ! osc2RightRuns))
        {
            PdOscillator::nextSamplePairs (oscillators[0], o1[0][0], o1[1][0], oscillators[2], o2[0][0], o2[1][0]);

            if (! sidesAlike)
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
                auto& left = oscillators[(size_t) (2 * n)];

                if (n == 0 ? osc1RightRuns : osc2RightRuns)
                {
                    PdOscillator::nextSamplePairs (left, o[n][0][0], o[n][1][0], oscillators[(size_t) (2 * n + 1)], o[n][0][1], o[n][1][1]);
                }
                else
                {
                    left.nextSamplePair (o[n][0][0], o[n][1][0]);
                    copyLeftToRight (o[n]);
                }
            }
        }
    }
    else if (sidesAlike || ! (osc1RightRuns || osc2RightRuns))
    {
        // Osc 1 and osc 2 read only each other's wraps; the call runs them in the
        // order osc 1, osc 2, osc 1, osc 2, as the loop below does.
        PdOscillator::nextSyncedSamplePairs (oscillators[0], o1[0][0], o1[1][0], oscillators[2], o2[0][0], o2[1][0]);

        if (! sidesAlike)
        {
            copyLeftToRight (o1);
            copyLeftToRight (o2);
        }
    }
    else if (osc1RightRuns && osc2RightRuns)
    {
        // Each side's pair reads only its own side's wraps.
        PdOscillator::nextSyncedSamplePairs (oscillators[0], o1[0][0], o1[1][0], oscillators[2], o2[0][0], o2[1][0]);
        PdOscillator::nextSyncedSamplePairs (oscillators[1], o1[0][1], o1[1][1], oscillators[3], o2[0][1], o2[1][1]);
    }
    else
    {
        for (int k = 0; k < 2; ++k)
        {
            o1[k][0] = oscillators[0].nextSample();
            o2[k][0] = oscillators[2].nextSample();

            if (! sidesAlike)
            {
                // In this order, as the sync reads the partner's latest wrap.
                o1[k][1] = osc1RightRuns ? oscillators[1].nextSample() : o1[k][0];
                o2[k][1] = osc2RightRuns ? oscillators[3].nextSample() : o2[k][0];
            }
        }
    }
}

template <bool sidesAlike, bool plain>
void SynthEngine::voiceStep (float (&sub)[2][2], const float (&o)[2][2][2], float* outLeft, float* outRight) noexcept
{
    constexpr int sides = sidesAlike ? 1 : 2;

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
            sub[k][1] = sideSharing ? sub[k][0] : sub[k][1] * step.subGain;

        // 3. Mix

        for (int ch = 0; ch < sides; ++ch)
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
            mix[k][0] += noiseDraws[0][(size_t) (1 + k)] * step.preNoiseGain;
            mix[k][1] += noiseDraws[1][(size_t) (1 + k)] * step.preNoiseGain;
        }

        // 5. DC blocking
        for (int ch = 0; ch < sides; ++ch)
            mix[k][ch] = oscDcBlockers[(size_t) ch].process (mix[k][ch]);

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
    const bool feedbackFlows = ! plain && feedback[0].amount != 0.0f;

    // The main chain changes only where a blend ends, after a sample's chains.
    DriveFilterChain* mainOfStep = &chains[(size_t) mainChain];

    for (int k = 0; k < 2; ++k)
    {
        float y[2];
        auto& main = *mainOfStep;
        auto& spare = chains[(size_t) (1 - mainChain)];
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
                x += feedback[(size_t) ch].fedBack();

            // 8. Drive and filter, in either order; a position change blends the old
            // order (main chain) into the new one (spare chain). The two sides' chains
            // are independent, and the processor overlaps them well as they stand:
            // packed into the lanes of one vector they measured slower.
            if (blending)
            {
                const float yOld = runChain (main, ch, drivePosition.previous, x);
                const float yNew = runChain (spare, ch, drivePosition.current, x);
                y[ch] = oldWeight * yOld + newWeight * yNew;
            }
            else
            {
                y[ch] = runChain (main, ch, drivePosition.current, x);
            }
        };

        chainOf (0);

        if constexpr (sides == 2)
            chainOf (1);

        if (blending && --drivePosition.countdown == 0)
        {
            // The chain that ran with the new order carries on as the main chain.
            mainChain = 1 - mainChain;
            mainOfStep = &chains[(size_t) mainChain];
            clearSpareChain();
            drivePosition.previous = drivePosition.current;
        }

        for (int ch = 0; ch < sides; ++ch)
        {
            // 9. Post-filter feedback and the tone low-pass
            auto& loop = feedback[(size_t) ch];

            if (feedbackFlows && step.feedbackPostFilter)
                y[ch] += loop.fedBack();

            loop.capture (y[ch]);

            // 10. Three-band drive (which passes its input through while it is off)
            if (! plain && bandsOn)
                y[ch] = multiband[(size_t) ch].process (y[ch]);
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
    sideSharing = on;

    if (! on && sidesShared)
        partSides();
}

void SynthEngine::linkSyncPartners() noexcept
{
    // Each side's osc 1 and osc 2 sync to each other; the right osc 2 reads the left
    // osc 1 while that one stands in for the right one. The right osc 1 runs only
    // while the right osc 2 does.
    oscillators[0].setSyncPartner (&oscillators[2]);
    oscillators[1].setSyncPartner (&oscillators[3]);
    oscillators[2].setSyncPartner (&oscillators[0]);
    oscillators[3].setSyncPartner (osc1RightRuns ? &oscillators[1] : &oscillators[0]);
}

void SynthEngine::updateRightOscillators() noexcept
{
    bool need2 = osc2RightRuns || held.pitchSidesDiffer || ! sideSharing;
    const bool need1 = osc1RightRuns || (sync1On && need2) || ! sideSharing;
    need2 = need2 || (sync2On && need1);

    // A right oscillator that starts to run carries on from the left one's state,
    // which is the state it would have reached itself.
    if (need2 && ! osc2RightRuns)
    {
        oscillators[3] = oscillators[2];
        oscillators[3].setFrequency (held.osc2Right);
        osc2RightRuns = true;
    }

    if (need1 && ! osc1RightRuns)
    {
        oscillators[1] = oscillators[0];
        osc1RightRuns = true;
    }

    linkSyncPartners();
}

void SynthEngine::partSides (int stepsInChunk) noexcept
{
    // While alike, the steps kept only the left side's 2x samples; the right side's so
    // far in the chunk are the same.
    if (stepsInChunk > 0)
    {
        const auto* upLeft = upBuffer.getReadPointer (0);
        std::copy (upLeft, upLeft + 2 * stepsInChunk, upBuffer.getWritePointer (1));
    }

    // The right side has not run while the sides were alike; it carries on from the
    // left side's state, which is the state it would have reached itself.
    oscillators[1] = oscillators[0];
    oscillators[3] = oscillators[2];
    osc1RightRuns = osc2RightRuns = false;
    updateRightOscillators();
    subs[1] = subs[0];
    oscDcBlockers[1] = oscDcBlockers[0];

    for (auto& chain : chains)
    {
        chain.shapers[1] = chain.shapers[0];
        chain.filters[1] = chain.filters[0];
    }

    feedback[1] = feedback[0];
    multiband[1] = multiband[0];
    sidesShared = false;
    partedInChunk = true;
}

float SynthEngine::runChain (DriveFilterChain& chain, int side, int position, float x) noexcept
{
    auto& shaper = chain.shapers[(size_t) side];
    auto& filter = chain.filters[(size_t) side];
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
    auto& spare = chains[(size_t) (1 - mainChain)];

    for (auto& filter : spare.filters)
        filter.reset();

    for (auto& shaper : spare.shapers)
    {
        shaper.reset();
        shaper.previousMode = shaper.mode;
    }
}

void SynthEngine::clearVoiceState() noexcept
{
    downsampler.reset();
    downsamplerSidesAlike = true;

    for (auto& chain : chains)
    {
        for (auto& filter : chain.filters)
            filter.reset();

        for (auto& shaper : chain.shapers)
            shaper.reset();
    }

    drivePosition.countdown = 0;
    drivePosition.previous = drivePosition.current;

    for (auto& loop : feedback)
        loop.reset();

    for (auto& band : multiband)
        band.reset();

    // At an unchanged rate the rings keep their size, so this allocates nothing.
    for (auto& fx : modFx)
        fx.prepare (sampleRate);

    modFx[1].phaseOffset = juce::MathConstants<float>::halfPi;

    for (auto& eq : postEq)
        eq.reset();

    for (auto* hp : { &oscDcBlockers[0], &oscDcBlockers[1], &outputDcBlockers[0], &outputDcBlockers[1] })
        hp->reset();

    monoLow.reset();

    // Their prepare clears phases and held samples without touching the DCW envelopes.
    for (auto& o : oscillators)
        o.prepare (2.0 * sampleRate);

    for (auto& sub : subs)
        sub.prepare (2.0 * sampleRate);

    for (auto& s : linear)
        if (! std::isfinite (s.getCurrentValue()) || ! std::isfinite (s.getTargetValue()))
            s.setCurrentAndTargetValue (0.0f);

    for (auto& s : frequency)
        if (! std::isfinite (s.getCurrentValue()) || ! std::isfinite (s.getTargetValue()))
            s.setCurrentAndTargetValue (1000.0f);

    if (! std::isfinite (glideNote))
        glideNote = targetNote;

    lfoRateOffset = lfoDepthOffset = osc2PhaseOffsetMod = 0.0f;
    sidesShared = sideSharing;
    osc1RightRuns = osc2RightRuns = ! sideSharing;
    linkSyncPartners();
    sidesMayRejoin = false;
    fullSteps = true;
}

} // namespace brennix::engine
