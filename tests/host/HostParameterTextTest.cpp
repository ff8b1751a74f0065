/*
 * Checks that a plug-in instance loaded from the built bundle gives each parameter a host-facing
 * text equal to the literal expected text and the editor's formatter output, and that this text
 * parses back to the value. It also checks choices, switches, a tempo-synced rate and texts typed
 * in other units. The fixture holds the hosted instance and the processor's own parameter list,
 * and find pairs the entries at one index, so both lists must share their order. Plain values
 * enter the host as normalised numbers from the own parameter's range and come back through that
 * range.
 */
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "uicore/Formatting.h"
#include "editor/Header.h"
#include "host/HostPlugin.h"
#include "panels/DetuneBar.h"
#include "panels/EffectCards.h"
#include "panels/EnvelopePanels.h"
#include "panels/OscCard.h"
#include "panels/SourceUtilityStrip.h"
#include "panels/VoiceFilterPanel.h"
#include "processor/ChoiceLists.h"
#include "processor/ParameterLayout.h"
#include "widgetkit/BipolarBar.h"

#include <cmath>
#include <functional>

// What a host's generic view and automation lanes read for the parameters of the built
// Brennix.vst3, and what a value typed there becomes: the text equals the one the
// editor shows for the same value, units included, and reading it back gives the value.
namespace
{
using brennix::test::loadBuiltPlugin;
namespace ui = brennix::ui;
namespace widgets = brennix::ui::widgets;

// Builds an expected text whose sign is this multi-byte UTF-8 character rather than the ASCII
// hyphen. The oscillator level, noise, sub and fine rows use it, while the master, matrix and
// envelope-amount rows expect "-".
juce::String minus (const char* rest) { return juce::String::fromUTF8 ("\xe2\x88\x92") + rest; }

// One table row: a trace label, the parameter ID, a plain value, the literal text the host must
// show, an optional editor formatter and the allowed error of the value read back.
struct Case
{
    const char* what;
    const char* id;
    float value;
    juce::String expected;                      // written out, not computed
    // Receives the plain value after a round trip through the normalised range. It may be null, as
    // for the LFO rate row, and then only the literal text is checked.
    std::function<juce::String (double)> editorText;
    // Zero where the text holds the value exactly and wider where the display rounds. For example,
    // 20000 Hz shows as "20.0 kHz", and 0.5 Hz is allowed on read-back.
    float tolerance;                            // of the value read back from the text
};

// Sets the value silently, so no listener fires, and reads the widget's own text. With -0.25 the
// table expects "-25 %".
juce::String modAmountText (double v)
{
    // The matrix page's amount bar, as the routing row sets it up.
    lustav::widgets::BipolarBar bar;
    bar.setValueFormatter (brennix::valuetext::signedPercent);
    bar.setValueSilently ((float) v);
    return bar.getValueText();
}

const std::vector<Case>& cases()
{
    // Built once, on the first call. The expected texts are literals, so a formatter change that
    // alters the editor and host texts alike still fails here.
    static const std::vector<Case> table {
        { "hertz in kHz", "filterCutoff", 20000.0f, "20.0 kHz", widgets::VoiceFilterPanel::formatCutoff, 0.5f },
        { "hertz", "filterCutoff", 440.0f, "440 Hz", widgets::VoiceFilterPanel::formatCutoff, 0.01f },
        { "effect hertz", "postEqNotchHz", 800.0f, "800 Hz", widgets::EffectCard::formatHertz, 0.01f },
        { "effect kHz", "delayTone", 6000.0f, "6.0 kHz", widgets::EffectCard::formatFrequency, 0.5f },
        { "LFO hertz", "lfo1Rate", 0.6f, "0.60 Hz", nullptr, 0.001f },
        { "envelope seconds", "ampDecay", 1.5f, "1.5s", widgets::AdsrEnvelopeEditor::formatEnvelopeTime, 0.001f },
        { "envelope milliseconds", "filterAttack", 0.005f, "5ms", widgets::AdsrEnvelopeEditor::formatEnvelopeTime, 1.0e-5f },
        { "glide", "glideTime", 0.25f, "250 ms", ui::formatGlideTime, 1.0e-5f },
        { "delay time in seconds", "delayTimeMs", 250.0f, "0.25 s", widgets::EffectCard::formatTime, 0.01f },
        { "predelay", "reverbPredelayMs", 10.0f, "10 ms", widgets::EffectCard::formatMilliseconds, 0.01f },
        { "oscillator decibels", "osc1Level", -6.0f, minus ("6.0 dB"), widgets::OscCard::formatLevelDecibels, 0.001f },
        { "silent noise", "noiseLevel", -90.0f, minus ("\xe2\x88\x9e dB"), widgets::OscCard::formatLevelDecibels, 0.0f },
        { "silent sub", "subLevel", -120.0f, minus ("\xe2\x88\x9e dB"), widgets::SourceUtilityStrip::formatSubLevel, 0.0f },
        { "master", "outputGain", -6.0f, "-6.0 dB", ui::formatMasterChip, 0.001f },
        { "drive decibels", "drive", 6.5f, "6.5 dB", widgets::MultibandDriveCard::formatDecibels, 0.001f },
        { "percent", "filterReso", 0.5f, "50 %", widgets::EffectCard::formatPercent, 0.0f },
        { "unspaced percent", "oscDrift", 0.35f, "35%", widgets::DetuneBar::formatPercent, 1.0e-6f },
        { "sustain percent", "ampSustain", 0.8f, "80 %", widgets::AdsrEnvelopeEditor::formatSustainPercent, 1.0e-6f },
        { "matrix amount", "mod2Amount", -0.25f, "-25 %", modAmountText, 1.0e-6f },
        { "semitone steps", "osc1Semitone", 3.0f, "+3 st", widgets::OscCard::formatSemitones, 0.0f },
        { "envelope semitones", "filterEnvAmount", -6.5f, "-6.5 st", widgets::VoiceFilterPanel::formatEnvAmount, 0.001f },
        { "detune cents", "osc2Detune", 12.0f, "+12 ct", widgets::DetuneBar::formatCentsDetune, 0.001f },
        { "fine cents", "osc1Fine", -3.0f, minus ("3.0 c"), widgets::OscCard::formatFineCents, 0.0f },
        { "degrees", "osc2PhaseOffset", 90.0f, juce::String::fromUTF8 ("+90\xc2\xb0"), widgets::DetuneBar::formatPhaseDegrees, 0.001f },
        { "bits", "crushBits", 5.5f, "5.5 b", widgets::EffectCard::formatBits, 0.001f },
    };
    return table;
}

class HostParameterText : public ::testing::Test
{
protected:
    // Loaded afresh for each test and null when the bundle yields no instance, so every test
    // asserts it first.
    std::unique_ptr<juce::AudioPluginInstance> plugin = loadBuiltPlugin();
    brennix::params::ParameterList own = brennix::params::createParameterList();

