#pragma once

#include "processor/BrennixAudioProcessor.h"

#include <vector>

// Plays the factory presets the way a musician first meets them: loaded as the preset
// browser loads them, a held note in the register the category suggests, its release
// tail, and (for listening) a short legato phrase. Shared by the sound-set test and the
// render tool, so that both measure the same sounds.
namespace brennix::test
{
enum class SoundFamily
{
    init,
    bass,
    lead,
    pluck,
    pad,
    percussion,
    fx
};

struct FactoryPreset
{
    juce::String xml;
    juce::String displayName;
    juce::String categoryId;
    SoundFamily family = SoundFamily::init;
    int heldNote = 60;
};

// Every entry of the embedded manifest, in manifest order.
std::vector<FactoryPreset> factoryPresets();

// The preset's timing, read from its parameters once it is loaded.
struct PresetTiming
{
    double ampAttack = 0.0;
    double ampRelease = 0.0;
    double effectTail = 0.0; // delay echoes and reverb ringing after the voice has stopped
};

struct PresetRender
{
    juce::AudioBuffer<float> audio;
    PresetTiming timing;
    int noteOnSample = 0;
    int noteOffSample = 0;   // end of the held note
    int phraseStart = -1;    // -1 when no phrase was played
    bool throughProcessor = true; // false when the processor was silent and the engine was driven directly
};

struct PresetRenderOptions
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    float velocity = 1.0f;
    int note = -1;            // -1: the category's register
    double minHoldSeconds = 1.2;
    double extraTailSeconds = 0.5; // rendered beyond release plus effect tails
    bool tail = true;         // false: stop at note-off
    bool phrase = false;
    // Drive the engine and the effects chain directly when the processor stays silent,
    // so that sounds can be judged before block processing is wired.
    bool allowDirectEngine = false;
};

PresetRender renderFactoryPreset (const FactoryPreset& preset, const PresetRenderOptions& options);

// What the sound-set checks measure on a held-note render.
struct SoundMeasures
{
    int nonFinite = 0;
    float heldPeakDb = -200.0f;       // highest sample while the note is held
    double dc = 0.0;                  // largest channel mean while held
    float heldLevelDb = -200.0f;      // loudest 50 ms window while held
    double attackSeconds = 0.0;       // onset to the first window within 1 dB of that level
    float fallAfterOneSecondDb = 0.0f; // loudest early window minus the window ending 1 s after onset
    float fundamentalLeadDb = 0.0f;   // fundamental minus the strongest of partials 2 to 8
    float tailDb = -200.0f;           // loudest 50 ms window after release plus effect tails
    double silentAfterSeconds = 0.0;  // note-off to the last window above -80 dBFS
};

SoundMeasures measureHeldNote (const PresetRender& render, const FactoryPreset& preset, double sampleRate);

// Loudness over short windows (RMS of both channels), one value per window.
std::vector<float> windowedRms (const juce::AudioBuffer<float>& audio, int start, int end, int window);

// Band levels in dB (mono sum, Hann-windowed spectrum summed into log-spaced bands from
// 40 Hz to 16 kHz), normalised to the loudest band.
std::vector<float> coarseSpectrum (const juce::AudioBuffer<float>& audio, int start, int count, double sampleRate);
} // namespace brennix::test
