/*
 * Checks the synth's 157 parameters against a transcription of the design table, which is held in
 * two pipe-separated text blocks: one of parameter rows and one of choice lists. splitRows turns
 * each block into token arrays, parseChoiceLists keys the lists by name, and parseRange reads a
 * float row's range text into an ExpectedRange. The ParameterSet fixture builds a fresh
 * BrennixAudioProcessor for each test, and the tests reach parameters by position through at(), so
 * the table's row order must match the processor's parameter order. The first 125 positions are
 * compared row by row and the 32 matrix positions by naming rule; further tests cover log ranges,
 * lookup by ID, display names and how on/off parameters store values.
 */
#include <gtest/gtest.h>

#include "processor/BrennixAudioProcessor.h"
#include "processor/ParameterLayout.h"

#include <cmath>
#include <map>
#include <set>

// The parameter set checked against a separate transcription of the design table:
// ID | display name | kind | range or choice list | default. Matrix slots follow the
// first 125 rows and are checked by rule.
namespace
{
// Each row splits on '|' into five fields: ID, display name, kind, range or list, and default.
// Bool rows leave the range field empty, and the tokenising keeps that empty field, so the default
// still lands at index 4. A choice default gives the index and then the item in quotes; for
// subOctave, 1 "-1" means index 1, item -1.
const char* const parameterRows = R"(
osc1Wave|osc 1 wave|choice|waveformChoices (10)|0 "saw"
osc1DcwDepth|osc 1 dcw|float|0 .. 1|0
osc1DcwAttack|osc 1 dcw attack|float|log 0.001 .. 4|0.005
osc1DcwDecay|osc 1 dcw decay|float|log 0.001 .. 4|0.5
osc1DcwSustain|osc 1 dcw sustain|float|0 .. 1|0.8
osc1DcwRelease|osc 1 dcw release|float|log 0.001 .. 4|0.3
osc1Level|osc 1 level|float|-60 .. 6|0
osc1PulseWidth|osc 1 pw|float|0.05 .. 0.95|0.5
osc1Semitone|osc 1 semitone|float|-12 .. 12, step 1|0
osc1Fine|osc 1 fine|float|-50 .. 50, step 1|0
syncOsc1|osc 1 sync|bool||off
osc2Wave|osc 2 wave|choice|waveformChoices (10)|0 "saw"
osc2DcwDepth|osc 2 dcw|float|0 .. 1|0
osc2DcwAttack|osc 2 dcw attack|float|log 0.001 .. 4|0.005
osc2DcwDecay|osc 2 dcw decay|float|log 0.001 .. 4|0.5
osc2DcwSustain|osc 2 dcw sustain|float|0 .. 1|0.8
osc2DcwRelease|osc 2 dcw release|float|log 0.001 .. 4|0.3
osc2Level|osc 2 level|float|-60 .. 6|-60
osc2Detune|osc 2 detune|float|-100 .. 100|0
osc2DetuneHz|osc 2 detune hz|float|-20 .. 20|0
detuneMode|detune mode|choice|detuneModeChoices (2)|0 "cents"
osc2PhaseOffset|osc 2 phase|float|-180 .. 180|0
osc2PulseWidth|osc 2 pw|float|0.05 .. 0.95|0.5
osc2Semitone|osc 2 semitone|float|-12 .. 12, step 1|0
osc2Fine|osc 2 fine|float|-50 .. 50, step 1|0
syncOsc2|osc 2 sync|bool||off
oscDrift|drift|float|0 .. 1|0
subMode|sub mode|choice|subModeChoices (2)|0 "sine"
subWave|sub wave|choice|waveformChoices (10)|0 "saw"
subOctave|sub octave|choice|subOctaveChoices (5)|1 "-1"
subSemitone|sub semitone|float|-12 .. 12, step 1|0
subFine|sub fine|float|-50 .. 50, step 1|0
subDcwDepth|sub dcw|float|0 .. 1|0
subLevel|sub|float|-120 .. 0|-90
subDriveSend|sub drive send|float|0 .. 1|1
subRouting|sub routing|choice|subRoutingChoices (2)|0 "pre drive"
noiseLevel|noise level|float|-90 .. 0|-90
noiseColour|noise colour|choice|noiseColourChoices (3)|0 "white"
noiseRouting|noise routing|float|0 .. 1|0
mode|mode|choice|mixModeChoices (2)|0 "mix"
driveMix|drive mix|float|0 .. 1|1
drive|drive|float|0 .. 24|0
velToDrive|vel→drive|float|0 .. 1|0
driveGain|drive makeup|float|-12 .. 24|0
driveAutoMakeup|auto makeup|bool||off
driveMode|drive mode|choice|driveModeChoices (3)|0 "soft"
drivePosition|drive position|choice|drivePositionChoices (2)|0 "pre filter"
feedbackAmount|feedback|float|0 .. 1|0
feedbackTone|feedback tone|float|log 80 .. 12000|2500
feedbackPosition|feedback position|choice|feedbackPositionChoices (2)|0 "pre drive"
filterEnabled|filter enabled|bool||on
filterCutoff|cutoff|float|log 20 .. 20000|20000
filterReso|resonance|float|0 .. 1|0
filterEnvAmount|env amount|float|-48 .. 48|0
velToFilterEnv|vel→filter|float|0 .. 1|0
filterModel|filter model|choice|filterModelChoices (4)|0 "ladder"
phaseMix|phase mix|float|0 .. 1|0.5
phaseStereo|phase stereo|float|0 .. 1|0
phaseNotch|phase notch|float|0 .. 1|1
filterAttack|filter attack|float|log 0.001 .. 4|0.005
filterDecay|filter decay|float|log 0.001 .. 4|0.5
filterSustain|filter sustain|float|0 .. 1|0.6
filterRelease|filter release|float|log 0.001 .. 4|0.3
ampAttack|amp attack|float|log 0.001 .. 4|0.005
ampDecay|amp decay|float|log 0.001 .. 4|0.1
ampSustain|amp sustain|float|0 .. 1|1
ampRelease|amp release|float|log 0.001 .. 4|0.2
glideTime|glide|float|log 0 .. 2 (skew 0.4)|0
legato|legato|bool||off
phaseMode|phase|choice|phaseModeChoices (3)|2 "per"
stereoMode|stereo|choice|stereoModeChoices (2)|1 "mono"
stereoWidth|stereo width|float|0 .. 1|0
octave|octave|choice|octaveChoices (5)|2 "0"
reeseBeat|beat|float|0 .. 20|0
reeseSpread|spread|float|0 .. 1|0
reeseLock|lock|bool||off
pdMorphAmount|pd morph|float|0 .. 1|0
monoLowEnabled|mono low|bool||on
monoLowFreq|mono low freq|float|log 40 .. 300|120
outputGain|output|float|-60 .. 6|-6
lfo1Rate|lfo 1 rate|float|log 0.05 .. 20|1
lfo1Depth|lfo 1 depth|float|0 .. 1|0
lfo1Shape|lfo 1 shape|choice|lfoShapeChoices (4)|0 "sine"
lfo1Sync|lfo 1 sync|choice|lfoSyncChoices (2)|0 "free"
lfoSyncBpm|sync bpm|float|40 .. 240|120
lfo1Phase|lfo 1 phase|float|-180 .. 180|0
lfo1Retrig|lfo 1 retrig|choice|lfoRetrigChoices (2)|0 "free"
mbdEnable|mb drive on|bool||off
mbdMix|mb drive mix|float|0 .. 1|1
mbdLowAmount|mb low|float|0 .. 24|0
mbdMidAmount|mb mid|float|0 .. 24|0
mbdHighAmount|mb high|float|0 .. 24|0
mbdLowCross|mb low xover|float|log 60 .. 600|200
mbdHighCross|mb high xover|float|log 800 .. 8000|2200
mbdLowMode|mb low mode|choice|bandDriveModeChoices (4)|0 "follow"
mbdMidMode|mb mid mode|choice|bandDriveModeChoices (4)|0 "follow"
mbdHighMode|mb high mode|choice|bandDriveModeChoices (4)|0 "follow"
modFxEnable|mod fx on|bool||off
modFxMode|mod fx mode|choice|modFxModeChoices (3)|0 "chorus"
modFxRate|mod fx rate|float|log 0.05 .. 8|0.6
modFxDepth|mod fx depth|float|0 .. 1|0.5
modFxFeedback|mod fx fdbk|float|0 .. 0.95|0
modFxMix|mod fx mix|float|0 .. 1|0.5
postEqEnable|post eq on|bool||off
postEqTilt|tilt|float|-12 .. 12|0
postEqNotchHz|notch hz|float|log 80 .. 8000|800
postEqNotchDepth|notch depth|float|0 .. 1|0
delayEnable|delay on|bool||off
delayPingPong|delay mode|choice|delayModeChoices (2)|0 "stereo"
delayTimeMs|delay time|float|log 1 .. 1500|250
delayFeedback|delay fdbk|float|0 .. 0.95|0.4
delayTone|delay tone|float|log 200 .. 20000|6000
delayMix|delay mix|float|0 .. 1|0.3
reverbEnable|reverb on|bool||off
reverbPredelayMs|reverb predelay|float|0 .. 200|10
reverbBandwidth|reverb bandwidth|float|0 .. 1|0.7
reverbDecay|reverb decay|float|0 .. 0.95|0.6
reverbDamping|reverb damping|float|0 .. 1|0.4
reverbMix|reverb mix|float|0 .. 1|0.25
crushEnable|crush on|bool||off
crushBits|crush bits|float|4 .. 16|12
crushRateHz|crush rate|float|log 100 .. 96000|22050
crushJitter|crush jitter|float|0 .. 1|0
crushDither|crush dither|choice|ditherChoices (2)|0 "off"
crushMix|crush mix|float|0 .. 1|0.5)";

