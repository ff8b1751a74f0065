/*
 * Runs a plate reverb. prepare scales fixed reference lengths to the host rate and gives every
 * line a power-of-two ring. The setters turn user parameters into filter coefficients.
 * processBlock feeds the mono sum through a pre-delay, a one-pole bandwidth filter and four
 * diffusing allpasses into two cross-fed tank halves, whose signed taps form the stereo wet
 * signal. Every line is indexed by the one running position n, masked by its own ring. The
 * position, filter states, carried outputs and LFO phase persist between blocks. Until prepare has
 * sized the rings, processBlock returns at once.
 */
#include "engine/PlateReverb.h"

#include "engine/FastSine.h"

#include <algorithm>
#include <cmath>

namespace
{
// The tank decays towards zero; keep its states out of the subnormal range even when
// the host does not flush denormals.
inline float flushTiny (float v) noexcept { return std::abs (v) < 1.0e-30f ? 0.0f : v; }

// Smallest power of two not below n, so n of 1 or less gives 1 and n = 5 gives 8.
int powerOfTwoAtLeast (int n)
{
    int length = 1;
    while (length < n)
        length <<= 1;
    return length;
}

// A power-of-two size lets index & mask wrap any index, negative ones included: a minimum of 146
// gives 256 slots and mask 255.
void sizeRing (std::vector<float>& ring, int& mask, int minimumLength)
{
    ring.assign ((size_t) powerOfTwoAtLeast (minimumLength), 0.0f);
    mask = (int) ring.size() - 1;
}
} // namespace

void PlateReverb::prepare (double newSampleRate)
{
    // The test is false for NaN as well, so any rate not above zero falls back to 44100.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    // At 44100 Hz the scale is about 1.4818.
    scale = sampleRate / referenceRate;

    // Rounds and keeps at least 1, so no line ends up with length 0. For example, 142 becomes 210
    // at 44100.
    auto scaled = [this] (int length) { return std::max ((int) std::lround (length * scale), 1); };

    // At 44100 Hz this is 4 + 8820 = 8824, rounded up to 16384 slots.
    sizeRing (preDelayRing, preDelayMask, 4 + (int) (maximumPreDelaySeconds * sampleRate));
    // Keeps a stored pre-delay inside the new ring when the rate drops.
    preDelay = std::min (preDelay, (int) preDelayRing.size() - 2);

    static constexpr int diffuserLengths[] = { 142, 107, 379, 277 };
    static constexpr float diffuserCoefficients[] = { 0.75f, 0.75f, 0.625f, 0.625f };
    for (int i = 0; i < 4; ++i)
    {
        auto& d = diffusers[i];
        d.length = scaled (diffuserLengths[i]);
        // Four slots of headroom over the length, so reads at n - length or n + 1 - length never
        // meet the write slot.
        sizeRing (d.ring, d.mask, d.length + 4);
        d.coefficient = diffuserCoefficients[i];
    }

    auto sizeHalf = [&] (TankHalf& half, int allpass, int delay1, int modulated, int delay2)
    {
        half.firstAllpass.length = scaled (allpass);
        sizeRing (half.firstAllpass.ring, half.firstAllpass.mask, half.firstAllpass.length + 4);
        half.delay1.length = scaled (delay1);
        sizeRing (half.delay1.ring, half.delay1.mask, half.delay1.length + 4);
        // Room for the modulation excursion beyond the base length.
        half.modulatedAllpass.length = scaled (modulated);
        // For example, 1800 scales to 2667 at 44100, and 2699 rounds up to 4096 slots.
        sizeRing (half.modulatedAllpass.ring, half.modulatedAllpass.mask, half.modulatedAllpass.length + 32);
        half.delay2.length = scaled (delay2);
        sizeRing (half.delay2.ring, half.delay2.mask, half.delay2.length + 4);
    };
    sizeHalf (tankLeft, 672, 4453, 1800, 3720);
    sizeHalf (tankRight, 908, 4217, 2656, 3163);

    static constexpr int leftTapPositions[] = { 266, 2974, 1913, 1996, 1990, 187, 1066 };
    static constexpr int rightTapPositions[] = { 353, 3627, 1228, 2673, 2111, 335, 121 };
    for (int i = 0; i < 7; ++i)
    {
        tapsLeft[i] = std::max ((int) std::lround (leftTapPositions[i] * scale), 1);
        tapsRight[i] = std::max ((int) std::lround (rightTapPositions[i] * scale), 1);
    }

    // Re-derives the coefficients from the stored parameters. clear then resets the position and
    // the filter, cross-feed and LFO states, which assign does not touch.
    setBandwidth (bandwidth);
    setDamping (damping);
    clear();
}

void PlateReverb::clear()
{
    // Zeroes the rings but keeps their sizes, so clear does not reallocate.
    auto zero = [] (Line& line) { std::fill (line.ring.begin(), line.ring.end(), 0.0f); };

    std::fill (preDelayRing.begin(), preDelayRing.end(), 0.0f);
    for (auto& d : diffusers)
        zero (d);

    for (auto* half : { &tankLeft, &tankRight })
    {
        zero (half->firstAllpass);
        zero (half->delay1);
        zero (half->modulatedAllpass);
        zero (half->delay2);
        half->dampingState = 0.0f;
    }

    position = 0;
    bandwidthState = 0.0f;
    lfoPhase = 0.0f;
    carriedLeft = carriedRight = 0.0f;
}

