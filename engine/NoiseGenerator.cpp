#include "engine/NoiseGenerator.h"

#include <algorithm>
#include <cmath>

void NoiseGenerator::prepare (double rate, std::uint32_t seed)
{
    sampleRate = rate;
    // xorshift never leaves the all-zero state.
    state = seed != 0 ? seed : 0xa1b2c3d4u;
    b0 = b1 = b2 = b3 = b4 = b5 = b6 = 0.0f;
    brown = 0.0f;
    brownCoefficient = (float) std::min (std::max (6.283185307179586 * 16.0 / std::max (rate, 1.0), 0.0), 1.0);
}
