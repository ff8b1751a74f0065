/*
 * Tests that while a page auditions presets, the state a host or standalone program saves is the
 * kept sound and not the one on trial. TrialRig edits drive to 0.37 on an init processor,
 * snapshots the reported state, and loads another factory preset's XML. tryOtherPreset then keeps
 * the sound and applies that preset, as an audition does. One test auditions twice and checks the
 * report. The other ends a trial three ways and checks the kept flag, the live drive and which
 * sound is reported.
 */
#include <gtest/gtest.h>

#include "processor/BrennixAudioProcessor.h"
#include "processor/PresetCatalogue.h"
#include "support/ParameterRig.h"

using brennix::test::getParameter;
using brennix::test::setParameter;

// While a page tries presets out, the state a host or the standalone program saves is
// the sound the page goes back to, not the one on trial.
namespace
{
// Round-trips through getStateInformation and the framework's binary XML reader, so the test sees
// exactly what a host would store.
std::unique_ptr<juce::XmlElement> reportedState (BrennixAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

juce::String uiState (const juce::XmlElement& state, const char* attribute)
{
    const auto* ui = state.getChildByName ("UISTATE");
    // A sentinel text makes a missing UISTATE fail the comparisons visibly rather than
    // dereferencing null.
    return ui != nullptr ? ui->getStringAttribute (attribute) : juce::String ("(no UISTATE)");
}

// The edited sound: "init clean" with a drive of its own and a macro renamed, unsaved.
struct TrialRig
{
    TrialRig()
    {
        // The edit must come before the snapshot; it also sets presetDirty, which the reported
        // state then carries.
        setParameter (processor, "drive", 0.37f);
        EXPECT_TRUE (processor.presetDirty.load());
        edited = reportedState (processor);
        otherPreset = brennix::presets::loadEmbeddedPresetXml (otherPresetFile());
    }

    // A factory preset whose drive differs from the edit.
    static juce::String otherPresetFile()
    {
        // Takes the first available catalogue entry other than init, or an empty name if none
        // qualifies.
        const brennix::presets::Catalogue catalogue;
        for (const auto* entry : catalogue.allEntries())
            if (entry->xml != BrennixAudioProcessor::initPresetFile && entry->available)
                return entry->xml;
        return {};
    }

    // What the browser's audition does.
    void tryOtherPreset()
    {
        // The kept sound must be taken before the preset is applied, or the trial preset would be
        // kept instead.
        processor.keepSoundBeforeTrial();
        ASSERT_NE (otherPreset, nullptr);
        ASSERT_TRUE (processor.applyPresetState (*otherPreset));
        processor.presetDirty = true;
        ASSERT_NE (getParameter (processor, "drive"), 0.37f) << "the preset on trial must sound different";
    }

    BrennixAudioProcessor processor;
    std::unique_ptr<juce::XmlElement> edited, otherPreset;
};
} // namespace

TEST (SoundOnTrial, TheReportedStateIsTheKeptSoundWhileATrialRuns)
{
    TrialRig rig;
    rig.tryOtherPreset();
    rig.tryOtherPreset(); // a second audition keeps the first kept sound

    const auto reported = reportedState (rig.processor);
    ASSERT_NE (reported, nullptr);
    // Passing false makes attribute order count as well, a stricter match.
    EXPECT_TRUE (reported->isEquivalentTo (rig.edited.get(), false))
        << "reported:\n" << reported->toString() << "\nkept:\n" << rig.edited->toString();
    EXPECT_EQ (uiState (*reported, "presetName"), uiState (*rig.edited, "presetName"));
    // The edit set presetDirty, so the kept sound reports "1".
    EXPECT_EQ (uiState (*reported, "presetDirty"), "1") << "the kept sound keeps its unsaved mark";
    EXPECT_TRUE (rig.processor.isSoundKept());
}

TEST (SoundOnTrial, TheEndOfATrialDecidesWhatIsReported)
{
    struct Case
    {
        const char* what;
        std::function<void (TrialRig&)> end;
        bool reportsEditedSound;
        // A negative value selects the drive read right after the trial.
        float drive; // live afterwards, < 0: the preset on trial's
    };

    const Case cases[] = {
        { "closing the page brings the kept sound back", [] (TrialRig& r) { EXPECT_TRUE (r.processor.restoreSoundBeforeTrial()); },
          true, 0.37f },
        { "a load keeps the sound on trial", [] (TrialRig& r) {
              r.processor.endTrialWithCurrentSound();
              r.processor.setPresetInfo ("Loaded", "factory:" + TrialRig::otherPresetFile()); },
          false, -1.0f },
        { "a host's state load replaces the kept sound", [] (TrialRig& r) {
              BrennixAudioProcessor host;
              setParameter (host, "drive", 0.11f);
              juce::MemoryBlock block;
              host.getStateInformation (block);
              r.processor.setStateInformation (block.getData(), (int) block.getSize());
              EXPECT_FALSE (r.processor.restoreSoundBeforeTrial()) << "nothing is kept after a host's load"; },
          false, 0.11f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TrialRig rig;
        // The comma operator runs the audition first, then reads the trial preset's drive.
        const auto triedDrive = (rig.tryOtherPreset(), getParameter (rig.processor, "drive"));
        c.end (rig);

        EXPECT_FALSE (rig.processor.isSoundKept());
        EXPECT_FLOAT_EQ (getParameter (rig.processor, "drive"), c.drive < 0.0f ? triedDrive : c.drive);

        const auto reported = reportedState (rig.processor);
        ASSERT_NE (reported, nullptr);
        EXPECT_EQ (reported->isEquivalentTo (rig.edited.get(), false), c.reportsEditedSound);

        // Finds the reported PARAM whose id is drive, or null if none.
        const auto* drive = [&reported]() -> const juce::XmlElement* {
            for (auto* child : reported->getChildWithTagNameIterator ("PARAM"))
                if (child->getStringAttribute ("id") == "drive")
                    return child;
            return nullptr;
        }();
        ASSERT_NE (drive, nullptr);
        // The tolerance allows for the float parameter being written and read back as text.
        EXPECT_NEAR (drive->getDoubleAttribute ("value"), getParameter (rig.processor, "drive"), 1.0e-6)
            << "once the trial ends, the live sound is reported";
    }
}
