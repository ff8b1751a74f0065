#include "processor/BrennixAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

void BrennixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processMidiBlock (buffer, midi, false);
}

void BrennixAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The framework's own version would drop the block's MIDI (a note-off sent during
    // the bypass would leave the note hanging afterwards) and let editor events pile up.
    processMidiBlock (buffer, midi, true);
}

void BrennixAudioProcessor::processMidiBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    juce::ScopedNoDenormals noDenormals;
    const auto startTicks = juce::Time::getHighResolutionTicks();

    buffer.clear();

    if (bypassed && ! voiceMuted)
        engineNoteOff();

    voiceMuted = bypassed;

    if (resetPending.exchange (false))
        releaseAllNotes();

    uiEvents.drain ([this] (const UiEvent& event) { applyUiEvent (event); });

    {
        double tempo = 120.0;

        if (tempoFallback != nullptr)
        {
            const auto fallback = (double) tempoFallback->load (std::memory_order_relaxed);
            tempo = std::isfinite (fallback) ? juce::jlimit (40.0, 240.0, fallback) : 120.0;
        }

        bool fromHost = false;

        // The play head may be asked only from inside block processing.
        if (auto* hostPlayHead = getPlayHead())
            if (const auto position = hostPlayHead->getPosition())
                if (const auto bpm = position->getBpm())
                    if (std::isfinite (*bpm) && *bpm > 0.0)
                    {
                        tempo = *bpm;
                        fromHost = true;
                    }

        engine.tempoBpm = tempo;
        blockTempoBpm.store (tempo, std::memory_order_relaxed);
        hostSuppliesTempo.store (fromHost, std::memory_order_relaxed);
    }

    const int length = buffer.getNumSamples();
    int position = 0;

    for (const auto metadata : midi)
    {
        const int at = juce::jlimit (0, length, metadata.samplePosition);

        if (at > position)
        {
            if (! bypassed)
                engineRender (buffer, position, at - position);

            position = at;
        }

        applyMidiMessage (metadata.data, metadata.numBytes);
    }

    if (! bypassed)
    {
        if (position < length)
            engineRender (buffer, position, length - position);

        updateFxParameters();
        processFxChain (buffer);
        recoverFromNonFiniteOutput (buffer);
    }

    updateMeters (buffer, startTicks);
}

// Read from the raw bytes: building a MidiMessage would allocate for a long system
// exclusive message, and nothing here needs more than three bytes.
void BrennixAudioProcessor::applyMidiMessage (const juce::uint8* data, int numBytes)
{
    if (data == nullptr || numBytes < 1)
        return;

    const int status = data[0];
    const int byte1 = numBytes > 1 ? (data[1] & 0x7f) : -1;
    const int byte2 = numBytes > 2 ? (data[2] & 0x7f) : -1;

    switch (status & 0xf0)
    {
        case 0x90:
            if (byte2 > 0)
                handleNoteOn (byte1, (float) byte2 / 127.0f);
            else if (byte2 == 0)
                handleNoteOff (byte1);
            break;

        case 0x80:
            if (byte1 >= 0)
                handleNoteOff (byte1);
            break;

        case 0xb0:
            if (byte2 < 0)
                break;

            // All sound off and all notes off act as such and never reach MIDI learn.
            if (byte1 == 120 || byte1 == 123)
            {
                releaseAllNotes();
                break;
            }

            learnController (byte1, byte2);

            if (byte1 == 1)
                engine.modWheel.store (juce::jlimit (0.0f, 1.0f, (float) byte2 / 127.0f));
            break;

        case 0xe0:
            if (byte2 >= 0)
                setPitchWheel (byte1 | (byte2 << 7));
            break;

        case 0xd0:
            if (byte1 >= 0)
                engine.pressure.store (juce::jlimit (0.0f, 1.0f, (float) byte1 / 127.0f));
            break;

        default:
            break;
    }
}

void BrennixAudioProcessor::updateMeters (const juce::AudioBuffer<float>& buffer, juce::int64 startTicks)
{
    const int length = buffer.getNumSamples();
    const double sampleRate = getSampleRate();

    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        peak = std::max (peak, buffer.getMagnitude (ch, 0, length));

    // A non-finite sample would pin the meter for good; it shows as full scale instead.
    float level = -120.0f;
    if (! std::isfinite (peak))
        level = 0.0f;
    else if (peak > 0.0f)
        level = std::max (-120.0f, 20.0f * std::log10 (peak));

    const float fall = sampleRate > 0.0 ? (float) (24.0 * length / sampleRate) : 1.0f;
    const float held = peakDb.load (std::memory_order_relaxed);
    peakDb.store (std::max ({ held - fall, level, -120.0f }), std::memory_order_relaxed);

    if (sampleRate > 0.0 && length > 0)
    {
        const double elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
        const double blockTime = length / sampleRate;
        const double load = elapsed / blockTime * 100.0;
        const double k = juce::jlimit (0.005, 0.5, blockTime);
        const float previous = cpuLoadPercent.load (std::memory_order_relaxed);
        cpuLoadPercent.store ((float) (previous + (load - previous) * k), std::memory_order_relaxed);
    }
}

