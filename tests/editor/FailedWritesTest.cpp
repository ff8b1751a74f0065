#include "EditorTestAids.h"

#include "editor/LocalFiles.h"
#include "editor/SettingsStore.h"
#include "support/FileSizeLimit.h"
#include "uicore/ParameterGesture.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

// Every file the editor replaces (a user preset, the settings, theme imports through the
// settings) is replaced whole or not at all: a write the disk refuses part-way leaves the
// old file byte for byte, and the caller learns of it.
namespace
{
using namespace brennix::test;
using brennix::ui::replaceFileContents;
using brennix::ui::replaceTextFile;

constexpr rlim_t nearlyFull = 64; // bytes: less than any file the editor writes

// A file's bytes (all text here), as a string that a failed comparison prints.
std::string bytesOf (const juce::File& f)
{
    juce::MemoryBlock bytes;
    f.loadFileAsData (bytes);
    return bytes.toString().toStdString();
}

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

struct ReplaceFile : ::testing::Test
{
    FreshSettingsFolder folder;
    juce::File dir = folder.root.getChildFile ("files");
    juce::File target = dir.getChildFile ("target.txt");

    void SetUp() override
    {
        ASSERT_TRUE (dir.createDirectory());
        ASSERT_TRUE (target.replaceWithText ("the old text"));
    }
};
} // namespace

TEST_F (ReplaceFile, AWriteThatFailsLeavesTheOldFileAndNothingElseAndSaysWhy)
{
    const auto inside = dir.getChildFile ("a-folder");
    ASSERT_TRUE (inside.createDirectory());
    ASSERT_TRUE (inside.getChildFile ("kept").replaceWithText ("x"));
    const auto notAFolder = dir.getChildFile ("a-file");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));

    struct Case
    {
        const char* failure;
        juce::File file;
        rlim_t limit; // 0: none
    };
    const Case cases[] = {
        { "the disk takes part of the text and refuses the rest", target, 1000 },
        { "a folder holds the name", inside, 0 },
        { "a file holds the folder's name", notAFolder.getChildFile ("target.txt"), 0 },
    };

    const juce::String text = juce::String::repeatedString ("new line\n", 1000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.failure);
        const auto before = bytesOf (target);
        const auto names = namesIn (dir);

        juce::Result result = juce::Result::ok();
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (c.limit != 0)
                limit = std::make_unique<FileSizeLimit> (c.limit);
            result = replaceTextFile (c.file, text);
        }

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
        EXPECT_EQ (bytesOf (target), before) << "the old file is as it was";
        EXPECT_EQ (namesIn (dir), names) << "no half-written copy is left beside it";
        EXPECT_TRUE (inside.getChildFile ("kept").existsAsFile());
    }
}

TEST_F (ReplaceFile, TheNewBytesReplaceTheFileWholeKeepingItsPermissionsAndTheLinksToIt)
{
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);
    const auto relativeLink = dir.getChildFile ("relative-link");
    const auto linkToLink = folder.root.getChildFile ("link-to-link");
    const auto dangling = dir.getChildFile ("dangling-link");
    ASSERT_EQ (::symlink ("target.txt", relativeLink.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (relativeLink.getFullPathName().toRawUTF8(), linkToLink.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("not-yet.txt", dangling.getFullPathName().toRawUTF8()), 0);
    // A name of 250 bytes, near the system's limit of 255, in characters of three bytes.
    const auto longName = "x" + juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 83);
    ASSERT_EQ (longName.getNumBytesAsUTF8(), 250u);
    const auto longTarget = dir.getChildFile (longName);
    const auto linkToLong = folder.root.getChildFile ("link-to-long");
    ASSERT_EQ (::symlink (longTarget.getFullPathName().toRawUTF8(), linkToLong.getFullPathName().toRawUTF8()), 0);

    struct Case
    {
        const char* name;
        juce::File written, holder;
    };
    const Case cases[] = {
        { "the file itself", target, target },
        { "a link relative to its folder", relativeLink, target },
        { "a link to that link, in another folder", linkToLink, target },
        { "a link to a file not there yet", dangling, dir.getChildFile ("not-yet.txt") },
        { "a name of 250 bytes", longTarget, longTarget },
        { "a link to a name of 250 bytes", linkToLong, longTarget },
    };

    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto text = "first line\nsecond line " + juce::String (++n) + "\n";
        ASSERT_TRUE (replaceTextFile (c.written, text).wasOk());

        EXPECT_EQ (bytesOf (c.holder), text.replace ("\n", "\r\n").toStdString()) << "the text in the framework's form";
        for (const auto& link : { relativeLink, linkToLink, dangling, linkToLong })
            EXPECT_TRUE (link.isSymbolicLink()) << link.getFileName() << " stays a link";

        struct stat info {};
        ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 0777, 0640u);
    }
    juce::StringArray names { "dangling-link", "not-yet.txt", "relative-link", "target.txt" };
    names.add (longName);
    names.sort (false);
    EXPECT_EQ (namesIn (dir), names);
}

