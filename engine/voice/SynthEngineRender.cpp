#include "engine/voice/SynthEngine.h"
#include "engine/voice/SynthEngineHelpers.h"

#include "engine/math/FloatBits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The sample loop: each host step's control step (envelopes, LFO, matrix, pitch,
// filter and the moved settings), then the voice's two samples at twice the host rate,
// then the chunk's way down to the host rate and its output stages. The control step,
// the voice step and the chain are inlined into the loop, so they live in this file.
namespace brennix::engine
{

using namespace voicehelpers;

namespace
{
constexpr float halfPi = juce::MathConstants<float>::halfPi;

// The pitch bend and pitch slots' factor, out of line: a vibrato slot asks for it at
// every step. A bend within a sixteenth of an octave (three quarters of a semitone:
// any vibrato) takes the short power (within 0.5 float steps plus 1e-11, where
// ratioOfSemitones' kernel is within 0.55), a larger one ratioOfSemitones.
[[gnu::noinline]] float bendRatio (float semitones) noexcept
{
    const float octaves = semitones / 12.0f;
    return std::abs (octaves) <= 0.0625f ? fastExp2WithinSixteenth (octaves) : ratioOfSemitones (semitones);
}

// The cutoff's ratio, out of line: it has two call sites in the control step.
[[gnu::noinline]] float cutoffRatioOf (float semitones) noexcept
{
    return ratioOfSemitones (semitones);
}

// The played note's ratio to A 440 while it glides, out of line as well.
[[gnu::noinline]] float noteRatioOf (float note) noexcept
{
    return ratioOfSemitones (note - 69.0f);
}
} // namespace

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

    startChunk();

    auto* upLeft = upBuffer.getWritePointer (0);
    auto* upRight = upBuffer.getWritePointer (1);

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
        // is tested by its bits: a negative zero, if one ever came, would take the
        // general step, which adds no feedback at amount 0 either.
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

    finishChunk (buffer, startSample, numSamples);
}

// The chunk's block-rate updates: the smoothers' targets, the matrix's slots, the
// envelopes, the note, the modes read once per chunk and the note's own sources.
void SynthEngine::startChunk()
{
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
    setLfoRateAtChunkStart();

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
}

// The chunk's way down to the host rate, its post-routed noise and the voice's
// modulation effect, into workBuffer.
void SynthEngine::bringDownChunk (int numSamples)
{
    // Read by the next note-on: the last step's offset (the matrix moves only in steps).
    osc2PhaseOffsetMod = matrix.offset (modulation::destOsc2Phase);

    const auto* upLeft = upBuffer.getReadPointer (0);
    const auto* upRight = upBuffer.getReadPointer (1);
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
}

// The chunk's output stages (fade-in, post EQ, gains, DC blockers, mono-low split, the
// finite test), added into buffer.
void SynthEngine::finishChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    bringDownChunk (numSamples);

    auto* left = workBuffer.getWritePointer (0);
    auto* right = workBuffer.getWritePointer (1);
    // A stage that is off passes its input through untouched.
    const bool eqRuns = sides[0].postEq.enabled || sides[1].postEq.enabled;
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

        if (monoLowCutoff.moved (monoLowFreq))
            monoLow.setCutoff (monoLowFreq);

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

// The control step: one call per stage, in the order the voice hears them. A step is
// full while a smoother ramps (and at a chunk's first step, when block-rate values may
// have changed). Otherwise each stage's settings are made again only when one of their
// inputs moved: set again, they would be the same.
void SynthEngine::controlStep (int i) noexcept
{
    const bool full = fullSteps;

    stepGlide();

    if (full)
        readStepKnobs();

    const StepEnvelopes env { filterEnvelope.getNextSample(), ampEnvelope.getNextSample(), dcw1Envelope.getNextSample(),
                              dcw2Envelope.getNextSample() };
    const float lfoValue = stepLfo (full);
    const auto matrixMoved = stepMatrix (i, env, lfoValue);
    // A full step has every bit set.
    const auto movedBits = full ? ~(std::uint64_t) 0 : matrixMoved;

    stepPitch (movedBits, full);
    advanceBeatPhase();

    const StepChains chains { (size_t) mainChain, (size_t) (1 - mainChain), drivePosition.countdown > 0 };

    // Settings that follow only the smoothers and the matrix: in a step where neither
    // moved, each would be set to what it already is.
    if ((movedBits & settingDestinations) != 0)
        updateSettings (movedBits, full);

    stepFilter (movedBits, full, env.filter, chains);
    stepAmplitude (i, env.amp);
    stepNoise (i);

    // Only a full step counts the ramp down: the steps after the ramp's last are not
    // full until the next chunk's start sets the count afresh. (A chunk's first step
    // with no ramp takes the count below zero, which counts as none.)
    if (full)
        fullSteps = --smoothingStepsLeft > 0;

    stepSideParting (i, chains);
}

