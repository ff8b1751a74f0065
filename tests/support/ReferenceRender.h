#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The sound lock: every factory preset played through the real processor with one
// fixed performance, and a digest of the output's bits. The reference-render test and
// the reference_digests tool (run by tests/processor/update-reference-digests.sh, the
// one way to write the digest file) share this code so that both render the same
// samples.
namespace brennix::test::reference
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
// Frames per segment digest: a mismatch names the first 50 ms that differ even when
// the reference audio is not at hand.
constexpr int segmentFrames = 2400;

// The factory presets that can be loaded, by preset file name, in manifest order.
std::vector<juce::String> presetFiles();

// A note held for 1.5 s with the mod wheel, pitch bend and channel pressure moving
// under it, then a legato phrase (each note starts before the last one ends, the
// velocities vary), then 0.5 s of release: 3.5 s of stereo audio at 48 kHz in
// 256-sample blocks.
juce::AudioBuffer<float> renderPreset (const juce::String& presetFile);

struct Digest
{
    juce::String presetFile;
    int frames = 0;
    float peak = 0.0f;                   // largest magnitude, either channel
    std::uint64_t whole = 0;             // FNV-1a over every sample's bits, frame by frame
    std::vector<std::uint32_t> segments; // the same over each segmentFrames frames
};

Digest digestOf (const juce::String& presetFile, const juce::AudioBuffer<float>& audio);

// One line per preset: file, frames, peak bits, whole digest, segment digests.
std::string formatDigest (const Digest& d);
std::optional<Digest> parseDigest (const std::string& line);

// Where two renders of one preset part.
struct Difference
{
    int firstFrame = -1;       // -1: the same bits throughout
    int firstChannel = 0;
    double largest = 0.0;      // largest absolute difference of a sample
    int largestFrame = 0;
    double referencePeak = 0.0;

    bool same() const { return firstFrame < 0; }
    double largestDbfs() const;         // against full scale (1.0)
    double largestBelowPeakDb() const;  // against the reference's peak
};

Difference compare (const juce::AudioBuffer<float>& reference, const juce::AudioBuffer<float>& rendered);

// The reference audio the tool writes beside the digests (raw float32, interleaved
// stereo), so that a mismatch can name the exact sample and the largest difference.
juce::File referenceAudioFile (const juce::File& folder, const juce::String& presetFile);
bool writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio);
std::optional<juce::AudioBuffer<float>> readAudio (const juce::File& file);
} // namespace brennix::test::reference
