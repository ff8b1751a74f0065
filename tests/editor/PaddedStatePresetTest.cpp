#include "EditorTestAids.h"

#include "editor/LocalFiles.h"
#include "editor/SettingsStore.h"
#include "support/PaddedState.h"
#include "support/ParameterRig.h"

// A state from a host that is far larger than anything the program writes (megabytes of
// text in its values, preset ID and macros, or of elements inside or beside its own
// children): a user preset saved from it is small, and the editor's reader loads it back.
namespace
{
using namespace brennix::test;

struct PaddedStatePreset : EditorFixture
{
    // The processor's state with the change made, as a chunk.
    juce::MemoryBlock chunkWith (const std::function<std::unique_ptr<juce::XmlElement> (juce::XmlElement&)>& change)
    {
        auto state = reportedState (*processor);
        const auto changed = change (*state);
        return changed != nullptr ? asChunk (*changed) : juce::MemoryBlock();
    }
};

std::vector<BrennixAudioProcessor::Macro> macrosOf (const BrennixAudioProcessor& p)
{
    std::vector<BrennixAudioProcessor::Macro> macros;
    for (int i = 0; i < 4; ++i)
        macros.push_back (p.getMacro (i));
    return macros;
}
} // namespace

TEST_F (PaddedStatePreset, APresetSavedFromALargeStateIsSmallAndLoadsBack)
{
    constexpr size_t padding = 5u << 20;
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<juce::XmlElement> (juce::XmlElement&)> change;
    };
    const Case cases[] = {
        { "megabytes of value, preset ID and macro texts",
          [] (juce::XmlElement& state)
          {
              auto texts = megabyteStateTexts();
              texts.value = "0.25" + texts.value.fromFirstOccurrenceOf (" ", true, false);
              setStateTexts (state, texts);
              return std::make_unique<juce::XmlElement> (state);
          } },
        { "elements inside the first UISTATE",
          [] (juce::XmlElement& state)
          { return withPadding (state, "<UISTATE presetName=\"Padded\">", "<JUNK a=\"1\"/>", "</UISTATE>", padding, "UISTATE"); } },
        { "elements beside the state's own children",
          [] (juce::XmlElement& state) { return withPadding (state, "", "<JUNK a=\"1\"/>", "", padding); } },
    };

    const auto userFolder = brennix::ui::ensureUserPresetFolder();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new instance for each: a state keeps what it can of the last one.
        editor.reset();
        processor = std::make_unique<BrennixAudioProcessor>();
        auto& e = open();

        setParameter (*processor, "drive", 3.0f);
        const auto chunk = chunkWith (c.change);
        ASSERT_GT (chunk.getSize(), 4u << 20);
        processor->setStateInformation (chunk.getData(), (int) chunk.getSize());

        const auto values = plainValues (*processor);
        const auto macros = macrosOf (*processor);

        ASSERT_TRUE (e.writeUserPreset (userFolder, "Padded"));
        const auto file = userFolder.getChildFile ("Padded.xml");
        EXPECT_LT (file.getSize(), 256 * 1024) << "the preset file holds the state's bulk again";

        setParameter (*processor, "drive", 7.0f);
        processor->readMacros (juce::ValueTree ("PARAMS"));
        processor->setPresetInfo ("other", "factory:other.xml");

        ASSERT_TRUE (e.applyPresetFile (file)) << "the reader refuses what the writer wrote";
        EXPECT_EQ (plainValues (*processor), values);
        const auto loaded = macrosOf (*processor);
        for (size_t i = 0; i < loaded.size(); ++i)
        {
            EXPECT_EQ (loaded[i].name, macros[i].name);
            EXPECT_EQ (loaded[i].destination, macros[i].destination);
            EXPECT_EQ (loaded[i].depth, macros[i].depth);
        }
        EXPECT_EQ (processor->getPresetName(), "Padded");
        EXPECT_EQ (processor->getPresetSource(), "user:" + file.getFullPathName());
    }
}
