#include "EditorTestAids.h"

#include "editor/SettingsStore.h"

#include <functional>

// Text nested far deeper than anything the program writes, through every door by which
// XML or JSON comes in from outside. Each door is opened on a thread with a small stack,
// as a host's state thread may have, so a parser that recurses per level overflows it at
// depths far below what the main thread survives.
namespace
{
using namespace brennix::test;

constexpr int hostileDepth = 20000;
constexpr size_t smallStackBytes = 256 * 1024;

juce::String deepXml (const juce::String& root, const juce::String& inner = "a")
{
    return "<" + root + ">" + juce::String::repeatedString ("<" + inner + ">", hostileDepth)
           + juce::String::repeatedString ("</" + inner + ">", hostileDepth) + "</" + root + ">";
}

// Runs work on a thread with a small stack while this thread goes on dispatching
// messages, so that the work can lock the message manager.
void runOnSmallStack (std::function<void()> work)
{
    struct Worker : juce::Thread
    {
        explicit Worker (std::function<void()> w) : juce::Thread ("small stack", smallStackBytes), work (std::move (w)) {}
        void run() override { work(); }
        std::function<void()> work;
    };

    Worker worker (std::move (work));
    ASSERT_TRUE (worker.startThread());
    while (worker.isThreadRunning())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

juce::MemoryBlock chunkOf (BrennixAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

struct HostileText : EditorFixture
{
    juce::File fileNamed (const juce::String& name, const juce::String& text) const
    {
        const auto f = folder.root.getChildFile (name);
        f.replaceWithText (text);
        return f;
    }

    juce::MemoryBlock settingsBytes() const
    {
        juce::MemoryBlock bytes;
        folder.settingsFile().loadFileAsData (bytes);
        return bytes;
    }
};

TEST_F (HostileText, DeepTextThroughEveryDoorIsDamagedInputAndChangesNoStateAndNoFile)
{
    // The editor shows a custom theme from the settings, as after an earlier import.
    brennix::ui::SettingsStore (folder.settingsFile()).setValues ({ { "themeName", "custom" }, { "themeJson", "{}" } });
    auto& e = open();
    ASSERT_EQ (e.getThemeName(), "custom");

    const auto deepArrays = juce::String::repeatedString ("[", hostileDepth * 10);
    const auto deepObjects = juce::String::repeatedString ("{\"bg\":", hostileDepth);

    struct Door
    {
        const char* name;
        std::function<void()> prepare; // before the state and the settings are taken
        std::function<void()> open;    // on the small stack
        std::function<void()> expect; // afterwards, besides state and settings file unchanged
    };

    const auto stateChunk = [] (const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356); // the framework's copyXmlToBinary layout
        out.writeInt ((int) text.getNumBytesAsUTF8() + 1);
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    };

    const auto chunk = stateChunk (deepXml ("PARAMS"));
    const auto preset = fileNamed ("deep.xml", deepXml ("PARAMS"));
    const auto arrays = fileNamed ("arrays.json", deepArrays);
    const auto objects = fileNamed ("objects.json", "{\"bg\":" + deepObjects);
    const auto otherSettings = folder.root.getChildFile ("other").getChildFile ("Brennix.settings");
    const auto deepSettings = deepXml ("PROPERTIES", "VALUE");
    std::unique_ptr<brennix::ui::SettingsStore> otherStore;

    const Door doors[] = {
        { "host chunk (also the standalone wrapper's stored state)", [] {},
          [&] { processor->setStateInformation (chunk.getData(), (int) chunk.getSize()); }, [] {} },
        { "user preset file", [] {},
          [&] {
              const juce::MessageManagerLock lock;
              EXPECT_FALSE (e.applyPresetFile (preset));
          },
          [] {} },
        { "theme file of nested arrays", [] {},
          [&] {
              const juce::MessageManagerLock lock;
              e.importThemeFile (arrays);
          },
          [&] { EXPECT_EQ (e.getThemeName(), "custom"); } },
        { "theme file of nested objects", [] {},
          [&] {
              const juce::MessageManagerLock lock;
              e.importThemeFile (objects);
          },
          [&] { EXPECT_EQ (e.getThemeName(), "custom"); } },
        { "stored theme JSON",
          [&] { brennix::ui::SettingsStore (folder.settingsFile()).setString ("themeJson", deepObjects); },
          [&] {
              const juce::MessageManagerLock lock;
              e.restoreTheme();
          },
          [&] { EXPECT_EQ (e.getThemeName(), "dark") << "a stored theme that does not apply gives dark"; } },
        { "settings file",
          [&] {
              otherSettings.getParentDirectory().createDirectory();
              otherSettings.replaceWithText (deepSettings);
          },
          [&] {
              otherStore = std::make_unique<brennix::ui::SettingsStore> (otherSettings);
          },
          [&] {
              EXPECT_TRUE (otherStore->getBool ("showTooltips", true)) << "the defaults";
              const auto aside = otherSettings.getSiblingFile ("Brennix.settings.damaged");
              EXPECT_EQ (aside.loadFileAsString(), deepSettings) << "the damaged file is kept aside as it was";
          } },
    };

    for (const auto& door : doors)
    {
        SCOPED_TRACE (door.name);
        door.prepare();
        const auto settingsBefore = settingsBytes();
        const auto stateBefore = chunkOf (*processor);
        const auto presetBefore = processor->getPresetName();
        runOnSmallStack (door.open);
        door.expect();
        EXPECT_EQ (chunkOf (*processor), stateBefore);
        EXPECT_EQ (processor->getPresetName(), presetBefore);
        EXPECT_EQ (settingsBytes(), settingsBefore);
    }
}
} // namespace
