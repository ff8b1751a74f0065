/*
 * Builds the synth's whole parameter set, in a fixed order, as framework float, choice and on/off
 * parameters. Builder is a thin wrapper over the list: each call appends one parameter, or four
 * for an envelope, so the order of calls is the parameter order. Each parameter also gets the
 * functions that turn its value into text and typed text back into a value. makeLogRange gives
 * frequency and time ranges a skew that puts the geometric mean of the ends at the knob's centre.
 * createParameterLayout moves the finished list into the framework's layout.
 */
#include "processor/ParameterLayout.h"

#include "engine/voice/ModulationIndex.h"
#include "processor/ChoiceLists.h"
#include "processor/ValueTexts.h"

#include <cmath>
#include <memory>

namespace brennix::params
{
// Works with the framework's skew rule, where a normalised position p maps to min + (max − min) ·
// p^(1/skew), so skew is solved for p = 0.5. For 20 to 20000 Hz the mean is 632.5 Hz, (632.5 − 20)
// / 19980 ≈ 0.0307, and skew ≈ 0.693 / 3.485 ≈ 0.199, so the centre reads 632 Hz.
juce::NormalisableRange<float> makeLogRange (float min, float max)
{
    // Fallback when either end is not positive and the geometric mean cannot sit inside the range.
    // For the 0 to 2 s glide, the centre reads 2 · 0.5^2.5 ≈ 0.35 s.
    float skew = 0.4f;

    if (min > 0.0f && max > 0.0f)
    {
        const auto geometricMean = std::sqrt ((double) min * (double) max);
        // The ratio is computed in double because, for wide ranges, it is small and its logarithm
        // decides the whole curve.
        skew = (float) (std::log (0.5) / std::log ((geometricMean - min) / ((double) max - min)));
    }

    // An interval of 0 keeps the range continuous; only the skew shapes it.
    return { min, max, 0.0f, skew };
}

namespace
{
using valuetext::Unit;

// How a continuous parameter writes its value for hosts and reads it back: the text the
// editor shows for it, and the unit a typed text is read in.
struct Text
{
    // Called with the plain (denormalised) value; the host's length limit is not passed on.
    juce::String (*format) (double);
    // The unit tells valuetext::parseValueText how to read a typed number, so typing "-6" for a
    // decibels parameter means −6 dB.
    Unit unit;
};

namespace texts
{
using valuetext::EffectFormat;
// Entries that share a unit read typed text the same way and differ only in how the value is
// shown.
constexpr Text percent { EffectFormat::percent, Unit::fraction };          // "50 %"
constexpr Text wholePercent { valuetext::wholePercent, Unit::fraction };   // "50%"
constexpr Text sustain { valuetext::sustainPercent, Unit::fraction };
constexpr Text amount { valuetext::signedPercent, Unit::fraction };        // "+50 %"
constexpr Text decibels { EffectFormat::decibels, Unit::decibels };
constexpr Text level { valuetext::levelDecibels, Unit::decibels };
constexpr Text subLevel { valuetext::subLevelDecibels, Unit::decibels };
constexpr Text master { valuetext::masterDecibels, Unit::decibels };
constexpr Text hertz { EffectFormat::hertz, Unit::hertz };
constexpr Text frequency { EffectFormat::frequency, Unit::hertz };
constexpr Text rate { EffectFormat::rate, Unit::hertz };
constexpr Text cutoff { valuetext::cutoffFrequency, Unit::hertz };
constexpr Text detuneHertz { valuetext::hertzDetune, Unit::hertz };
constexpr Text envelopeTime { valuetext::envelopeTime, Unit::seconds };
constexpr Text glide { valuetext::formatGlideTime, Unit::seconds };
constexpr Text delayTime { EffectFormat::time, Unit::milliseconds };
constexpr Text milliseconds { EffectFormat::milliseconds, Unit::milliseconds };
constexpr Text semitones { valuetext::semitoneSteps, Unit::semitones };
constexpr Text envAmount { valuetext::envAmountSemitones, Unit::semitones };
constexpr Text fineCents { valuetext::fineCents, Unit::cents };
constexpr Text detuneCents { valuetext::centsDetune, Unit::cents };
constexpr Text degrees { valuetext::phaseDegrees, Unit::degrees };
constexpr Text bits { EffectFormat::bits, Unit::bits };
constexpr Text tempo { valuetext::tempoBpm, Unit::plain };
} // namespace texts

// A text that names no number gives the default; a number outside the range the nearest
// end ("−∞ dB" the bottom).
float valueFromText (const juce::String& text, Unit unit, const juce::NormalisableRange<float>& range,
                     float defaultValue)
{
    // A NaN from the parser is the "names no number" case.
    const auto value = valuetext::parseValueText (text, unit);
    if (std::isnan (value))
        return defaultValue;
    // The clamp is done in double, so a huge typed number cannot overflow the float. Snapping then
    // rounds to the range's step, so typing 7.4 for a whole-semitone parameter gives 7.
    return range.snapToLegalValue ((float) juce::jlimit ((double) range.start, (double) range.end, value));
}

// The range and default are captured by value, so the text function stays valid after the Builder
// and its arguments are gone.
juce::AudioParameterFloatAttributes floatAttributes (Text text, juce::NormalisableRange<float> range,
                                                     float defaultValue)
{
    return juce::AudioParameterFloatAttributes()
        .withStringFromValueFunction ([format = text.format] (float value, int) { return format (value); })
        .withValueFromStringFunction ([unit = text.unit, range, defaultValue] (const juce::String& typed)
                                      { return valueFromText (typed, unit, range, defaultValue); });
}

// Text that matches no item gives the parameter's default index, not the first item.
juce::AudioParameterChoiceAttributes choiceAttributes (const juce::StringArray& items, int defaultIndex)
{
    // The items as the editor's drop-downs show them; a typed item matches in any case.
    return juce::AudioParameterChoiceAttributes().withValueFromStringFunction (
        [items, defaultIndex] (const juce::String& typed)
        {
            // The typed text is trimmed first, so an item typed with surrounding spaces still
            // matches.
            const auto index = items.indexOf (typed.trim(), true);
            return index >= 0 ? index : defaultIndex;
        });
}

// Reading back accepts only the eight words listed. Anything else, for example "maybe", gives the
// parameter's default rather than off.
juce::AudioParameterBoolAttributes onOffAttributes (bool defaultValue)
{
    return juce::AudioParameterBoolAttributes()
        .withStringFromValueFunction ([] (bool on, int) { return valuetext::onOffText (on); })
        .withValueFromStringFunction ([defaultValue] (const juce::String& typed)
        {
            const auto t = typed.trim();
            for (auto* on : { "on", "1", "true", "yes" })
                if (t.equalsIgnoreCase (on))
                    return true;
            for (auto* off : { "off", "0", "false", "no" })
                if (t.equalsIgnoreCase (off))
                    return false;
            return defaultValue;
        });
}

// The sync parameter is reached through a shared slot, because it does not exist yet when this
// rate parameter is made. Until the slot is filled, synced() is false and the text shows hertz.
juce::AudioParameterFloatAttributes lfoRateAttributes (std::shared_ptr<const juce::AudioParameterChoice*> sync)
{
    const auto range = makeLogRange (0.05f, 20.0f);
    // Synced means the sync choice sits at index 1; any other index shows a rate in hertz.
    const auto synced = [sync] { return *sync != nullptr && (*sync)->getIndex() == 1; };

    return juce::AudioParameterFloatAttributes()
        .withStringFromValueFunction ([synced, range] (float hz, int)
                                      { return valuetext::lfoRate (hz, synced(), range.convertTo0to1 (hz)); })
        .withValueFromStringFunction ([range] (const juce::String& typed)
        {
            // A typed division name gives a position of 0 or more, which is mapped through the
            // same range. Any other text is read as hertz, with the 1 Hz default that lfo1Rate
            // also uses.
            const auto position = valuetext::lfoDivisionPosition (typed);
            if (position >= 0.0f)
                return range.convertFrom0to1 (position);
            return valueFromText (typed, Unit::hertz, range, 1.0f);
        });
}

// An on/off parameter that reads back only 0 or 1. A host may write any value (0.28 means
// off); read back raw, that value would outlive a state restore, because the tree leaves
// a parameter alone when its on/off state is unchanged, and the host would read a value
// the state does not hold. (The framework keeps its stored value private, so the
// reading snaps, not the writing.)
class OnOffParameter final : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

