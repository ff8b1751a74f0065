#include "support/ReferenceRender.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

// The sound lock. Every factory preset is played through the processor (a held note
// with the wheel, bend and pressure moving, then a legato phrase; 48 kHz, 256-sample
// blocks) and the bits of its output must match the digest stored in
// ReferenceDigests.txt beside this file. A refactor of the audio path keeps every
// digest; only a deliberate change of sound regenerates them, and only with
//     tests/processor/update-reference-digests.sh [build folder]
// which also writes the renders to <build>/reference-audio, so that a later mismatch
// names the exact first differing sample and the largest difference. Without those
// renders a mismatch names the first differing 50 ms.
//
// The digests hold for GCC 12 on x86-64 (SSE2, no -march), without -ffast-math, with
// Debian 12's glibc: another compiler, other flags or another libm may round
// differently, and the test then says so rather than passing.
namespace
{
using namespace brennix::test::reference;

const std::map<juce::String, Digest>& storedDigests()
{
    static const std::map<juce::String, Digest> digests = [] {
        std::map<juce::String, Digest> out;
        std::ifstream in (BRENNIX_REFERENCE_DIGESTS);
        std::string line;
        while (std::getline (in, line))
            if (auto d = parseDigest (line))
                out[d->presetFile] = *d;
        return out;
    }();
    return digests;
}

std::string presetName (const ::testing::TestParamInfo<juce::String>& info)
{
    auto name = info.param.upToLastOccurrenceOf (".", false, false);
    return name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_").toStdString();
}

std::string seconds (int frame) { return juce::String (frame / sampleRate, 4).toStdString() + " s"; }

class ReferenceRender : public ::testing::TestWithParam<juce::String>
{
};

TEST (ReferenceDigests, CoverEveryFactoryPresetAndNothingElse)
{
    const auto& stored = storedDigests();
    ASSERT_FALSE (stored.empty()) << "no digests in " << BRENNIX_REFERENCE_DIGESTS;
    const auto files = presetFiles();
    for (const auto& file : files)
        EXPECT_EQ (stored.count (file), 1u) << file << " has no digest: run tests/processor/update-reference-digests.sh";
    EXPECT_EQ (stored.size(), files.size()) << "digests of presets that no longer exist";
}

TEST_P (ReferenceRender, OutputBitsMatchTheStoredDigest)
{
    const auto& stored = storedDigests();
    const auto found = stored.find (GetParam());
    ASSERT_NE (found, stored.end()) << GetParam() << " has no digest";
    const auto& expected = found->second;

    const auto audio = renderPreset (GetParam());
    const auto actual = digestOf (GetParam(), audio);
    if (actual.whole == expected.whole && actual.frames == expected.frames)
        return;

    std::ostringstream why;
    why << "preset " << GetParam() << ": the output differs from the stored digest\n";

    const auto folder = juce::File (BRENNIX_REFERENCE_AUDIO_DIR);
    if (auto reference = readAudio (referenceAudioFile (folder, GetParam()));
        reference && digestOf (GetParam(), *reference).whole == expected.whole)
    {
        const auto d = compare (*reference, audio);
        why << "  first differing sample: frame " << d.firstFrame << " (" << seconds (d.firstFrame) << "), "
            << (d.firstChannel == 0 ? "left" : "right") << "\n"
            << "  largest difference: " << juce::String (d.largestDbfs(), 1) << " dBFS, "
            << juce::String (d.largestBelowPeakDb(), 1) << " dB below the preset's peak, at frame "
            << d.largestFrame << " (" << seconds (d.largestFrame) << ")";
    }
    else
    {
        size_t first = 0;
        while (first < actual.segments.size() && first < expected.segments.size()
               && actual.segments[first] == expected.segments[first])
            ++first;
        const int from = (int) first * segmentFrames;
        why << "  first differing sample: within frames " << from << " to " << from + segmentFrames - 1 << " ("
            << seconds (from) << " to " << seconds (from + segmentFrames) << ")\n"
            << "  peak " << juce::String (juce::Decibels::gainToDecibels (actual.peak, -400.0f), 2)
            << " dBFS, stored " << juce::String (juce::Decibels::gainToDecibels (expected.peak, -400.0f), 2) << " dBFS\n"
            << "  (no render of the stored digest in " << folder.getFullPathName()
            << " to name the exact sample and the largest difference)";
    }
    ADD_FAILURE() << why.str();
}

INSTANTIATE_TEST_SUITE_P (FactoryBank, ReferenceRender, ::testing::ValuesIn (presetFiles()), presetName);
} // namespace