// The first token of each line names the list, and the rest are its items in index order;
// parameter rows refer to a list by this name. The matrix test uses the last three lists:
// modSourceChoices index 1 is velocity and modDestChoices index 3 is amp, which slot 1's defaults
// rely on.
const char* const choiceLists = R"(
waveformChoices|saw|square|pulse|sinepulse|halfsine|ressaw|restriangle|restrapezoid|pwm|respulse
detuneModeChoices|cents|hz
subModeChoices|sine|pd
subOctaveChoices|-2|-1|0|+1|+2
subRoutingChoices|pre drive|post filter
noiseColourChoices|white|pink|brown
mixModeChoices|mix|ring
driveModeChoices|soft|diode|fold
drivePositionChoices|pre filter|post filter
feedbackPositionChoices|pre drive|post filter
filterModelChoices|ladder|diode|state|phase
phaseModeChoices|free|first|per
stereoModeChoices|wide|mono
octaveChoices|-2|-1|0|+1|+2
lfoShapeChoices|sine|tri|sqr|s&h
lfoSyncChoices|free|sync
lfoRetrigChoices|free|retrig
bandDriveModeChoices|follow|soft|diode|fold
modFxModeChoices|chorus|flanger|phaser
delayModeChoices|stereo|ping-pong
ditherChoices|off|tpdf
modSourceChoices|off|velocity|key|mod wheel|aftertouch|lfo 1|dcw env osc 1|dcw env osc 2|filter env|amp env|note random|smooth random|beat phase
matrixCurveChoices|lin|exp
modDestChoices|off|cutoff|drive|amp|osc1 dcw|osc2 dcw|sub level|pitch|osc1 level|osc2 level|osc2 detune|osc2 detune hz|osc2 phase|sub dcw|resonance|filter env|drift|lfo1 rate|lfo1 depth|output|noise level|osc1 pw|osc2 pw|pd morph|reese beat|reese spread|phase mix|phase notch|feedback|mbd low|mbd mid|mbd high|modfx rate|modfx depth|eq notch hz)";

