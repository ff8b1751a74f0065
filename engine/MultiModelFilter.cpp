#include "engine/MultiModelFilter.h"

#include "engine/FastTan.h"
#include "engine/FastTanh.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
constexpr double pi = 3.14159265358979323846;
} // namespace

void AllpassCascade::updateCoefficients()
{
    // 2^shift changes only with the stereo control, not with every cutoff.
    if (! (octaveShift == factorShift))
    {
        factorShift = octaveShift;
        shiftFactor = std::pow (2.0, (double) octaveShift);
    }
    const double m = shiftFactor;
    const double low = 0.5 * cutoff * m;
    const double top = 0.45 * sampleRate;

    // The top stage sits two octaves above the lowest: (2 fc m / low) is exactly 4
    // (scaling by powers of two is exact) whenever low is at least 1 Hz, which every
    // cutoff the filter passes on gives. Those stages go in float, four lanes and two,
    // through allpassCoefficientFromHalfAngle (its bound: the stage frequencies within
    // 1e-6 relative, beyond the float coefficients' own step; the float products here
    // add 2e-7).
    if (low >= 1.0)
    {
        if (! (sampleRate == rateInUse))
        {
            rateInUse = sampleRate;
            halfRadiansPerHz = (float) (0.5 * pi / sampleRate);
            std::fill (std::begin (lowestHalfAngle), std::end (lowestHalfAngle), (float) (0.5 * pi * 20.0 / sampleRate));
        }
        const float lowHalfAngle = (float) low * halfRadiansPerHz;
        // 4^(i/5), i = 0 .. 5, in float; the last lane is repeated to fill the vector.
        alignas (16) static const float twoOctavePowers[8] = { 1.0f, 1.31950791f, 1.74110113f, 2.29739671f, 3.03143313f, 4.0f, 4.0f, 4.0f };
#if defined(__SSE2__)
        const __m128 base = _mm_set1_ps (lowHalfAngle);
        // The top clamp, 0.45 of the rate, is the same angle at every rate.
        alignas (16) static const float highestHalfAngle[4] = { 0.706858347f, 0.706858347f, 0.706858347f, 0.706858347f };
        const __m128 lowest = _mm_load_ps (lowestHalfAngle), highest = _mm_load_ps (highestHalfAngle);
        const __m128 first = _mm_min_ps (_mm_max_ps (_mm_mul_ps (base, _mm_load_ps (twoOctavePowers)), lowest), highest);
        const __m128 second = _mm_min_ps (_mm_max_ps (_mm_mul_ps (base, _mm_load_ps (twoOctavePowers + 4)), lowest), highest);
        _mm_storeu_ps (coefficients, allpassCoefficientsFromHalfAngles (first));
        _mm_storel_pi (reinterpret_cast<__m64*> (coefficients + 4), allpassCoefficientsFromHalfAngles (second));
#else
        for (int i = 0; i < numStages; ++i)
            coefficients[i] = allpassCoefficientFromHalfAngle (std::min (std::max (lowHalfAngle * twoOctavePowers[i], lowestHalfAngle[0]), 0.706858347f));
#endif
        return;
    }

    // A cutoff below 2 Hz (only a caller outside the filter sets one): the general
    // spread, in double.
    const double ratio = std::pow (2.0 * cutoff * m / std::max (1.0, low), 1.0 / 5.0);
    const double radiansPerHz = pi / sampleRate;
    double f = low;
    for (int i = 0; i < numStages; ++i)
    {
        coefficients[i] = (float) allpassCoefficientAt (std::clamp (f, 20.0, top) * radiansPerHz);
        f *= ratio;
    }
}

float AllpassCascade::process (float x)
{
#if defined(__SSE2__)
    // Scalar SSE operations, in the plain loop's order and rounding: left to itself the
    // compiler packs the six serial stages into pairs and spends more on the shuffles
    // than the pairs save.
    const __m128 dry = _mm_set1_ps (x); // only the low lane is used; a broadcast is one instruction
    __m128 in = _mm_sub_ss (dry, _mm_mul_ss (_mm_load_ss (&feedback), _mm_load_ss (&lastOutput)));
    for (int i = 0; i < numStages; ++i)
    {
        const __m128 a = _mm_load_ss (coefficients + i);
        const __m128 out = _mm_sub_ss (_mm_load_ss (states + i), _mm_mul_ss (a, in));
        _mm_store_ss (states + i, _mm_add_ss (_mm_mul_ss (out, a), in));
        in = out;
    }
    const float y = _mm_cvtss_f32 (in);
#else
    float in = x - feedback * lastOutput;
    for (int i = 0; i < numStages; ++i)
    {
        const float a = coefficients[i];
        const float out = states[i] - a * in;
        states[i] = out * a + in;
        in = out;
    }
    const float y = in;
#endif
    lastOutput = y;
    const float wet = x + notch * (y - x);
    return x + mix * (wet - x);
}

void AllpassCascade::reset()
{
    std::fill (std::begin (states), std::end (states), 0.0f);
    lastOutput = 0.0f;
}

