#pragma once

#include "engine/dsp/LastValueCache.h"

#include <cstdint>

namespace brennix::engine
{

// Sample-rate reduction with optional timing jitter, then quantisation to 4 .. 16 bits
// with optional high-passed triangular dither, mixed with the dry signal.
class BitCrusher
{
public:
    // Resets the hold clock, held values, dither and noise, so jitter and dither
    // sequences restart identically (44100 Hz when the rate is not above 0).
    void prepare (double sampleRate) noexcept;

    // Rounds x to the word length (halves away from zero), within -1 .. 1.
    float quantise (float x, float& ditherState) noexcept;

    // One stereo sample in place, by the crusher's algorithm (sampleStep); while off or at
    // mix 0 the clock stands still and the held values stay.
    void process (float& left, float& right) noexcept;

    // The same over numSamples pairs in place, by its fast form: the output equals that
    // of one process call per pair.
    void processBlock (float* left, float* right, int numSamples) noexcept;

    // Off, fully dry or not prepared: process leaves the signal and its state as they are.
    bool passesThrough() const noexcept { return ! enabled || ! (mix > 0.0f); }

    double getSampleRate() const noexcept { return sampleRate; }

    bool enabled = false;
    bool dither = false;
    float bits = 12.0f;
    float rate = 22050.0f;  // hold rate in Hz
    float jitter = 0.0f;    // 0 .. 1
    float mix = 0.5f;

private:
    // What runs on from pair to pair, and the settings one call holds.
    struct Run
    {
        float clock, holdLeft, holdRight;
    };
    struct Settings
    {
        float increment, spread, wet, dry;
    };
    Settings settings() const noexcept;
    // The algorithm, one pair: the hold clock steps (by a jittered amount); at a hold
    // moment both sides are quantised; the held values are mixed with the dry pair.
    [[gnu::always_inline]] inline void sampleStep (float& left, float& right, Run& s, const Settings& c) noexcept;

    // xorshift32, shared by jitter and dither; uniform in 0 .. 1.
    float nextNoise() noexcept;
    // levels for the current word length, worked out again only when it changed.
    void updateLevels() noexcept;
    // quantise at the levels updateLevels left.
    float quantiseAtLevels (float x, float& ditherState) noexcept;

    double sampleRate = 44100.0;
    float heldLeft = 0.0f, heldRight = 0.0f;
    float phase = 0.0f;
    float ditherLeft = 0.0f, ditherRight = 0.0f;
    std::uint32_t noiseState = 0xc0ffee;
    // 2^(bits - 1) for the word length it was computed from.
    LastInput<float> levelsBits;
    float levels = 0.0f;
};

} // namespace brennix::engine