void SynthEngine::stepGlide() noexcept
{
    // At the target the step would add a zero.
    if (glideNote != targetNote)
        glideNote += (targetNote - glideNote) * glideCoefficient;
}

void SynthEngine::readStepKnobs() noexcept
{
    // The smoothers read at every step. Outside full steps none of them ramps, so each
    // would give its target, which is the value it gave last. The wheel and pressure
    // sources move only here. A chunk whose matrix runs runs it at its first step,
    // which is a full one, so the matrix reads them as written here.
    sources[modulation::sourceModWheel] = next (s_modWheel);
    sources[modulation::sourceAftertouch] = next (s_pressure);
    held.lfoRate = next (s_lfo1Rate);
    held.lfoPhase = next (s_lfo1Phase);
    held.lfoDepth = next (s_lfo1Depth);
}

float SynthEngine::stepLfo (bool full) noexcept
{
    const float lfoRate = held.lfoRate;
    const float lfoPhase = held.lfoPhase;
    // The rate's inputs move only in a full step or with the matrix's rate offset. (A
    // chunk's first step is a full one, so the rate is current after it.)
    if (full || lfoRateOffsetMoved)
    {
        // Wider than the knob's row on purpose: a slot takes the free rate from nearly
        // still to audio rate, past where the knob stops.
        const float lfoRateInput = juce::jlimit (0.001f, 200.0f, lfoRate + lfoRateOffset);

        // Each input is taken as the new one before any is tested.
        const bool knobMoved = lastLfoKnobRate.moved (lfoRate), phaseMoved = lastLfoPhase.moved (lfoPhase);
        const bool rateMoved = lastLfoRate.moved (lfoRateInput);

        // A modulated rate moves at every step while the knob and the phase hold (the
        // shape and the sync settings are read at a chunk's first step): then only the
        // free rate and the increment follow it.
        if (knobMoved || phaseMoved)
        {
            updateLfoRate (lfoRateInput, lfoRate, lfoPhase);
        }
        else if (rateMoved)
        {
            lfo.setFreeRate (lfoRateInput);
            lfo.updateIncrement();
        }

        lfoRateOffsetMoved = false;
    }

    // An LFO that no slot reads still moves on (its phase and held value carry over).
    return matrix.readsSource (modulation::sourceLfo1) ? lfo.next() * inRange<p_lfo1Depth> (held.lfoDepth + lfoDepthOffset) : (lfo.advance(), 0.0f);
}

std::uint64_t SynthEngine::stepMatrix (int i, const StepEnvelopes& env, float lfoValue) noexcept
{
    using namespace modulation;

    smoothRandom.step();

    // The matrix reads its slots at the chunk's start, so the velocity, key and note
    // random sources only move before the chunk's first step. A matrix that reads no
    // other source moves nothing after that step.
    const bool matrixRuns = i == 0 || matrix.readsSourcesMovingWithinChunk();

    if (matrixRuns && matrix.hasActiveSlots())
    {
        sources[sourceLfo1] = lfoValue;
        sources[sourceDcwEnv1] = env.dcw1;
        sources[sourceDcwEnv2] = env.dcw2;
        sources[sourceFilterEnv] = env.filter;
        sources[sourceAmpEnv] = env.amp;
        sources[sourceSmoothRandom] = smoothRandom.value;

        if (matrix.readsSource (sourceBeatPhase))
            sources[sourceBeatPhase] = beatSineCache.get (beatPhase, [] (float b) { return std::sin (juce::MathConstants<float>::twoPi * b); });
    }

    return matrixRuns ? matrix.processWithinChunk (sources) : std::uint64_t { 0 };
}

// Pitch, spread, beat and the oscillator frequencies.
void SynthEngine::stepPitch (std::uint64_t movedBits, bool full) noexcept
{
    using namespace modulation;
    const auto& m = matrix;
    const bool pitchInputsMove = full || (movedBits & (bit (destPitch) | bit (destReeseSpread) | bit (destReeseBeat) | bit (destOsc2Detune) | bit (destOsc2DetuneHz) | bit (destDrift))) != 0;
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
            pitch.spread = inRange<p_reeseSpread> (knobs.reeseSpread + knobs.width + m.offset (destReeseSpread));
            // Wider than the knob's row on purpose: a slot takes the beat up to twice the knob's top.
            pitch.beatHz = juce::jlimit (0.0f, 40.0f, knobs.beatHz + m.offset (destReeseBeat));
            pitch.semitones1 = knobs.semitones1;
            pitch.semitones2 = knobs.semitones2;

            held.driftAmount = inRange<p_oscDrift> (knobs.drift + m.offset (destDrift));
        }

        const float base = 440.0f * glidePitchCache.get (glideNote, noteRatioOf) * held.bendFactor;

        // The held pitch takes this step's base and drift in place.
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
}

