/*
 * Builds the factory preset list from the embedded catalogue, renders each preset through a fresh
 * processor, and measures the result. The render is a held note, an optional release tail and an
 * optional legato phrase. familyOf and registerOf choose a family and a held note from the
 * category id, and timingOf estimates from the loaded parameters how long the sound rings.
 * renderFactoryPreset builds the MIDI and renders it. If the result is all zero and options allow
 * it, the same notes are replayed through renderDirect on a standalone engine and effects chain.
 * measureHeldNote and coarseSpectrum then read levels, attack, decay, fundamental strength, tail
 * and band balance from the render.
 */
#include "support/FactoryPresetRender.h"

#include "engine/fx/EffectsChain.h"
#include "engine/voice/SynthEngine.h"
#include "processor/PresetCatalogue.h"
#include "support/Analysis.h"
#include "support/Render.h"

#include <algorithm>
#include <cmath>

using namespace brennix::engine;

namespace brennix::test
{
namespace
{
// An unrecognised category id falls through to init, which registerOf plays at note 60.
SoundFamily familyOf (const juce::String& categoryId)
{
    if (categoryId.startsWith ("bass-"))
        return SoundFamily::bass;
    if (categoryId == "leads")
        return SoundFamily::lead;
    if (categoryId == "plucks")
        return SoundFamily::pluck;
    if (categoryId == "textures")
        return SoundFamily::pad;
    if (categoryId == "percussion")
        return SoundFamily::percussion;
    if (categoryId == "fx")
        return SoundFamily::fx;
    return SoundFamily::init;
}

int registerOf (SoundFamily family)
{
    switch (family)
    {
        case SoundFamily::bass:       return 36; // C2: the fundamental check is taken here
        case SoundFamily::pad:        return 48; // C3
        case SoundFamily::percussion: return 48;
        case SoundFamily::fx:         return 48;
        case SoundFamily::init:
        case SoundFamily::lead:
        case SoundFamily::pluck:      return 60; // C4
    }
    return 60;
}

float valueOf (BrennixAudioProcessor& processor, const char* id)
{
    return getParameter (processor, id);
}

// How long the effects keep ringing after the voice has stopped, from their settings:
// each echo loses the delay's feedback once per repeat, and the plate loses its decay
// factor about every 85 ms (measured on the bank's reverb presets); both are followed
// down 80 dB from the dry level.
PresetTiming timingOf (BrennixAudioProcessor& processor)
{
    PresetTiming t;
    t.ampAttack = valueOf (processor, "ampAttack");
    t.ampRelease = valueOf (processor, "ampRelease");

    // ln(1e-4) is a fall of 80 dB in amplitude.
    const double fall = std::log (1.0e-4);
    double tail = 0.0;
    if (valueOf (processor, "delayEnable") > 0.5f)
    {
        const double feedback = std::clamp ((double) valueOf (processor, "delayFeedback"), 0.01, 0.95);
        const double seconds = valueOf (processor, "delayTimeMs") / 1000.0;
        // This counts the repeats needed to fall 80 dB, plus the first echo. Feedback 0.5 at 400
        // ms gives 0.4 * (1 + 13.3), about 5.7 s. The clamp keeps the log negative and non-zero,
        // so feedback near 1 cannot divide by zero.
        tail += seconds * (1.0 + fall / std::log (feedback));
    }
    if (valueOf (processor, "reverbEnable") > 0.5f)
    {
        const double decay = std::clamp ((double) valueOf (processor, "reverbDecay"), 0.01, 0.95);
        // For example, decay 0.5 gives 0.25 + 0.085 * 13.3, about 1.38 s.
        tail += 0.25 + 0.085 * fall / std::log (decay);
    }
    if (valueOf (processor, "modFxEnable") > 0.5f)
        tail += 0.05;
    t.effectTail = tail;
    return t;
}

struct NoteEvent
{
    int sample;
    int note; // -1 releases the note
    bool legato;
};

// The engine and the effects chain driven as block processing drives them, for sounds
// that cannot yet be heard through the processor.
void renderDirect (BrennixAudioProcessor& processor, const PresetRenderOptions& options,
                   const std::vector<NoteEvent>& events, juce::AudioBuffer<float>& out)
{
    auto& tree = processor.getParameterTree();
    // A fresh engine bound to the same tree plays the parameters of the preset just applied.
    SynthEngine engine (tree);
    engine.prepare (options.sampleRate, options.blockSize);
    EffectsChain effects;
    effects.bindParameters (tree);
    effects.prepare (options.sampleRate);

    juce::AudioBuffer<float> block (2, options.blockSize);
    size_t next = 0;
    for (int start = 0; start < out.getNumSamples(); start += options.blockSize)
    {
        const int n = std::min (options.blockSize, out.getNumSamples() - start);
        // The last block may be shorter. Keeping the allocation avoids reallocating the buffer for
        // it.
        block.setSize (2, n, false, false, true);
        block.clear();
        int at = 0;
        // This needs events sorted by sample. An event before the block's start is applied at
        // sample 0 of the block.
        while (next < events.size() && events[next].sample < start + n)
        {
            // For example, with block size 512, the block starting at 512 and an event at 700 give
            // pos 188: the engine renders 0..188, then takes the note.
            const int pos = std::max (0, events[next].sample - start);
            if (pos > at)
                engine.render (block, at, pos - at);
            at = pos;
            if (events[next].note < 0)
                engine.noteOff();
            else
                engine.noteOn (events[next].note, options.velocity, events[next].legato);
            ++next;
        }
        if (at < n)
            engine.render (block, at, n - at);
        // The effects read their parameters once per block, before processing it.
        effects.updateParameters();
        effects.process (block);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, block, ch, 0, n);
    }
}
} // namespace

