#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/math/FloatBits.h"

#include <algorithm>
#include <cmath>

namespace brennix::engine
{

// A linear ADSR envelope that gives juce::ADSR's values bit for bit (the same
// rates, worked out in the same precision, the same state changes, including a
// rate change moving a stage on at once and a parameter change during the release
// taking the sustain-based release rate), at a lower cost per sample: the voice
// asks eight of them for a value every sample, and nearly all of those samples are
// sustain or idle, which here cost one test instead of a jump through a switch,
// and a moving stage one add and one count down: the exact end test runs only once
// the steps that surely cannot reach the limit are used up. (Only a NaN rate,
// which finite times and levels never give, could come out with the other sign.)
//
// Same calls and meaning as juce::ADSR for what the voice uses; a plain value type,
// so a voice side can be copied onto the other.
class AdsrEnvelope
{
public:
    using Parameters = juce::ADSR::Parameters;

    AdsrEnvelope() noexcept { recalculateRates(); }

    void setSampleRate (double newSampleRate) noexcept
    {
        jassert (newSampleRate > 0.0);
        sampleRate = newSampleRate;
    }

    // The rates follow from the sample rate given before this call.
    void setParameters (const Parameters& newParameters) noexcept
    {
        parameters = newParameters;
        recalculateRates();
    }

    const Parameters& getParameters() const noexcept { return parameters; }

    bool isActive() const noexcept { return state != State::idle; }

    void reset() noexcept
    {
        envelopeVal = 0.0f;
        state = State::idle;
        updateStage();
    }

    // The attack starts from the current value, so a retrigger does not click.
    void noteOn() noexcept
    {
        if (attackRate > 0.0f)
        {
            state = State::attack;
        }
        else if (decayRate > 0.0f)
        {
            envelopeVal = 1.0f;
            state = State::decay;
        }
        else
        {
            envelopeVal = parameters.sustain;
            state = State::sustain;
        }
        updateStage();
    }

    // The release runs from the current value to 0 in the release time.
    void noteOff() noexcept
    {
        if (state == State::idle)
            return;

        if (parameters.release > 0.0f)
        {
            releaseRate = (float) (envelopeVal / (parameters.release * sampleRate));
            state = State::release;
            updateStage();
        }
        else
        {
            reset();
        }
    }

    float getNextSample() noexcept
    {
        // Sustain and idle hold restLevel (the sustain level, or 0 as the idle
        // value always is), which the value already is (updateStage), so a held note
        // costs one test and a load.
        if (! moving)
            return envelopeVal;

        // One add and one count down for every moving stage: the falling stages add
        // the negated rate (exact), and the end test (checkStageEnd) runs only when
        // the span of steps known to stay short of the limit runs out.
        const float v = envelopeVal + step;
        envelopeVal = v;
        if (--safeSteps < 0)
            return checkStageEnd (v);
        return v;
    }

    // Two successive values, bit for bit what two getNextSample calls give: at rest
    // one test serves both, and so does one while two more steps surely stay short of
    // the stage's end. Always inline: the oscillators' pair calls take it at every host
    // step, and where GCC split off the stepwise part as a call of its own, a pair call
    // that made no other call on its usual path had to save registers for it.
    [[gnu::always_inline]] void getNextSamplePair (float& first, float& second) noexcept
    {
        if (! moving)
        {
            first = second = envelopeVal;
            return;
        }
        if (safeSteps >= 2)
        {
            const float v1 = envelopeVal + step;
            const float v2 = v1 + step;
            safeSteps -= 2;
            envelopeVal = v2;
            first = v1;
            second = v2;
            return;
        }
        first = getNextSample();
        second = getNextSample();
    }

private:
    enum class State { idle, attack, decay, sustain, release };

    // The exact test for the end of the stage, made once the steps known not to end
    // it are used up; if the stage goes on, the next such span is worked out from
    // where the value now is.
    float checkStageEnd (float v) noexcept
    {
        if (state == State::sustain || state == State::idle)
            return settle();

        if (direction * v <= signedLimit)
            return endStage();

        updateSafeSteps();
        return v;
    }

