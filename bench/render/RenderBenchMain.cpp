/*
 * Benchmarks the plugin processor offline and prints a plain-text report. main parses Options and
 * then, unless --renders-only is given, times processor construction and prepareToPlay. For each
 * rate, runRenderSuite plays the same MIDI performance through a fresh processor per render and
 * through ReferenceVoice, and prints realtime multiples. makePerformance pre-splits the
 * performance into one MidiBuffer per host block, and renderPerformance times only the
 * processBlock loop on the calling thread's CPU clock. The VST3 load timings follow, then, when
 * asked, the soak run on one long-lived processor.
 */
#include "BenchCases.h"
#include "ProcessStats.h"
#include "ReferenceVoice.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Renders every sound through the real processor offline, one thread, and reports
// how many seconds of audio one second of CPU buys; then the processor's
// construction time, the VST3 bundle's load time, and (with --soak) a long render
// that prints resident memory as it goes.
//
//   brennix_render_bench [--seconds S] [--block N] [--rates 48000,96000]
//                        [--vst3 path/to/Brennix.vst3] [--no-vst3]
//                        [--soak [MINUTES]] [--only TEXT] [--preset NAME] [--list]
//                        [--renders-only] [--repeat N]
//
// --repeat renders each sound (and the framework-only voice) N times from a fresh
// processor and prints the median multiple: on a shared machine a single render can
// run up to a third slower than the next while other work holds the core.
// --only keeps the sounds whose name contains TEXT; --renders-only skips the
// construction and VST3 figures; --preset keeps the one sound of that exact name and
// --list prints the sounds' names. Together they make a run for a profiler:
//   valgrind --tool=callgrind --toggle-collect='*renderPerformance*'
//       brennix_render_bench --renders-only --rates 48000 --seconds 2 --only "acid"
// (one line). bench/instructions-per-sample.py runs that for every sound and prints the
// instructions per host sample.
namespace
{
using namespace brennix::bench;
using Clock = std::chrono::steady_clock;

// Defaults are what a run with no arguments uses: 20 s of audio per sound at 48 and 96 kHz in
// 256-sample blocks, VST3 timing on, no soak, and one render per sound.
struct Options
{
    double seconds = 20.0;
    int blockSize = 256;
    std::vector<double> rates { 48000.0, 96000.0 };
    juce::String vst3Bundle;
    bool vst3 = true;
    double soakMinutes = 0.0;
    juce::String only;
    juce::String preset;
    bool list = false;
    bool rendersOnly = false;
    int repeat = 1;
};

// Walks three parents up from the built plugin binary to the .vst3 bundle directory. It is empty
// when the build gives no binary path, which runVst3Load reports as not found.
juce::String defaultBundle()
{
#ifdef BRENNIX_VST3_BINARY
    // .../Brennix.vst3/Contents/x86_64-linux/Brennix.so
    return juce::File (BRENNIX_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName();
#else
    return {};
#endif
}

// A flag takes the next argument as its value only when that argument does not start with "--", so
// "--soak --list" soaks the default 10 minutes, while "--seconds" with no value falls through to
// the unknown-argument error. Values are clamped: "--seconds 0.1" gives 0.5, "--block 4" gives 16,
// "--repeat 0" gives 1. Returns false, and main exits with 2, on an unknown argument or when no
// rate of at least 8000 Hz survives, e.g. "--rates 4000".
bool parseOptions (int argc, char** argv, Options& options)
{
    options.vst3Bundle = defaultBundle();
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const bool hasValue = i + 1 < argc && ! juce::String (argv[i + 1]).startsWith ("--");
        if (arg == "--seconds" && hasValue)
            options.seconds = juce::jmax (0.5, juce::String (argv[++i]).getDoubleValue());
        else if (arg == "--block" && hasValue)
            options.blockSize = juce::jlimit (16, 8192, juce::String (argv[++i]).getIntValue());
        else if (arg == "--rates" && hasValue)
        {
            options.rates.clear();
            for (const auto& r : juce::StringArray::fromTokens (argv[++i], ",", {}))
                if (r.getDoubleValue() >= 8000.0)
                    options.rates.push_back (r.getDoubleValue());
        }
        else if (arg == "--vst3" && hasValue)
            options.vst3Bundle = argv[++i];
        else if (arg == "--only" && hasValue)
            options.only = argv[++i];
        else if (arg == "--preset" && hasValue)
            options.preset = argv[++i];
        else if (arg == "--list")
            options.list = true;
        else if (arg == "--repeat" && hasValue)
            options.repeat = juce::jlimit (1, 99, juce::String (argv[++i]).getIntValue());
        else if (arg == "--renders-only")
            options.rendersOnly = true;
        else if (arg == "--no-vst3")
            options.vst3 = false;
        else if (arg == "--soak")
            options.soakMinutes = hasValue ? juce::jmax (0.1, juce::String (argv[++i]).getDoubleValue()) : 10.0;
        else
        {
            std::fprintf (stderr, "unknown argument: %s\n", argv[i]);
            return false;
        }
    }
    return ! options.rates.empty();
}

// Returns the text after the colon of the first line beginning "model name", trimmed, or "unknown
// CPU" when the file or the line is absent.
juce::String cpuModel()
{
    std::ifstream in ("/proc/cpuinfo");
    std::string line;
    while (std::getline (in, line))
        if (line.rfind ("model name", 0) == 0)
            return juce::String (line.substr (line.find (':') + 1)).trim();
    return "unknown CPU";
}

// Takes the values by copy, so sorting leaves the caller's order alone: {3, 1, 2} gives 2, {4, 1,
// 3, 2} gives 2.5, and empty gives 0.
double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double mib (std::int64_t kib) { return (double) kib / 1024.0; }

//==============================================================================
// The performance every sound gets: a note held for the first half, then a legato
// phrase (each note starts before the last one ends) that stops half a second
// before the end so the release is rendered too.
std::vector<juce::MidiBuffer> makePerformance (double rate, int blockSize, int numBlocks, double seconds)
{
    std::vector<juce::MidiBuffer> blocks ((size_t) numBlocks);
    auto add = [&] (double t, const juce::MidiMessage& m)
    {
        // Each event goes to the block holding its sample, at that sample's offset. At 48 kHz with
        // 256-sample blocks, t = 0.5 s is sample 24000, block 93, offset 192. Events past the last
        // block are dropped.
        const auto sample = (juce::int64) std::llround (t * rate);
        const auto block = (size_t) (sample / blockSize);
        if (block < blocks.size())
            blocks[block].addEvent (m, (int) (sample % blockSize));
    };

    const double half = seconds * 0.5;
    add (0.0, juce::MidiMessage::noteOn (1, 48, 0.8f));
    add (half, juce::MidiMessage::noteOff (1, 48));

    static constexpr int phrase[] = { 36, 43, 48, 51, 55, 51, 48, 43, 39, 46, 50, 53 };
    // With the default 20 s, the phrase starts at 10 s and continues while t + 0.25 <= 19.5,
    // giving 38 notes. Each note is released 20 ms after the next one starts, the last at 19.5 s,
    // and velocities cycle 0.6, 0.75, 0.9. At the 0.5 s minimum, end is 0, so no phrase is played.
    const double step = 0.25, overlap = 0.02, end = seconds - 0.5;
    int previous = -1, index = 0;
    for (double t = half; t + step <= end; t += step, ++index)
    {
        const int note = phrase[index % (int) std::size (phrase)];
        add (t, juce::MidiMessage::noteOn (1, note, 0.6f + 0.3f * (float) (index % 3) / 2.0f));
        if (previous >= 0)
            add (t + overlap, juce::MidiMessage::noteOff (1, previous));
        previous = note;
    }
    if (previous >= 0)
        add (end, juce::MidiMessage::noteOff (1, previous));
    return blocks;
}

struct RenderResult
{
    double audioSeconds = 0.0;
    double cpuSeconds = 0.0;
    // -200 dB marks silence; the report treats anything at or below -199 as silent.
    double rmsDb = -200.0;
    bool finite = true;

