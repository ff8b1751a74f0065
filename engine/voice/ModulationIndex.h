#pragma once

// The numbering of the modulation sources and destinations: the indexes of the
// matrix's choice parameters, shared by the engine, the presets and the editor. It
// depends on nothing, so the editor's layers name a source, a destination or a slot
// count without reaching into the engine's code.
namespace brennix::engine::modulation
{
enum Source
{
    sourceOff = 0,
    sourceVelocity,
    sourceKey,
    sourceModWheel,
    sourceAftertouch,
    sourceLfo1,
    sourceDcwEnv1,
    sourceDcwEnv2,
    sourceFilterEnv,
    sourceAmpEnv,
    sourceNoteRandom,
    sourceSmoothRandom,
    sourceBeatPhase,
    numSources
};

enum Destination
{
    destOff = 0,
    destCutoff,
    destDrive,
    destAmp,
    destOsc1Dcw,
    destOsc2Dcw,
    destSubLevel,
    destPitch,
    destOsc1Level,
    destOsc2Level,
    destOsc2Detune,
    destOsc2DetuneHz,
    destOsc2Phase,
    destSubDcw,
    destResonance,
    destFilterEnv,
    destDrift,
    destLfo1Rate,
    destLfo1Depth,
    destOutput,
    destNoiseLevel,
    destOsc1Pw,
    destOsc2Pw,
    destPdMorph,
    destReeseBeat,
    destReeseSpread,
    destPhaseMix,
    destPhaseNotch,
    destFeedback,
    destMbdLow,
    destMbdMid,
    destMbdHigh,
    destModFxRate,
    destModFxDepth,
    destEqNotchHz,
    numDestinations
};

// The matrix's slots, numbered 1..numSlots in their parameter IDs.
constexpr int numSlots = 8;
} // namespace brennix::engine::modulation
