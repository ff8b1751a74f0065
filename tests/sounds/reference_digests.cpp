// Writes the sound lock's digest file and its reference renders. Run it through
// tests/processor/update-reference-digests.sh, which builds it first; that script is
// the one way to change the stored digests, and only for a deliberate change of sound.
//
//     reference_digests <digest file> <reference audio folder>
//
// Each preset is rendered twice (the two must agree bit for bit, or the render is not
// a reference). Where the folder already holds a preset's previous render, the tool
// prints how far the new one moved from it: the first differing sample and the largest
// difference in dBFS and against the preset's peak, the figures a commit that changes
// the sound states.

#include "support/ReferenceRender.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <fstream>
#include <map>

namespace
{
using namespace brennix::test::reference;

std::map<juce::String, Digest> readDigests (const char* path)
{
    std::map<juce::String, Digest> out;
    std::ifstream in (path);
    std::string line;
    while (std::getline (in, line))
        if (auto d = parseDigest (line))
            out[d->presetFile] = *d;
    return out;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: reference_digests <digest file> <reference audio folder>\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto previous = readDigests (argv[1]);
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);

    std::vector<std::string> lines;
    int changed = 0, added = 0;
    double worstBelowPeak = -400.0;
    for (const auto& file : presetFiles())
    {
        const auto audio = renderPreset (file);
        const auto digest = digestOf (file, audio);
        if (digestOf (file, renderPreset (file)).whole != digest.whole)
        {
            std::fprintf (stderr, "%s: two renders differ; nothing written\n", file.toRawUTF8());
            return 1;
        }

        const auto old = previous.find (file);
        if (old == previous.end())
        {
            ++added;
            std::printf ("%-32s new\n", file.toRawUTF8());
        }
        else if (old->second.whole != digest.whole || old->second.frames != digest.frames)
        {
            ++changed;
            const auto reference = readAudio (referenceAudioFile (folder, file));
            if (reference && digestOf (file, *reference).whole == old->second.whole)
            {
                const auto d = compare (*reference, audio);
                worstBelowPeak = std::max (worstBelowPeak, d.largestBelowPeakDb());
                std::printf ("%-32s changed from frame %d: largest difference %.1f dBFS, %.1f dB below its peak\n",
                             file.toRawUTF8(), d.firstFrame, d.largestDbfs(), d.largestBelowPeakDb());
            }
            else
            {
                std::printf ("%-32s changed (no previous render to measure against)\n", file.toRawUTF8());
            }
        }

        if (! writeAudio (referenceAudioFile (folder, file), audio))
        {
            std::fprintf (stderr, "cannot write %s\n", referenceAudioFile (folder, file).getFullPathName().toRawUTF8());
            return 1;
        }
        lines.push_back (formatDigest (digest));
    }

    std::ofstream out (argv[1], std::ios::trunc);
    out << "# The sound lock: digests of every factory preset's reference render (see\n"
           "# ReferenceRenderTest.cpp). Written by tests/processor/update-reference-digests.sh\n"
           "# only; do not edit by hand.\n"
           "# preset frames peak-bits whole-digest segment-digests...\n";
    for (const auto& line : lines)
        out << line << '\n';
    out.close();
    if (! out)
    {
        std::fprintf (stderr, "cannot write %s\n", argv[1]);
        return 1;
    }

    std::printf ("%zu presets: %d changed, %d new", lines.size(), changed, added);
    if (worstBelowPeak > -400.0)
        std::printf ("; largest change %.1f dB below a preset's peak", worstBelowPeak);
    std::printf ("\n");
    return 0;
}