// Splits a raw text block into one token array per non-blank line. The blank check drops the empty
// line that each raw literal starts with, so row 0 is the first real row and the parameter block
// yields exactly 125 rows. No quote characters are passed, so quoted default items keep their
// quotes inside the token.
std::vector<juce::StringArray> splitRows (const char* text)
{
    std::vector<juce::StringArray> rows;
    for (auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (text)))
        if (line.trim().isNotEmpty())
            rows.push_back (juce::StringArray::fromTokens (line, "|", ""));
    return rows;
}

// Maps each list name to its items by dropping the first token from a copy of the row; a name
// listed twice would keep only its last line.
std::map<juce::String, juce::StringArray> parseChoiceLists()
{
    std::map<juce::String, juce::StringArray> lists;
    for (auto& row : splitRows (choiceLists))
    {
        // Works on a copy so that row[0] is still available as the map key after the name is
        // removed from the items.
        juce::StringArray items (row);
        items.remove (0);
        lists[row[0]] = items;
    }
    return lists;
}

// Expected range of one float row; the defaults of 0 .. 1 with no step, no log and no fixed skew
// apply to any part the range text leaves out.
struct ExpectedRange
{
    float start = 0, end = 1, interval = 0;
    bool log = false;
    float fixedSkew = 0; // non-zero when the row names it
};

