#include "engine/voice/PdOscillator.h"

#include "engine/voice/PdWave.h"

namespace brennix::engine
{

template <int current>
void PdOscillator::morphedPairFor (PdOscillator& osc, float& first, float& second)
{
    constexpr int next = (current + 1) % pdWaveCount;
    // The pulse has no lane form, as the wave or as the morph target.
    if constexpr (current != pdWavePwm && next != pdWavePwm)
    {
        // The first output is the held sample, written before any step as in
        // pairsSampleFor.
        first = osc.heldLanes[1];
        // The scalar steps of both samples in their order, as in pairSampleFor.
        float e1, e2;
        osc.dcwEnvelope.getNextSamplePair (e1, e2);
        // effectiveDcwFor in the lanes, as pairsSampleFor works it.
        using simd::Float4;
        const Float4 e = Float4::lanes (e1, e2, e1, e2) * Float4 (osc.dcwDepthLanes[0]);
        const Float4 d = min (max (Float4::zero(), e), Float4 (osc.dcwLimitLanes[0]));
        const float d2 = simd::laneValue<1> (d);
        const float p1 = osc.phase;
        const float p2 = osc.advancePhaseTwice();
        storeLowPair (osc.dcwLanes, d);

        // Each shape is kept only when both DCWs match the one it was built for; building
        // afresh gives the same fields (valueFor builds each per sample on a change).
        PdWaveShapeLanes lanes, nextLanes;
        if (signBits (d == Float4 (osc.shapeDcw.last)) == 15)
        {
            lanes = PdWaveShapeLanes::broadcast (osc.shape);
        }
        else
        {
            setPdWaveShapeDcw<current, true> (lanes, d, shapeRatio);
            lanes.storeLane<current, 1> (osc.shape);
            osc.shapeDcw.last = d2;
        }
        if (signBits (d == Float4 (osc.morphShapeDcw.last)) == 15)
        {
            nextLanes = PdWaveShapeLanes::broadcast (osc.morphShape);
        }
        else
        {
            setPdWaveShapeDcw<next, true> (nextLanes, d, shapeRatio);
            nextLanes.storeLane<next, 1> (osc.morphShape);
            osc.morphShapeDcw.last = d2;
        }

        // valueFor's v + (t x target gain - v) x morph, lane by lane.
        const Float4 p = Float4::lanes (p1, p2, p1, p2);
        const Float4 v = pdWaveValueFor<current, true> (lanes, p) * Float4 (osc.waveGain);
        const Float4 t = pdWaveValueFor<next, true> (nextLanes, p) * Float4 (osc.morphTargetGain);
        const Float4 r = v + (t - v) * Float4 (osc.morph);
        storeLowPair (osc.heldLanes, r);
        second = simd::first (r);
        return;
    }
    // sampleFunction is morphedSample here.
    first = osc.nextSample();
    second = osc.nextSample();
}

template void PdOscillator::morphedPairFor<0> (PdOscillator&, float&, float&);
template void PdOscillator::morphedPairFor<1> (PdOscillator&, float&, float&);
template void PdOscillator::morphedPairFor<2> (PdOscillator&, float&, float&);
template void PdOscillator::morphedPairFor<3> (PdOscillator&, float&, float&);
template void PdOscillator::morphedPairFor<4> (PdOscillator&, float&, float&);
template void PdOscillator::morphedPairFor<5> (PdOscillator&, float&, float&);
template void PdOscillator::morphedPairFor<6> (PdOscillator&, float&, float&);
template void PdOscillator::morphedPairFor<7> (PdOscillator&, float&, float&);
template void PdOscillator::morphedPairFor<8> (PdOscillator&, float&, float&);
template void PdOscillator::morphedPairFor<9> (PdOscillator&, float&, float&);

template <int current>
float PdOscillator::fadingValueFor() const
{
    // Rare and short, so the old DCW's shapes are built per sample rather than
    // evicting the running ones. oldDcw is an effective DCW (within 0 .. 1) and
    // oldPhase lies within the turn, so the shapes and values leave out only clamps and
    // reductions that cannot bite there: the same bits as the run-time wave's.
    if constexpr (current == pdWavePwm)
    {
        return pulseAt (oldPhase, increment, true) * waveGain;
    }
    else
    {
        constexpr int next = (current + 1) % pdWaveCount;
        PdWaveShape oldShape;
        setPdWaveShapeDcw<current, true> (oldShape, oldDcw, shapeRatio);
        float v = pdWaveValueFor<current, true> (oldShape, oldPhase) * waveGain;
        if (morph > 0.0f)
        {
            // The morph target is the plain +-1 pulse, hence the offset put back.
            float t;
            if constexpr (next == pdWavePwm)
            {
                t = pulseAt (oldPhase, increment, true) + (1.0f - 2.0f * pulseWidth);
            }
            else
            {
                PdWaveShape oldMorphShape;
                setPdWaveShapeDcw<next, true> (oldMorphShape, oldDcw, shapeRatio);
                t = pdWaveValueFor<next, true> (oldMorphShape, oldPhase);
            }
            v += (t * morphTargetGain - v) * morph;
        }
        return v;
    }
}

float PdOscillator::fadingValue() const
{
    return withKnownPdWave (wave, [this] (auto w) { return fadingValueFor<w()>(); });
}

} // namespace brennix::engine
