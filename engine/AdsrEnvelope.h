#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A linear ADSR envelope that gives juce::ADSR's values bit for bit (the same
// rates, worked out in the same precision, the same state changes, including a
// rate change moving a stage on at once and a parameter change during the release
// taking the sustain-based release rate), at a lower cost per sample: the voice
// asks eight of them for a value every sample, and nearly all of those samples are
// sustain or idle, which here are two tests instead of a jump through a switch.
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
        }
        else
        {
            reset();
        }
    }

    float getNextSample() noexcept
    {
        // The sustain level is read every sample: a parameter change reaches a
        // held note at once.
        if (state == State::sustain)
            return envelopeVal = parameters.sustain;
        if (state == State::idle)
            return 0.0f;
        return nextMovingSample();
    }

private:
    enum class State { idle, attack, decay, sustain, release };

    float nextMovingSample() noexcept
    {
        if (state == State::attack)
        {
            envelopeVal += attackRate;
            if (envelopeVal >= 1.0f)
            {
                envelopeVal = 1.0f;
                goToNextState();
            }
        }
        else if (state == State::decay)
        {
            envelopeVal -= decayRate;
            if (envelopeVal <= parameters.sustain)
            {
                envelopeVal = parameters.sustain;
                goToNextState();
            }
        }
        else
        {
            envelopeVal -= releaseRate;
            if (envelopeVal <= 0.0f)
                goToNextState();
        }
        return envelopeVal;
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
    }

    void goToNextState() noexcept
    {
        if (state == State::attack)
            state = decayRate > 0.0f ? State::decay : State::sustain;
        else if (state == State::decay)
            state = State::sustain;
        else if (state == State::release)
            reset();
    }

    State state = State::idle;
    Parameters parameters;
    double sampleRate = 44100.0;
    float envelopeVal = 0.0f;
    float attackRate = 0.0f;
    float decayRate = 0.0f;
    float releaseRate = 0.0f;
};
