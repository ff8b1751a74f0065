/*
 * Checks the factory presets against the processor's parameters. Every catalogue entry must load
 * as a PARAMS tree of 76 to 81 unique PARAM children with no macro, MIDI-learn or UI sections and
 * no matrix slot above 4. Its values must be finite and inside each parameter's range, with two
 * stated exceptions. Further tests pin the initial preset to the defaults bar three values, apply
 * each preset to a fresh processor to check it suits its category, and confirm presets without
 * stereoWidth get full width on load.
 */
#include <gtest/gtest.h>

#include "processor/BrennixAudioProcessor.h"
#include "processor/PresetCatalogue.h"

#include <algorithm>
#include <cmath>
#include <set>

using brennix::presets::Catalogue;

namespace
{
// Reads a parameter in its own units by converting its normalised value; an unknown id yields NaN,
// so ordered comparisons on it fail.
float valueOf (BrennixAudioProcessor& processor, const char* id)
{
    auto* p = processor.getParameterTree().getParameter (id);
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : NAN;
}

// The parameters the first releases knew; presets store these and a few more.
bool isMatrixSlotAbove4 (const juce::String& id)
{
    // True for the source, destination and amount of modulation slots 5 to 8 and their matrix
    // curve, for example mod6Dest or matrix8Curve.
    for (int slot = 5; slot <= 8; ++slot)
    {
        const auto n = juce::String (slot);
        if (id == "mod" + n + "Source" || id == "mod" + n + "Dest" || id == "mod" + n + "Amount" || id == "matrix" + n + "Curve")
            return true;
    }
    return false;
}
} // namespace

TEST (FactoryPresetData, EveryPresetIsAnOlderFormParameterTree)
{
    BrennixAudioProcessor processor;
    const Catalogue catalogue;
    // These count presets holding stereoMode without stereoWidth, or driveEnabled without
    // driveMix, so that at least two of each are known to drive the upgrades on load.
    int withStereoModeOnly = 0, withDriveEnabledOnly = 0;

    for (const auto* entry : catalogue.allEntries())
    {
        SCOPED_TRACE (entry->xml.toStdString());
        const auto xml = brennix::presets::loadEmbeddedPresetXml (entry->xml);
        ASSERT_NE (xml, nullptr);
        ASSERT_TRUE (xml->hasTagName ("PARAMS"));
        EXPECT_EQ (xml->getChildByName ("MACROS"), nullptr);
        EXPECT_EQ (xml->getChildByName ("MIDILEARN"), nullptr);
        EXPECT_EQ (xml->getChildByName ("UISTATE"), nullptr);

        const int count = xml->getNumChildElements();
        EXPECT_GE (count, 76);
        EXPECT_LE (count, 81);

        std::set<juce::String> seen;
        for (auto* child : xml->getChildIterator())
        {
            ASSERT_TRUE (child->hasTagName ("PARAM"));
            const auto id = child->getStringAttribute ("id");
            EXPECT_TRUE (seen.insert (id).second) << "duplicate " << id;
            EXPECT_FALSE (isMatrixSlotAbove4 (id)) << id;

            const auto value = (float) child->getDoubleAttribute ("value", NAN);
            ASSERT_TRUE (std::isfinite (value)) << id;

            // driveEnabled is checked only for being 0 or 1 and is not looked up in the
            // processor's parameters.
            if (id == "driveEnabled")
            {
                EXPECT_TRUE (value == 0.0f || value == 1.0f);
                continue;
            }

            auto* parameter = processor.getParameterTree().getParameter (id);
            ASSERT_NE (parameter, nullptr) << "unknown parameter " << id;
            const auto& range = parameter->getNormalisableRange();

            // The initial preset keeps the osc 2 level the first release stored, below
            // today's range; applying it limits it to -60.
            if (entry->xml == "init_clean.xml" && id == "osc2Level")
            {
                EXPECT_EQ (value, -90.0f);
                continue;
            }
            EXPECT_GE (value, range.start) << id;
            EXPECT_LE (value, range.end) << id;
        }

        withStereoModeOnly += (seen.count ("stereoMode") && ! seen.count ("stereoWidth")) ? 1 : 0;
        withDriveEnabledOnly += (seen.count ("driveEnabled") && ! seen.count ("driveMix")) ? 1 : 0;
    }

    EXPECT_GE (withStereoModeOnly, 2) << "real data exercises the stereo upgrade";
    EXPECT_GE (withDriveEnabledOnly, 2) << "real data exercises the drive upgrade";
}