    // Linear search by ID over the own list; -1 when no parameter has that ID.
    int indexOf (const juce::String& id) const
    {
        for (size_t i = 0; i < own.size(); ++i)
            if (own[i]->getParameterID() == id)
                return (int) i;
        return -1;
    }

    // The hosted parameter (the host knows it by position) and this build's own copy.
    std::pair<juce::AudioProcessorParameter*, juce::RangedAudioParameter*> find (const juce::String& id) const
    {
        const auto index = indexOf (id);
        // Returns a null pair when the ID is unknown, the instance is missing, or the hosted list
        // is shorter than the index. The name assertion in the first test confirms the pairing by
        // position.
        if (index < 0 || plugin == nullptr || index >= plugin->getParameters().size())
            return { nullptr, nullptr };
        return { plugin->getParameters()[index], own[(size_t) index].get() };
    }
};
} // namespace

TEST_F (HostParameterText, HostTextIsTheEditorTextAndReadsBack)
{
    ASSERT_NE (plugin, nullptr);

    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.what);
        const auto [hosted, mine] = find (c.id);
        ASSERT_NE (hosted, nullptr) << c.id;
        ASSERT_EQ (hosted->getName (64), mine->getName (64));

        // The own range maps the plain value, for example cutoff 440, to 0..1. The hosted
        // parameter then formats that normalised value.
        const auto normalised = mine->convertTo0to1 (c.value);
        const auto text = hosted->getText (normalised, 128);
        EXPECT_EQ (text, c.expected);
        if (c.editorText != nullptr)
        {
            // The formatter gets the value recovered from the normalised one, so any snapping in
            // the range affects both texts alike.
            EXPECT_EQ (text, c.editorText (mine->convertFrom0to1 (normalised)));
        }

        // The hosted parameter parses the text to a normalised value, and the own range turns it
        // back into a plain value for comparison with the row's value.
        const auto readBack = mine->convertFrom0to1 (hosted->getValueForText (text));
        EXPECT_NEAR (readBack, c.value, c.tolerance) << text;
    }
}

