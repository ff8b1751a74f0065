#include "engine/voice/MultiModelFilter.h"

#include "engine/math/FastTan.h"
#include "engine/math/Simd.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace brennix::engine
{

using simd::Float4;

namespace
{
constexpr double pi = 3.14159265358979323846;
} // namespace

double AllpassCascade::lowestStageHz()
{
    // 2^shift changes only with the stereo control, not with every cutoff.
    if (factorShift.moved (octaveShift))
        shiftFactor = std::pow (2.0, (double) octaveShift);
    return 0.5 * cutoff * shiftFactor;
}

void AllpassCascade::useRate()
{
    if (rateInUse.moved (sampleRate))
    {
        halfRadiansPerHz = (float) (0.5 * pi / sampleRate);
        std::fill (std::begin (lowestHalfAngle), std::end (lowestHalfAngle), (float) (0.5 * pi * 20.0 / sampleRate));
    }
}

namespace
{
// 4^(i/5), i = 0 .. 5, in float; the last lane is repeated to fill the vector.
alignas (16) const float twoOctavePowers[8] = { 1.0f, 1.31950791f, 1.74110113f, 2.29739671f, 3.03143313f, 4.0f, 4.0f, 4.0f };
// The same powers in the scan's lanes (AllpassCascade::Lanes) of one cascade: stages 3,
// 0, 1, 2 and 0, 3, 4, 5 (the lowest lane of each half is not read, any finite
// coefficient serves there).
alignas (16) const float laneTwoOctavePowers[8] = { 2.29739671f, 1.0f,        1.31950791f, 1.74110113f,
                                                    1.0f,        2.29739671f, 3.03143313f, 4.0f };
// Two cascades' twelve stages in three vectors: left 3, 0, 1, 2, then left 4, 5 and
// right 1, 2, then right 0, 3, 4, 5; two shuffles make the four halves of that.
alignas (16) const float pairedTwoOctavePowers[12] = { 2.29739671f, 1.0f,        1.31950791f, 1.74110113f,
                                                       3.03143313f, 4.0f,        1.31950791f, 1.74110113f,
                                                       1.0f,        2.29739671f, 3.03143313f, 4.0f };
// The top clamp, 0.45 of the rate, is the same angle at every rate.
alignas (16) const float highestHalfAngle[4] = { 0.706858347f, 0.706858347f, 0.706858347f, 0.706858347f };
} // namespace

void AllpassCascade::updateCoefficients()
{
    const double low = lowestStageHz();
    const double m = shiftFactor;
    const double top = 0.45 * sampleRate;

    // The top stage sits two octaves above the lowest: (2 fc m / low) is exactly 4
    // (scaling by powers of two is exact) whenever low is at least 1 Hz, which every
    // cutoff the filter passes on gives. Those stages go in float, four lanes and two,
    // through allpassCoefficientFromHalfAngle (its bound: the stage frequencies within
    // 1e-6 relative, beyond the float coefficients' own step; the float products here
    // add 2e-7).
    if (low >= 1.0)
    {
        useRate();
        const float lowHalfAngle = (float) low * halfRadiansPerHz;
        const Float4 base = Float4 (lowHalfAngle);
        const Float4 lowest = Float4::load (lowestHalfAngle), highest = Float4::load (highestHalfAngle);
        const Float4 first = min (max (base * Float4::load (laneTwoOctavePowers), lowest), highest);
        const Float4 second = min (max (base * Float4::load (laneTwoOctavePowers + 4), lowest), highest);
        store (lanes.a, allpassCoefficientsFromHalfAngles (first));
        store (lanes.a + 4, allpassCoefficientsFromHalfAngles (second));
        return;
    }

    // A cutoff below 2 Hz (only a caller outside the filter sets one): the general
    // spread, in double.
    const double ratio = std::pow (2.0 * cutoff * m / std::max (1.0, low), 1.0 / 5.0);
    const double radiansPerHz = pi / sampleRate;
    double f = low;
    float stageCoefficients[numStages];
    for (int i = 0; i < numStages; ++i)
    {
        stageCoefficients[i] = (float) allpassCoefficientAt (std::clamp (f, 20.0, top) * radiansPerHz);
        f *= ratio;
    }
    setLanes (stageCoefficients);
}

void AllpassCascade::setLanes (const float (&c)[numStages])
{
    // The vector path's lanes.
    lanes.a[0] = lanes.a[4] = 0.0f;
    std::copy (c, c + 3, lanes.a + 1);
    std::copy (c + 3, c + 6, lanes.a + 5);
}

void AllpassCascade::updateCoefficientsPair (AllpassCascade& left, AllpassCascade& right)
{
    const double lowLeft = left.lowestStageHz(), lowRight = right.lowestStageHz();

    if (lowLeft >= 1.0 && lowRight >= 1.0 && left.sampleRate == right.sampleRate)
    {
        // updateCoefficients' lanes, twelve of them in three vectors rather than six in
        // two per cascade: each lane sees the same operations, so the same coefficients.
        // At one rate the left's angle constants serve both.
        left.useRate();
        const Float4 l = Float4 ((float) lowLeft * left.halfRadiansPerHz);
        const Float4 r = Float4 ((float) lowRight * left.halfRadiansPerHz);
        const Float4 lowest = Float4::load (left.lowestHalfAngle), highest = Float4::load (highestHalfAngle);
        const auto clamped = [lowest, highest] (Float4 angles) { return min (max (angles, lowest), highest); };
        const Float4 first = clamped (l * Float4::load (pairedTwoOctavePowers));
        const Float4 second = clamped (simd::shuffle<0, 0, 0, 0> (l, r) * Float4::load (pairedTwoOctavePowers + 4));
        const Float4 third = clamped (r * Float4::load (pairedTwoOctavePowers + 8));
        const Float4 leftLow = allpassCoefficientsFromHalfAngles (first);
        const Float4 middle = allpassCoefficientsFromHalfAngles (second);
        const Float4 rightHigh = allpassCoefficientsFromHalfAngles (third);
        store (left.lanes.a, leftLow);
        store (left.lanes.a + 4, simd::shuffle<0, 0, 0, 1> (leftLow, middle));
        store (right.lanes.a, simd::shuffle<0, 0, 2, 3> (rightHigh, middle));
        store (right.lanes.a + 4, rightHigh);
        return;
    }
    left.updateCoefficients();
    right.updateCoefficients();
}

float AllpassCascade::process (float x)
{
    // Stage i: out = z - a in, then z = out a + in. Three stages to a vector, the scan
    // takes t_k = z_k - a_k z_(k-1), then out_k = t_k + a_k (a_(k-1) t_(k-2)), with the
    // input, or the third stage's output, in the lowest lane as z. The sums come in
    // another order than the serial stages' and run through the states, which exceed
    // the signal: 1.85e-6 from the cascade in double for a unit-level input (1.4e-6
    // serially), 1.2e-5 at full feedback, within MultiModelFilterTest's 2e-6 and 2e-5.
    // A product a_k a_(k-1) worked out once per cutoff would save a multiply per vector
    // but its rounding took the error to 2.1e-6.
    const float in = x - feedback * lastOutput;
    const Float4 a0 = Float4::load (lanes.a), a1 = Float4::load (lanes.a + 4);
    const Float4 z0 = withFirst (Float4::load (states), Float4::lowOnly (in));
    const Float4 t0 = z0 - a0 * simd::shiftLanesUp<1> (z0);
    const Float4 out0 = t0 + a0 * simd::shiftLanesUp<1> (a0 * simd::shiftLanesUp<1> (t0));
    const Float4 z1 = withFirst (Float4::load (states + 4), simd::permute<3, 3, 3, 3> (out0));
    const Float4 t1 = z1 - a1 * simd::shiftLanesUp<1> (z1);
    const Float4 out1 = t1 + a1 * simd::shiftLanesUp<1> (a1 * simd::shiftLanesUp<1> (t1));
    store (states, a0 * out0 + simd::shiftLanesUp<1> (out0));
    store (states + 4, a1 * out1 + simd::shiftLanesUp<1> (out1));
    const Float4 last = simd::permute<3, 3, 3, 3> (out1);
    storeFirst (&lastOutput, last);
    const float y = first (last);
    // x + mix (wet - x) with wet = x + notch (y - x) is x + mix notch (y - x): two
    // operations fewer, and mix notch off the path from x. The two forms' roundings
    // differ by at most two float steps of the larger of x and y (4e-7 on a unit-level
    // signal); the test against the cascade in double holds the model to 1e-5. The
    // product is the setters' (wetShare), not one per sample.
    return x + wetShare * (y - x);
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
    radiansPerHz = (float) (pi / sampleRate);
    cutoffTop = (float) (0.45 * sampleRate);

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
    routeModel();
}

bool MultiModelFilter::lowpassRuns() const noexcept
{
    return model != phase || (crossfadeCountdown > 0 && previousModel != phase);
}

bool MultiModelFilter::phaseRuns() const noexcept
{
    return model == phase || (crossfadeCountdown > 0 && previousModel == phase);
}

void MultiModelFilter::routeModel() noexcept
{
    if (crossfadeCountdown > 0)
    {
        route = processBlend;
        return;
    }

    switch (model)
    {
        case ladder: route = lowpass[ladder].resonant ? runLadder<true> : runLadder<false>; break;
        case diode: route = lowpass[diode].resonant ? runDiode<true> : runDiode<false>; break;
        case state: route = lowpass[state].resonant ? runState<true> : runState<false>; break;
        case phase: route = allpassStale ? runStalePhase : runPhase; break;
        default: route = passThrough; break;
    }
}

void MultiModelFilter::markAllpassStale() noexcept
{
    allpassStale = true;
    if (route == runPhase)
        route = runStalePhase;
}

// Inlined into setCutoff, where the low-pass models take it at every cutoff step.
[[gnu::always_inline]] inline void MultiModelFilter::updateLowpassCoefficients (StageCoefficients* copy) noexcept
{
    const float c = cutoffHz;
    // g = tan (w) as num / den in float: the [5/4] Pade approximant of tan (1.4e-8
    // relative on w <= pi/4), taken as 1 / tan (pi/2 - w) above. G = g / (1 + g) and
    // h = 1 / (1 + g) then come from num and den without g's rounding. Float rounding,
    // mostly of w itself near the top clamp where tan is steep, leaves g, G and h within
    // 2e-6 relative (MultiModelFilterTest): the cutoff moves by under 0.0002 %. g itself
    // is not kept: the stages need G and h only.
    constexpr float quarterPi = 0.785398163f, halfPi = 1.57079633f;
    const float w = c * radiansPerHz;
    const bool reflected = w > quarterPi;
    const float r = reflected ? halfPi - w : w;
    const float z = r * r;
    const float n = r * (945.0f + z * (z - 105.0f));
    const float d = 945.0f + z * (15.0f * z - 420.0f);
    const float num = reflected ? d : n;
    const float den = reflected ? n : d;
    const float G = num / (num + den);
    const float h = den / (num + den);
    // G G^2 is G^2 G (a product does not depend on its operands' order), so the powers
    // come as G, G^2 and their products with G^2 in lanes, without packing four scalars.
    const Float4 gain = Float4 (G), gainSquared = gain * gain;
    const Float4 firstTwo = interleaveLow (gain, gainSquared);
    const Float4 powers = lowHalves (firstTwo, firstTwo * gainSquared);
    const Float4 twoH = Float4 (h + h);
    for (auto* target : { &stages, copy })
    {
        if (target == nullptr)
            break;
        store (target->powers, powers);
        store (target->h, twoH);
        store (target->gain, gain);
        store (target->gainSquared, gainSquared);
    }
}

float MultiModelFilter::clampedCutoff (float hz) const noexcept
{
    // NaN lands on 20 Hz: maxss gives its second operand where either is NaN.
    return first (minFirst (maxFirst (Float4 (hz), Float4::lowOnly (20.0f)), Float4::lowOnly (cutoffTop)));
}

void MultiModelFilter::setCutoff (float hz)
{
    const float c = clampedCutoff (hz);
    if (c == cutoffHz)
        return;

    cutoffHz = c;
    allpass.cutoff = c;
    allpassStale = true;

    // A selected low-pass model runs, and its coefficients were current (setModel and
    // snapModel bring them up to date when one is selected); the route is never the
    // phase model's here.
    if (model != phase)
    {
        updateLowpassCoefficients();
        return;
    }

    if (route == runPhase)
        route = runStalePhase;

    // The low-pass stages' coefficients, like the cascade's, are worked out only while a
    // low-pass model runs; a model change to one brings them up to date first.
    if (lowpassRuns())
    {
        updateLowpassCoefficients();
        lowpassStale = false;
    }
    else
    {
        lowpassStale = true;
    }
}

void MultiModelFilter::setCutoffPair (MultiModelFilter& left, MultiModelFilter& right, float hz)
{
    // The usual case, a low-pass model running alone on both sides at one rate and one
    // cutoff: the coefficients are worked out once and stored to both sides. Every other
    // case (the phase model, a model blend, sides apart) takes setCutoffPairGenerally.
    if (left.sampleRate == right.sampleRate && left.cutoffHz == right.cutoffHz && left.model != phase
        && ! (left.crossfadeCountdown > 0 && left.previousModel == phase))
    {
        const float c = left.clampedCutoff (hz);
        if (c == left.cutoffHz)
            return;

        left.cutoffHz = right.cutoffHz = c;
        left.allpass.cutoff = right.allpass.cutoff = c;
        left.allpassStale = true;
        left.updateLowpassCoefficients (&right.stages);
        right.lowpassStale = false;
        right.markAllpassStale();
        return;
    }

    setCutoffPairGenerally (left, right, hz);
}

void MultiModelFilter::setCutoffPairGenerally (MultiModelFilter& left, MultiModelFilter& right, float hz)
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
    right.allpass.cutoff = left.allpass.cutoff;

    if (! left.lowpassStale)
    {
        right.stages = left.stages;
        right.lowpassStale = false;
    }
    else if (right.lowpassRuns())
    {
        right.updateLowpassCoefficients();
        right.lowpassStale = false;
    }
    else
    {
        right.lowpassStale = true;
    }

    // While the two cascades' octave shifts match (no stereo phase shift) their six
    // coefficients are the same: a running phase model works them out once, on the
    // left, and the right takes them.
    const bool phaseRuns = left.phaseRuns();

    if (phaseRuns && left.allpass.octaveShift == right.allpass.octaveShift)
    {
        if (left.allpassStale)
        {
            left.allpass.updateCoefficients();
            left.allpassCurrent();
        }

        right.allpass.lanes = left.allpass.lanes;
        right.allpassCurrent();
        return;
    }

    // Apart (a stereo phase shift), both cascades' twelve coefficients in one go.
    if (phaseRuns && right.phaseRuns() && left.allpassStale)
    {
        AllpassCascade::updateCoefficientsPair (left.allpass, right.allpass);
        left.allpassCurrent();
        right.allpassCurrent();
        return;
    }

    right.markAllpassStale();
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
    diodeKneeFeedback.setGain (lowpass[diode].k * 0.85f);
    lowpass[state].k = 0.95f * r;
    for (auto& m : lowpass)
    {
        m.resonant = ! (m.k == 0.0f);
        m.feedback.setGain (m.k);
    }
    allpass.feedback = 0.95f * r;
    routeModel();
}