std::vector<FactoryPreset> factoryPresets()
{
    std::vector<FactoryPreset> list;
    const presets::Catalogue catalogue;
    for (const auto& category : catalogue.getCategories())
        for (const auto& entry : category.entries)
        {
            FactoryPreset p;
            p.xml = entry.xml;
            p.displayName = entry.displayName;
            p.categoryId = category.id;
            p.family = familyOf (category.id);
            p.heldNote = registerOf (p.family);
            list.push_back (p);
        }
    return list;
}

PresetRender renderFactoryPreset (const FactoryPreset& preset, const PresetRenderOptions& options)
{
    PresetRender result;
    auto processor = makeProcessor();
    // If the preset's XML does not load, the processor keeps whatever state makeProcessor gave it.
    if (auto xml = presets::loadEmbeddedPresetXml (preset.xml))
        processor->applyPresetState (*xml);

    result.timing = timingOf (*processor);
    const double rate = options.sampleRate;
    const int note = options.note >= 0 ? options.note : preset.heldNote;
    // The note is held for at least the attack plus 0.8 s. An attack of 2 s gives 2.8 s.
    const double hold = std::max (options.minHoldSeconds, result.timing.ampAttack + 0.8);
    const double tail = result.timing.ampRelease + result.timing.effectTail + options.extraTailSeconds;

    // At 48 kHz with a 512-sample block and a 1.2 s hold, the note-on lands at 512 and the
    // note-off at 58112.
    result.noteOnSample = options.blockSize; // one quiet block first, as a host starts
    result.noteOffSample = result.noteOnSample + (int) std::lround (hold * rate);
    int end = result.noteOffSample + (options.tail ? (int) std::lround (tail * rate) : 0);

    std::vector<TimedMidi> midi { { result.noteOnSample, juce::MidiMessage::noteOn (1, note, options.velocity) },
                                  { result.noteOffSample, juce::MidiMessage::noteOff (1, note) } };
    if (options.phrase)
    {
        // A short legato line: each note starts before the previous one ends.
        result.phraseStart = end;
        const int steps[] = { 0, 3, 7, 5, 10, 7, 12, 0 };
        // At 48 kHz a step is 10560 samples and the overlap 1440. Each note-off therefore falls
        // after the next note-on, and the last note lasts three steps.
        const int stepLength = (int) (0.22 * rate);
        const int overlap = (int) (0.03 * rate);
        int at = result.phraseStart;
        for (size_t i = 0; i < std::size (steps); ++i)
        {
            const int n = note + steps[i];
            midi.push_back ({ at, juce::MidiMessage::noteOn (1, n, options.velocity) });
            const int length = i + 1 == std::size (steps) ? stepLength * 3 : stepLength + overlap;
            midi.push_back ({ at + length, juce::MidiMessage::noteOff (1, n) });
            at += stepLength;
        }
        // After the loop, at is eight steps past phraseStart. The last note started at step seven
        // and ends three steps later, so this is that note-off plus the release and effect tail.
        end = at + 2 * stepLength + (int) std::lround (tail * rate);
    }

    RenderSpec spec;
    spec.sampleRate = rate;
    spec.blockSize = options.blockSize;
    spec.numSamples = end;
    spec.midi = midi;
    result.audio = render (*processor, spec);

    // A magnitude of exactly 0 means every sample of every channel is zero.
    if (options.allowDirectEngine && result.audio.getMagnitude (0, result.audio.getNumSamples()) == 0.0f)
    {
        // Held-note order: a note-on while another note is held is legato; a note-off of
        // a note that is no longer sounding changes nothing.
        std::vector<NoteEvent> events;
        std::vector<int> held;
        auto sorted = midi;
        // The stable sort keeps list order on ties. With tail off, the held note-off and the first
        // phrase note-on share a sample; the note-off stays first, so the phrase's first note is
        // not legato.
        std::stable_sort (sorted.begin(), sorted.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });
        for (const auto& m : sorted)
        {
            const int n = m.message.getNoteNumber();
            if (m.message.isNoteOn())
            {
                // A note-on is legato only when some note is still held.
                events.push_back ({ m.sample, n, ! held.empty() });
                held.push_back (n);
            }
            else
            {
                // Releasing the newest held note falls back to the previous held note as a legato
                // note-on, or to a note-off if none is left. Releasing an older note only removes
                // it from the list.
                const bool wasCurrent = ! held.empty() && held.back() == n;
                held.erase (std::remove (held.begin(), held.end(), n), held.end());
                if (wasCurrent)
                    events.push_back ({ m.sample, held.empty() ? -1 : held.back(), true });
            }
        }
        // The silent processor render is discarded, but its length is kept for the direct render.
        result.audio.clear();
        renderDirect (*processor, options, events, result.audio);
        result.throughProcessor = false;
    }
    return result;
}