void PlateReverb::setBandwidth (float b) noexcept
{
    bandwidth = b;
    // Maps b onto a one-pole coefficient: 0.7 gives 0.7015, and 1 gives 1, which passes the input
    // unchanged.
    bandwidthCoefficient = 0.995f * b + 0.005f;
}

void PlateReverb::setDamping (float p) noexcept
{
    damping = p;
    // A larger p gives a smaller coefficient and a darker tank: 0.4 gives 0.62, and 1 gives 0.05.
    dampingCoefficient = 1.0f - 0.95f * p;
}

void PlateReverb::setDecay (float d) noexcept
{
    decay = d;
    // Grows with d but is clamped to [0.25, 0.5]. For example, d = 0 gives 0.25, and d = 0.6 gives
    // 0.55, which is clamped to 0.5.
    const float modulated = std::clamp (0.5f * d + 0.25f, 0.25f, 0.5f);
    for (auto* half : { &tankLeft, &tankRight })
    {
        // The first tank allpass stays at -0.7 whatever the decay.
        half->firstAllpass.coefficient = -0.7f;
        half->modulatedAllpass.coefficient = modulated;
    }
}

void PlateReverb::setPreDelaySamples (int samples) noexcept
{
    // Before prepare the ring is empty, so the upper bound becomes 0 and every request gives 0.
    preDelay = std::clamp (samples, 0, std::max ((int) preDelayRing.size() - 2, 0));
}

namespace
{
// A line's ring as the block loop sees it: the storage, the mask and the length.
struct LineView
{
    float* ring;
    unsigned int mask;
    unsigned int length;
    float coefficient;

    // Copies the pointer, mask, length and coefficient once, so a coefficient set during a block
    // is seen only from the next block. The unsigned types let n - length wrap modulo 2^32, and &
    // mask still selects the right slot.
    explicit LineView (PlateReverb::Line& line) noexcept
        : ring (line.ring.data()), mask ((unsigned int) line.mask), length ((unsigned int) line.length),
          coefficient (line.coefficient)
    {
    }

    // An allpass writing at position n.
    float allpass (unsigned int n, float x) const noexcept
    {
        // Reads the sample written length steps ago, before the write can overwrite it.
        const float t = ring[(n - length) & mask];
        const float v = flushTiny (x - coefficient * t);
        ring[n & mask] = v;
        return coefficient * v + t;
    }

    // A delay writing at position n; a length of 1 returns x itself.
    float delay (unsigned int n, float x) const noexcept
    {
        ring[n & mask] = flushTiny (x);
        // Writing first and reading at n + 1 - length delays by length - 1 samples. For example, a
        // length of 3 returns the input from two calls earlier.
        return ring[(n + 1 - length) & mask];
    }

    // An allpass writing at position n whose read point lies modulation samples beyond its
    // length, linearly interpolated.
    float modulatedAllpass (unsigned int n, float x, float modulation) const noexcept
    {
        const unsigned int index = n & mask;
        // For example, index 5, length 2667 and modulation 3.4 give -2665.4. Truncation gives
        // -2665, which is corrected to -2666, and the fraction is 0.6.
        const float readPosition = (float) index - ((float) length + modulation);
        // The position lies within one ring of the write index, so truncation corrected by
        // one step is floor, without the library call.
        int i = (int) readPosition;
        if ((float) i > readPosition)
            --i;
        const auto whole = (float) i;
        const float a = ring[(unsigned int) i & mask];
        // Linear interpolation between slots i and i + 1, both wrapped by the mask.
        const float t = a + (ring[(unsigned int) (i + 1) & mask] - a) * (readPosition - whole);
        const float v = flushTiny (x - coefficient * t);
        ring[index] = v;
        return coefficient * v + t;
    }

    // The sample written offset - 1 positions before position n.
    float tap (unsigned int n, unsigned int offset) const noexcept { return ring[(n + 1 - offset) & mask]; }
};
} // namespace

