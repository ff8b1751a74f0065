// Renders every factory preset to a WAV file and a spectrogram, and prints what the
// sound-set test measures, so that the bank can be heard, looked at and compared.
//
//     render_presets [output folder] [file-name filter]
//
// The output folder defaults to "sounds" beside the tool (also when given as "").
//
// Spectrograms are drawn by sox when it is installed.

#include "support/Analysis.h"
#include "support/FactoryPresetRender.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// Deletes any old file first, because the stream would otherwise write over or after the previous
// render. Writes 24-bit WAV at the given rate. Returns false if the stream or the writer cannot be
// made; until the writer takes the stream, the unique_ptr still owns it and frees it on that early
// return.
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// Short labels for the "fam" column; any value outside the listed cases prints "?".
const char* familyName (brennix::test::SoundFamily f)
{
    using brennix::test::SoundFamily;
    switch (f)
    {
        case SoundFamily::init: return "init";
        case SoundFamily::bass: return "bass";
        case SoundFamily::lead: return "lead";
        case SoundFamily::pluck: return "pluck";
        case SoundFamily::pad: return "pad";
        case SoundFamily::percussion: return "perc";
        case SoundFamily::fx: return "fx";
    }
    return "?";
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    // By default beside the tool, inside the build tree.
    const juce::File folder = argc > 1 && argv[1][0] != 0 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                       : juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                             .getParentDirectory()
                                             .getChildFile ("sounds");
    // An empty filter keeps every preset.
    const juce::String filter = argc > 2 ? argv[2] : "";
    folder.createDirectory();

    // The column order here must match the row format printed for each preset further down.
    std::printf ("%-22s %-5s %4s %7s %7s %6s %6s %6s %6s %7s %6s %s\n", "preset", "fam", "note", "peak", "level",
                 "attack", "fall1s", "fund", "dc", "tail", "quiet", "path");
    std::printf ("(hz: pitch of the held note between 0.05 and 0.35 s)\n");
    struct Heard
    {
        juce::String name;
        std::vector<float> spectrum;
    };
    std::vector<Heard> heard;

    for (const auto& preset : brennix::test::factoryPresets())
    {
        // The filter is a case-sensitive substring match on the preset's file name, so "Bass"
        // keeps every file whose name contains it.
        if (filter.isNotEmpty() && ! preset.xml.contains (filter))
            continue;

        brennix::test::PresetRenderOptions options;
        options.phrase = true;
        options.allowDirectEngine = true;
        const auto r = brennix::test::renderFactoryPreset (preset, options);
        const auto m = brennix::test::measureHeldNote (r, preset, options.sampleRate);

        // Drops only the last extension, so "Deep.Bass.xml" becomes "Deep.Bass", which names both
        // the WAV and the PNG.
        const auto name = preset.xml.upToLastOccurrenceOf (".", false, false);
        const auto wavFile = folder.getChildFile (name + ".wav");
        writeWav (wavFile, r.audio, options.sampleRate);
        const auto png = folder.getChildFile (name + ".png");
        // stderr is discarded and the return value of std::system is ignored, so without sox only
        // the WAV is written and the table still prints.
        const auto command = "sox \"" + wavFile.getFullPathName() + "\" -n remix - spectrogram -x 1000 -y 257 -z 90 -t \""
                             + preset.displayName + "\" -o \"" + png.getFullPathName() + "\" 2>/dev/null";
        std::system (command.toRawUTF8());

        // The window starts 2400 samples after note-on and is 14400 samples long; at 48 kHz that
        // is 0.05 to 0.35 s, the span the header line names. The pitch search is limited to 20 to
        // 4000 Hz.
        const auto hz = brennix::test::estimateFrequency (brennix::test::channel (r.audio, 0, r.noteOnSample + 2400, 14400),
                                                         options.sampleRate, 20.0, 4000.0);
        // The "quiet" figure is the time to silence minus the expected end (amp release plus
        // effect tail plus 0.1 s). A positive value means sound outlasts that.
        std::printf ("%-22s %-5s %4d %7.1f %7.1f %6.2f %6.1f %6.1f %6.3f %7.1f %6.2f %s hz %.1f\n",
                     preset.displayName.toRawUTF8(), familyName (preset.family), preset.heldNote, m.heldPeakDb,
                     m.heldLevelDb, m.attackSeconds, m.fallAfterOneSecondDb, m.fundamentalLeadDb, m.dc, m.tailDb,
                     m.silentAfterSeconds - (r.timing.ampRelease + r.timing.effectTail + 0.1),
                     r.throughProcessor ? "proc" : "direct", hz);
        std::fflush (stdout);

        // The spectrum starts 50 ms after note-on, which skips the attack, and runs to note-off.
        const int from = r.noteOnSample + (int) (0.05 * options.sampleRate);
        heard.push_back ({ preset.displayName,
                           brennix::test::coarseSpectrum (r.audio, from, r.noteOffSample - from, options.sampleRate) });
    }

    // The closest pairs by held-note spectrum (mean band difference in dB), as the test
    // compares them.
    struct Pair
    {
        float distance;
        size_t a, b;
    };
    std::vector<Pair> pairs;
    // Each unordered pair is measured once, with j above i, so n presets give n(n-1)/2 pairs, e.g.
    // 30 give 435. The inner loop takes its band count from heard[i], so every spectrum must have
    // the same length.
    for (size_t i = 0; i < heard.size(); ++i)
        for (size_t j = i + 1; j < heard.size(); ++j)
        {
            double sum = 0.0;
            for (size_t k = 0; k < heard[i].spectrum.size(); ++k)
                sum += std::abs (heard[i].spectrum[k] - heard[j].spectrum[k]);
            pairs.push_back ({ (float) (sum / (double) heard[i].spectrum.size()), i, j });
        }
    // Ascending distance puts the most similar presets first; at most 20 pairs are printed.
    std::sort (pairs.begin(), pairs.end(), [] (const Pair& x, const Pair& y) { return x.distance < y.distance; });
    std::printf ("\nclosest held-note spectra (mean band difference, dB):\n");
    for (size_t i = 0; i < std::min<size_t> (20, pairs.size()); ++i)
        std::printf ("%6.2f  %s / %s\n", pairs[i].distance, heard[pairs[i].a].name.toRawUTF8(),
                     heard[pairs[i].b].name.toRawUTF8());
    return 0;
}