    // How many of the next steps surely cannot end the stage, so that those steps need
    // no test. Each step moves the signed value direction x value by the step, and by
    // a rounding error of at most 2^-24 of the larger of the value and the limit (plus
    // the flushed denormal range, 2^-126); a span bounded with twice that error per
    // step, less two steps, stays short of the limit. A stage moving away from its
    // limit only moves further away, so the bound holds there too. NaN gives 0: every
    // step is tested, as before.
    void updateSafeSteps() noexcept
    {
        const double distance = (double) (direction * envelopeVal) - (double) signedLimit;
        const double magnitude = std::max (std::abs ((double) envelopeVal), std::abs ((double) signedLimit)) + std::abs ((double) step);
        const double perStep = std::abs ((double) step) + magnitude * 0x1.0p-23 + 0x1.0p-120;
        const double span = distance / perStep;
        safeSteps = span >= 3.0 ? (span < 1.0e9 ? (int) span - 2 : 1000000000) : 0;
    }

    float endStage() noexcept
    {
        if (state == State::attack)
            envelopeVal = 1.0f;
        else if (state == State::decay)
            envelopeVal = parameters.sustain;
        goToNextState();
        return envelopeVal;
    }

    // A rest state's first sample: the value becomes the rest level, and from then on
    // the rest costs no store.
    float settle() noexcept
    {
        envelopeVal = restLevel;
        moving = false;
        return envelopeVal;
    }

    // Brings the per-sample form up to date with the state and the rates.
    //
    // A rest state reached with the value not yet at its level (a stage that ended at
    // 1 into the sustain, a changed sustain level, a decay cut short) keeps the old
    // value until its next sample, as the framework's does: a note-on or note-off
    // before that sample starts from it. That first sample runs as a moving step with a
    // zero step and no safe steps, whose end test (checkStageEnd) settles the value;
    // compared as bits, so -0 or NaN settle too.
    void updateStage() noexcept
    {
        const bool stageMoves = state == State::attack || state == State::decay || state == State::release;
        restLevel = state == State::sustain ? parameters.sustain : 0.0f;
        moving = stageMoves || floatBits (envelopeVal) != floatBits (restLevel);
        direction = 1.0f;
        switch (state)
        {
            case State::attack:
                step = attackRate;
                direction = -1.0f;
                signedLimit = -1.0f;
                break;
            case State::decay:
                step = -decayRate;
                signedLimit = parameters.sustain;
                break;
            case State::release:
                step = -releaseRate;
                signedLimit = 0.0f;
                break;
            case State::idle:
            case State::sustain:
                step = 0.0f;
                signedLimit = 0.0f;
                break;
        }

        safeSteps = 0;
        if (stageMoves)
            updateSafeSteps();
    }

    // The division in double, rounded once to float: juce::ADSR's precision.
    static float rateFor (float distance, float timeInSeconds, double sr) noexcept
    {
        return timeInSeconds > 0.0f ? (float) (distance / (timeInSeconds * sr)) : -1.0f;
    }

    void recalculateRates() noexcept
    {
        attackRate = rateFor (1.0f, parameters.attack, sampleRate);
        decayRate = rateFor (1.0f - parameters.sustain, parameters.decay, sampleRate);
        releaseRate = rateFor (parameters.sustain, parameters.release, sampleRate);

        // A stage whose time became 0 ends now; a decay already below the new
        // sustain level ends too.
        if ((state == State::attack && attackRate <= 0.0f)
            || (state == State::decay && (decayRate <= 0.0f || envelopeVal <= parameters.sustain))
            || (state == State::release && releaseRate <= 0.0f))
        {
            goToNextState();
        }
        updateStage();
    }

    void goToNextState() noexcept
    {
        if (state == State::attack)
            state = decayRate > 0.0f ? State::decay : State::sustain;
        else if (state == State::decay)
            state = State::sustain;
        else if (state == State::release)
            reset();
        updateStage();
    }

    State state = State::idle;
    Parameters parameters;
    double sampleRate = 44100.0;
    float envelopeVal = 0.0f;
    float attackRate = 0.0f;
    float decayRate = 0.0f;
    float releaseRate = 0.0f;
    // The per-sample form of the current stage (updateStage).
    bool moving = false;
    float restLevel = 0.0f;
    float step = 0.0f;
    float direction = 1.0f;
    float signedLimit = 0.0f;
    // The steps still to come that cannot end the moving stage (updateSafeSteps).
    int safeSteps = 0;
};

} // namespace brennix::engine