std::vector<float> windowedRms (const juce::AudioBuffer<float>& audio, int start, int end, int window)
{
    std::vector<float> out;
    end = std::min (end, audio.getNumSamples());
    // Only whole windows are measured: a partial window at the end is dropped, and a negative
    // start begins at 0.
    for (int at = std::max (0, start); at + window <= end; at += window)
    {
        double sum = 0.0;
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            const float* d = audio.getReadPointer (ch, at);
            for (int i = 0; i < window; ++i)
                sum += (double) d[i] * d[i];
        }
        // The mean square is taken over every channel, so a window gets a single level.
        out.push_back ((float) std::sqrt (sum / (window * audio.getNumChannels())));
    }
    return out;
}

SoundMeasures measureHeldNote (const PresetRender& r, const FactoryPreset& preset, double sampleRate)
{
    SoundMeasures m;
    const auto& a = r.audio;
    const int held = r.noteOffSample - r.noteOnSample;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
    {
        m.nonFinite += countNonFinite (channel (a, ch));
        m.heldPeakDb = std::max (m.heldPeakDb, toDb (peak (channel (a, ch, r.noteOnSample, held))));
        const double dc = dcOffset (channel (a, ch, r.noteOnSample, held));
        m.dc = std::max (m.dc, std::abs (dc));
    }

    // 50 ms is 2400 samples at 48 kHz.
    const int window = (int) (0.05 * sampleRate);
    const auto levels = windowedRms (a, r.noteOnSample, r.noteOffSample, window);
    if (levels.empty())
        return m;
    const float loudest = *std::max_element (levels.begin(), levels.end());
    m.heldLevelDb = toDb (loudest);
    for (size_t i = 0; i < levels.size(); ++i)
        if (toDb (levels[i]) >= m.heldLevelDb - 1.0f)
        {
            // The attack is the end of the first window within 1 dB of the loudest. Index 3 gives
            // 4 * 2400 / 48000 = 0.2 s.
            m.attackSeconds = (double) (i + 1) * window / sampleRate;
            break;
        }

    // At 48 kHz, 48000 / 2400 = 20 windows, so index 19 is the window that ends 1 s after onset.
    const size_t oneSecond = (size_t) std::lround (1.0 * sampleRate / window) - 1;
    if (oneSecond < levels.size())
    {
        // This is the loudest of the first four windows, the first 200 ms at most.
        const float early = *std::max_element (levels.begin(), levels.begin() + (long) std::min<size_t> (4, levels.size()));
        m.fallAfterOneSecondDb = toDb (early) - toDb (levels[oneSecond]);
    }

    if (preset.family == SoundFamily::bass)
    {
        // After the attack, over most of a second so that beating partials are heard at
        // their average strength.
        const int from = r.noteOnSample + (int) (0.1 * sampleRate);
        const int count = std::min ((int) (0.9 * sampleRate), r.noteOffSample - from);
        juce::AudioBuffer<float> mono (1, count);
        mono.clear();
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            mono.addFrom (0, 0, a, ch, from, count);
        const double f0 = juce::MidiMessage::getMidiNoteInHertz (preset.heldNote);
        const auto span = channel (mono, 0);
        const double fundamental = amplitudeAt (span, sampleRate, f0);
        double strongestOther = 1.0e-12;
        for (int k = 2; k <= 8; ++k)
            strongestOther = std::max (strongestOther, amplitudeAt (span, sampleRate, f0 * k));
        // A positive result means the fundamental is louder than every partial from 2 to 8.
        m.fundamentalLeadDb = toDb ((float) fundamental) - toDb ((float) strongestOther);
    }

    // The voice settles a little after its envelope ends: parameter smoothing, the
    // oversampler and the filters' ringing.
    const double settle = 0.1;
    // Measuring starts only after the release, the estimated effect tail and the settling
    // allowance have all passed.
    const int silentFrom = r.noteOffSample
                           + (int) std::lround ((r.timing.ampRelease + r.timing.effectTail + settle) * sampleRate);
    // The tail measures stop where the phrase starts, so its notes are not counted as ringing.
    const int tailEnd = r.phraseStart >= 0 ? r.phraseStart : a.getNumSamples();
    const auto tail = windowedRms (a, silentFrom, tailEnd, window);
    for (float t : tail)
        m.tailDb = std::max (m.tailDb, toDb (t));
    const auto after = windowedRms (a, r.noteOffSample, tailEnd, window);
    // The last window above -80 dB wins, not the first to fall below, so a late bump lengthens the
    // result.
    for (size_t i = 0; i < after.size(); ++i)
        if (toDb (after[i]) > -80.0f)
            m.silentAfterSeconds = (double) (i + 1) * window / sampleRate;
    return m;
}