void PlateReverb::processBlock (float* left, float* right, int numSamples) noexcept
{
    // Returning early leaves every ring and state untouched, so an off or dry reverb keeps its
    // tail.
    if (passesThrough() || numSamples <= 0)
        return;

    constexpr float twoPi = 6.283185307179586f;
    // The phase advances 2π per second of samples, so the sweep runs at 1 Hz.
    const float phaseStep = twoPi / (float) sampleRate;
    // Eight reference samples of sweep, about 11.85 samples at 44100 Hz.
    const auto excursion = (float) (8.0 * scale);

    // Locals throughout: the rings hold floats, so a store into one would otherwise make
    // the compiler load every float member again.
    float* const pre = preDelayRing.data();
    const auto preMask = (unsigned int) preDelayMask;
    const auto preDelayLength = (unsigned int) preDelay;
    const float bandwidthC = bandwidthCoefficient, dampingC = dampingCoefficient, g = decay, wet = mix;
    const LineView d0 (diffusers[0]), d1 (diffusers[1]), d2 (diffusers[2]), d3 (diffusers[3]);
    const LineView lA (tankLeft.firstAllpass), lD1 (tankLeft.delay1), lM (tankLeft.modulatedAllpass), lD2 (tankLeft.delay2);
    const LineView rA (tankRight.firstAllpass), rD1 (tankRight.delay1), rM (tankRight.modulatedAllpass), rD2 (tankRight.delay2);
    unsigned int tl[7], tr[7];
    for (int k = 0; k < 7; ++k)
    {
        tl[k] = (unsigned int) tapsLeft[k];
        tr[k] = (unsigned int) tapsRight[k];
    }

    unsigned int n = position;
    float bandwidthS = bandwidthState, dampingL = tankLeft.dampingState, dampingR = tankRight.dampingState;
    float carriedL = carriedLeft, carriedR = carriedRight;
    float phase = lfoPhase;

    // The tank's sweep depends on nothing but time: a chunk of it is computed ahead in a
    // loop of its own.
    constexpr int chunk = 64;
    float modulationLeft[chunk], modulationRight[chunk];

    for (int start = 0; start < numSamples; start += chunk)
    {
        // The last chunk may be short: 100 samples run as 64 and then 36.
        const int count = std::min (chunk, numSamples - start);

        float phases[chunk];
        for (int i = 0; i < count; ++i)
        {
            phase += phaseStep;
            // A single subtraction is enough while the step stays below 2π, which holds for any
            // rate above 1 Hz.
            if (phase >= twoPi)
                phase -= twoPi;
            phases[i] = phase;
        }
        for (int i = 0; i < count; ++i)
        {
            modulationLeft[i] = fastSin (phases[i]) * excursion;
            // The right sweep runs at a fixed phase offset from the left one.
            modulationRight[i] = fastSin (phases[i] + 2.094f) * excursion;
        }

        float* const l = left + start;
        float* const r = right + start;
        for (int i = 0; i < count; ++i, ++n)
        {
            // Written before the read, so a pre-delay of 0 returns this very sample.
            pre[n & preMask] = (l[i] + r[i]) * 0.5f;
            const float p = pre[(n - preDelayLength) & preMask];
            bandwidthS = flushTiny (bandwidthS + (p - bandwidthS) * bandwidthC);

            const float u = d3.allpass (n, d2.allpass (n, d1.allpass (n, d0.allpass (n, bandwidthS))));

            // Each half hears the other's output of the previous sample.
            {
                // The decay g scales both the cross-feed input and the input to the modulated
                // allpass.
                const float a = lA.allpass (n, u + g * carriedR);
                const float d = lD1.delay (n, a);
                // A one-pole lowpass inside the loop: a coefficient of 1 leaves the signal
                // undamped.
                dampingL = flushTiny (dampingL + (d - dampingL) * dampingC);
                const float m = lM.modulatedAllpass (n, dampingL * g, modulationLeft[i]);
                // carriedL is overwritten on the next line, so the right half's input keeps the
                // previous sample's left output.
                const float previousLeft = carriedL;
                carriedL = flushTiny (lD2.delay (n, m) * g);

                const float ar = rA.allpass (n, u + g * previousLeft);
                const float dr = rD1.delay (n, ar);
                dampingR = flushTiny (dampingR + (dr - dampingR) * dampingC);
                const float mr = rM.modulatedAllpass (n, dampingR * g, modulationRight[i]);
                carriedR = flushTiny (rD2.delay (n, mr) * g);
            }

            // A tap offset of k reads the sample written k - 1 steps ago. The signed sum is scaled
            // by 0.6.
            const float yL = 0.6f * (rD1.tap (n, tl[0]) + rD1.tap (n, tl[1]) - rM.tap (n, tl[2]) + rD2.tap (n, tl[3])
                                     - lD1.tap (n, tl[4]) - lM.tap (n, tl[5]) - lD2.tap (n, tl[6]));
            const float yR = 0.6f * (lD1.tap (n, tr[0]) + lD1.tap (n, tr[1]) - lM.tap (n, tr[2]) + lD2.tap (n, tr[3])
                                     - rD1.tap (n, tr[4]) - rM.tap (n, tr[5]) - rD2.tap (n, tr[6]));

            // The taps are summed with signs, so a dying tail can cancel to a subnormal.
            l[i] += (flushTiny (yL) - l[i]) * wet;
            // A linear crossfade: a wet of 1 replaces the dry signal, and 0.25 keeps 75 % of it.
            r[i] += (flushTiny (yR) - r[i]) * wet;
        }
    }

    // Storing the locals back lets the next block continue from the same position, filter states
    // and LFO phase.
    position = n;
    bandwidthState = bandwidthS;
    tankLeft.dampingState = dampingL;
    tankRight.dampingState = dampingR;
    carriedLeft = carriedL;
    carriedRight = carriedR;
    lfoPhase = phase;
}