// Peels the optional parts off from the outside in: the 'log ' prefix, then a trailing '(skew x)',
// then ', step x', leaving only 'start .. end'. For 'log 0 .. 2 (skew 0.4)' this gives log true,
// fixedSkew 0.4, start 0 and end 2. For '-12 .. 12, step 1' it gives interval 1 with bounds -12
// and 12.
ExpectedRange parseRange (juce::String text)
{
    ExpectedRange r;
    if (text.startsWith ("log "))
    {
        r.log = true;
        text = text.substring (4);
    }
    if (text.contains ("(skew"))
    {
        r.fixedSkew = text.fromFirstOccurrenceOf ("(skew", false, false).upToFirstOccurrenceOf (")", false, false).trim().getFloatValue();
        text = text.upToFirstOccurrenceOf ("(", false, false).trim();
    }
    if (text.contains (", step"))
    {
        r.interval = text.fromFirstOccurrenceOf (", step", false, false).trim().getFloatValue();
        // Cutting at the comma leaves '-12 .. 12', so the split below sees only the two bounds.
        text = text.upToFirstOccurrenceOf (",", false, false);
    }
    r.start = text.upToFirstOccurrenceOf ("..", false, false).trim().getFloatValue();
    r.end = text.fromFirstOccurrenceOf ("..", false, false).trim().getFloatValue();
    return r;
}

class ParameterSet : public ::testing::Test
{
protected:
    BrennixAudioProcessor processor;
    // Declared after processor, so it binds to the parameter list of an already constructed
    // processor, since members initialise in declaration order.
    const juce::Array<juce::AudioProcessorParameter*>& all = processor.getParameters();

    // Reaches a parameter by position; the tests treat that position as the table's row index.
    juce::RangedAudioParameter* at (int index) { return processor.getSynthParameter (index); }
};
} // namespace