std::vector<float> coarseSpectrum (const juce::AudioBuffer<float>& audio, int start, int count, double sampleRate)
{
    // A 16384-point transform, with bins about 2.93 Hz apart at 48 kHz. Frames overlap by half.
    constexpr int order = 14;
    constexpr int size = 1 << order;
    constexpr int bands = 24;
    juce::dsp::FFT fft (order);
    std::vector<float> data (2 * size, 0.0f);
    // Starting each band at 1e-20 keeps the log below finite.
    std::vector<double> power (bands, 1.0e-20);

    // Average the power of consecutive frames over the span.
    for (int frame = start; frame + size <= start + count; frame += size / 2)
    {
        std::fill (data.begin(), data.end(), 0.0f);
        for (int i = 0; i < size; ++i)
        {
            const float w = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) size);
            float s = 0.0f;
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                s += audio.getSample (ch, frame + i);
            data[(size_t) i] = w * s;
        }
        // JUCE's frequency-only transform works in place on a buffer twice the size and leaves
        // magnitudes in its first half.
        fft.performFrequencyOnlyForwardTransform (data.data());
        for (int bin = 1; bin < size / 2; ++bin)
        {
            const double hz = bin * sampleRate / size;
            if (hz < 40.0 || hz >= 16000.0)
                continue;
            // The bands are log-spaced from 40 Hz. 1 kHz gives 24 * ln(25) / ln(400), about 12.9,
            // so it lands in band 12.
            const int band = (int) (bands * std::log (hz / 40.0) / std::log (16000.0 / 40.0));
            power[(size_t) std::clamp (band, 0, bands - 1)] += (double) data[(size_t) bin] * data[(size_t) bin];
        }
    }

    const double loudest = *std::max_element (power.begin(), power.end());
    std::vector<float> out;
    for (double p : power)
        out.push_back ((float) std::max (-60.0, 10.0 * std::log10 (p / loudest)));
    return out;
}
} // namespace brennix::test
