/*
 * Tests the bounds on preset names and preset IDs. A name keeps at most 200 characters and an ID
 * at most 4104 UTF-8 bytes, and neither is ever cut inside a multi-byte character. The same bound
 * is checked on every route a name comes in by: a host's state chunk, a rename, setPresetInfo and
 * a factory manifest read by the catalogue. nameCases supplies the shared inputs with the result
 * each route must give, and stateNamed patches a name into the processor's own chunk.
 */
#include <gtest/gtest.h>

#include "processor/BrennixAudioProcessor.h"
#include "processor/PresetCatalogue.h"
#include "processor/PresetName.h"

#include <vector>

using brennix::presets::boundedPresetName;
using brennix::presets::boundedPresetSource;
using brennix::presets::maxPresetNameLength;
using brennix::presets::maxPresetSourceBytes;

namespace
{
// Decodes utf8 once and repeats it, so repeated (e, 3) is three characters of two bytes each.
juce::String repeated (const char* utf8, int times)
{
    return juce::String::repeatedString (juce::String::fromUTF8 (utf8), times);
}

// One input with the result expected after bounding; what labels it in the trace.
struct NameCase
{
    const char* what;
    juce::String name;
    juce::String kept; // what a preset name keeps of it
};

// Names around the bound, with characters of two and four bytes where the cut falls.
std::vector<NameCase> nameCases()
{
    const auto e = "\xc3\xa9";             // é, two bytes
    const auto keys = "\xf0\x9f\x8e\xb9";  // a musical keyboard, four bytes
    // The bound counts characters, not bytes: 199 a's and é make 200 characters in 201 bytes, so
    // only the z goes. The last case is 27 × 9 + 1 = 244 characters, and its first 200 are 22
    // whole pads (198) followed by "Lo".
    return {
        { "an empty name", "", "" },
        { "a short name", "Glass Reese", "Glass Reese" },
        { "a name exactly at the bound", repeated ("a", 200), repeated ("a", 200) },
        { "a name one beyond the bound", repeated ("a", 201), repeated ("a", 200) },
        { "a two-byte character at the cut", repeated ("a", 199) + juce::String::fromUTF8 (e) + "z",
          repeated ("a", 199) + juce::String::fromUTF8 (e) },
        { "a four-byte character at the cut", repeated ("a", 199) + juce::String::fromUTF8 (keys) + "z",
          repeated ("a", 199) + juce::String::fromUTF8 (keys) },
        { "a name of two-byte characters only", repeated (e, 244), repeated (e, 200) },
        { "a name of 244 characters", repeated ("Long pad ", 27) + "x", repeated ("Long pad ", 22) + "Lo" },
    };
}

// The text holds whole characters only: it survives a trip through UTF-8 unchanged.
void expectWholeCharacters (const juce::String& text)
{
    // A cut through a multi-byte sequence fails the validity check or changes the text when it is
    // decoded again.
    const auto utf8 = text.toStdString();
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (utf8.c_str(), (int) utf8.size()));
    EXPECT_EQ (juce::String::fromUTF8 (utf8.c_str(), (int) utf8.size()), text);
}

// Returns the processor's current chunk with only UISTATE's presetName replaced; UISTATE is taken
// to be present, as the processor writes it.
juce::MemoryBlock stateNamed (BrennixAudioProcessor& p, const juce::String& name)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    xml->getChildByName ("UISTATE")->setAttribute ("presetName", name);
    block.reset();
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}
} // namespace

TEST (PresetName, IsCutAtTheBoundBetweenWholeCharacters)
{
    // The expected strings are built around 200, so the constant is pinned first.
    ASSERT_EQ (maxPresetNameLength, 200);
    for (const auto& c : nameCases())
    {
        SCOPED_TRACE (c.what);
        const auto kept = boundedPresetName (c.name);
        EXPECT_EQ (kept, c.kept);
        EXPECT_LE (kept.length(), maxPresetNameLength);
        expectWholeCharacters (kept);
    }
}

TEST (PresetName, ANameFromAStateOrARenameIsBounded)
{
    BrennixAudioProcessor processor;
    for (const auto& c : nameCases())
    {
        SCOPED_TRACE (c.what);

        // The same processor is reused, so every route must bound the name by itself, whatever the
        // previous case left.
        const auto chunk = stateNamed (processor, c.name);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (processor.getPresetName(), c.kept) << "read from a host's state";

        processor.setPresetName (c.name);
        EXPECT_EQ (processor.getPresetName(), c.kept) << "renamed";

        processor.setPresetInfo (c.name, "user:/tmp/x.xml");
        EXPECT_EQ (processor.getPresetName(), c.kept) << "loaded or saved under this name";
    }
}