// Both the full parameter list and the synth count must be 157: the 125 table rows plus 8 matrix
// slots of 4. The table holds 87 floats, 25 choices and 13 toggles, and the matrix adds 8 floats
// and 24 choices, giving 95, 49 and 13. Each parameter must also be ranged, automatable,
// unlabelled and at version hint 1, and all 157 IDs must be distinct.
TEST_F (ParameterSet, CountsAndKinds)
{
    ASSERT_EQ (all.size(), 157);
    ASSERT_EQ (processor.getNumSynthParameters(), 157);

    int continuous = 0, choice = 0, toggle = 0;
    std::set<juce::String> ids;
    for (auto* p : all)
    {
        if (dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr) ++continuous;
        else if (dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr) ++choice;
        else if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr) ++toggle;
        // Checked apart from the counting, so a parameter of none of the three kinds fails here
        // instead of just going uncounted.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_EQ (ranged->getLabel(), juce::String());
        EXPECT_EQ (ranged->getVersionHint(), 1);
        ids.insert (ranged->getParameterID());
    }
    EXPECT_EQ (continuous, 95);
    EXPECT_EQ (choice, 49);
    EXPECT_EQ (toggle, 13);
    EXPECT_EQ (ids.size(), 157u) << "parameter IDs are not unique";
}

// For each table row, the parameter at the same position must carry that ID and display name, and
// findParameterIndex must map the ID back to that position. Choice rows then check their list,
// size and default. Bool rows check their default state. Float rows check bounds, step and curve
// shape, with the default read from the default value.
TEST_F (ParameterSet, FirstRowsMatchTheTable)
{
    const auto lists = parseChoiceLists();
    const auto rows = splitRows (parameterRows);
    // A different count would mean the text block no longer lines up with the positions used
    // below.
    ASSERT_EQ (rows.size(), 125u);

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        const auto& id = row[0];
        SCOPED_TRACE (id.toStdString());
        auto* p = at ((int) i);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), id);
        EXPECT_EQ (p->getName (100), row[1]);
        EXPECT_EQ (processor.findParameterIndex (id), (int) i);

        const auto kind = row[2];
        const auto defaultText = row[4];

        if (kind == "choice")
        {
            auto* c = dynamic_cast<juce::AudioParameterChoice*> (p);
            ASSERT_NE (c, nullptr);
            // For 'waveformChoices (10)' the list name is 'waveformChoices', and the count, read
            // from after '(', is 10, because getIntValue stops at the ')'.
            const auto listName = row[3].upToFirstOccurrenceOf (" (", false, false);
            const int count = row[3].fromFirstOccurrenceOf ("(", false, false).getIntValue();
            ASSERT_EQ (lists.count (listName), 1u) << listName;
            EXPECT_EQ (c->choices, lists.at (listName));
            EXPECT_EQ (c->choices.size(), count);
            // For '0 "saw"' the leading number gives index 0, and the text between the outer
            // quotes gives the item saw.
            const int defaultIndex = defaultText.getIntValue();
            const auto defaultItem = defaultText.fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false);
            // Unlike the float rows, this compares the current index, so the state the processor
            // starts in must leave every choice at its table default.
            EXPECT_EQ (c->getIndex(), defaultIndex);
            EXPECT_EQ (c->choices[defaultIndex], defaultItem);
            // The default is stored normalised, so the index is normalised through the same
            // parameter before comparing; for phaseMode, index 2 of 3 items gives 1.0.
            EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (c)->getDefaultValue(), c->convertTo0to1 ((float) defaultIndex));
        }
        else if (kind == "bool")
        {
            auto* b = dynamic_cast<juce::AudioParameterBool*> (p);
            ASSERT_NE (b, nullptr);
            // Both the current state and the normalised default (above 0.5 means on) must follow
            // the table's on or off.
            EXPECT_EQ (b->get(), defaultText == "on");
            EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (b)->getDefaultValue() > 0.5f, defaultText == "on");
        }
        else
        {
            ASSERT_EQ (kind, "float");
            auto* f = dynamic_cast<juce::AudioParameterFloat*> (p);
            ASSERT_NE (f, nullptr);
            const auto expected = parseRange (row[3]);
            const auto& range = f->getNormalisableRange();
            EXPECT_FLOAT_EQ (range.start, expected.start);
            EXPECT_FLOAT_EQ (range.end, expected.end);
            EXPECT_FLOAT_EQ (range.interval, expected.interval);
            // No range in the table is skewed around its centre.
            EXPECT_FALSE (range.symmetricSkew);
            // A skew named in the row is compared directly. Other log rows are checked by effect:
            // the value at half travel must be the geometric mean of the bounds, within 0.1% of
            // the end. For filterCutoff, 20 .. 20000, that mean is sqrt(20 * 20000) ≈ 632.46, with
            // a tolerance of 20. Linear rows must keep skew 1.
            if (expected.fixedSkew != 0.0f)
                EXPECT_NEAR (range.skew, expected.fixedSkew, 1.0e-6);
            else if (expected.log)
                EXPECT_NEAR (range.convertFrom0to1 (0.5f), std::sqrt (expected.start * expected.end), 1.0e-3 * expected.end);
            else
                EXPECT_FLOAT_EQ (range.skew, 1.0f);
            // The current value may differ: the initial preset has loaded by now.
            EXPECT_FLOAT_EQ (f->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (f)->getDefaultValue()), defaultText.getFloatValue());
        }
    }
}