void MultiModelFilter::prepare (double newSampleRate)
{
    // A rate of 0 would put tan() on its pole; the filter then behaves as at 44.1 kHz.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    allpass.sampleRate = sampleRate;
    crossfadeLength = std::max ((int) std::lround (0.005 * sampleRate), 1);
    diodeLowpassCoefficient = (float) std::clamp (2.0 * pi * 30.0 / sampleRate, 0.0, 1.0);

    const float lastCutoff = cutoffHz > 0.0f ? cutoffHz : 1000.0f;
    cutoffHz = 0.0f;
    setCutoff (lastCutoff);
    reset();
}

void MultiModelFilter::reset()
{
    for (auto& m : lowpass)
        std::fill (std::begin (m.s), std::end (m.s), 0.0f);
    diodeLowpassState = 0.0f;
    allpass.reset();
    previousModel = model;
    crossfadeCountdown = 0;
}

void MultiModelFilter::setCutoff (float hz)
{
    const float top = (float) (0.45 * sampleRate);
    const float c = hz > 20.0f ? std::min (hz, top) : 20.0f; // NaN lands on 20 Hz
    if (c == cutoffHz)
        return;

    cutoffHz = c;
    g = (float) fastTan (pi * c / sampleRate);
    stagePowers[0] = g / (1.0f + g);
    stagePowers[1] = stagePowers[0] * stagePowers[0];
    stagePowers[2] = stagePowers[1] * stagePowers[0];
    stagePowers[3] = stagePowers[1] * stagePowers[1];
    stateWeight = 1.0f - stagePowers[0];
    feedbackNorm = 1.0f / (1.0f + g);

    allpass.cutoff = c;
    allpassStale = true;
}

void MultiModelFilter::setCutoffPair (MultiModelFilter& left, MultiModelFilter& right, float hz)
{
    left.setCutoff (hz);
    if (right.sampleRate != left.sampleRate)
    {
        right.setCutoff (hz);
        return;
    }
    if (right.cutoffHz == left.cutoffHz)
        return;

    right.cutoffHz = left.cutoffHz;
    right.g = left.g;
    std::copy (std::begin (left.stagePowers), std::end (left.stagePowers), std::begin (right.stagePowers));
    right.stateWeight = left.stateWeight;
    right.feedbackNorm = left.feedbackNorm;
    right.allpass.cutoff = left.allpass.cutoff;
    right.allpassStale = true;
}

void MultiModelFilter::setResonance (float resonance)
{
    const float r = std::clamp (resonance, 0.0f, 1.0f);
    // The engine sets the resonance with every cutoff step; most steps repeat it.
    if (r == resonanceInUse)
        return;
    resonanceInUse = r;
    lowpass[ladder].k = 3.95f * r;
    ladderInputGain = 0.5f * lowpass[ladder].k + 1.0f;
    lowpass[diode].k = 4.2f * r;
    lowpass[state].k = 0.95f * r;
    allpass.feedback = 0.95f * r;
}

void MultiModelFilter::setOctaveShift (float octaves)
{
    if (std::abs (octaves - allpass.octaveShift) < 0.00001f)
        return;
    allpass.octaveShift = octaves;
    allpassStale = true;
}

void MultiModelFilter::setModel (int newModel)
{
    if (newModel == model)
        return;
    previousModel = model;
    model = newModel;
    crossfadeCountdown = crossfadeLength;
}

void MultiModelFilter::snapModel (int newModel)
{
    model = previousModel = newModel;
    crossfadeCountdown = 0;
}

float MultiModelFilter::stateSum (const LowpassModel& m) const
{
    return (stagePowers[2] * m.s[0] + stagePowers[1] * m.s[1] + stagePowers[0] * m.s[2] + m.s[3]) * feedbackNorm;
}

template <bool sumGiven>
float MultiModelFilter::runStages (LowpassModel& m, float v, float S)
{
    // Each stage is y = G v + (1 - G) s, so stage i's output is G^i v + c_i, where c_i
    // is what the stored states contribute (c_4 is S, the sum the ladder and the diode
    // feed back). The c_i need only the old states and are ready while the feedback's
    // tanh is worked out; the input then reaches all four outputs in one multiply-add
    // each instead of a chain of four dependent stages, which the filter's next sample
    // waited on. Against the chain this moves the output by rounding only: within 5e-6
    // of a double-precision serial filter at resonance 0.97 with the cutoff moving
    // every sample, where the chain itself was within 2e-6 (MultiModelFilterTest).
    const float h = stateWeight;
    const float s0 = m.s[0], s1 = m.s[1], s2 = m.s[2], s3 = m.s[3];
    const float c1 = h * s0;
    const float c2 = stagePowers[0] * c1 + h * s1;
    const float c3 = stagePowers[0] * c2 + h * s2;
    const float y1 = stagePowers[0] * v + c1;
    const float y2 = stagePowers[1] * v + c2;
    const float y3 = stagePowers[2] * v + c3;
    // The state model has no S of its own; the chain gives it in two operations.
    const float c4 = sumGiven ? S : stagePowers[0] * c3 + h * s3;
    const float y4 = stagePowers[3] * v + c4;
    // The trapezoidal integrators' new states, 2 y - s.
    m.s[0] = 2.0f * y1 - s0;
    m.s[1] = 2.0f * y2 - s1;
    m.s[2] = 2.0f * y3 - s2;
    m.s[3] = 2.0f * y4 - s3;
    return y4;
}