    // 0 when no CPU time was measured, instead of dividing by zero.
    double realtimeMultiple() const { return cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0; }
};

void prepare (BrennixAudioProcessor& processor, double rate, int blockSize)
{
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
}

// Plays the performance through processBlock; only the processing is timed. Kept out
// of line so that a profiler can collect exactly this function.
[[gnu::noinline]] RenderResult renderPerformance (BrennixAudioProcessor& processor, double rate, int blockSize, double seconds)
{
    // Rounds up to whole blocks, so the audio can run slightly past seconds. For example, 20 s at
    // 44.1 kHz with 256-sample blocks is 3446 blocks, about 20.004 s, and audioSeconds reports
    // that.
    const int numBlocks = (int) std::ceil (seconds * rate / blockSize);
    auto midi = makePerformance (rate, blockSize, numBlocks, seconds);
    juce::AudioBuffer<float> buffer (2, blockSize);

    double sumSquares = 0.0;
    bool finite = true;
    // The clock starts after the MIDI and the buffer are built, so only processBlock and the level
    // sums are timed.
    const double cpuStart = threadCpuSeconds();
    for (int b = 0; b < numBlocks; ++b)
    {
        // Each block starts from zeros rather than the previous block's output.
        buffer.clear();
        processor.processBlock (buffer, midi[(size_t) b]);

        for (int ch = 0; ch < 2; ++ch)
        {
            const float* x = buffer.getReadPointer (ch);
            float s = 0.0f;
            for (int i = 0; i < blockSize; ++i)
                s += x[i] * x[i];
            sumSquares += s;
            // A NaN or infinity anywhere in a channel's block makes that block's float sum
            // non-finite, and the flag then stays false for the rest of the render.
            finite = finite && std::isfinite (s);
        }
    }
    const double cpu = threadCpuSeconds() - cpuStart;

    RenderResult result;
    result.audioSeconds = numBlocks * (double) blockSize / rate;
    result.cpuSeconds = cpu;
    // The mean runs over both channels and every rendered sample, so rmsDb is the level of the
    // whole render relative to full scale.
    const double meanSquare = sumSquares / (2.0 * numBlocks * blockSize);
    result.rmsDb = meanSquare > 0.0 ? 10.0 * std::log10 (meanSquare) : -200.0;
    result.finite = finite;
    return result;
}

// The framework-only voice, timed the same way with the same performance.
[[gnu::noinline]] double renderReference (double rate, int blockSize, double seconds)
{
    const int numBlocks = (int) std::ceil (seconds * rate / blockSize);
    auto midi = makePerformance (rate, blockSize, numBlocks, seconds);
    juce::AudioBuffer<float> buffer (2, blockSize);
    ReferenceVoice voice;
    voice.prepare (rate, blockSize);

    const double cpuStart = threadCpuSeconds();
    for (int b = 0; b < numBlocks; ++b)
    {
        buffer.clear();
        voice.process (buffer, midi[(size_t) b]);
    }
    const double cpu = threadCpuSeconds() - cpuStart;
    // Uses the same block count and MIDI as renderPerformance, but returns the realtime multiple
    // directly and skips the level check.
    return cpu > 0.0 ? numBlocks * (double) blockSize / rate / cpu : 0.0;
}

//==============================================================================
std::vector<BenchCase> selectedCases (const Options& options)
{
    // --only keeps names containing the text, ignoring case; --preset then keeps only an exact
    // name match, so with both set a sound must pass both filters.
    auto cases = makeBenchCases();
    if (options.only.isNotEmpty())
        cases.erase (std::remove_if (cases.begin(), cases.end(),
                                     [&] (const BenchCase& c) { return ! c.name.containsIgnoreCase (options.only); }),
                     cases.end());
    if (options.preset.isNotEmpty())
        cases.erase (std::remove_if (cases.begin(), cases.end(),
                                     [&] (const BenchCase& c) { return c.name != options.preset; }),
                     cases.end());
    return cases;
}

void runRenderSuite (const Options& options, double rate)
{
    const auto cases = selectedCases (options);
    if (cases.empty())
    {
        std::printf ("\nno sound matches \"%s\"\n", options.only.toRawUTF8());
        return;
    }

    std::printf ("\n%.0f Hz, %d-sample blocks, %.0f s of audio per sound", rate, options.blockSize, options.seconds);
    if (options.repeat > 1)
        std::printf (", median of %d renders each", options.repeat);
    std::printf ("\n");
    std::printf ("  %-40s %12s %12s\n", "sound", "x realtime", "level dBFS");

    const auto medianOfRepeats = [&options] (auto&& renderOnce)
    {
        std::vector<double> runs;
        for (int k = 0; k < options.repeat; ++k)
            runs.push_back (renderOnce());
        return median (runs);
    };

    // Measured first and last, so that a machine whose speed drifts shows it.
    const double referenceBefore = options.rendersOnly ? 0.0 : medianOfRepeats ([&] { return renderReference (rate, options.blockSize, options.seconds); });

    std::vector<double> multiples;
    // Starts huge so the first sound always becomes the worst; with one sound, median and worst
    // coincide.
    double worst = 1.0e30;
    juce::String worstName;
    for (const auto& c : cases)
    {
        RenderResult r;
        // Each repeat builds, loads and prepares a fresh processor untimed, so the multiple covers
        // only the render. r keeps the last repeat's result, which is where the level column comes
        // from.
        const double x = medianOfRepeats ([&]
        {
            auto processor = std::make_unique<BrennixAudioProcessor>();
            c.apply (*processor);
            prepare (*processor, rate, options.blockSize);
            r = renderPerformance (*processor, rate, options.blockSize, options.seconds);
            return r.realtimeMultiple();
        });
        multiples.push_back (x);
        if (x < worst)
        {
            worst = x;
            worstName = c.name;
        }

        char level[32];
        if (! r.finite)
            std::snprintf (level, sizeof (level), "NOT FINITE");
        else if (r.rmsDb <= -199.0)
            std::snprintf (level, sizeof (level), "silent");
        else
            std::snprintf (level, sizeof (level), "%.1f", r.rmsDb);
        std::printf ("  %-40s %12.1f %12s\n", c.name.toRawUTF8(), x, level);
        std::fflush (stdout);
    }

    std::printf ("  median %.1fx realtime, worst %.1fx (%s)\n", median (multiples), worst, worstName.toRawUTF8());

    if (! options.rendersOnly)
    {
        const double referenceAfter = medianOfRepeats ([&] { return renderReference (rate, options.blockSize, options.seconds); });
        // The reference is the mean of the runs before and after the sounds. The ratios say how
        // many times the reference's multiple a sound reaches: a median of 40x against a 20x
        // reference prints 2.00.
        const double reference = 0.5 * (referenceBefore + referenceAfter);
        std::printf ("  framework-only reference voice (naive saw, ladder, 2x IIR oversampling, chorus, delay, reverb):\n"
                     "    %.1fx realtime (%.1f before the sounds, %.1f after); median %.2f times it, worst %.2f times\n",
                     reference, referenceBefore, referenceAfter,
                     reference > 0.0 ? median (multiples) / reference : 0.0, reference > 0.0 ? worst / reference : 0.0);
    }
}

//==============================================================================
void runConstruction()
{
    // The first construction pays for one-time tables and the framework's lazily
    // built singletons, as a host's first instance does.
    std::vector<double> ms;
    // 21 constructions: the first is reported alone, and the other 20 give the median and the max.
    for (int i = 0; i < 21; ++i)
    {
        const auto start = Clock::now();
        auto processor = std::make_unique<BrennixAudioProcessor>();
        ms.push_back (std::chrono::duration<double, std::milli> (Clock::now() - start).count());
    }
    const double first = ms.front();
    ms.erase (ms.begin());
    std::printf ("\nprocessor construction: first %.2f ms, then median %.2f ms, max %.2f ms (%d more)\n",
                 first, median (ms), *std::max_element (ms.begin(), ms.end()), (int) ms.size());

    std::vector<double> prepareMs;
    for (int i = 0; i < 5; ++i)
    {
        // Construction happens before the clock starts, so only the rate setup and prepareToPlay
        // are timed.
        auto processor = std::make_unique<BrennixAudioProcessor>();
        const auto start = Clock::now();
        prepare (*processor, 48000.0, 256);
        prepareMs.push_back (std::chrono::duration<double, std::milli> (Clock::now() - start).count());
    }
    std::printf ("prepareToPlay at 48 kHz: median %.2f ms\n", median (prepareMs));
}

void runVst3Load (const Options& options)
{
    const juce::File bundle (options.vst3Bundle);
    // A bundle is a directory; a missing or non-directory path only prints a hint and skips this
    // section.
    if (options.vst3Bundle.isEmpty() || ! bundle.isDirectory())
    {
        std::printf ("\nVST3 bundle: not found (%s); pass --vst3 path/to/Brennix.vst3\n", options.vst3Bundle.toRawUTF8());
        return;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    juce::String error;

    const auto start = Clock::now();
    // The first scan loads the plugin module, so the first-load figure includes the module load,
    // and later instantiations reuse it.
    format.findAllTypesForFile (types, bundle.getFullPathName());
    const auto scanned = Clock::now();
    std::unique_ptr<juce::AudioPluginInstance> instance;
    if (! types.isEmpty())
        instance = format.createInstanceFromDescription (*types[0], 48000.0, 256, error);
    const auto instantiated = Clock::now();

    if (instance == nullptr)
    {
        std::printf ("\nVST3 bundle: could not instantiate %s: %s\n", bundle.getFullPathName().toRawUTF8(), error.toRawUTF8());
        return;
    }

    const auto ms = [] (auto a, auto b) { return std::chrono::duration<double, std::milli> (b - a).count(); };
    std::printf ("\nVST3 bundle %s\n", bundle.getFileName().toRawUTF8());
    std::printf ("  first load and scan %.1f ms, first instantiate %.1f ms, together %.1f ms\n",
                 ms (start, scanned), ms (scanned, instantiated), ms (start, instantiated));
    instance.reset();

    std::vector<double> again;
    for (int i = 0; i < 10; ++i)
    {
        const auto t0 = Clock::now();
        // Each instance is destroyed at the end of its iteration, after its time is taken, so
        // destruction stays out of the figures.
        auto next = format.createInstanceFromDescription (*types[0], 48000.0, 256, error);
        again.push_back (ms (t0, Clock::now()));
    }
    std::printf ("  instantiate again (module loaded): median %.1f ms, max %.1f ms\n",
                 median (again), *std::max_element (again.begin(), again.end()));
}

//==============================================================================
// One processor for the whole time, switching sounds every segment as a musician
// switching presets would; resident memory is printed every audio minute.
void runSoak (const Options& options)
{
    const double rate = 48000.0;
    const double segment = 20.0;
    // An empty filter falls back to every case rather than soaking nothing.
    auto cases = selectedCases (options);
    if (cases.empty())
        cases = makeBenchCases();
    auto processor = std::make_unique<BrennixAudioProcessor>();
    prepare (*processor, rate, options.blockSize);

    const double total = options.soakMinutes * 60.0;
    std::printf ("\nsoak: %.1f min of audio at 48 kHz, sound changed every %.0f s, one processor\n", options.soakMinutes, segment);
    std::printf ("  %10s %14s %14s %12s\n", "audio s", "resident MiB", "peak MiB", "x realtime");

    std::int64_t firstKiB = 0, lastKiB = 0;
    double done = 0.0, cpu = 0.0, nextReport = 60.0;
    size_t index = 0;
    while (done < total)
    {
        // Cycles through the cases on the same processor without preparing it again; every segment
        // replays the performance from its start.
        cases[index++ % cases.size()].apply (*processor);
        // The last segment is shortened to what is left: a 1.5 min soak runs four 20 s segments
        // and one of 10 s.
        const auto r = renderPerformance (*processor, rate, options.blockSize, std::min (segment, total - done));
        done += r.audioSeconds;
        cpu += r.cpuSeconds;

        // The small tolerance stops a report from slipping a segment when the summed seconds land
        // just under a whole minute. With 20 s segments, the first report comes after three
        // segments, at 60 s, and one more always comes at the end.
        if (done + 1.0e-6 >= nextReport || done >= total)
        {
            lastKiB = currentResidentKiB();
            // The first report's reading is the baseline for the growth line printed at the end.
            if (firstKiB == 0)
                firstKiB = lastKiB;
            std::printf ("  %10.0f %14.2f %14.2f %12.1f\n", done, mib (lastKiB), mib (peakResidentKiB()),
                         cpu > 0.0 ? done / cpu : 0.0);
            std::fflush (stdout);
            nextReport += 60.0;
        }
    }
    std::printf ("  resident memory from the first report to the last: %+.2f MiB\n", mib (lastKiB - firstKiB));
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    // Parsed before the framework starts, so a bad argument exits with status 2 having built
    // nothing.
    if (! parseOptions (argc, argv, options))
        return 2;

    // Starts the framework's message manager for the rest of main, before any processor or plugin
    // instance is created.
    juce::ScopedJuceInitialiser_GUI juce;

    // --list prints the filtered names and exits before any timing.
    if (options.list)
    {
        for (const auto& c : selectedCases (options))
            std::printf ("%s\n", c.name.toRawUTF8());
        return 0;
    }

    std::printf ("Brennix render benchmark\n");
    std::printf ("machine: %s, %u hardware threads; the render runs on one\n", cpuModel().toRawUTF8(),
                 std::thread::hardware_concurrency());
    std::printf ("sounds: %s\n", casesAreFactoryPresets()
                                     ? "the factory presets"
                                     : "the default patch only (no factory presets in this build)");
    std::printf ("performance: one held note for the first half, a legato phrase for the second\n");

    // Construction first, while the process is fresh, as a host's first instance.
    if (! options.rendersOnly)
        runConstruction();

    for (double rate : options.rates)
        runRenderSuite (options, rate);

    // Read after the render suites but before the VST3 load and the soak, so neither of those
    // counts in this figure.
    std::printf ("\npeak resident memory of the process after the renders: %.1f MiB\n", mib (peakResidentKiB()));

    if (options.vst3 && ! options.rendersOnly)
        runVst3Load (options);

    if (options.soakMinutes > 0.0)
        runSoak (options);

    return 0;
}