// Each of the 8 matrix slots is four consecutive parameters in the order source, destination,
// amount and curve. The curve's ID starts with 'matrix', while the other three start with 'mod'.
TEST_F (ParameterSet, MatrixSlots)
{
    const auto lists = parseChoiceLists();
    for (int slot = 1; slot <= 8; ++slot)
    {
        SCOPED_TRACE (slot);
        const auto n = juce::String (slot);
        // Slot 1 starts at 125, and slot 8 at 125 + 7 * 4 = 153, so its curve at 156 is the last
        // parameter.
        const int base = 125 + (slot - 1) * 4;

        auto* source = dynamic_cast<juce::AudioParameterChoice*> (at (base));
        auto* dest = dynamic_cast<juce::AudioParameterChoice*> (at (base + 1));
        auto* amount = dynamic_cast<juce::AudioParameterFloat*> (at (base + 2));
        auto* curve = dynamic_cast<juce::AudioParameterChoice*> (at (base + 3));
        // All four casts must succeed before any member is used, so a kind mismatch stops the slot
        // here.
        ASSERT_TRUE (source && dest && amount && curve);

        EXPECT_EQ (source->getParameterID(), "mod" + n + "Source");
        EXPECT_EQ (dest->getParameterID(), "mod" + n + "Dest");
        EXPECT_EQ (amount->getParameterID(), "mod" + n + "Amount");
        EXPECT_EQ (curve->getParameterID(), "matrix" + n + "Curve");
        EXPECT_EQ (source->getName (100), "mod " + n + " src");
        EXPECT_EQ (dest->getName (100), "mod " + n + " dst");
        EXPECT_EQ (amount->getName (100), "mod " + n + " amt");
        EXPECT_EQ (curve->getName (100), "mod " + n + " curve");

        EXPECT_EQ (source->choices, lists.at ("modSourceChoices"));
        EXPECT_EQ (dest->choices, lists.at ("modDestChoices"));
        EXPECT_EQ (curve->choices, lists.at ("matrixCurveChoices"));
        EXPECT_FLOAT_EQ (amount->range.start, -1.0f);
        EXPECT_FLOAT_EQ (amount->range.end, 1.0f);

        // Only slot 1 starts routed: source index 1 and destination index 3, which the lists make
        // velocity to amp, at amount 0.5. Every other slot starts off, at amount 0.
        EXPECT_EQ (source->getIndex(), slot == 1 ? 1 : 0);
        EXPECT_EQ (dest->getIndex(), slot == 1 ? 3 : 0);
        EXPECT_FLOAT_EQ (amount->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (amount)->getDefaultValue()), slot == 1 ? 0.5f : 0.0f);
        EXPECT_EQ (curve->getIndex(), 0);
    }
}

