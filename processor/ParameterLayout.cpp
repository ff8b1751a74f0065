#include "processor/ParameterLayout.h"

#include "processor/ChoiceLists.h"

#include <cmath>

namespace brennix::params
{
juce::NormalisableRange<float> makeLogRange (float min, float max)
{
    float skew = 0.4f;

    if (min > 0.0f && max > 0.0f)
    {
        const auto geometricMean = std::sqrt ((double) min * (double) max);
        skew = (float) (std::log (0.5) / std::log ((geometricMean - min) / ((double) max - min)));
    }

    return { min, max, 0.0f, skew };
}

namespace
{
// An on/off parameter that reads back only 0 or 1. A host may write any value (0.28 means
// off); read back raw, that value would outlive a state restore, because the tree leaves
// a parameter alone when its on/off state is unchanged, and the host would read a value
// the state does not hold. (The framework keeps its stored value private, so the
// reading snaps, not the writing.)
class OnOffParameter final : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

    float getValue() const override { return get() ? 1.0f : 0.0f; }
};

struct Builder
{
    ParameterList& list;

    void continuous (const char* id, const juce::String& name, juce::NormalisableRange<float> range, float defaultValue)
    {
        list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, defaultValue));
    }

    void linear (const char* id, const char* name, float min, float max, float defaultValue)
    {
        continuous (id, name, { min, max }, defaultValue);
    }

    void stepped (const char* id, const char* name, float min, float max, float defaultValue)
    {
        continuous (id, name, { min, max, 1.0f }, defaultValue);
    }

    void logarithmic (const char* id, const char* name, float min, float max, float defaultValue)
    {
        continuous (id, name, makeLogRange (min, max), defaultValue);
    }

    void choice (const char* id, const char* name, const juce::StringArray& items, int defaultIndex)
    {
        list.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, items, defaultIndex));
    }

    void toggle (const char* id, const char* name, bool defaultValue)
    {
        list.push_back (std::make_unique<OnOffParameter> (juce::ParameterID { id, 1 }, name, defaultValue));
    }

    void envelope (const char* idPrefix, const char* namePrefix, float a, float d, float s, float r)
    {
        addEnvelopeParameters (list, idPrefix, namePrefix, a, d, s, r);
    }
};
} // namespace

void addEnvelopeParameters (ParameterList& layout,
                            const juce::String& idPrefix,
                            const juce::String& namePrefix,
                            float attack, float decay, float sustain, float release)
{
    const auto add = [&layout] (const juce::String& id, const juce::String& name,
                                juce::NormalisableRange<float> range, float value)
    {
        layout.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, value));
    };

    add (idPrefix + "Attack", namePrefix + " attack", makeLogRange (0.001f, 4.0f), attack);
    add (idPrefix + "Decay", namePrefix + " decay", makeLogRange (0.001f, 4.0f), decay);
    add (idPrefix + "Sustain", namePrefix + " sustain", { 0.0f, 1.0f }, sustain);
    add (idPrefix + "Release", namePrefix + " release", makeLogRange (0.001f, 4.0f), release);
}

