#include "engine/voice/SynthEngine.h"
#include "engine/voice/SynthEngineHelpers.h"

#include <cmath>

// Note handling: note-on and note-off, phase resets and the ramp that brings a new
// velocity of a sounding voice to its level.
namespace brennix::engine
{

using namespace voicehelpers;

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

    filterEnvVelocityScale = 1.0f + (velocity - 1.0f) * clamped<p_velToFilterEnv>();
    driveVelocityScale = 1.0f + (velocity - 1.0f) * clamped<p_velToDrive>();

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

} // namespace brennix::engine