void MultiModelFilter::setOctaveShift (float octaves)
{
    if (std::abs (octaves - allpass.octaveShift) < 0.00001f)
        return;
    allpass.octaveShift = octaves;
    markAllpassStale();
}

void MultiModelFilter::setModel (int newModel)
{
    if (newModel == model)
        return;
    previousModel = model;
    model = newModel;
    crossfadeCountdown = crossfadeLength;
    route = processBlend;

    if (lowpassStale && lowpassRuns())
    {
        updateLowpassCoefficients();
        lowpassStale = false;
    }
}

void MultiModelFilter::snapModel (int newModel)
{
    model = previousModel = newModel;
    crossfadeCountdown = 0;
    routeModel();

    if (lowpassStale && lowpassRuns())
    {
        updateLowpassCoefficients();
        lowpassStale = false;
    }
}

template <typename InputFor>
float MultiModelFilter::runStages (LowpassModel& m, InputFor inputFor)
{
    // Each stage is y = G v + (1 - G) s, so stage i's output is G^i v + c_i, where c_i
    // is what the stored states contribute (c_4 is S, the sum the ladder and the diode
    // feed back). The c_i come from the old states alone, four lanes at once, as a prefix
    // sum of h s_j weighted by powers of G in two steps (each lane plus G times the lane
    // below, then plus G^2 times the lane two below: three products where a matrix took
    // four and four broadcasts); the input then reaches every new state, 2 y_i - s_i, in
    // one multiply-add: the filter's next sample waits on no chain of stages. The
    // states are kept halved (2 h times a half state is h s to the bit). Against
    // the serial stages this moves the output by rounding only: within 5e-6 of a
    // double-precision serial filter at resonance 0.97 with the cutoff moving every
    // sample (MultiModelFilterTest).
    const Float4 s = Float4::load (m.s);
    const Float4 s4 = simd::permute<3, 3, 3, 3> (s);
    const Float4 hs = Float4::load (stages.h) * s;
    const Float4 d = hs + Float4::load (stages.gain) * simd::shiftLanesUp<1> (hs);
    const Float4 c = d + Float4::load (stages.gainSquared) * simd::shiftLanesUp<2> (d);
    // S and 2 s4 go to inputFor in every lane of a vector: the feedback takes them
    // there, where a float would be broadcast again.
    const Float4 S = simd::permute<3, 3, 3, 3> (c);
    const float v = inputFor (S, s4 + s4);
    const Float4 inputShares = Float4::load (stages.powers) * Float4 (v);
    store (m.s, inputShares + (c - s));
    // The output: lane 3 of the input's shares, G^4 v, plus S.
    return first (simd::permute<3, 3, 3, 3> (inputShares + S));
}

