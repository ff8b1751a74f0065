#include "processor/BrennixAudioProcessor.h"

#include "engine/math/Simd.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    }

    // A bypassed block stays as cleared above.
    const float peak = bypassed ? 0.0f : recoverFromNonFiniteOutput (buffer);
    updateMeters (buffer.getNumSamples(), peak, startTicks);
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

void BrennixAudioProcessor::updateMeters (int length, float peak, juce::int64 startTicks)
{
    const double sampleRate = getSampleRate();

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
// The largest magnitude in a block and whether every sample is finite, in one pass for the
// meter and the recovery below. A NaN is lost to maxps, so it is found apart: the
// unordered comparison of the two channels' vectors flags a NaN in either.
struct BlockScan
{
    float peak = 0.0f;
    bool finite = true;
};

void scanSamples (const float* data, int numSamples, BlockScan& scan) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float magnitude = std::abs (data[i]);
        if (! (magnitude <= std::numeric_limits<float>::max()))
            scan.finite = false;
        else
            scan.peak = std::max (scan.peak, magnitude);
    }
}

void scanSamples (const float* a, const float* b, int numSamples, BlockScan& scan) noexcept
{
    using namespace brennix::engine::simd;
    int i = 0;
    const Float4 absMask = asFloat4 (Int4 (0x7fffffff));
    Float4 highest = Float4::zero(), highest2 = Float4::zero(), anyNaN = Float4::zero();
    for (; i + 8 <= numSamples; i += 8)
    {
        const Float4 a0 = Float4::loadUnaligned (a + i), b0 = Float4::loadUnaligned (b + i);
        const Float4 a1 = Float4::loadUnaligned (a + i + 4), b1 = Float4::loadUnaligned (b + i + 4);
        highest = max (highest, max (a0 & absMask, b0 & absMask));
        highest2 = max (highest2, max (a1 & absMask, b1 & absMask));
        anyNaN = anyNaN | (unordered (a0, b0) | unordered (a1, b1));
    }
    highest = max (highest, highest2);
    highest = max (highest, highHalvesOf (highest, highest));
    highest = maxFirst (highest, shuffle<1, 0, 0, 0> (highest, highest));
    const float vectorPeak = first (highest);
    // An infinity passes maxps as the largest value.
    if (signBits (anyNaN) != 0 || ! (vectorPeak <= std::numeric_limits<float>::max()))
        scan.finite = false;
    else
        scan.peak = std::max (scan.peak, vectorPeak);
    scanSamples (a + i, numSamples - i, scan);
    scanSamples (b + i, numSamples - i, scan);
}
} // namespace

// The voice clears itself and stays silent for a chunk in which it met a non-finite
// sample. The effects after it are cleared here too, as is a block in which anything
// non-finite left the chain, so that one bad block never silences the instrument until
// the next prepareToPlay. Returns the block's peak magnitude for the meter, infinite for
// a block left holding a non-finite sample.
float BrennixAudioProcessor::recoverFromNonFiniteOutput (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = buffer.getNumChannels(), numSamples = buffer.getNumSamples();
    BlockScan scan;
    int ch = 0;
    for (; ch + 2 <= numChannels; ch += 2)
        scanSamples (buffer.getReadPointer (ch), buffer.getReadPointer (ch + 1), numSamples, scan);
    if (ch < numChannels)
        scanSamples (buffer.getReadPointer (ch), numSamples, scan);

    // The block was cleared and the engine only adds samples it has found finite, so
    // with a stereo output and no effect touching it the effects need no reset. An
    // observer may have written into the block, and a mono output holds a sum.
    const bool onlyEngineSamples = engineObserver == nullptr && numChannels == 2 && effects.passesThrough();
    const bool bad = engine.takeNonFiniteReset() || (! onlyEngineSamples && ! scan.finite);

    if (! scan.finite && ! bad)
        return std::numeric_limits<float>::infinity();

    if (! bad)
        return scan.peak;

    effects.reset();

    if (scan.finite)
        return scan.peak;

    buffer.clear();
    return 0.0f;
}

void BrennixAudioProcessor::engineRender (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    engine.render (buffer, startSample, numSamples);

    if (engineObserver != nullptr)
        engineObserver->rendered (buffer, startSample, numSamples);
}
