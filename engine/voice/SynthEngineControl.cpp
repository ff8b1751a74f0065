/*
 * Maps each modulation destination to the setter that turns held knob values plus matrix offsets
 * into the running voice's settings, and dispatches only the setters whose destinations moved. The
 * table and its union mask are built at compile time. Each destination's entry holds its setter
 * and the mask of every destination that setter handles. On a full step updateSettings first reads
 * every smoother into held.settingKnobs through readSettingKnobs. Between full steps, setters
 * reuse those held knob values with fresh offsets. With reeseLocked, osc 2's DCW and pulse width
 * follow osc 1's.
 */
#include "engine/voice/SynthEngine.h"
#include "engine/voice/SynthEngineHelpers.h"

// The settings that follow the smoothers and the matrix: one setter per modulation
// destination, called by the control step for each destination that moved. A setter
// that makes several destinations' settings in one go covers all their bits.
namespace brennix::engine
{

using namespace voicehelpers;

// Built by an immediately invoked lambda so it is a constant. Destinations never passed to add
// keep a value-initialised entry whose covers mask is zero.
constexpr SynthEngine::SettingTable SynthEngine::settingTable = []
{
    using namespace modulation;

    SettingTable t {};
    const auto add = [&t] (std::initializer_list<Destination> destinations, SettingSetter set)
    {
        // The mask is built before any entry is written, so every listed destination stores the
        // same setter and the full mask. Whichever of them is found first then clears them all.
        std::uint64_t covers = 0;

        for (auto d : destinations)
            covers |= bit (d);

        for (auto d : destinations)
            t[(size_t) d] = { set, covers };
    };

    add ({ destOsc1Dcw }, &SynthEngine::setOsc1Dcw);
    add ({ destOsc2Dcw }, &SynthEngine::setOsc2Dcw);
    add ({ destPdMorph }, &SynthEngine::setMorph);
    add ({ destSubDcw }, &SynthEngine::setSubDcw);
    add ({ destOsc1Pw }, &SynthEngine::setOsc1PulseWidth);
    add ({ destOsc2Pw }, &SynthEngine::setOsc2PulseWidth);
    add ({ destOsc1Level }, &SynthEngine::setOsc1Level);
    add ({ destOsc2Level }, &SynthEngine::setOsc2Level);
    add ({ destSubLevel }, &SynthEngine::setSubLevel);
    add ({ destDrive }, &SynthEngine::setDrive);
    add ({ destMbdLow, destMbdMid, destMbdHigh }, &SynthEngine::setBands);
    add ({ destModFxRate, destModFxDepth }, &SynthEngine::setModFx);
    add ({ destEqNotchHz }, &SynthEngine::setPostEq);
    add ({ destOutput }, &SynthEngine::setOutputLevel);
    add ({ destLfo1Rate }, &SynthEngine::setLfoRateOffset);
    add ({ destLfo1Depth }, &SynthEngine::setLfoDepthOffset);
    add ({ destNoiseLevel }, &SynthEngine::setNoise);
    add ({ destFeedback }, &SynthEngine::setFeedback);
    return t;
}();

// Lets updateSettings drop moved bits that have no setter. Such an entry's covers is zero, so its
// bit would never clear from the loop's copy.
constexpr std::uint64_t SynthEngine::settingDestinations = []
{
    std::uint64_t all = 0;

    for (const auto& entry : settingTable)
        all |= entry.covers;

    return all;
}();

void SynthEngine::updateSettings (std::uint64_t movedBits, bool full) noexcept
{
    using namespace modulation;

    // Reading first means the setters below combine this step's knob values with the offsets;
    // otherwise they see the values held since the last full step.
    if (full)
        readSettingKnobs();

    // With the lock on, osc 2's pulse width is osc 1's, its offset included.
    if (reeseLocked && (movedBits & bit (destOsc1Pw)) != 0)
        movedBits |= bit (destOsc2Pw);

    // Takes the lowest set bit each pass. For example, destMbdMid and destMbdHigh both moved: the
    // first pass calls setBands, and its mask clears low, mid and high, so the loop ends after one
    // call.
    for (auto bits = movedBits & settingDestinations; bits != 0;)
    {
        // bits is nonzero here, so __builtin_ctzll is defined. Its result indexes the table, which
        // relies on every destination's bit fitting in the 64-bit mask.
        const auto& entry = settingTable[(size_t) __builtin_ctzll (bits)];
        (this->*entry.set) (full);
        // The entry's covers always includes the bit just found, so every pass clears at least one
        // bit and the loop ends.
        bits &= ~entry.covers;
    }
}

// Writes only into held.settingKnobs and step. The setters decide how each knob value meets its
// matrix offset and range.
void SynthEngine::readSettingKnobs() noexcept
{
    auto& k = held.settingKnobs;
    k.osc1Dcw = next (s_osc1DcwDepth);
    // With the lock on, osc 2 follows osc 1 and its own smoothers pause.
    k.osc2Dcw = reeseLocked ? k.osc1Dcw : next (s_osc2DcwDepth);
    k.morph = next (s_pdMorphAmount);
    k.subDcw = next (s_subDcwDepth);
    k.pulseWidth1 = next (s_osc1PulseWidth);
    // Under the lock pulseWidth2 keeps its last value unread, because setOsc2PulseWidth then
    // starts from pulseWidth1() instead.
    if (! reeseLocked)
        k.pulseWidth2 = next (s_osc2PulseWidth);
    k.osc1Level = next (s_osc1Level);
    k.osc2Level = next (s_osc2Level);
    k.subLevel = next (s_subLevel);
    k.drive = next (s_drive);
    k.driveGain = next (s_driveGain);
    k.bandMix = next (s_mbdMix);
    k.lowCross = next (f_mbdLowCross);
    k.highCross = next (f_mbdHighCross);
    k.bandLow = next (s_mbdLowAmount);
    k.bandMid = next (s_mbdMidAmount);
    k.bandHigh = next (s_mbdHighAmount);
    k.fxRate = next (s_modFxRate);
    k.fxDepth = next (s_modFxDepth);
    k.fxFeedback = next (s_modFxFeedback);
    k.fxMix = next (s_modFxMix);
    k.eqTilt = next (s_postEqTilt);
    k.eqNotchHz = next (f_postEqNotchHz);
    k.eqNotchDepth = next (s_postEqNotchDepth);
    k.output = next (s_outputGain);
    k.noiseRouting = next (s_noiseRouting);
    k.noiseLevel = next (s_noiseLevel);
    k.feedbackAmount = next (s_feedbackAmount);
    k.feedbackTone = next (s_feedbackTone);

    // The settings no slot moves.
    step.driveMix = inRange<p_driveMix> (next (s_driveMix));
    step.filterAmount = clamp01 (next (s_filterEnabled));
    const float send = inRange<p_subDriveSend> (next (s_subDriveSend));
    // The send's smoother advances even when subRouting.current is 1 and the send is forced to
    // zero.
    step.subSend = subRouting.current == 1 ? 0.0f : send;
}

// The left side's oscillator always gets the value; the right side's only while rightRuns reports
// oscsRun.
template <typename Set>
void SynthEngine::eachOsc1 (Set&& set) noexcept
{
    set (sides[0].osc[0]);

    if (rightRuns (RightSide::oscsRun))
        set (sides[1].osc[0]);
}

template <typename Set>
void SynthEngine::eachOsc2 (Set&& set) noexcept
{
    set (sides[0].osc[1]);

    if (rightRuns (RightSide::osc2Runs))
        set (sides[1].osc[1]);
}

void SynthEngine::setOsc1Dcw (bool) noexcept
{
    // The knob and offset are summed before inRange, so an offset can push the value only as far
    // as the parameter's range.
    const float depth = inRange<p_osc1DcwDepth> (held.settingKnobs.osc1Dcw + matrix.offset (modulation::destOsc1Dcw));
    eachOsc1 ([depth] (PdOscillator& osc) { osc.setDcwDepth (depth); });
}

void SynthEngine::setOsc2Dcw (bool) noexcept
{
    const float depth = inRange<p_osc2DcwDepth> (held.settingKnobs.osc2Dcw + matrix.offset (modulation::destOsc2Dcw));
    eachOsc2 ([depth] (PdOscillator& osc) { osc.setDcwDepth (depth); });
}

void SynthEngine::setMorph (bool) noexcept
{
    // One morph value goes to both oscillators of every side that eachOsc1 and eachOsc2 reach.
    const float morph = inRange<p_pdMorphAmount> (held.settingKnobs.morph + matrix.offset (modulation::destPdMorph));
    const auto set = [morph] (PdOscillator& osc) { osc.setMorph (morph); };
    eachOsc1 (set);
    eachOsc2 (set);
}

void SynthEngine::setSubDcw (bool) noexcept
{
    const float dcw = inRange<p_subDcwDepth> (held.settingKnobs.subDcw + matrix.offset (modulation::destSubDcw));
    sides[0].sub.setDcw (dcw);

    // Only an unshared right side has its own sub to set.
    if (rightSide == RightSide::unshared)
        sides[1].sub.setDcw (dcw);
}

// Kept separate so osc 2 can reuse it under the lock. There, osc 2 adds its own offset to this
// already clamped width and clamps again with its own range.
float SynthEngine::pulseWidth1() const noexcept
{
    return inRange<p_osc1PulseWidth> (held.settingKnobs.pulseWidth1 + matrix.offset (modulation::destOsc1Pw));
}

void SynthEngine::setOsc1PulseWidth (bool) noexcept
{
    const float width = pulseWidth1();
    eachOsc1 ([width] (PdOscillator& osc) { osc.setPulseWidth (width); });
}

void SynthEngine::setOsc2PulseWidth (bool) noexcept
{
    // Example: width 1 gives 0.5 and osc 2's offset is 0.1, so osc 2 is clamped from 0.6.
    const float knob = reeseLocked ? pulseWidth1() : held.settingKnobs.pulseWidth2;
    const float width = inRange<p_osc2PulseWidth> (knob + matrix.offset (modulation::destOsc2Pw));
    eachOsc2 ([width] (PdOscillator& osc) { osc.setPulseWidth (width); });
}

void SynthEngine::setOsc1Level (bool) noexcept
{
    step.osc1Gain = modulation::modulatedLevel (held.settingKnobs.osc1Level, matrix.offset (modulation::destOsc1Level), 6.0f);
}

void SynthEngine::setOsc2Level (bool) noexcept
{
    step.osc2Gain = modulation::modulatedLevel (held.settingKnobs.osc2Level, matrix.offset (modulation::destOsc2Level), 6.0f);
}

void SynthEngine::setSubLevel (bool) noexcept
{
    step.subGain = modulation::modulatedLevel (held.settingKnobs.subLevel, matrix.offset (modulation::destSubLevel), 0.0f);
}

void SynthEngine::setDrive (bool full) noexcept
{
    // Only the sides runningSides counts get shaper gains; sides past that count keep their last
    // gain.
    const size_t sideCount = runningSides();
    const auto mainIndex = (size_t) mainChain, spareIndex = (size_t) (1 - mainChain);
    const int mainDriveMode = sides[0].chains[mainIndex].shaper.mode;
    // driveAmount is the dB value both caches are keyed on. The velocity scale touches the knob
    // only, not the offset.
    const float driveAmount = held.settingKnobs.drive * driveVelocityScale + matrix.offset (modulation::destDrive);

    // The cached makeup is the main shaper's mode's.
    if (makeupCacheMode.moved ((float) mainDriveMode))
        makeupCache.forget();

    // With autoMakeup off the wet gain is the knob's drive gain alone.
    const float makeup = autoMakeup ? makeupCache.get (driveAmount, [mainDriveMode] (float db) { return driveMakeupGain (mainDriveMode, db); }) : 1.0f;
    step.wetGain = held.settingKnobs.driveGain * makeup;

    // A slot on the drive moves it at every step: the fast power (0.55 float steps).
    const float shaperGain = shaperGainCache.get (driveAmount, [] (float db) { return dbToGainFactor (inRange<p_drive> (db)); });

    // The main chain's shapers get the gain on every call, whether full or not.
    for (size_t side = 0; side < sideCount; ++side)
        sides[side].chains[mainIndex].shaper.setGain (shaperGain);

    // The spare chain's shapers too while a blend runs. A blend starts only at a
    // chunk's start, whose first step is a full one, so outside a blend the spare's
    // gain can wait for that step: a shaper keeps its last input however its gain
    // moved, so the gain it is given then leaves it as every step's would have.
    if (full || drivePosition.countdown > 0)
        for (size_t side = 0; side < sideCount; ++side)
            sides[side].chains[spareIndex].shaper.setGain (shaperGain);
}

void SynthEngine::setBands (bool) noexcept
{
    // While the three-band drive is off its settings wait for it to come on.
    if (! bandsOn)
        return;

    using namespace modulation;
    // Mix and crossovers come from knobs alone; only the three band gains take matrix offsets.
    const auto& k = held.settingKnobs;
    const size_t sideCount = runningSides();
    const int mainDriveMode = sides[0].chains[(size_t) mainChain].shaper.mode;
    const float bandMix = inRange<p_mbdMix> (k.bandMix);
    const float lowCross = inRange<p_mbdLowCross> (k.lowCross);
    const float highCross = inRange<p_mbdHighCross> (k.highCross);
    // Each band keeps its own cache, so a moving band does not evict the others' cached gains.
    const float lowGain = bandGainCache[0].get (k.bandLow + matrix.offset (destMbdLow), [] (float db) { return dbToGainFactor (inRange<p_mbdLowAmount> (db)); });
    const float midGain = bandGainCache[1].get (k.bandMid + matrix.offset (destMbdMid), [] (float db) { return dbToGainFactor (inRange<p_mbdMidAmount> (db)); });
    const float highGain = bandGainCache[2].get (k.bandHigh + matrix.offset (destMbdHigh), [] (float db) { return dbToGainFactor (inRange<p_mbdHighAmount> (db)); });
    // Each band's mode is derived from its own bandModes entry together with the main shaper's
    // current mode.
    const int lowMode = bandShaperMode (bandModes[0], mainDriveMode);
    const int midMode = bandShaperMode (bandModes[1], mainDriveMode);
    const int highMode = bandShaperMode (bandModes[2], mainDriveMode);

    for (size_t side = 0; side < sideCount; ++side)
    {
        auto& band = sides[side].multiband;
        band.mix = bandMix;
        band.setCrossovers (lowCross, highCross);
        band.setBandGains (lowGain, midGain, highGain);
        band.setBandModes (lowMode, midMode, highMode);
    }
}

void SynthEngine::setModFx (bool) noexcept
{
    using namespace modulation;
    const auto& k = held.settingKnobs;
    const float fxRate = inRange<p_modFxRate> (k.fxRate + matrix.offset (destModFxRate));
    const float fxDepth = inRange<p_modFxDepth> (k.fxDepth + matrix.offset (destModFxDepth));
    const float fxFeedback = inRange<p_modFxFeedback> (k.fxFeedback);
    const float fxMix = inRange<p_modFxMix> (k.fxMix);

    // Unlike the drive and feedback setters, this writes every side, running or not. It also
    // writes the on flag and mode, which no offset moves.
    for (auto& side : sides)
    {
        auto& fx = side.modFx;
        fx.enabled = modFxOn;
        fx.mode = modFxModeIndex;
        fx.rate = fxRate;
        fx.depth = fxDepth;
        fx.feedback = fxFeedback;
        fx.mix = fxMix;
    }
}

void SynthEngine::setPostEq (bool) noexcept
{
    // The on flag is written before the early return, so turning the equaliser off still reaches
    // every side.
    for (auto& side : sides)
        side.postEq.enabled = eqOn;

    // While the equaliser is off its settings wait for it to come on.
    if (! eqOn)
        return;

    const auto& k = held.settingKnobs;
    const float tilt = inRange<p_postEqTilt> (k.eqTilt);
    const float notchDepth = inRange<p_postEqNotchDepth> (k.eqNotchDepth);
    float notchHz = k.eqNotchHz;
    const float notchOffset = matrix.offset (modulation::destEqNotchHz);

    // A zero offset skips the cache and leaves the knob's frequency as it is.
    if (notchOffset != 0.0f)
        notchHz *= notchRatioCache.get (notchOffset, ratioOfSemitones);

    // Wider than the knob's row on purpose: a slot takes the notch past where the knob stops.
    notchHz = juce::jlimit (50.0f, 12000.0f, notchHz);

    for (auto& side : sides)
    {
        side.postEq.setTilt (tilt);
        side.postEq.setNotchFrequency (notchHz);
        side.postEq.setNotchDepth (notchDepth);
    }
}

void SynthEngine::setOutputLevel (bool) noexcept
{
    // Stored in held rather than step, beside the noise settings.
    held.outputGain = modulation::modulatedLevel (held.settingKnobs.output, matrix.offset (modulation::destOutput), 6.0f);
}

// The LFO's offsets are carried to the next step.
void SynthEngine::setLfoRateOffset (bool) noexcept
{
    // Stored raw, without a range, for the next step to apply.
    lfoRateOffset = matrix.offset (modulation::destLfo1Rate);
    // Only the rate offset raises a moved flag; setLfoDepthOffset sets none.
    lfoRateOffsetMoved = true;
}

void SynthEngine::setLfoDepthOffset (bool) noexcept
{
    lfoDepthOffset = matrix.offset (modulation::destLfo1Depth);
}

void SynthEngine::setNoise (bool) noexcept
{
    // Silent noise skips its generators.
    held.routing = inRange<p_noiseRouting> (held.settingKnobs.noiseRouting);
    // Noise routing is clamped but not modulated; only the level takes an offset.
    held.noiseGain = modulation::modulatedLevel (held.settingKnobs.noiseLevel, matrix.offset (modulation::destNoiseLevel), 0.0f);
    step.noiseRunning = held.noiseGain != 0.0f;
    // Example: routing 0.25 and noise gain 0.8 give a pre-noise gain of 0.75 × 0.8 = 0.6.
    step.preNoiseGain = (1.0f - held.routing) * held.noiseGain;
}

void SynthEngine::setFeedback (bool) noexcept
{
    const size_t sideCount = runningSides();
    const float amount = inRange<p_feedbackAmount> (held.settingKnobs.feedbackAmount + matrix.offset (modulation::destFeedback));
    // The tone goes to the feedback as the knob gives it, with no offset and no range applied
    // here.
    const float tone = held.settingKnobs.feedbackTone;

    for (size_t side = 0; side < sideCount; ++side)
    {
        sides[side].feedback.setAmount (amount);
        sides[side].feedback.setTone (tone);
    }
}

} // namespace brennix::engine