namespace
{
// in - k tanh(s). Without resonance (k = +-0) the product is a zero, or a NaN where s is
// one, and then the states it came from carry that NaN into the output anyway: the
// difference is in itself (but for the sign of a zero in), taken without the feedback
// at all. The input then reaches the stages without waiting on the states' sum. Most
// factory sounds run their filter without resonance; the route picks the variant.
template <bool resonant>
inline float lessFeedback (float in, const ScaledTanh& kTanh, Float4 s)
{
    if constexpr (resonant)
        return in - kTanh (s);
    else
        return in;
}
} // namespace

template <bool resonant>
float MultiModelFilter::runLadder (MultiModelFilter& f, float x)
{
    auto& m = f.lowpass[ladder];
    // Without resonance the gain is 0.5 k + 1 = 1 exactly.
    const float in = resonant ? f.ladderInputGain * x : x;
    return f.runStages (m, [in, &m] (Float4 S, Float4) { return lessFeedback<resonant> (in, m.feedback, S); });
}

template <bool resonant>
float MultiModelFilter::runDiode (MultiModelFilter& f, float x)
{
    auto& m = f.lowpass[diode];
    const float y4 = f.runStages (m, [x, &m, &f] (Float4 vS, Float4) {
        if constexpr (! resonant)
            return lessFeedback<resonant> (x, m.feedback, vS);
        const float S = first (vS);
        // S / 0.85 as a product with the rounded reciprocal: the division sat on the
        // feedback loop of every negative half wave. The argument moves by at most one
        // float step, the feedback by under 2e-7 (tanh' x |S| <= 0.45, times 0.85 k <=
        // 3.6); the test against the serial stages in double holds the filter to 1e-5.
        constexpr float inverseKnee = 1.0f / 0.85f;
        return x - (S >= 0.0f ? m.feedback (vS) : f.diodeKneeFeedback (vS * Float4 (inverseKnee)));
    });
    f.diodeLowpassState += (y4 - f.diodeLowpassState) * f.diodeLowpassCoefficient;
    return (y4 - 0.6f * f.diodeLowpassState) * 0.95f;
}