TEST (PresetName, AStateWithAHugeNameKeepsTheBoundAndTheRest)
{
    BrennixAudioProcessor processor;
    // Twenty million characters; the whole chunk must still decode, and only the name is cut.
    const auto huge = repeated ("n", 20 * 1000 * 1000);
    const auto chunk = stateNamed (processor, huge);
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (processor.getPresetName(), repeated ("n", 200));
    EXPECT_EQ (processor.getPresetSource(), "factory:init_clean.xml") << "the rest of the state still loads";

    // What the next save writes is the bounded name.
    juce::MemoryBlock saved;
    // Saving again shows the stored name was replaced by the bounded one.
    processor.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("UISTATE")->getStringAttribute ("presetName"), repeated ("n", 200));
}

// A preset ID keeps the longest path the system opens, and no more, in whole characters.
TEST (PresetName, AnIdIsCutAtItsByteBoundBetweenWholeCharacters)
{
    // Worked: "user:/" is 6 bytes, and 6 + 4095 + 4 = 4105 is one byte over the bound, so dropping
    // the last character gives exactly 4104.
    ASSERT_EQ (maxPresetSourceBytes, 4104);
    const auto e = "\xc3\xa9";            // é, two bytes
    const auto keys = "\xf0\x9f\x8e\xb9"; // a musical keyboard, four bytes
    const auto path = "user:/" + repeated ("p", 4095) + ".xml"; // 4,105 bytes

    // The two-byte case is 5 + 2 × 2050 = 4105 bytes; the last é would end at byte 4105, so it
    // goes whole and 4103 bytes remain. The four-byte case reaches 4102 bytes before the keyboard
    // character and 4106 with it, so that character goes. The megabyte case keeps 5 + 4099 = 4104.
    const NameCase cases[] = {
        { "an empty ID", "", "" },
        { "a factory ID", "factory:init_clean.xml", "factory:init_clean.xml" },
        { "an ID exactly at the bound", path.dropLastCharacters (1), path.dropLastCharacters (1) },
        { "an ID one byte beyond the bound", path, path.dropLastCharacters (1) },
        { "a two-byte character across the cut", "user:" + repeated (e, 2050), "user:" + repeated (e, 2049) },
        { "a four-byte character across the cut", "user:/" + repeated ("p", 4096) + juce::String::fromUTF8 (keys),
          "user:/" + repeated ("p", 4096) },
        { "an ID of megabytes", "user:" + repeated ("q", 3 * 1000 * 1000), "user:" + repeated ("q", 4099) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto kept = boundedPresetSource (c.name);
        EXPECT_EQ (kept, c.kept);
        // The ID bound is checked in UTF-8 bytes, where the name bound was checked in characters.
        EXPECT_LE ((int) kept.getNumBytesAsUTF8(), maxPresetSourceBytes);
        expectWholeCharacters (kept);
    }
}

TEST (PresetName, FactoryNamesFromTheManifestAreBounded)
{
    const auto preset = std::string ("<PARAMS/>");
    // Resource lookup for the catalogue: the name "a_xml" yields the short preset text and its
    // size; every other name yields size 0 and nullptr.
    const auto lookup = [preset] (const char* name, int& size) -> const char*
    {
        size = juce::String (name) == "a_xml" ? (int) preset.size() : 0;
        return size > 0 ? preset.data() : nullptr;
    };

    for (const auto& c : nameCases())
    {
        // An empty display name is not checked through the manifest.
        if (c.name.isEmpty())
            continue;

        SCOPED_TRACE (c.what);
        juce::XmlElement manifest ("presetManifest");
        auto* category = manifest.createNewChildElement ("category");
        category->setAttribute ("id", "x");
        category->setAttribute ("name", "X");
        auto* entry = category->createNewChildElement ("preset");
        entry->setAttribute ("xml", "a.xml");
        entry->setAttribute ("displayName", c.name);

        // The manifest is passed as text; its displayName must come out bounded like any other
        // name.
        const brennix::presets::Catalogue catalogue (manifest.toString(), lookup);
        const auto* found = catalogue.findByXml ("a.xml");
        ASSERT_NE (found, nullptr);
        EXPECT_EQ (found->displayName, c.kept);
    }
}
