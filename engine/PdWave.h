#pragma once

#include <array>

// The ten waveform items, in the order of the waveform choice list.
constexpr int pdWaveCount = 10;
constexpr int pdWavePwm = 8;

// The phase-distortion wave function shared by the voice and the wave displays.
// phase is 0 .. 1 and is not wrapped; dcw is clamped to 0 .. 1; ratio is the
// resonance ratio of the resonant waves (5, 6, 7, 9). Waves outside 0 .. 9 are 0.
// Pure: safe on any thread.
float pdWaveSample (int wave, float phase, float dcw, float ratio);

// Loudness compensation per wave: the full-DCW saw's RMS over each wave's RMS at
// full DCW. Built on the first call, by whichever thread comes first; the voice
// calls it from prepare so the audio thread never pays for the build.
const std::array<float, pdWaveCount>& getWaveGainTable();

// The gain of one wave, 1 for an index outside the table.
float getWaveGain (int wave);