template <bool resonant>
float MultiModelFilter::runState (MultiModelFilter& f, float x)
{
    auto& m = f.lowpass[state];
    return 0.85f * f.runStages (m, [x, &m] (Float4, Float4 s4) { return lessFeedback<resonant> (x, m.feedback, s4); });
}

// The default route of a filter that was never set up: instantiated here, where the
// template is defined.
template float MultiModelFilter::runLadder<false> (MultiModelFilter&, float);

float MultiModelFilter::runPhase (MultiModelFilter& f, float x)
{
    return f.allpass.process (x);
}

// The six coefficients are the costliest part of a cutoff change; they are worked out
// only when this model actually runs, at its first sample after the change.
float MultiModelFilter::runStalePhase (MultiModelFilter& f, float x)
{
    f.allpass.updateCoefficients();
    f.allpassCurrent();
    return f.allpass.process (x);
}

float MultiModelFilter::runModel (int modelToRun, float x)
{
    switch (modelToRun)
    {
        case ladder: return lowpass[ladder].resonant ? runLadder<true> (*this, x) : runLadder<false> (*this, x);
        case diode: return lowpass[diode].resonant ? runDiode<true> (*this, x) : runDiode<false> (*this, x);
        case state: return lowpass[state].resonant ? runState<true> (*this, x) : runState<false> (*this, x);
        case phase: return allpassStale ? runStalePhase (*this, x) : runPhase (*this, x);
        default: return x;
    }
}

float MultiModelFilter::processBlend (MultiModelFilter& f, float x)
{
    const float a = f.runModel (f.model, x);
    const float b = f.runModel (f.previousModel, x);
    const double theta = (1.0 - (double) f.crossfadeCountdown / f.crossfadeLength) * (pi * 0.5);
    if (--f.crossfadeCountdown <= 0)
        f.routeModel();
    return (float) (std::cos (theta) * b + std::sin (theta) * a);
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

} // namespace brennix::engine