ParameterList createParameterList()
{
    ParameterList list;
    list.reserve (numParameters);
    Builder b { list };

    // Oscillator 1
    b.choice ("osc1Wave", "osc 1 wave", waveformChoices, 0);
    b.linear ("osc1DcwDepth", "osc 1 dcw", 0.0f, 1.0f, 0.0f);
    b.envelope ("osc1Dcw", "osc 1 dcw", 0.005f, 0.5f, 0.8f, 0.3f);
    b.linear ("osc1Level", "osc 1 level", -60.0f, 6.0f, 0.0f);
    b.linear ("osc1PulseWidth", "osc 1 pw", 0.05f, 0.95f, 0.5f);
    b.stepped ("osc1Semitone", "osc 1 semitone", -12.0f, 12.0f, 0.0f);
    b.stepped ("osc1Fine", "osc 1 fine", -50.0f, 50.0f, 0.0f);
    b.toggle ("syncOsc1", "osc 1 sync", false);

    // Oscillator 2
    b.choice ("osc2Wave", "osc 2 wave", waveformChoices, 0);
    b.linear ("osc2DcwDepth", "osc 2 dcw", 0.0f, 1.0f, 0.0f);
    b.envelope ("osc2Dcw", "osc 2 dcw", 0.005f, 0.5f, 0.8f, 0.3f);
    b.linear ("osc2Level", "osc 2 level", -60.0f, 6.0f, -60.0f);
    b.linear ("osc2Detune", "osc 2 detune", -100.0f, 100.0f, 0.0f);
    b.linear ("osc2DetuneHz", "osc 2 detune hz", -20.0f, 20.0f, 0.0f);
    b.choice ("detuneMode", "detune mode", detuneModeChoices, 0);
    b.linear ("osc2PhaseOffset", "osc 2 phase", -180.0f, 180.0f, 0.0f);
    b.linear ("osc2PulseWidth", "osc 2 pw", 0.05f, 0.95f, 0.5f);
    b.stepped ("osc2Semitone", "osc 2 semitone", -12.0f, 12.0f, 0.0f);
    b.stepped ("osc2Fine", "osc 2 fine", -50.0f, 50.0f, 0.0f);
    b.toggle ("syncOsc2", "osc 2 sync", false);
    b.linear ("oscDrift", "drift", 0.0f, 1.0f, 0.0f);

    // Sub oscillator and noise
    b.choice ("subMode", "sub mode", subModeChoices, 0);
    b.choice ("subWave", "sub wave", waveformChoices, 0);
    b.choice ("subOctave", "sub octave", subOctaveChoices, 1);
    b.stepped ("subSemitone", "sub semitone", -12.0f, 12.0f, 0.0f);
    b.stepped ("subFine", "sub fine", -50.0f, 50.0f, 0.0f);
    b.linear ("subDcwDepth", "sub dcw", 0.0f, 1.0f, 0.0f);
    b.linear ("subLevel", "sub", -120.0f, 0.0f, -90.0f);
    b.linear ("subDriveSend", "sub drive send", 0.0f, 1.0f, 1.0f);
    b.choice ("subRouting", "sub routing", subRoutingChoices, 0);
    b.linear ("noiseLevel", "noise level", -90.0f, 0.0f, -90.0f);
    b.choice ("noiseColour", "noise colour", noiseColourChoices, 0);
    b.linear ("noiseRouting", "noise routing", 0.0f, 1.0f, 0.0f);

    // Mix, drive and feedback
    b.choice ("mode", "mode", mixModeChoices, 0);
    b.linear ("driveMix", "drive mix", 0.0f, 1.0f, 1.0f);
    b.linear ("drive", "drive", 0.0f, 24.0f, 0.0f);
    b.continuous ("velToDrive", juce::String::fromUTF8 ("vel\xe2\x86\x92" "drive"), { 0.0f, 1.0f }, 0.0f);
    b.linear ("driveGain", "drive makeup", -12.0f, 24.0f, 0.0f);
    b.toggle ("driveAutoMakeup", "auto makeup", false);
    b.choice ("driveMode", "drive mode", driveModeChoices, 0);
    b.choice ("drivePosition", "drive position", drivePositionChoices, 0);
    b.linear ("feedbackAmount", "feedback", 0.0f, 1.0f, 0.0f);
    b.logarithmic ("feedbackTone", "feedback tone", 80.0f, 12000.0f, 2500.0f);
    b.choice ("feedbackPosition", "feedback position", feedbackPositionChoices, 0);

    // Filter
    b.toggle ("filterEnabled", "filter enabled", true);
    b.logarithmic ("filterCutoff", "cutoff", 20.0f, 20000.0f, 20000.0f);
    b.linear ("filterReso", "resonance", 0.0f, 1.0f, 0.0f);
    b.linear ("filterEnvAmount", "env amount", -48.0f, 48.0f, 0.0f);
    b.continuous ("velToFilterEnv", juce::String::fromUTF8 ("vel\xe2\x86\x92" "filter"), { 0.0f, 1.0f }, 0.0f);
    b.choice ("filterModel", "filter model", filterModelChoices, 0);
    b.linear ("phaseMix", "phase mix", 0.0f, 1.0f, 0.5f);
    b.linear ("phaseStereo", "phase stereo", 0.0f, 1.0f, 0.0f);
    b.linear ("phaseNotch", "phase notch", 0.0f, 1.0f, 1.0f);
    b.envelope ("filter", "filter", 0.005f, 0.5f, 0.6f, 0.3f);

    // Amplitude, voice and stereo
    b.envelope ("amp", "amp", 0.005f, 0.1f, 1.0f, 0.2f);
    b.logarithmic ("glideTime", "glide", 0.0f, 2.0f, 0.0f);
    b.toggle ("legato", "legato", false);
    b.choice ("phaseMode", "phase", phaseModeChoices, 2);
    b.choice ("stereoMode", "stereo", stereoModeChoices, 1);
    b.linear ("stereoWidth", "stereo width", 0.0f, 1.0f, 0.0f);
    b.choice ("octave", "octave", octaveChoices, 2);
    b.linear ("reeseBeat", "beat", 0.0f, 20.0f, 0.0f);
    b.linear ("reeseSpread", "spread", 0.0f, 1.0f, 0.0f);
    b.toggle ("reeseLock", "lock", false);
    b.linear ("pdMorphAmount", "pd morph", 0.0f, 1.0f, 0.0f);
    b.toggle ("monoLowEnabled", "mono low", true);
    b.logarithmic ("monoLowFreq", "mono low freq", 40.0f, 300.0f, 120.0f);
    b.linear ("outputGain", "output", -60.0f, 6.0f, -6.0f);

    // LFO
    b.logarithmic ("lfo1Rate", "lfo 1 rate", 0.05f, 20.0f, 1.0f);
    b.linear ("lfo1Depth", "lfo 1 depth", 0.0f, 1.0f, 0.0f);
    b.choice ("lfo1Shape", "lfo 1 shape", lfoShapeChoices, 0);
    b.choice ("lfo1Sync", "lfo 1 sync", lfoSyncChoices, 0);
    b.linear ("lfoSyncBpm", "sync bpm", 40.0f, 240.0f, 120.0f);
    b.linear ("lfo1Phase", "lfo 1 phase", -180.0f, 180.0f, 0.0f);
    b.choice ("lfo1Retrig", "lfo 1 retrig", lfoRetrigChoices, 0);

    // Three-band drive
    b.toggle ("mbdEnable", "mb drive on", false);
    b.linear ("mbdMix", "mb drive mix", 0.0f, 1.0f, 1.0f);
    b.linear ("mbdLowAmount", "mb low", 0.0f, 24.0f, 0.0f);
    b.linear ("mbdMidAmount", "mb mid", 0.0f, 24.0f, 0.0f);
    b.linear ("mbdHighAmount", "mb high", 0.0f, 24.0f, 0.0f);
    b.logarithmic ("mbdLowCross", "mb low xover", 60.0f, 600.0f, 200.0f);
    b.logarithmic ("mbdHighCross", "mb high xover", 800.0f, 8000.0f, 2200.0f);
    b.choice ("mbdLowMode", "mb low mode", bandDriveModeChoices, 0);
    b.choice ("mbdMidMode", "mb mid mode", bandDriveModeChoices, 0);
    b.choice ("mbdHighMode", "mb high mode", bandDriveModeChoices, 0);

    // Modulation effects
    b.toggle ("modFxEnable", "mod fx on", false);
    b.choice ("modFxMode", "mod fx mode", modFxModeChoices, 0);
    b.logarithmic ("modFxRate", "mod fx rate", 0.05f, 8.0f, 0.6f);
    b.linear ("modFxDepth", "mod fx depth", 0.0f, 1.0f, 0.5f);
    b.linear ("modFxFeedback", "mod fx fdbk", 0.0f, 0.95f, 0.0f);
    b.linear ("modFxMix", "mod fx mix", 0.0f, 1.0f, 0.5f);

    // Post equaliser
    b.toggle ("postEqEnable", "post eq on", false);
    b.linear ("postEqTilt", "tilt", -12.0f, 12.0f, 0.0f);
    b.logarithmic ("postEqNotchHz", "notch hz", 80.0f, 8000.0f, 800.0f);
    b.linear ("postEqNotchDepth", "notch depth", 0.0f, 1.0f, 0.0f);

    // Delay
    b.toggle ("delayEnable", "delay on", false);
    b.choice ("delayPingPong", "delay mode", delayModeChoices, 0);
    b.logarithmic ("delayTimeMs", "delay time", 1.0f, 1500.0f, 250.0f);
    b.linear ("delayFeedback", "delay fdbk", 0.0f, 0.95f, 0.4f);
    b.logarithmic ("delayTone", "delay tone", 200.0f, 20000.0f, 6000.0f);
    b.linear ("delayMix", "delay mix", 0.0f, 1.0f, 0.3f);

    // Reverb
    b.toggle ("reverbEnable", "reverb on", false);
    b.linear ("reverbPredelayMs", "reverb predelay", 0.0f, 200.0f, 10.0f);
    b.linear ("reverbBandwidth", "reverb bandwidth", 0.0f, 1.0f, 0.7f);
    b.linear ("reverbDecay", "reverb decay", 0.0f, 0.95f, 0.6f);
    b.linear ("reverbDamping", "reverb damping", 0.0f, 1.0f, 0.4f);
    b.linear ("reverbMix", "reverb mix", 0.0f, 1.0f, 0.25f);

    // Bit crusher
    b.toggle ("crushEnable", "crush on", false);
    b.linear ("crushBits", "crush bits", 4.0f, 16.0f, 12.0f);
    b.logarithmic ("crushRateHz", "crush rate", 100.0f, 96000.0f, 22050.0f);
    b.linear ("crushJitter", "crush jitter", 0.0f, 1.0f, 0.0f);
    b.choice ("crushDither", "crush dither", ditherChoices, 0);
    b.linear ("crushMix", "crush mix", 0.0f, 1.0f, 0.5f);

    // Modulation matrix: only slot 1 routes anything by default (velocity to amp).
    for (int slot = 1; slot <= numMatrixSlots; ++slot)
    {
        const auto n = juce::String (slot);
        const bool first = slot == 1;
        list.push_back (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { "mod" + n + "Source", 1 }, "mod " + n + " src", modSourceChoices, first ? 1 : 0));
        list.push_back (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { "mod" + n + "Dest", 1 }, "mod " + n + " dst", modDestChoices, first ? 3 : 0));
        list.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "mod" + n + "Amount", 1 }, "mod " + n + " amt",
            juce::NormalisableRange<float> { -1.0f, 1.0f }, first ? 0.5f : 0.0f));
        list.push_back (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { "matrix" + n + "Curve", 1 }, "mod " + n + " curve", matrixCurveChoices, 0));
    }

    jassert ((int) list.size() == numParameters);
    return list;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    auto list = createParameterList();
    return { std::make_move_iterator (list.begin()), std::make_move_iterator (list.end()) };
}
} // namespace brennix::params
