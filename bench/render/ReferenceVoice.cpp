/*
 * Implements the framework-only reference voice. prepare sets up the 2x voice stages and the
 * host-rate effects. process splits each host block at MIDI events, renders the mono voice piece
 * by piece into monoBuffer, copies it to every channel, and runs chorus, feedback delay and reverb
 * over the stereo block. phase, increment and currentNote carry across blocks, so prepare must run
 * before the first process.
 */
#include "ReferenceVoice.h"

namespace brennix::bench
{
void ReferenceVoice::prepare (double sampleRate, int maxBlockSize)
{
    rate = sampleRate;
    oversampling = std::make_unique<juce::dsp::Oversampling<float>> (1, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampling->initProcessing ((size_t) maxBlockSize);

    // Voice stages run on the upsampled block, so they get twice the rate and twice the block
    // size, in mono.
    const juce::dsp::ProcessSpec voiceSpec { 2.0 * sampleRate, (juce::uint32) (2 * maxBlockSize), 1 };
    ladder.prepare (voiceSpec);
    ladder.setMode (juce::dsp::LadderFilterMode::LPF24);
    ladder.setCutoffFrequencyHz (1800.0f);
    ladder.setResonance (0.4f);
    ladder.setDrive (1.5f);

    // Twice the rate because getNextSample is called once per oversampled sample. The parameters
    // are attack 5 ms, decay 300 ms, sustain 0.7 and release 400 ms.
    envelope.setSampleRate (2.0 * sampleRate);
    envelope.setParameters ({ 0.005f, 0.3f, 0.7f, 0.4f });

    const juce::dsp::ProcessSpec fxSpec { sampleRate, (juce::uint32) maxBlockSize, 2 };
    chorus.prepare (fxSpec);
    chorus.setRate (0.8f);
    chorus.setDepth (0.3f);
    chorus.setMix (0.5f);
    delay.prepare (fxSpec);
    // 0.3 s, e.g. 14400 samples at 48 kHz, within the line's 1 << 17 capacity.
    delay.setDelay ((float) (0.3 * sampleRate));
    reverb.prepare (fxSpec);
    juce::dsp::Reverb::Parameters roomParameters;
    roomParameters.roomSize = 0.7f;
    roomParameters.wetLevel = 0.3f;
    roomParameters.dryLevel = 0.7f;
    reverb.setParameters (roomParameters);

    monoBuffer.setSize (1, maxBlockSize);
    currentNote = -1;
    phase = 0.0f;
    increment = 0.0f;
}

void ReferenceVoice::handle (const juce::MidiMessage& message)
{
    if (message.isNoteOn())
    {
        currentNote = message.getNoteNumber();
        // Phase step per oversampled sample. Note 48 is about 130.8 Hz, so at 48 kHz the step is
        // about 130.8 / 96000 ≈ 0.00136, one saw cycle per about 734 samples.
        increment = (float) (juce::MidiMessage::getMidiNoteInHertz (currentNote) / (2.0 * rate));
        envelope.noteOn();
    }
    else if (message.isNoteOff() && message.getNoteNumber() == currentNote)
    {
        envelope.noteOff();
    }
}

void ReferenceVoice::renderVoice (float* mono, int numSamples)
{
    juce::dsp::AudioBlock<float> block (&mono, 1, (size_t) numSamples);
    // The up pass supplies the 2x buffer; the saw loop then overwrites every sample it produced.
    auto up = oversampling->processSamplesUp (block);
    float* x = up.getChannelPointer (0);
    for (size_t i = 0; i < up.getNumSamples(); ++i)
    {
        x[i] = 2.0f * phase - 1.0f;
        phase += increment;
        if (phase >= 1.0f)
            phase -= 1.0f;
    }
    ladder.process (juce::dsp::ProcessContextReplacing<float> (up));
    for (size_t i = 0; i < up.getNumSamples(); ++i)
        x[i] *= envelope.getNextSample();
    oversampling->processSamplesDown (block);
}

void ReferenceVoice::process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();
    int position = 0;
    float* mono = monoBuffer.getWritePointer (0);

    // Events split the block so that each note starts on its own sample.
    const auto renderUpTo = [&] (int end)
    {
        if (end > position)
        {
            renderVoice (mono + position, end - position);
            position = end;
        }
    };
    for (const auto metadata : midi)
    {
        renderUpTo (juce::jlimit (0, numSamples, metadata.samplePosition));
        handle (metadata.getMessage());
    }
    renderUpTo (numSamples);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.copyFrom (ch, 0, monoBuffer, 0, 0, numSamples);

    juce::dsp::AudioBlock<float> stereo (buffer);
    chorus.process (juce::dsp::ProcessContextReplacing<float> (stereo));

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        float* x = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            const float echo = delay.popSample (ch);
            delay.pushSample (ch, x[i] + 0.4f * echo);
            x[i] += 0.3f * echo;
        }
    }

    reverb.process (juce::dsp::ProcessContextReplacing<float> (stereo));
}
} // namespace brennix::bench
