#pragma once

#include <cstdint>

// White, pink or brown noise from a 32-bit xorshift. The voice runs one per side
// with different seeds and samples it at both the host rate and twice it; the
// coefficients belong to the host rate either way.
class NoiseGenerator
{
public:
    // Clears the filters and restarts the sequence from the seed, so every
    // prepare replays the same noise.
    void prepare (double sampleRate, std::uint32_t seed);

    // 0 "white", 1 "pink", 2 "brown"; any other colour is silent.
    void setColour (int newColour) { colour = newColour; }

    float nextSample();

private:
    double sampleRate = 44100.0;
    std::uint32_t state = 0xa1b2c3d4u;
    int colour = 0;
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, b3 = 0.0f, b4 = 0.0f, b5 = 0.0f, b6 = 0.0f;
    float brown = 0.0f;
    float brownCoefficient = 0.0f;
};
