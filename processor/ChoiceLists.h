#pragma once

#include <juce_core/juce_core.h>

// The item texts of the choice parameters. Built when the library loads, before any
// processor exists, and never changed afterwards. One list may serve several
// parameters; the parameters copy their list when the layout is built.
namespace brennix
{
extern const juce::StringArray waveformChoices;
extern const juce::StringArray detuneModeChoices;
extern const juce::StringArray subModeChoices;
extern const juce::StringArray subOctaveChoices;
extern const juce::StringArray subRoutingChoices;
extern const juce::StringArray noiseColourChoices;
extern const juce::StringArray mixModeChoices;
extern const juce::StringArray driveModeChoices;
extern const juce::StringArray drivePositionChoices;
extern const juce::StringArray feedbackPositionChoices;
extern const juce::StringArray filterModelChoices;
extern const juce::StringArray phaseModeChoices;
extern const juce::StringArray stereoModeChoices;
extern const juce::StringArray octaveChoices;
extern const juce::StringArray lfoShapeChoices;
extern const juce::StringArray lfoSyncChoices;
extern const juce::StringArray lfoRetrigChoices;
extern const juce::StringArray bandDriveModeChoices;
extern const juce::StringArray modFxModeChoices;
extern const juce::StringArray delayModeChoices;
extern const juce::StringArray ditherChoices;
extern const juce::StringArray modSourceChoices;
extern const juce::StringArray modDestChoices;
extern const juce::StringArray matrixCurveChoices;
} // namespace brennix
