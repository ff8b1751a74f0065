#pragma once

#include <array>
#include <vector>

namespace brennix::engine
{

// The voice's way back from twice the host rate: the framework's polyphase half-band
// IIR decimator (the same allpass design and order as its 2x oversampler, the same
// output to rounding), with each side's filter state in plain
// arrays. A side whose input equals the other's can then be filtered once and its
// state copied, which the framework's own object cannot do.
class HalfBandDownsampler
{
public:
    HalfBandDownsampler();

    void reset() noexcept;

    // Turns 2 n samples at the doubled rate into n samples of the given side.
    void process (int side, const float* input, float* output, int n) noexcept;

    // Both sides at once: the same as process (0, ...) and process (1, ...).
    void processPair (const float* inputLeft, const float* inputRight, float* outputLeft, float* outputRight, int n) noexcept;

    // Makes side `to` continue from side `from`'s state.
    void copyState (int from, int to) noexcept;

    static constexpr int maxStages = 16;

private:
    bool isLanedDesign() const noexcept;

    std::vector<float> coefficients;
    int directStages = 0;
    std::array<std::array<float, maxStages>, 2> state {};
    std::array<float, 2> delayed {};
};

} // namespace brennix::engine
