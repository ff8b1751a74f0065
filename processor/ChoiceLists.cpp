/*
 * Defines the item texts for every choice parameter as constant string lists in the brennix
 * namespace. The position of each text is the index its choice parameter takes, so inserting,
 * removing or reordering items changes what stored indices select.
 */
#include "processor/ChoiceLists.h"

namespace brennix
{
// Ten waveforms, from "saw" at index 0 to "respulse" at index 9.
const juce::StringArray waveformChoices { "saw", "square", "pulse", "sinepulse", "halfsine",
                                          "ressaw", "restriangle", "restrapezoid", "pwm", "respulse" };
const juce::StringArray detuneModeChoices { "cents", "hz" };
const juce::StringArray subModeChoices { "sine", "pd" };
// Five octave shifts, with the "0" text at index 2; octaveChoices holds the same texts as a
// separate list.
const juce::StringArray subOctaveChoices { "-2", "-1", "0", "+1", "+2" };
const juce::StringArray subRoutingChoices { "pre drive", "post filter" };
const juce::StringArray noiseColourChoices { "white", "pink", "brown" };
const juce::StringArray mixModeChoices { "mix", "ring" };
const juce::StringArray driveModeChoices { "soft", "diode", "fold" };
const juce::StringArray drivePositionChoices { "pre filter", "post filter" };
const juce::StringArray feedbackPositionChoices { "pre drive", "post filter" };
const juce::StringArray filterModelChoices { "ladder", "diode", "state", "phase" };
const juce::StringArray phaseModeChoices { "free", "first", "per" };
const juce::StringArray stereoModeChoices { "wide", "mono" };
const juce::StringArray octaveChoices { "-2", "-1", "0", "+1", "+2" };
const juce::StringArray lfoShapeChoices { "sine", "tri", "sqr", "s&h" };
const juce::StringArray lfoSyncChoices { "free", "sync" };
const juce::StringArray lfoRetrigChoices { "free", "retrig" };
// "follow" takes index 0, ahead of the three texts that driveModeChoices also holds.
const juce::StringArray bandDriveModeChoices { "follow", "soft", "diode", "fold" };
const juce::StringArray modFxModeChoices { "chorus", "flanger", "phaser" };
const juce::StringArray delayModeChoices { "stereo", "ping-pong" };
const juce::StringArray ditherChoices { "off", "tpdf" };
// Thirteen sources with "off" at index 0; a new source belongs at the end, so that earlier indices
// keep their meaning.
const juce::StringArray modSourceChoices { "off", "velocity", "key", "mod wheel", "aftertouch", "lfo 1",
                                           "dcw env osc 1", "dcw env osc 2", "filter env", "amp env",
                                           "note random", "smooth random", "beat phase" };
// Thirty-five destinations with "off" at index 0; as with the sources, new entries can be added
// without harm only at the end.
const juce::StringArray modDestChoices { "off", "cutoff", "drive", "amp", "osc1 dcw", "osc2 dcw", "sub level",
                                         "pitch", "osc1 level", "osc2 level", "osc2 detune", "osc2 detune hz",
                                         "osc2 phase", "sub dcw", "resonance", "filter env", "drift",
                                         "lfo1 rate", "lfo1 depth", "output", "noise level", "osc1 pw",
                                         "osc2 pw", "pd morph", "reese beat", "reese spread", "phase mix",
                                         "phase notch", "feedback", "mbd low", "mbd mid", "mbd high",
                                         "modfx rate", "modfx depth", "eq notch hz" };
const juce::StringArray matrixCurveChoices { "lin", "exp" };
} // namespace brennix