//==============================================================================
void BrennixAudioProcessor::engineNoteOn (int note, float velocity, bool legato)
{
    if (voiceMuted)
        return;

    engine.noteOn (note, velocity, legato);

    if (engineObserver != nullptr)
        engineObserver->noteOn (note, velocity, legato);
}

void BrennixAudioProcessor::engineNoteOff()
{
    if (voiceMuted)
        return;

    engine.noteOff();

    if (engineObserver != nullptr)
        engineObserver->noteOff();
}

namespace
{
// Whether no sample is infinite or NaN. An all-ones exponent is the one that carries into
// the sign bit when one exponent step is added, so the test is an OR over the block that
// the compiler vectorises, where a test per sample with an early exit runs one at a time.
bool allFinite (const float* data, int numSamples) noexcept
{
    std::uint32_t carried = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, data + i, sizeof bits);
        carried |= (bits & 0x7f800000u) + 0x00800000u;
    }
    return (carried & 0x80000000u) == 0;
}

// allFinite over two channels in one pass. With SSE2: a sample's upper half without its
// sign, as a signed 16-bit lane, is at least 0x7f80 exactly when its exponent is all ones,
// so a running 16-bit maximum of those halves (the lower halves masked to 0) tells.
bool allFinite (const float* a, const float* b, int numSamples) noexcept
{
    int i = 0;
    bool finite = true;
#if defined(__SSE2__)
    const __m128i upper = _mm_set1_epi32 (0x7fff0000);
    __m128i highest = _mm_setzero_si128(), highest2 = _mm_setzero_si128();
    const auto load = [&upper] (const float* p) { return _mm_and_si128 (_mm_castps_si128 (_mm_loadu_ps (p)), upper); };
    for (; i + 8 <= numSamples; i += 8)
    {
        highest = _mm_max_epi16 (highest, _mm_max_epi16 (load (a + i), load (b + i)));
        highest2 = _mm_max_epi16 (highest2, _mm_max_epi16 (load (a + i + 4), load (b + i + 4)));
    }
    highest = _mm_max_epi16 (highest, highest2);
    finite = _mm_movemask_epi8 (_mm_cmpgt_epi16 (highest, _mm_set1_epi16 (0x7f7f))) == 0;
#endif
    return finite && allFinite (a + i, numSamples - i) && allFinite (b + i, numSamples - i);
}
} // namespace

// The voice clears itself and stays silent for a chunk in which it met a non-finite
// sample. The effects after it are cleared here too, as is a block in which anything
// non-finite left the chain, so that one bad block never silences the instrument until
// the next prepareToPlay.
void BrennixAudioProcessor::recoverFromNonFiniteOutput (juce::AudioBuffer<float>& buffer) noexcept
{
    bool bad = engine.takeNonFiniteReset();

    // The block was cleared and the engine only adds samples it has found finite, so
    // with a stereo output and no effect touching it there is nothing to scan. An
    // observer may have written into the block, and a mono output holds a sum.
    const bool onlyEngineSamples = engineObserver == nullptr && buffer.getNumChannels() == 2 && effects.passesThrough();

    if (! bad && ! onlyEngineSamples)
    {
        const int numChannels = buffer.getNumChannels(), numSamples = buffer.getNumSamples();
        int ch = 0;
        for (; ch + 2 <= numChannels && ! bad; ch += 2)
            bad = ! allFinite (buffer.getReadPointer (ch), buffer.getReadPointer (ch + 1), numSamples);
        if (ch < numChannels && ! bad)
            bad = ! allFinite (buffer.getReadPointer (ch), numSamples);
    }

    if (! bad)
        return;

    effects.reset();

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* data = buffer.getReadPointer (ch);
        if (std::any_of (data, data + buffer.getNumSamples(), [] (float x) { return ! std::isfinite (x); }))
        {
            buffer.clear();
            break;
        }
    }
}

void BrennixAudioProcessor::engineRender (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    engine.render (buffer, startSample, numSamples);

    if (engineObserver != nullptr)
        engineObserver->rendered (buffer, startSample, numSamples);
}