namespace
{
// k tanh(s). Without resonance (k = +-0) the product is a zero whose sign is k's times
// s's (tanh keeps the sign, and a NaN s gives NaN): k times s clamped to +-1 is that
// same product bit for bit, without the tanh's division on the filter's dependency
// chain. Most factory sounds run their filter without resonance.
inline float feedbackProduct (float k, float s)
{
    return k * (k == 0.0f ? std::clamp (s, -1.0f, 1.0f) : fastTanh (s));
}
} // namespace

float MultiModelFilter::runLadder (float x)
{
    auto& m = lowpass[ladder];
    const float S = stateSum (m);
    return runStages<true> (m, ladderInputGain * x - feedbackProduct (m.k, S), S);
}

float MultiModelFilter::runDiode (float x)
{
    auto& m = lowpass[diode];
    const float S = stateSum (m);
    // With k = +-0 both branches give k's zero with S's sign (k 0.85 keeps k's sign, S /
    // 0.85 keeps S's), which feedbackProduct gives.
    const float fb = m.k == 0.0f ? feedbackProduct (m.k, S)
                                 : (S >= 0.0f ? m.k * fastTanh (S) : m.k * 0.85f * fastTanh (S / 0.85f));
    const float y4 = runStages<true> (m, x - fb, S);
    diodeLowpassState += (y4 - diodeLowpassState) * diodeLowpassCoefficient;
    return (y4 - 0.6f * diodeLowpassState) * 0.95f;
}

float MultiModelFilter::runState (float x)
{
    auto& m = lowpass[state];
    const float fb = feedbackProduct (m.k, m.s[3]);
    return 0.85f * runStages<false> (m, x - fb, 0.0f);
}

namespace
{
// The coefficient update, out of line, so that runPhase's common path (the
// coefficients current) opens no frame around a call.
[[gnu::noinline]] float updateThenProcess (AllpassCascade& cascade, bool& stale, float x)
{
    cascade.updateCoefficients();
    stale = false;
    return cascade.process (x);
}
} // namespace

// Kept out of process, whose common path would otherwise grow by the cascade.
[[gnu::noinline]] float MultiModelFilter::runPhase (float x)
{
    // The six coefficients are the costliest part of a cutoff change; they are worked
    // out only when this model actually runs.
    if (allpassStale)
        return updateThenProcess (allpass, allpassStale, x);
    return allpass.process (x);
}

float MultiModelFilter::processModel (int modelToRun, float x)
{
    switch (modelToRun)
    {
        case ladder: return runLadder (x);
        case diode:  return runDiode (x);
        case state:  return runState (x);
        case phase:  return runPhase (x);
        default:     return x;
    }
}

// Out of line, so that its frame (it calls cos and sin) stays off the common path.
[[gnu::noinline]] float MultiModelFilter::processBlend (float x)
{
    const float a = processModel (model, x);
    const float b = processModel (previousModel, x);
    const double theta = (1.0 - (double) crossfadeCountdown / crossfadeLength) * (pi * 0.5);
    --crossfadeCountdown;
    return (float) (std::cos (theta) * b + std::sin (theta) * a);
}

float MultiModelFilter::process (float x)
{
    if (crossfadeCountdown > 0)
        return processBlend (x);
    // Every model ends in a tail call: no frame, no register saves.
    return processModel (model, x);
}

float filterDisplayResponseDb (int model, float hz, float cutoffHz, float resonance)
{
    const double fc = std::max ((double) cutoffHz, 1.0);
    const double r = hz / fc;
    double magnitude;

    if (model == MultiModelFilter::phase)
    {
        const double sharpness = resonance * 6.5 + 3.5;
        const double depth = resonance * 0.65 + 0.25;
        magnitude = 1.0;
        for (double k : { 0.5, 1.0, 2.0 })
        {
            const double l = std::log (std::max (r / k, 0.0001));
            magnitude *= 1.0 - std::exp (-l * l * sharpness) * depth;
        }
    }
    else
    {
        const double base = 1.0 / std::sqrt (1.0 + std::pow (r, 8.0));
        const double l = std::log (std::max (r, 0.0001));
        const double bump = std::exp (-6.0 * l * l);
        const double peak = model == MultiModelFilter::diode ? 5.0 : model == MultiModelFilter::state ? 3.25 : 4.0;
        magnitude = base + bump * resonance * peak;
    }
    return (float) (20.0 * std::log10 (std::max (magnitude, 0.0001)));
}