TEST (FactoryPresetData, InitialPresetHoldsTheOriginalDefaults)
{
    const auto xml = brennix::presets::loadEmbeddedPresetXml ("init_clean.xml");
    ASSERT_NE (xml, nullptr);
    // All 76 children equal their parameter's default except ampRelease 0.18, mod1Amount 0.4 and
    // osc2Level -90, and the count of 3 differing values confirms that no others differ.
    EXPECT_EQ (xml->getNumChildElements(), 76);

    BrennixAudioProcessor processor;
    int differing = 0;
    for (auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        auto* parameter = processor.getParameterTree().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        const auto stored = (float) child->getDoubleAttribute ("value");
        const auto defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
        if (id == "ampRelease")
            EXPECT_FLOAT_EQ (stored, 0.18f);
        else if (id == "mod1Amount")
            EXPECT_FLOAT_EQ (stored, 0.4f);
        else if (id == "osc2Level")
            EXPECT_FLOAT_EQ (stored, -90.0f);
        else
            EXPECT_FLOAT_EQ (stored, defaultValue) << id;
        // A value differs when it is off by more than 1e-4 times the default's size, or by 1e-4
        // for defaults below 1 in size. A default of 5000, for example, tolerates 0.5.
        differing += std::abs (stored - defaultValue) > 1.0e-4f * std::max (1.0f, std::abs (defaultValue)) ? 1 : 0;
    }
    EXPECT_EQ (differing, 3);

    // Parameters absent from this preset must stay absent in the stored file, so applying it
    // relies on load-time handling to fill them in.
    for (const char* missing : { "osc1Semitone", "subRouting", "feedbackAmount", "stereoWidth", "stereoMode",
                                 "monoLowEnabled", "mbdEnable", "postEqEnable", "delayEnable", "reverbEnable",
                                 "crushEnable", "modFxEnable", "mod5Source", "matrix8Curve" })
        EXPECT_EQ (xml->getChildByAttribute ("id", missing), nullptr) << missing;
}

// The presets are drafts to be refined by ear once the engine sounds; these checks keep
// each one true to its category in the meantime.
TEST (FactoryPresetData, EachPresetFitsItsCategory)
{
    const Catalogue catalogue;

    for (const auto& category : catalogue.getCategories())
    {
        for (const auto& entry : category.entries)
        {
            SCOPED_TRACE (entry.xml.toStdString());
            BrennixAudioProcessor processor;
            const auto xml = brennix::presets::loadEmbeddedPresetXml (entry.xml);
            ASSERT_NE (xml, nullptr);
            ASSERT_TRUE (processor.applyPresetState (*xml));

            const auto sustain = valueOf (processor, "ampSustain");
            const auto decay = valueOf (processor, "ampDecay");
            const auto attack = valueOf (processor, "ampAttack");
            const auto release = valueOf (processor, "ampRelease");
            // octave is shifted down by 2, so a stored 2 counts as 0 and a bass passes at 2 or
            // below.
            const auto octave = valueOf (processor, "octave") - 2.0f;
            const auto subLevel = valueOf (processor, "subLevel");
            const auto cutoff = valueOf (processor, "filterCutoff");

            bool moving = false;
            for (int slot = 1; slot <= 4; ++slot)
            {
                const auto n = juce::String (slot);
                // Choice parameters are read as their numeric index; an amount of exactly 0 leaves
                // a slot static.
                const auto source = (int) valueOf (processor, ("mod" + n + "Source").toRawUTF8());
                const auto dest = (int) valueOf (processor, ("mod" + n + "Dest").toRawUTF8());
                const auto amount = valueOf (processor, ("mod" + n + "Amount").toRawUTF8());
                // LFO, the envelopes and the random sources move a sound over time.
                moving = moving || (source >= 5 && source <= 11 && source != 9 && dest != 0 && amount != 0.0f);
            }

            const auto id = category.id;
            if (id.startsWith ("bass"))
            {
                EXPECT_LE (octave, 0.0f) << "basses sit low";
                EXPECT_TRUE (cutoff <= 3600.0f || subLevel > -30.0f) << "basses are solid: filtered or with sub";
            }
            else if (id == "plucks" || id == "percussion")
            {
                EXPECT_EQ (sustain, 0.0f) << "plucks and hits die away";
                EXPECT_LE (attack, 0.005f) << "plucks and hits start at once";
                EXPECT_LE (decay, id == "percussion" ? 0.8f : 4.0f);
            }
            else if (id == "textures")
            {
                // pwm_sequencer.xml is the one textures preset excused from a slow attack or long
                // release.
                EXPECT_TRUE (attack >= 0.1f || release >= 1.0f || entry.xml == "pwm_sequencer.xml")
                    << "pads swell or linger";
            }
            else if (id == "fx")
            {
                EXPECT_TRUE (moving) << "effects move";
            }

            // Every preset, whatever its category, must keep its output gain at -6 or below.
            EXPECT_LE (valueOf (processor, "outputGain"), -6.0f) << "headroom for the effects";
        }
    }
}

// These three presets store no stereoWidth, so the width they read after loading must come from
// the upgrade, and must be exactly 1.0.
TEST (FactoryPresetData, WideFlagshipsGetTheirWidthFromTheUpgrade)
{
    for (const char* file : { "reese_classic.xml", "pure_drone.xml", "whoosh_transition.xml" })
    {
        SCOPED_TRACE (file);
        BrennixAudioProcessor processor;
        const auto xml = brennix::presets::loadEmbeddedPresetXml (file);
        ASSERT_NE (xml, nullptr);
        ASSERT_EQ (xml->getChildByAttribute ("id", "stereoWidth"), nullptr);
        ASSERT_TRUE (processor.applyPresetState (*xml));
        EXPECT_EQ (valueOf (processor, "stereoWidth"), 1.0f);
    }
}