// The filter. The cutoff follows the envelope at most steps; the resonance and the
// phase model's settings are set again only when their own inputs moved.
void SynthEngine::stepFilter (std::uint64_t movedBits, bool full, float filterEnv, const StepChains& chains) noexcept
{
    using namespace modulation;
    const auto& m = matrix;
    const auto moved = [movedBits] (std::uint64_t destinations) { return (movedBits & destinations) != 0; };
    const auto mainIndex = chains.main, spareIndex = chains.spare;
    const bool blending = chains.blending;
    // While the sides are joined only the left side's objects are set and run.
    const size_t sideCount = runningSides();

    const auto setCutoff = [this, sideCount] (size_t chain, float cutoff)
    {
        if (sideCount == 2)
            MultiModelFilter::setCutoffPair (sides[0].chains[chain].filter, sides[1].chains[chain].filter, cutoff);
        else
            sides[0].chains[chain].filter.setCutoff (cutoff);
    };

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
            const float cutoff = inRange<p_filterCutoff> (held.filterKnobs.cutoff * cutoffRatioCache.get (cutoffExponent, cutoffRatioOf));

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
        const float cutoff = inRange<p_filterCutoff> (knobs.cutoff * cutoffRatio);
        // The stereo shift moves only in full steps, which always set the shape.
        const float phaseStereo = filterShapeMoves ? inRange<p_phaseStereo> (knobs.phaseStereo) : held.phaseStereo;

        const auto setFilters = [&] (size_t chain) __attribute__ ((always_inline))
        {
            if (cutoffMoves)
                setCutoff (chain, cutoff);

            if (filterShapeMoves)
            {
                // Worked out only when they are set: a slot on the cutoff moves it at
                // every step while the shape holds.
                const float resonance = inRange<p_filterReso> (knobs.resonance + m.offset (destResonance));
                const float phaseMix = inRange<p_phaseMix> (knobs.phaseMix + m.offset (destPhaseMix));
                const float phaseNotch = inRange<p_phaseNotch> (knobs.phaseNotch + m.offset (destPhaseNotch));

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
}

// A note that changes the velocity of a sounding voice moves the velocity's share of
// the level over the smoothing ramp rather than in one step.
void SynthEngine::stepAmplitude (int i, float ampEnv) noexcept
{
    float multiplier = matrix.amplitudeMultiplier();

    if (velocityRamp.active)
        multiplier = rampVelocity (multiplier);

    amplitude[(size_t) i] = held.outputGain * ampEnv * multiplier;
}

void SynthEngine::stepNoise (int i) noexcept
{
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
}

// Only the right oscillator 2's pitch, the phase model's stereo shift and pre-routed
// noise differ between the sides. Parted sides stay parted until a note from silence.
void SynthEngine::stepSideParting (int i, const StepChains& chains) noexcept
{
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
            sides[1].chains[chains.main].filter.setOctaveShift (held.phaseStereo);

            if (chains.blending)
                sides[1].chains[chains.spare].filter.setOctaveShift (held.phaseStereo);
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
    // Tested by its bits: a negative zero would add nothing.
    if (floatBits (held.beatStep) != 0)
    {
        beatPhase += held.beatStep;

        if (beatPhase >= 1.0f)
            beatPhase -= std::floor (beatPhase);
    }
}

void SynthEngine::runOscillators (float (&o)[2][2][2]) noexcept
{
    // Called from one place for every kind of step.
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
            // Osc 1's pair, then osc 2's.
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

        // One side's chain, called for each side in turn.
        const auto chainOf = [&] (int ch) __attribute__ ((always_inline))
        {
            // 7. Chain input
            float x = preShareOf (k) * sub[k][ch] + mix[k][ch];

            if (feedbackFlows && ! step.feedbackPostFilter)
                x += sides[(size_t) ch].feedback.fedBack();

            // 8. Drive and filter, in either order; a position change blends the old
            // order (main chain) into the new one (spare chain).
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
        // Alike sides keep the left side's samples only (see stepSideParting).
        if constexpr (! sidesAlike)
            outRight[k] = postShareOf (k) * sub[k][1] + y[1];
    }
}

float SynthEngine::runChain (DriveFilterChain& chain, int position, float x) noexcept
{
    auto& shaper = chain.shaper;
    auto& filter = chain.filter;
    const auto drive = [&] (float v)
    {
        // A bypassed shaper at unity wet gain gives v + mix (v - v): v itself, up to a
        // zero's sign.
        if (shaper.passesThrough() && step.wetGain == 1.0f)
        {
            shaper.previousInput = v;
            return v;
        }

        const float shaped = shaper.process (v);
        return v + step.driveMix * (step.wetGain * shaped - v);
    };
    const auto filt = [&] (float v)
    {
        const float filtered = filter.process (v);
        return v + step.filterAmount * (filtered - v);
    };
    return position == 1 ? drive (filt (x)) : filt (drive (x));
}

} // namespace brennix::engine