    // Reading through get() means any value the framework counts as on reads back as exactly 1,
    // and any other value as 0.
    float getValue() const override { return get() ? 1.0f : 0.0f; }
};

// Holds only a reference, so the list must outlive the Builder. Both createParameterList and
// addEnvelopeParameters make one on the stack.
struct Builder
{
    ParameterList& list;

    void continuous (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range,
                     float defaultValue, Text text)
    {
        // The attributes are built from this same range and default, so typed text is clamped to
        // the parameter's own range.
        continuous (id, name, range, defaultValue, floatAttributes (text, range, defaultValue));
    }

    void continuous (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range,
                     float defaultValue, const juce::AudioParameterFloatAttributes& attributes)
    {
        // Every parameter gets version 1 of its ID.
        list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range,
                                                                     defaultValue, attributes));
    }

    void linear (const char* id, const char* name, float min, float max, float defaultValue, Text text)
    {
        // A range of { min, max } has no step and a skew of 1, so it is linear.
        continuous (id, name, { min, max }, defaultValue, text);
    }

    void stepped (const char* id, const char* name, float min, float max, float defaultValue, Text text)
    {
        // A step of 1 snaps to whole values: −12 to 12 gives 25 positions.
        continuous (id, name, { min, max, 1.0f }, defaultValue, text);
    }

    void logarithmic (const char* id, const char* name, float min, float max, float defaultValue, Text text)
    {
        // Suitable where the range's ends are both positive; otherwise makeLogRange falls back to
        // its fixed skew.
        continuous (id, name, makeLogRange (min, max), defaultValue, text);
    }

    juce::AudioParameterChoice& choice (const juce::String& id, const juce::String& name,
                                        const juce::StringArray& items, int defaultIndex)
    {
        auto parameter = std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, items,
                                                                       defaultIndex,
                                                                       choiceAttributes (items, defaultIndex));
        // The reference is taken before the move. The list holds pointers, so the object stays
        // where it is when the unique_ptr moves into the list.
        auto& added = *parameter;
        list.push_back (std::move (parameter));
        // Callers may keep this reference as long as the parameter object lives, including after
        // its ownership passes to the layout, as the lfo1Sync slot does.
        return added;
    }

    void toggle (const char* id, const char* name, bool defaultValue)
    {
        // Uses OnOffParameter, so hosts read back only 0 or 1.
        list.push_back (std::make_unique<OnOffParameter> (juce::ParameterID { id, 1 }, name, defaultValue,
                                                          onOffAttributes (defaultValue)));
    }

    void envelope (const char* idPrefix, const char* namePrefix, float a, float d, float s, float r)
    {
        // Appends four parameters at once, so one envelope call advances the order by four.
        addEnvelopeParameters (list, idPrefix, namePrefix, a, d, s, r);
    }
};
} // namespace

