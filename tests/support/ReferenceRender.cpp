/*
 * Turns each available factory preset into a fixed 3.5 s render and a bit-exact fingerprint of it.
 * performance builds the MIDI script and renderPreset loads the preset into a fresh processor
 * before handing that script to render. digestOf hashes the float bits over the whole buffer and
 * per segment, and formatDigest and parseDigest turn a digest into one text line and back.
 * compare, writeAudio and readAudio work on raw reference audio to locate the exact sample where
 * two renders part.
 */
#include "support/ReferenceRender.h"

#include "engine/math/FloatBits.h"
#include "processor/PresetCatalogue.h"
#include "support/Render.h"

#include <cmath>
#include <cstring>
#include <sstream>

using namespace brennix::engine;

namespace brennix::test::reference
{
namespace
{
constexpr double seconds = 3.5;

// Seconds to a sample index, rounded: 0.01 s at 48 kHz is sample 480.
int at (double t) { return (int) std::lround (t * sampleRate); }

std::vector<TimedMidi> performance()
{
    std::vector<TimedMidi> midi;
    auto add = [&] (double t, const juce::MidiMessage& m) { midi.push_back ({ at (t), m }); };

    // The held note, with the performance controllers moving under it every 10 ms
    // (so that smoothers ramp and matrix sources move within and across blocks).
    add (0.01, juce::MidiMessage::noteOn (1, 48, 0.8f));
    for (int i = 0; i <= 80; ++i)
    {
        const double t = 0.4 + 0.01 * i;
        // The wheel climbs linearly from 0 to 127 over the first 40 steps, then falls back to 0: i
        // = 20 and i = 60 both give 63.
        const int wheel = i <= 40 ? 127 * i / 40 : 127 * (80 - i) / 40;
        add (t, juce::MidiMessage::controllerEvent (1, 1, wheel));
    }
    for (int i = 0; i <= 40; ++i)
    {
        const double t = 0.9 + 0.01 * i;
        // Up to i = 20 the bend climbs from 8192 to 12192; after that it is measured down from
        // centre, 8042 at i = 21 to 5192 at i = 40. Pressure follows each bend 5 ms later, rising
        // 0 to 120.
        const int bend = 8192 + (i <= 20 ? 4000 * i / 20 : -3000 * (i - 20) / 20);
        add (t, juce::MidiMessage::pitchWheel (1, bend));
        add (t + 0.005, juce::MidiMessage::channelPressureChange (1, 3 * i));
    }
    // Bend and pressure return to rest before the held note ends.
    add (1.41, juce::MidiMessage::pitchWheel (1, 8192));
    add (1.42, juce::MidiMessage::channelPressureChange (1, 0));
    add (1.5, juce::MidiMessage::noteOff (1, 48));

    // The legato phrase: each note starts 30 ms before the last one ends.
    static constexpr int phrase[] = { 36, 43, 48, 51, 55, 50 };
    const double start = 1.55, step = 0.25, overlap = 0.03;
    for (int i = 0; i < (int) std::size (phrase); ++i)
    {
        const double t = start + step * i;
        add (t, juce::MidiMessage::noteOn (1, phrase[i], 0.6f + 0.15f * (float) (i % 3)));
        // Each note is released 30 ms after the next one starts, 0.28 s after its own start; the
        // last is held until 3.0 s, leaving 0.5 s of release.
        add (i + 1 < (int) std::size (phrase) ? t + step + overlap : 3.0, juce::MidiMessage::noteOff (1, phrase[i]));
    }
    return midi;
}

// Reinterprets stored bits as a float via memcpy, so the peak round-trips exactly through its hex
// text.
float floatOf (std::uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

template <typename Hash>
void feed (Hash& hash, Hash prime, std::uint32_t bits)
{
    // Bytes go in lowest first, each XORed into the hash and then multiplied by the prime.
    for (int b = 0; b < 4; ++b)
    {
        hash ^= (Hash) ((bits >> (8 * b)) & 0xffu);
        hash *= prime;
    }
}
} // namespace

std::vector<juce::String> presetFiles()
{
    std::vector<juce::String> files;
    const presets::Catalogue catalogue;
    // Entries not marked available are skipped.
    for (const auto* entry : catalogue.allEntries())
        if (entry->available)
            files.push_back (entry->xml);
    return files;
}

juce::AudioBuffer<float> renderPreset (const juce::String& presetFile)
{
    auto processor = makeProcessor();
    // A preset that fails to load leaves the processor in its default state, and the render still
    // runs.
    if (auto xml = presets::loadEmbeddedPresetXml (presetFile))
        processor->applyPresetState (*xml);

    RenderSpec spec;
    spec.sampleRate = sampleRate;
    spec.blockSize = blockSize;
    spec.numSamples = at (seconds);
    spec.numChannels = 2;
    // Every preset gets the same script, so digests differ only through each preset's sound.
    spec.midi = performance();
    return render (*processor, spec);
}

Digest digestOf (const juce::String& presetFile, const juce::AudioBuffer<float>& audio)
{
    constexpr std::uint64_t basis64 = 0xcbf29ce484222325ull, prime64 = 0x100000001b3ull;
    constexpr std::uint32_t basis32 = 0x811c9dc5u, prime32 = 0x01000193u;

    Digest d;
    d.presetFile = presetFile;
    d.frames = audio.getNumSamples();
    d.whole = basis64;
    std::uint32_t segment = basis32;
    // Samples are hashed frame by frame with channels interleaved, so swapping channels changes
    // the digest.
    for (int i = 0; i < d.frames; ++i)
    {
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            const float x = audio.getSample (ch, i);
            d.peak = std::max (d.peak, std::abs (x));
            feed (d.whole, prime64, floatBits (x));
            feed (segment, prime32, floatBits (x));
        }
        // A segment closes every 2400 frames and at the last frame: 168000 frames give 70
        // segments.
        if ((i + 1) % segmentFrames == 0 || i + 1 == d.frames)
        {
            d.segments.push_back (segment);
            segment = basis32;
        }
    }
    return d;
}

std::string formatDigest (const Digest& d)
{
    std::ostringstream out;
    out << d.presetFile.toStdString() << ' ' << d.frames << ' '
        << juce::String::toHexString ((juce::int64) floatBits (d.peak)).paddedLeft ('0', 8) << ' '
        << juce::String::toHexString ((juce::int64) d.whole).paddedLeft ('0', 16);
    for (auto s : d.segments)
        out << ' ' << juce::String::toHexString ((juce::int64) s).paddedLeft ('0', 8);
    return out.str();
}

std::optional<Digest> parseDigest (const std::string& line)
{
    const auto tokens = juce::StringArray::fromTokens (juce::String (line), " ", {});
    // Lines with fewer than five tokens (file, frames, peak, whole, at least one segment) or
    // starting with # are skipped, so blank and comment lines may sit in the digest file.
    if (tokens.size() < 5 || tokens[0].startsWith ("#"))
        return std::nullopt;

    Digest d;
    d.presetFile = tokens[0];
    d.frames = tokens[1].getIntValue();
    d.peak = floatOf ((std::uint32_t) tokens[2].getHexValue64());
    d.whole = (std::uint64_t) tokens[3].getHexValue64();
    for (int i = 4; i < tokens.size(); ++i)
        d.segments.push_back ((std::uint32_t) tokens[i].getHexValue64());
    return d;
}

double Difference::largestDbfs() const
{
    return largest > 0.0 ? 20.0 * std::log10 (largest) : -400.0;
}

double Difference::largestBelowPeakDb() const
{
    return largest > 0.0 && referencePeak > 0.0 ? 20.0 * std::log10 (largest / referencePeak) : -400.0;
}

Difference compare (const juce::AudioBuffer<float>& reference, const juce::AudioBuffer<float>& rendered)
{
    Difference d;
    // The longer buffer sets the range, and samples missing from the shorter one read as zero.
    const int frames = std::max (reference.getNumSamples(), rendered.getNumSamples());
    const int channels = std::max (reference.getNumChannels(), rendered.getNumChannels());
    auto sample = [] (const juce::AudioBuffer<float>& b, int ch, int i)
    {
        return ch < b.getNumChannels() && i < b.getNumSamples() ? b.getSample (ch, i) : 0.0f;
    };

    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
        {
            const float a = sample (reference, ch, i), b = sample (rendered, ch, i);
            d.referencePeak = std::max (d.referencePeak, (double) std::abs (a));
            // Equal bits count as a match only where both buffers have the frame, so a length
            // mismatch is reported even when the extra samples are zero.
            if (floatBits (a) == floatBits (b) && i < reference.getNumSamples() && i < rendered.getNumSamples())
                continue;
            if (d.firstFrame < 0)
            {
                d.firstFrame = i;
                d.firstChannel = ch;
            }
            const double gap = std::abs ((double) a - (double) b);
            if (gap > d.largest || std::isnan (gap))
            {
                // A NaN difference is recorded as infinite, so it outranks any finite gap.
                d.largest = std::isnan (gap) ? HUGE_VAL : gap;
                d.largestFrame = i;
            }
        }
    return d;
}

juce::File referenceAudioFile (const juce::File& folder, const juce::String& presetFile)
{
    // The extension is replaced by .f32: pad.xml becomes pad.f32.
    return folder.getChildFile (presetFile.upToLastOccurrenceOf (".", false, false) + ".f32");
}

bool writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    juce::MemoryBlock data;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            const float x = audio.getSample (ch, i);
            data.append (&x, sizeof x);
        }
    // Creates the folder first; returns false if either step fails.
    return file.getParentDirectory().createDirectory() && file.replaceWithData (data.getData(), data.getSize());
}

std::optional<juce::AudioBuffer<float>> readAudio (const juce::File& file)
{
    juce::MemoryBlock data;
    // Only whole stereo frames are accepted: a size that is not a multiple of 8 bytes yields
    // nothing.
    if (! file.existsAsFile() || ! file.loadFileAsData (data) || data.getSize() % (2 * sizeof (float)) != 0)
        return std::nullopt;

    const int frames = (int) (data.getSize() / (2 * sizeof (float)));
    juce::AudioBuffer<float> audio (2, frames);
    const auto* x = static_cast<const float*> (data.getData());
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i, x[2 * i + ch]);
    return audio;
}
} // namespace brennix::test::reference