TEST_F (ReplaceFile, ASettingsFileThatIsALinkIsWrittenThroughAndStaysALink)
{
    const auto kept = dir.getChildFile ("kept.settings");
    ASSERT_TRUE (kept.replaceWithText ("<PROPERTIES><VALUE name=\"showTooltips\" val=\"0\"/></PROPERTIES>"));
    ASSERT_TRUE (folder.settingsFile().getParentDirectory().createDirectory());
    ASSERT_EQ (::symlink (kept.getFullPathName().toRawUTF8(), folder.settingsFile().getFullPathName().toRawUTF8()), 0);

    brennix::ui::SettingsStore store (folder.settingsFile());
    EXPECT_FALSE (store.getBool ("showTooltips", true));
    ASSERT_TRUE (store.setDouble ("displayScale", 1.25));

    EXPECT_TRUE (folder.settingsFile().isSymbolicLink());
    EXPECT_EQ (folder.valueOnDisk ("displayScale"), "1.25");
    EXPECT_EQ (folder.valueOnDisk ("showTooltips"), "0");
    EXPECT_TRUE (kept.loadFileAsString().contains ("displayScale"));
}

//==============================================================================
namespace
{
struct FailedWrites : ThemeChangingFixture
{
    juce::File userFolder() const { return brennix::ui::SettingsStore::getUserPresetFolder(); }
};
} // namespace

TEST_F (FailedWrites, EveryWriterLeavesItsFileAsItWasWhenTheDiskRefusesPartWayAndTellsTheCaller)
{
    auto& e = open();

    // Files as a user has them: a saved preset being edited, settings with favourites, a
    // theme file to import.
    const auto preset = userFolder().getChildFile ("My Sound.xml");
    ASSERT_TRUE (e.writeUserPreset (brennix::ui::ensureUserPresetFolder(), "My Sound").wasOk());
    ASSERT_TRUE (e.getSettings().setValues ({ { "fav_a.xml", true }, { "fav_b.xml", true } }));
    const auto theme = folder.root.getChildFile ("red.json");
    ASSERT_TRUE (theme.replaceWithText ("{ \"accent\": { \"primary\": \"#ff0000\" } }"));
    const auto settingsFile = folder.settingsFile();

    const auto settingsUnsaved = [&e]
    {
        return e.getSettings().hasUnsavedChanges()
               && e.getSettingsPanel().getSubtitle().getText() == brennix::ui::widgets::SettingsPanel::unsavedText;
    };

    struct Case
    {
        const char* writer;
        juce::File file;
        std::function<bool()> writeAndTellFailure; // true when the caller sees the failure
    };
    const Case cases[] = {
        { "Save preset", preset,
          [&]
          {
              brennix::ui::writeParameterReal (processor->getParameterTree(), "drive", 4.0f);
              const auto saved = e.writeUserPreset (userFolder(), "My Sound");
              e.refreshPresetDisplay();
              return saved.failed() && processor->presetDirty.load() && e.getHeader().getPresetName() == "My Sound *";
          } },
        { "tooltips change", settingsFile, [&] { return e.setShowTooltips (false), settingsUnsaved(); } },
        { "scale change", settingsFile, [&] { return e.setDisplayScale (1.25f), settingsUnsaved(); } },
        { "theme import", settingsFile, [&] { return e.importThemeFile (theme), settingsUnsaved(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.writer);
        const auto before = bytesOf (c.file);
        EXPECT_GT (before.size(), nearlyFull);
        const auto names = namesIn (c.file.getParentDirectory());

        bool told = false;
        {
            const FileSizeLimit limit (nearlyFull);
            told = c.writeAndTellFailure();
        }

        EXPECT_EQ (bytesOf (c.file), before) << "the file is byte for byte as it was";
        EXPECT_EQ (namesIn (c.file.getParentDirectory()), names) << "no half-written copy is left beside it";
        EXPECT_TRUE (told) << "the caller sees the failure";
    }

    // Once the disk takes writes again, the next change saves what was held.
    e.setShowTooltips (true);
    EXPECT_FALSE (e.getSettings().hasUnsavedChanges());
    EXPECT_EQ (e.getSettingsPanel().getSubtitle().getText(), brennix::ui::widgets::SettingsPanel::subtitleText);
    EXPECT_EQ (folder.valueOnDisk ("displayScale"), "1.25");
    EXPECT_EQ (folder.valueOnDisk ("themeName"), "custom");
    EXPECT_EQ (folder.valueOnDisk ("fav_a.xml"), "1");
}