// Appends Attack, Decay, Sustain and Release, in that order, with IDs made by suffixing the
// prefix, so "amp" gives "ampAttack". The times share a 1 ms to 4 s log range whose centre reads
// √0.004 ≈ 63 ms.
void addEnvelopeParameters (ParameterList& layout,
                            const juce::String& idPrefix,
                            const juce::String& namePrefix,
                            float attack, float decay, float sustain, float release)
{
    Builder b { layout };
    const auto time = makeLogRange (0.001f, 4.0f);
    b.continuous (idPrefix + "Attack", namePrefix + " attack", time, attack, texts::envelopeTime);
    b.continuous (idPrefix + "Decay", namePrefix + " decay", time, decay, texts::envelopeTime);
    // Sustain is a linear fraction, not a time, and shows as a percentage.
    b.continuous (idPrefix + "Sustain", namePrefix + " sustain", { 0.0f, 1.0f }, sustain, texts::sustain);
    b.continuous (idPrefix + "Release", namePrefix + " release", time, release, texts::envelopeTime);
}

ParameterList createParameterList()
{
    ParameterList list;
    // Reserved for the count that the assertion at the end checks.
    list.reserve (numParameters);
    Builder b { list };

    // Oscillator 1
    b.choice ("osc1Wave", "osc 1 wave", waveformChoices, 0);
    b.linear ("osc1DcwDepth", "osc 1 dcw", 0.0f, 1.0f, 0.0f, texts::wholePercent);
    // Adds osc1DcwAttack, osc1DcwDecay, osc1DcwSustain and osc1DcwRelease here, between the depth
    // and the level.
    b.envelope ("osc1Dcw", "osc 1 dcw", 0.005f, 0.5f, 0.8f, 0.3f);
    b.linear ("osc1Level", "osc 1 level", -60.0f, 6.0f, 0.0f, texts::level);
    b.linear ("osc1PulseWidth", "osc 1 pw", 0.05f, 0.95f, 0.5f, texts::wholePercent);
    b.stepped ("osc1Semitone", "osc 1 semitone", -12.0f, 12.0f, 0.0f, texts::semitones);
    b.stepped ("osc1Fine", "osc 1 fine", -50.0f, 50.0f, 0.0f, texts::fineCents);
    b.toggle ("syncOsc1", "osc 1 sync", false);

    // Oscillator 2
    b.choice ("osc2Wave", "osc 2 wave", waveformChoices, 0);
    b.linear ("osc2DcwDepth", "osc 2 dcw", 0.0f, 1.0f, 0.0f, texts::wholePercent);
    b.envelope ("osc2Dcw", "osc 2 dcw", 0.005f, 0.5f, 0.8f, 0.3f);
    // The default is the bottom of the range, so a new patch starts with oscillator 2 at its
    // lowest level.
    b.linear ("osc2Level", "osc 2 level", -60.0f, 6.0f, -60.0f, texts::level);
    b.linear ("osc2Detune", "osc 2 detune", -100.0f, 100.0f, 0.0f, texts::detuneCents);
    b.linear ("osc2DetuneHz", "osc 2 detune hz", -20.0f, 20.0f, 0.0f, texts::detuneHertz);
    b.choice ("detuneMode", "detune mode", detuneModeChoices, 0);
    b.linear ("osc2PhaseOffset", "osc 2 phase", -180.0f, 180.0f, 0.0f, texts::degrees);
    b.linear ("osc2PulseWidth", "osc 2 pw", 0.05f, 0.95f, 0.5f, texts::wholePercent);
    b.stepped ("osc2Semitone", "osc 2 semitone", -12.0f, 12.0f, 0.0f, texts::semitones);
    b.stepped ("osc2Fine", "osc 2 fine", -50.0f, 50.0f, 0.0f, texts::fineCents);
    b.toggle ("syncOsc2", "osc 2 sync", false);
    b.linear ("oscDrift", "drift", 0.0f, 1.0f, 0.0f, texts::wholePercent);

    // Sub oscillator and noise
    b.choice ("subMode", "sub mode", subModeChoices, 0);
    b.choice ("subWave", "sub wave", waveformChoices, 0);
    b.choice ("subOctave", "sub octave", subOctaveChoices, 1);
    b.stepped ("subSemitone", "sub semitone", -12.0f, 12.0f, 0.0f, texts::semitones);
    b.stepped ("subFine", "sub fine", -50.0f, 50.0f, 0.0f, texts::fineCents);
    b.linear ("subDcwDepth", "sub dcw", 0.0f, 1.0f, 0.0f, texts::wholePercent);
    // The default of −90 dB sits inside a range that reaches down to −120 dB.
    b.linear ("subLevel", "sub", -120.0f, 0.0f, -90.0f, texts::subLevel);
    b.linear ("subDriveSend", "sub drive send", 0.0f, 1.0f, 1.0f, texts::percent);
    b.choice ("subRouting", "sub routing", subRoutingChoices, 0);
    b.linear ("noiseLevel", "noise level", -90.0f, 0.0f, -90.0f, texts::level);
    b.choice ("noiseColour", "noise colour", noiseColourChoices, 0);
    b.linear ("noiseRouting", "noise routing", 0.0f, 1.0f, 0.0f, texts::percent);

    // Mix, drive and feedback
    b.choice ("mode", "mode", mixModeChoices, 0);
    b.linear ("driveMix", "drive mix", 0.0f, 1.0f, 1.0f, texts::percent);
    b.linear ("drive", "drive", 0.0f, 24.0f, 0.0f, texts::decibels);
    // The name is given as UTF-8 bytes, so its non-ASCII character does not depend on the source
    // file's encoding. The literal is split in two because "d" is a hex digit and would otherwise
    // extend the \x escape.
    b.continuous ("velToDrive", juce::String::fromUTF8 ("vel\xe2\x86\x92" "drive"), { 0.0f, 1.0f }, 0.0f, texts::percent);
    b.linear ("driveGain", "drive makeup", -12.0f, 24.0f, 0.0f, texts::decibels);
    b.toggle ("driveAutoMakeup", "auto makeup", false);
    b.choice ("driveMode", "drive mode", driveModeChoices, 0);
    b.choice ("drivePosition", "drive position", drivePositionChoices, 0);
    b.linear ("feedbackAmount", "feedback", 0.0f, 1.0f, 0.0f, texts::percent);
    b.logarithmic ("feedbackTone", "feedback tone", 80.0f, 12000.0f, 2500.0f, texts::frequency);
    b.choice ("feedbackPosition", "feedback position", feedbackPositionChoices, 0);

    // Filter
    b.toggle ("filterEnabled", "filter enabled", true);
    b.logarithmic ("filterCutoff", "cutoff", 20.0f, 20000.0f, 20000.0f, texts::cutoff);
    b.linear ("filterReso", "resonance", 0.0f, 1.0f, 0.0f, texts::percent);
    b.linear ("filterEnvAmount", "env amount", -48.0f, 48.0f, 0.0f, texts::envAmount);
    b.continuous ("velToFilterEnv", juce::String::fromUTF8 ("vel\xe2\x86\x92" "filter"), { 0.0f, 1.0f }, 0.0f, texts::percent);
    b.choice ("filterModel", "filter model", filterModelChoices, 0);
    b.linear ("phaseMix", "phase mix", 0.0f, 1.0f, 0.5f, texts::percent);
    b.linear ("phaseStereo", "phase stereo", 0.0f, 1.0f, 0.0f, texts::percent);
    b.linear ("phaseNotch", "phase notch", 0.0f, 1.0f, 1.0f, texts::percent);
    b.envelope ("filter", "filter", 0.005f, 0.5f, 0.6f, 0.3f);

    // Amplitude, voice and stereo
    b.envelope ("amp", "amp", 0.005f, 0.1f, 1.0f, 0.2f);
    // With a minimum of 0, makeLogRange uses its fallback skew of 0.4.
    b.logarithmic ("glideTime", "glide", 0.0f, 2.0f, 0.0f, texts::glide);
    b.toggle ("legato", "legato", false);
    b.choice ("phaseMode", "phase", phaseModeChoices, 2);
    b.choice ("stereoMode", "stereo", stereoModeChoices, 1);
    b.linear ("stereoWidth", "stereo width", 0.0f, 1.0f, 0.0f, texts::wholePercent);
    b.choice ("octave", "octave", octaveChoices, 2);
    b.linear ("reeseBeat", "beat", 0.0f, 20.0f, 0.0f, texts::rate);
    b.linear ("reeseSpread", "spread", 0.0f, 1.0f, 0.0f, texts::percent);
    b.toggle ("reeseLock", "lock", false);
    b.linear ("pdMorphAmount", "pd morph", 0.0f, 1.0f, 0.0f, texts::wholePercent);
    b.toggle ("monoLowEnabled", "mono low", true);
    b.logarithmic ("monoLowFreq", "mono low freq", 40.0f, 300.0f, 120.0f, texts::hertz);
    b.linear ("outputGain", "output", -60.0f, 6.0f, -6.0f, texts::master);

    // LFO
    // The rate reads as the division the engine plays while "lfo1Sync" is on; that
    // parameter comes later in the order, so its text function finds it through a slot.
    auto lfoSync = std::make_shared<const juce::AudioParameterChoice*> (nullptr);
    // Made before lfo1Sync on purpose: the order is part of the parameter list, and the slot lets
    // this rate reach a parameter that comes later.
    b.continuous ("lfo1Rate", "lfo 1 rate", makeLogRange (0.05f, 20.0f), 1.0f, lfoRateAttributes (lfoSync));
    b.linear ("lfo1Depth", "lfo 1 depth", 0.0f, 1.0f, 0.0f, texts::percent);
    b.choice ("lfo1Shape", "lfo 1 shape", lfoShapeChoices, 0);
    *lfoSync = &b.choice ("lfo1Sync", "lfo 1 sync", lfoSyncChoices, 0);
    b.linear ("lfoSyncBpm", "sync bpm", 40.0f, 240.0f, 120.0f, texts::tempo);
    b.linear ("lfo1Phase", "lfo 1 phase", -180.0f, 180.0f, 0.0f, texts::degrees);
    b.choice ("lfo1Retrig", "lfo 1 retrig", lfoRetrigChoices, 0);

    // Three-band drive
    b.toggle ("mbdEnable", "mb drive on", false);
    b.linear ("mbdMix", "mb drive mix", 0.0f, 1.0f, 1.0f, texts::percent);
    b.linear ("mbdLowAmount", "mb low", 0.0f, 24.0f, 0.0f, texts::decibels);
    b.linear ("mbdMidAmount", "mb mid", 0.0f, 24.0f, 0.0f, texts::decibels);
    b.linear ("mbdHighAmount", "mb high", 0.0f, 24.0f, 0.0f, texts::decibels);
    // The low crossover tops out at 600 Hz and the high one starts at 800 Hz, so the ranges alone
    // keep the low crossover below the high one.
    b.logarithmic ("mbdLowCross", "mb low xover", 60.0f, 600.0f, 200.0f, texts::hertz);
    b.logarithmic ("mbdHighCross", "mb high xover", 800.0f, 8000.0f, 2200.0f, texts::hertz);
    b.choice ("mbdLowMode", "mb low mode", bandDriveModeChoices, 0);
    b.choice ("mbdMidMode", "mb mid mode", bandDriveModeChoices, 0);
    b.choice ("mbdHighMode", "mb high mode", bandDriveModeChoices, 0);

    // Modulation effects
    b.toggle ("modFxEnable", "mod fx on", false);
    b.choice ("modFxMode", "mod fx mode", modFxModeChoices, 0);
    b.logarithmic ("modFxRate", "mod fx rate", 0.05f, 8.0f, 0.6f, texts::rate);
    b.linear ("modFxDepth", "mod fx depth", 0.0f, 1.0f, 0.5f, texts::percent);
    b.linear ("modFxFeedback", "mod fx fdbk", 0.0f, 0.95f, 0.0f, texts::percent);
    b.linear ("modFxMix", "mod fx mix", 0.0f, 1.0f, 0.5f, texts::percent);

    // Post equaliser
    b.toggle ("postEqEnable", "post eq on", false);
    b.linear ("postEqTilt", "tilt", -12.0f, 12.0f, 0.0f, texts::decibels);
    b.logarithmic ("postEqNotchHz", "notch hz", 80.0f, 8000.0f, 800.0f, texts::hertz);
    b.linear ("postEqNotchDepth", "notch depth", 0.0f, 1.0f, 0.0f, texts::percent);

    // Delay
    b.toggle ("delayEnable", "delay on", false);
    b.choice ("delayPingPong", "delay mode", delayModeChoices, 0);
    b.logarithmic ("delayTimeMs", "delay time", 1.0f, 1500.0f, 250.0f, texts::delayTime);
    b.linear ("delayFeedback", "delay fdbk", 0.0f, 0.95f, 0.4f, texts::percent);
    b.logarithmic ("delayTone", "delay tone", 200.0f, 20000.0f, 6000.0f, texts::frequency);
    b.linear ("delayMix", "delay mix", 0.0f, 1.0f, 0.3f, texts::percent);

    // Reverb
    b.toggle ("reverbEnable", "reverb on", false);
    b.linear ("reverbPredelayMs", "reverb predelay", 0.0f, 200.0f, 10.0f, texts::milliseconds);
    b.linear ("reverbBandwidth", "reverb bandwidth", 0.0f, 1.0f, 0.7f, texts::percent);
    b.linear ("reverbDecay", "reverb decay", 0.0f, 0.95f, 0.6f, texts::percent);
    b.linear ("reverbDamping", "reverb damping", 0.0f, 1.0f, 0.4f, texts::percent);
    b.linear ("reverbMix", "reverb mix", 0.0f, 1.0f, 0.25f, texts::percent);

    // Bit crusher
    b.toggle ("crushEnable", "crush on", false);
    b.linear ("crushBits", "crush bits", 4.0f, 16.0f, 12.0f, texts::bits);
    b.logarithmic ("crushRateHz", "crush rate", 100.0f, 96000.0f, 22050.0f, texts::frequency);
    b.linear ("crushJitter", "crush jitter", 0.0f, 1.0f, 0.0f, texts::percent);
    b.choice ("crushDither", "crush dither", ditherChoices, 0);
    b.linear ("crushMix", "crush mix", 0.0f, 1.0f, 0.5f, texts::percent);

    // Modulation matrix: only slot 1 routes anything by default (velocity to amp).
    using namespace engine::modulation;
    // Slots run from 1 to numSlots inclusive, four parameters each, with IDs such as "mod1Source",
    // "mod1Dest", "mod1Amount" and "matrix1Curve".
    for (int slot = 1; slot <= numSlots; ++slot)
    {
        const auto n = juce::String (slot);
        const bool first = slot == 1;
        // Slot 1 defaults to velocity routed to amp at an amount of 0.5; every other slot defaults
        // to off with an amount of 0.
        b.choice ("mod" + n + "Source", "mod " + n + " src", modSourceChoices, first ? sourceVelocity : sourceOff);
        b.choice ("mod" + n + "Dest", "mod " + n + " dst", modDestChoices, first ? destAmp : destOff);
        b.continuous ("mod" + n + "Amount", "mod " + n + " amt", { -1.0f, 1.0f }, first ? 0.5f : 0.0f, texts::amount);
        b.choice ("matrix" + n + "Curve", "mod " + n + " curve", matrixCurveChoices, 0);
    }

    // Checked only in debug builds. The count must match numParameters, which the reserve and code
    // elsewhere rely on.
    jassert ((int) list.size() == numParameters);
    return list;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    auto list = createParameterList();
    // Move iterators hand each parameter's ownership to the layout, leaving the local list's
    // pointers null before it is destroyed.
    return { std::make_move_iterator (list.begin()), std::make_move_iterator (list.end()) };
}
} // namespace brennix::params
