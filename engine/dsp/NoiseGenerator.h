#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace brennix::engine
{

// White, pink or brown noise from a 32-bit xorshift. The voice runs one per side
// with different seeds and samples it at both the host rate and twice it; the
// coefficients belong to the host rate either way.
class NoiseGenerator
{
public:
    NoiseGenerator() = default;
    // A copy takes the pink state in its own layout, whatever the source's; a
    // generator that goes away first hands its partner's state back (see pink below).
    NoiseGenerator (const NoiseGenerator& other) noexcept { *this = other; }
    NoiseGenerator& operator= (const NoiseGenerator& other) noexcept;
    ~NoiseGenerator() { separatePink(); }

    // Clears the filters and restarts the sequence from the seed, so every
    // prepare replays the same noise.
    void prepare (double sampleRate, std::uint32_t seed);

    // 0 "white", 1 "pink", 2 "brown"; any other colour is silent.
    void setColour (int newColour) { colour = newColour; }

    // Inline: the voice takes three samples per host sample from each side's generator.
    float nextSample();

    // The next n samples of two generators, the same values as n nextSample calls on
    // each. While both have the same colour the two run in the lanes of one SSE2
    // register, and the filter states stay in registers from sample to sample.
    static void nextSamples (NoiseGenerator& left, NoiseGenerator& right, float* leftOut, float* rightOut, int n);

private:
    template <int fixedCount>
    static void drawLanes (NoiseGenerator& left, NoiseGenerator& right, float* leftOut, float* rightOut, int n) noexcept;

    double sampleRate = 44100.0;
    std::uint32_t state = 0xa1b2c3d4u;
    int colour = 0;
    // The pink filter states b0 .. b6 and the last white value. That two-generator draw
    // forms b6 (0.115926 times the last white value, the same float) and 0.5362 w in
    // one vector product.
    //
    // After a pink two-generator draw the pair keeps its states in that draw's lane
    // layout instead, so that the next draw loads and stores them whole: the left
    // generator's pink holds {b0 L, b0 R, b1 L, b1 R, b2 L, b2 R, b3 L, b3 R}, the
    // right's {b4 L, b4 R, b5 L, b5 R, w L, w R, 0, 0}; the left names the right as
    // pairedRight, the right the left as pairedLeft (both null when unpaired: a
    // generator is paired with one other, or with none). Anything else that reads or
    // writes the pink state first takes it back apart (separatePink). Unpacking and
    // packing the two layouts at every draw cost more than the filter's own
    // arithmetic between them.
    float pink[8] = {};
    NoiseGenerator* pairedRight = nullptr;
    NoiseGenerator* pairedLeft = nullptr;

    void separatePink() noexcept;
    static void drawSingly (NoiseGenerator& left, NoiseGenerator& right, float* leftOut, float* rightOut, int n) noexcept;
    static void pairPinkAndDraw (NoiseGenerator& left, NoiseGenerator& right, float* leftOut, float* rightOut, int n) noexcept;
    // This generator's pink state in its own layout, read wherever it is kept.
    void ownPink (float (&out)[8]) const noexcept;
    float brown = 0.0f;
    float brownCoefficient = 0.0f;
};

inline float NoiseGenerator::nextSample()
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    std::int32_t signedState;
    std::memcpy (&signedState, &state, sizeof (signedState));
    const float w = (float) signedState * 4.656613e-10f;

    switch (colour)
    {
        case 0:
            return w;

        case 1:
        {
            if (pairedRight != nullptr || pairedLeft != nullptr)
                separatePink();

            // The widely published seven-term refined pink filter.
            float* b = pink;
            b[0] = 0.99886f * b[0] + 0.0555179f * w;
            b[1] = 0.99332f * b[1] + 0.0750759f * w;
            b[2] = 0.969f * b[2] + 0.153852f * w;
            b[3] = 0.8665f * b[3] + 0.3104856f * w;
            b[4] = 0.55f * b[4] + 0.5329522f * w;
            b[5] = -0.7616f * b[5] - 0.016898f * w;
            // The eight terms summed as two halves of two pairs each, not left to right:
            // the two-generator draw adds them in this order in its vector lanes. The
            // regrouping moves the sum by float rounding only: within 1.1e-7 of a
            // double-precision sum of the same states over 300 s (left to right, 1.7e-7);
            // NoiseGeneratorTest holds 3e-7, 130 dB below the noise's own level.
            const float low = (b[0] + b[2]) + (b[4] + b[6]);
            const float high = (b[1] + b[3]) + (b[5] + 0.5362f * w);
            const float out = (low + high) * 0.11f;
            b[6] = 0.115926f * w;
            b[7] = w;
            return out;
        }

        case 2:
            brown += (w - brown) * brownCoefficient + 0.02f * w;
            brown = std::min (std::max (brown, -1.0f), 1.0f);
            return brown;

        default:
            return 0.0f;
    }
}

} // namespace brennix::engine