TEST_F (HostParameterText, ChoicesAndSwitchesReadAsTheEditorShowsThem)
{
    ASSERT_NE (plugin, nullptr);

    // The drop-downs show the items in capitals; the switches "ON" and "OFF".
    const auto [model, ownModel] = find ("filterModel");
    ASSERT_NE (model, nullptr);
    // Each choice index is normalised by the own range. The host text is compared case-blind with
    // the choice list, and it must parse back both as given and upper-cased.
    for (int i = 0; i < brennix::filterModelChoices.size(); ++i)
    {
        const auto normalised = ownModel->convertTo0to1 ((float) i);
        const auto text = model->getText (normalised, 128);
        EXPECT_EQ (text.toUpperCase(), brennix::filterModelChoices[i].toUpperCase());
        EXPECT_FLOAT_EQ (model->getValueForText (text), normalised) << text;
        EXPECT_FLOAT_EQ (model->getValueForText (text.toUpperCase()), normalised) << text;
    }

    const auto [filterOn, ownFilterOn] = find ("filterEnabled");
    ASSERT_NE (filterOn, nullptr);
    // The switch's ends, 1 and 0, read "ON" and "OFF". Parsing ignores case, so "off" also gives
    // 0.
    EXPECT_EQ (filterOn->getText (1.0f, 128), "ON");
    EXPECT_EQ (filterOn->getText (0.0f, 128), "OFF");
    EXPECT_EQ (filterOn->getValueForText ("ON"), 1.0f);
    EXPECT_EQ (filterOn->getValueForText ("off"), 0.0f);
}

TEST_F (HostParameterText, SyncedLfoRateReadsAsItsDivision)
{
    ASSERT_NE (plugin, nullptr);
    const auto [sync, ownSync] = find ("lfo1Sync");
    const auto [rate, ownRate] = find ("lfo1Rate");
    ASSERT_NE (sync, nullptr);
    ASSERT_NE (rate, nullptr);

    // Sync must be on before the rate is read. Then plain rate 1.0 shows "1/8", and each division
    // text parses to a value that formats back to the same text.
    sync->setValueNotifyingHost (1.0f);
    const auto text = rate->getText (ownRate->convertTo0to1 (1.0f), 128);
    EXPECT_EQ (text, "1/8");
    EXPECT_EQ (rate->getText (rate->getValueForText (text), 128), "1/8");
    EXPECT_EQ (rate->getText (rate->getValueForText ("1/32"), 128), "1/32");
    EXPECT_EQ (rate->getText (rate->getValueForText ("1/1"), 128), "1/1");
}

TEST_F (HostParameterText, TypedTextsInOtherUnitsAndNonsense)
{
    ASSERT_NE (plugin, nullptr);
    struct Typed
    {
        const char* id;
        const char* typed;
        float expected;
    };
    // Out-of-range input clamps to the top, so 99999 Hz gives 20000. A text without a number gives
    // the default, 20000 for cutoff, and empty text on osc1Level gives 0.
    const Typed typed[] {
        { "filterCutoff", "1.5 kHz", 1500.0f },
        { "filterCutoff", "99999 Hz", 20000.0f },        // beyond the range: the top
        { "delayTimeMs", "120 ms", 120.0f },
        { "ampAttack", "0.2 s", 0.2f },
        { "filterReso", "25", 0.25f },                   // a bare number of a percentage
        { "outputGain", "\xe2\x88\x92" "12 dB", -12.0f },   // the Unicode minus
        { "filterCutoff", "loud", 20000.0f },            // no number: the default
        { "osc1Level", "", 0.0f },
    };

    for (const auto& t : typed)
    {
        const auto [hosted, mine] = find (t.id);
        ASSERT_NE (hosted, nullptr) << t.id;
        const auto value = mine->convertFrom0to1 (hosted->getValueForText (juce::String::fromUTF8 (t.typed)));
        // Relative 1e-4 plus absolute 1e-5. For 1500 that allows 0.16, and for an expected 0 it
        // allows 1e-5.
        EXPECT_NEAR (value, t.expected, std::abs (t.expected) * 1.0e-4f + 1.0e-5f) << t.id << " " << t.typed;
    }
}