TEST_F (ParameterSet, LogRangesPutTheGeometricMeanAtMidTravel)
{
    struct Case { float min, max, skew, mid; };
    const Case cases[] = {
        { 20.0f, 20000.0f, 0.198894f, 632.456f },
        { 0.001f, 4.0f, 0.166513f, 0.0632f },
        { 0.0f, 2.0f, 0.4f, 0.3536f },
    };
    for (const auto& c : cases)
    {
        const auto range = brennix::params::makeLogRange (c.min, c.max);
        EXPECT_NEAR (range.skew, c.skew, 1.0e-5);
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), c.mid, c.mid * 1.0e-3);
        EXPECT_EQ (range.interval, 0.0f);
    }
}

// IDs map to positions exactly as in the table: drive is row 41, and the matrix runs from 125 to
// 156. The lookup is case-sensitive, and an unknown or empty ID gives -1.
TEST_F (ParameterSet, FindParameterIndex)
{
    EXPECT_EQ (processor.findParameterIndex ("drive"), 41);
    EXPECT_EQ (processor.findParameterIndex ("mod1Source"), 125);
    EXPECT_EQ (processor.findParameterIndex ("matrix8Curve"), 156);
    EXPECT_EQ (processor.findParameterIndex ("Drive"), -1);
    EXPECT_EQ (processor.findParameterIndex (""), -1);
}

// Every display name, read at up to 100 characters, must be unique across all 157 parameters.
TEST_F (ParameterSet, DisplayNamesAreDistinctAndUseTheArrow)
{
    std::set<juce::String> names;
    for (int i = 0; i < processor.getNumSynthParameters(); ++i)
        names.insert (at (i)->getName (100));
    EXPECT_EQ (names.size(), 157u);
    // The expected name is built from UTF-8 bytes, so the comparison does not depend on how the
    // source file itself is encoded.
    EXPECT_EQ (at (processor.findParameterIndex ("velToDrive"))->getName (100), juce::String::fromUTF8 ("vel\xe2\x86\x92" "drive"));
    EXPECT_EQ (at (processor.findParameterIndex ("subLevel"))->getName (100), "sub");
}

// A host may write any value to an on/off parameter; what it reads back, before and after
// a state restore, is the state the parameter holds: 0 or 1.
TEST_F (ParameterSet, OnOffParametersHoldOnlyZeroOrOne)
{
    struct Case
    {
        float stored, written, expected;
    };
    // Each case pairs a state stored before saving with a value written afterwards. Written values
    // round at 0.5: 0.5 reads back 1, while 0.4999 and NaN read back 0.
    const Case cases[] = { { 0.0f, 0.28f, 0.0f }, { 1.0f, 0.72f, 1.0f }, { 0.0f, 0.5f, 1.0f },
                           { 1.0f, 0.4999f, 0.0f }, { 1.0f, std::nanf (""), 0.0f } };

    int toggles = 0;
    for (auto* p : all)
    {
        if (dynamic_cast<juce::AudioParameterBool*> (p) == nullptr)
            continue;
        ++toggles;
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (id + " written " + juce::String (c.written));
            // First half: the value read straight after the write must already be the rounded
            // state.
            p->setValueNotifyingHost (c.written);
            EXPECT_EQ (p->getValue(), c.expected);

            // Second half: save with the stored state, overwrite it with the written value, then
            // restore. The overwrite makes the read-back prove that the saved state was applied
            // rather than left in place.
            p->setValueNotifyingHost (c.stored);
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            p->setValueNotifyingHost (c.written);
            processor.setStateInformation (saved.getData(), (int) saved.getSize());
            EXPECT_EQ (p->getValue(), c.stored);
        }
    }
    // Matches the 13 bool rows of the table, so no toggle escaped the loop.
    EXPECT_EQ (toggles, 13);
}
