/*
 * Checks that each way the editor replaces a file either writes the new bytes whole or leaves the
 * old file alone and reports the failure. ReplaceFile gives each test a fresh folder holding one
 * known file. FailedWrites opens a full editor over a fresh settings folder. Each test walks a
 * table of cases: it records the file's bytes and the folder's names, makes the write while a
 * FileSizeLimit object lives, drops the limit, then compares. The limit sits in its own block, so
 * the checks and any later save run with writes allowed again.
 */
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
#include <system_error>

// Every file the editor replaces (a user preset, the settings, theme imports through the
// settings) is replaced whole or not at all: a write the disk refuses part-way leaves the
// old file byte for byte, and the caller learns of it.
namespace
{
using namespace brennix::test;
using brennix::ui::replaceFileContents;
using brennix::ui::replaceTextFile;

// Each FailedWrites case asserts that its file is already larger than this, so a write under the
// limit is cut short instead of fitting.
constexpr rlim_t nearlyFull = 64; // bytes: less than any file the editor writes

// A file's bytes (all text here), as a string that a failed comparison prints.
std::string bytesOf (const juce::File& f)
{
    // Read as raw bytes, so line endings stay as written and a difference of a single byte fails
    // the comparison.
    juce::MemoryBlock bytes;
    f.loadFileAsData (bytes);
    return bytes.toString().toStdString();
}

juce::StringArray namesIn (const juce::File& folder)
{
    // Lists both files and folders without recursing, so a stray copy of either kind shows up.
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    // Sorted case-sensitively, so two listings compare equal whatever order the file system
    // returns.
    names.sort (false);
    return names;
}

// Each test gets a fresh settings folder holding files/target.txt with a known text; SetUp asserts
// both steps, so no case runs against a missing file.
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

// Three causes of failure share one check: the write is refused, a reason is given, target.txt is
// unchanged and the folder lists the same names.
TEST_F (ReplaceFile, AWriteThatFailsLeavesTheOldFileAndNothingElseAndSaysWhy)
{
    const auto inside = dir.getChildFile ("a-folder");
    ASSERT_TRUE (inside.createDirectory());
    ASSERT_TRUE (inside.getChildFile ("kept").replaceWithText ("x"));
    // A plain file whose name is then used as a folder, so a path inside it cannot be created.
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

    // 9 bytes a line times 1000 lines makes 9000 bytes, well past the 1000-byte limit of the first
    // case, so that write is cut part-way.
    const juce::String text = juce::String::repeatedString ("new line\n", 1000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.failure);
        // Taken afresh each round, so a case that wrongly wrote would also show in the next one's
        // expectations.
        const auto before = bytesOf (target);
        const auto names = namesIn (dir);

        // Starts as ok, so only replaceTextFile can make it fail.
        juce::Result result = juce::Result::ok();
        {
            // Held by pointer so that only the first case runs limited; the enclosing block ends
            // the limit before the checks read any file.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.limit != 0)
                limit = std::make_unique<FileSizeLimit> (c.limit);
            result = replaceTextFile (c.file, text);
        }

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
        EXPECT_EQ (bytesOf (target), before) << "the old file is as it was";
        EXPECT_EQ (namesIn (dir), names) << "no half-written copy is left beside it";
        // The folder that held the name keeps its contents: a refused replacement must not clear
        // it.
        EXPECT_TRUE (inside.getChildFile ("kept").existsAsFile());
    }
}

// After each write the text reaches the file the path resolves to, every link stays a link instead
// of becoming a plain file, and target.txt keeps mode 0640.
TEST_F (ReplaceFile, TheNewBytesReplaceTheFileWholeKeepingItsPermissionsAndTheLinksToIt)
{
    // A mode other than the usual default, so a write that recreated the file with default
    // permissions would show.
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);
    const auto relativeLink = dir.getChildFile ("relative-link");
    const auto linkToLink = folder.root.getChildFile ("link-to-link");
    const auto dangling = dir.getChildFile ("dangling-link");
    // A relative target, resolved against the link's own folder, not the working directory.
    ASSERT_EQ (::symlink ("target.txt", relativeLink.getFullPathName().toRawUTF8()), 0);
    // A chain of two links from another folder; it must still resolve to target.txt.
    ASSERT_EQ (::symlink (relativeLink.getFullPathName().toRawUTF8(), linkToLink.getFullPathName().toRawUTF8()), 0);
    // Points at a name that does not exist; the write must create not-yet.txt and keep the link.
    ASSERT_EQ (::symlink ("not-yet.txt", dangling.getFullPathName().toRawUTF8()), 0);
    // A name of 250 bytes, near the system's limit of 255, in characters of three bytes.
    const auto longName = "x" + juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 83);
    // One byte for "x" plus 83 characters of three bytes: 1 + 83 × 3 = 250.
    ASSERT_EQ (longName.getNumBytesAsUTF8(), 250u);
    const auto longTarget = dir.getChildFile (longName);
    const auto linkToLong = folder.root.getChildFile ("link-to-long");
    // An absolute link to a file not there yet; the first write to the long name creates it.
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
        // Numbered per case, so each write brings new text and a write that did nothing would fail
        // the comparison.
        const auto text = "first line\nsecond line " + juce::String (++n) + "\n";
        ASSERT_TRUE (replaceTextFile (c.written, text).wasOk());

        EXPECT_EQ (bytesOf (c.holder), text.replace ("\n", "\r\n").toStdString()) << "the text in the framework's form";
        for (const auto& link : { relativeLink, linkToLink, dangling, linkToLong })
            EXPECT_TRUE (link.isSymbolicLink()) << link.getFileName() << " stays a link";

        struct stat info {};
        // stat follows links; the mode is checked on target.txt in every round, including rounds
        // that wrote other files.
        ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 0777, 0640u);
    }
    // After all rounds the folder holds only the links, the file the dangling link created, the
    // target and the long name, with no copy left behind.
    juce::StringArray names { "dangling-link", "not-yet.txt", "relative-link", "target.txt" };
    names.add (longName);
    names.sort (false);
    EXPECT_EQ (namesIn (dir), names);
}

// Settings saved through a link to a file elsewhere land in that file, and the link stays in
// place.
TEST_F (ReplaceFile, ASettingsFileThatIsALinkIsWrittenThroughAndStaysALink)
{
    const auto kept = dir.getChildFile ("kept.settings");
    ASSERT_TRUE (kept.replaceWithText ("<PROPERTIES><VALUE name=\"showTooltips\" val=\"0\"/></PROPERTIES>"));
    ASSERT_TRUE (folder.settingsFile().getParentDirectory().createDirectory());
    ASSERT_EQ (::symlink (kept.getFullPathName().toRawUTF8(), folder.settingsFile().getFullPathName().toRawUTF8()), 0);

    brennix::ui::SettingsStore store (folder.settingsFile());
    // Reads false through the link, so the store loaded the linked file and not an empty one.
    EXPECT_FALSE (store.getBool ("showTooltips", true));
    // Adding a key rewrites the whole file; the key already there must survive beside the new one.
    ASSERT_TRUE (store.setDouble ("displayScale", 1.25));

    EXPECT_TRUE (folder.settingsFile().isSymbolicLink());
    EXPECT_EQ (folder.valueOnDisk ("displayScale"), "1.25");
    EXPECT_EQ (folder.valueOnDisk ("showTooltips"), "0");
    // The new key is in the linked file itself, not only in what the link's path reads.
    EXPECT_TRUE (kept.loadFileAsString().contains ("displayScale"));
}

//==============================================================================
namespace
{
struct FailedWrites : ThemeChangingFixture
{
    // The folder Save preset writes to; the first case's preset lives here.
    juce::File userFolder() const { return brennix::ui::SettingsStore::getUserPresetFolder(); }
};
} // namespace

TEST_F (FailedWrites, EveryWriterLeavesItsFileAsItWasWhenTheDiskRefusesPartWayAndTellsTheCaller)
{
    auto& e = open();

    // Files as a user has them: a saved preset being edited, settings with favourites, a
    // theme file to import.
    const auto preset = userFolder().getChildFile ("My Sound.xml");
    // Saved before any limit, so the preset exists on disk and is larger than the limit.
    ASSERT_TRUE (e.writeUserPreset (brennix::ui::ensureUserPresetFolder(), "My Sound").wasOk());
    ASSERT_TRUE (e.getSettings().setValues ({ { "fav_a.xml", true }, { "fav_b.xml", true } }));
    const auto theme = folder.root.getChildFile ("red.json");
    ASSERT_TRUE (theme.replaceWithText ("{ \"accent\": { \"primary\": \"#ff0000\" } }"));
    const auto settingsFile = folder.settingsFile();

    // True only if the store still holds unsaved changes and the settings panel's subtitle begins
    // with the unsaved text, so both the store and the view must report the failure.
    const auto settingsUnsaved = [&e]
    {
        return e.getSettings().hasUnsavedChanges()
               && e.getSettingsPanel().getSubtitle().getText().startsWith (brennix::ui::widgets::SettingsPanel::unsavedText);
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
              // Changes a parameter, so there is something new to save and the preset becomes
              // dirty.
              brennix::ui::writeParameterReal (processor->getParameterTree(), "drive", 4.0f);
              const auto saved = e.writeUserPreset (userFolder(), "My Sound");
              e.refreshPresetDisplay();
              // The failure counts as told only if the save reports it, the processor keeps the
              // preset dirty, and the header keeps the star after the name.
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
        // The file must exceed the limit, or a write could finish within it and the case would
        // test nothing.
        EXPECT_GT (before.size(), nearlyFull);
        const auto names = namesIn (c.file.getParentDirectory());

        bool told = false;
        {
            const FileSizeLimit limit (nearlyFull);
            // Runs under the limit; its result is checked only after the limit ends.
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
    // The theme import left "custom" held as the theme name, and it reaches the disk with this
    // save.
    EXPECT_EQ (folder.valueOnDisk ("themeName"), "custom");
    EXPECT_EQ (folder.valueOnDisk ("fav_a.xml"), "1");
}

//==============================================================================
namespace
{
using brennix::ui::Editor;
using brennix::ui::SettingsStore;
using brennix::ui::SharedSettingsStore;
using brennix::ui::views::BrowseView;
using brennix::ui::widgets::SettingsPanel;

// The browser's favourite star.
juce::Button& starOf (Editor& e)
{
    // Finds the star by component IDs, body then detail then favourite, under the browse view.
    return dynamic_cast<juce::Button&> (*e.getBrowseView().findChildWithID ("body")->findChildWithID ("detail")->findChildWithID ("favourite"));
}
} // namespace

// A settings change the disk refused is held and saved at the next chance once space
// returns, with no further change: when a page that shows the failure opens, when the
// editor closes (the shared store may outlive it), when the store itself closes.
TEST_F (FailedWrites, AChangeMadeOnAFullDiskIsSavedAtTheNextChanceOnceSpaceReturns)
{
    // With the shared store held here, closing the editor does not end the store, so the editor
    // itself must save what it held.
    const SharedSettingsStore keeper; // another editor of the process keeps the store open
    // Set only by the first case, whose next chance is this store's own destruction.
    std::unique_ptr<SettingsStore> ownStore;
    // Filled in during the star case's change, because the key depends on the entry the browser
    // shows.
    juce::String starKey;

    struct Case
    {
        const char* nextChance;
        juce::String key, value;
        std::function<void()> change;     // made while the disk refuses every write
        std::function<void()> takeChance; // once space is back
    };
    const Case cases[] = {
        { "a store of its own closes", "showTooltips", "0",
          [&] { ownStore = std::make_unique<SettingsStore> (folder.settingsFile()), ownStore->setBool ("showTooltips", false); },
          [&] { ownStore.reset(); } },
        { "the editor closes", "displayScale", "1.25", [&] { editor->setDisplayScale (1.25f); }, [&] { editor.reset(); } },
        { "the settings page opens", "displayScale", "1.5", [&] { editor->setDisplayScale (1.5f); },
          [&] { editor->setActivePanel (Editor::Panel::Settings); } },
        { "the browser opens again after a star click", "", "1",
          [&]
          {
              editor->setActivePanel (Editor::Panel::Browser);
              starKey = BrowseView::favouriteKey (editor->getBrowseView().getDetailEntry()->xml);
              starOf (*editor).triggerClick();
              // Lets the click's queued work run while the limit still holds.
              pumpMessages (10);
              // Leaves the browser so that opening it again is the next chance to save.
              editor->setActivePanel (Editor::Panel::Canvas);
          },
          [&] { editor->setActivePanel (Editor::Panel::Browser); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.nextChance);
        // A fresh editor every round, since the editor-closes case destroys the previous one.
        open();
        {
            const FileSizeLimit limit (nearlyFull);
            c.change();
        }
        // An empty key in the table means the star's key found during the change.
        const auto key = c.key.isNotEmpty() ? c.key : starKey;
        // Stops if the disk already holds the value, which would let the rest pass without any
        // save.
        ASSERT_NE (folder.valueOnDisk (key), c.value) << "the disk took nothing while full";

        c.takeChance();
        // A new store reads the file, so the value must be on disk and not only in the shared
        // store's memory.
        EXPECT_EQ (SettingsStore (folder.settingsFile()).getString (key), c.value) << "a new store reads the change";
        EXPECT_FALSE (keeper->hasUnsavedChanges());
        // Null after the editor-closes case, which leaves no view to check.
        if (editor != nullptr)
        {
            EXPECT_EQ (editor->getSettingsPanel().getSubtitle().getText(), SettingsPanel::subtitleText);
            EXPECT_EQ (editor->getBrowseView().getFavouriteSaveProblem(), "");
        }
    }
}

// Where the user makes a change that cannot be saved, the place says so with the system's
// reason, and the message goes once a later save succeeds.
TEST_F (FailedWrites, TheSettingsPageAndTheStarSayWhyAChangeIsNotSavedUntilASaveSucceeds)
{
    // The system's message for EFBIG, which each place is expected to show.
    const auto reason = juce::String (std::generic_category().message (EFBIG)); // the size limit's refusal

    struct Case
    {
        const char* place;
        Editor::Panel page;
        std::function<void (Editor&)> change;
        std::function<juce::String (Editor&)> message; // what the place says now
        juce::String unsaved;                          // what it says while the change is not saved
        juce::String saved;
        std::function<void (Editor&)> laterSave;
    };
    const auto subtitle = [] (Editor& e) { return e.getSettingsPanel().getSubtitle().getText(); };
    const auto starMessage = [] (Editor& e) { return e.getBrowseView().getFavouriteSaveProblem(); };
    // Leaving for the canvas and coming back makes the page open again, the next chance to save.
    const auto reopen = [] (Editor::Panel page)
    {
        return [page] (Editor& e)
        {
            e.setActivePanel (Editor::Panel::Canvas);
            e.setActivePanel (page);
        };
    };
    // Each place is paired with one of two later saves: another change, or opening the place
    // again.
    const Case cases[] = {
        { "settings page, a scale tab; then another change", Editor::Panel::Settings,
          [] (Editor& e) { e.getSettingsPanel().getScaleTab (2).triggerClick(); }, subtitle,
          SettingsPanel::unsavedMessage (reason), SettingsPanel::subtitleText, [] (Editor& e) { e.setShowTooltips (false); } },
        { "settings page, a scale tab; then the page opens again", Editor::Panel::Settings,
          [] (Editor& e) { e.getSettingsPanel().getScaleTab (3).triggerClick(); }, subtitle,
          SettingsPanel::unsavedMessage (reason), SettingsPanel::subtitleText, reopen (Editor::Panel::Settings) },
        { "the browser's star; then the browser opens again", Editor::Panel::Browser,
          [] (Editor& e) { starOf (e).triggerClick(); }, starMessage, reason, "", reopen (Editor::Panel::Browser) },
        { "the browser's star; then another star click", Editor::Panel::Browser,
          [] (Editor& e) { starOf (e).triggerClick(); }, starMessage, reason, "", [] (Editor& e) { starOf (e).triggerClick(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.place);
        auto& e = open();
        // The page is active before the limit, so the change is made where its message shows.
        e.setActivePanel (c.page);
        // Read before the click: the star must flip even though its save fails.
        const auto starBefore = e.getBrowseView().isFavouriteShown();
        {
            const FileSizeLimit limit (nearlyFull);
            c.change (e);
            // Lets queued work from the click run while writes are still refused.
            pumpMessages (10);
        }
        // The settings subtitle wraps the reason in unsavedMessage; the star's message is the bare
        // reason.
        EXPECT_EQ (c.message (e), c.unsaved);
        if (c.page == Editor::Panel::Browser)
        {
            EXPECT_NE (e.getBrowseView().isFavouriteShown(), starBefore) << "the star shows the flag held for saving";
        }

        c.laterSave (e);
        pumpMessages (10);
        // Once saved, the subtitle returns to its plain text and the star reports no problem.
        EXPECT_EQ (c.message (e), c.saved);
        EXPECT_FALSE (e.getSettings().hasUnsavedChanges());
    }
}

// A change refused for its size leaves alone what an earlier failed save holds for the
// same key: that change is still saved once space returns.
TEST_F (ReplaceFile, AChangeRefusedForItsSizeKeepsTheChangeHeldBeforeIt)
{
    // Under the limit, the first change is held; a later change too large for the cap must be
    // refused whole without displacing the held one.
    SettingsStore store (folder.settingsFile());
    ASSERT_TRUE (store.setString ("themeName", "dark"));
    {
        const FileSizeLimit limit (nearlyFull);
        // Refused by the disk but held: getString returns "held" afterwards.
        EXPECT_FALSE (store.setString ("themeName", "held"));
        const auto refused = store.setValues ({ { "themeName", "refused" },
                                                { "themeJson", juce::String::repeatedString ("x", (int) brennix::ui::maxSettingsFileBytes) } });
        EXPECT_TRUE (refused.getErrorMessage().contains ("limit")) << refused.getErrorMessage();
        EXPECT_EQ (store.getString ("themeName"), "held");
        EXPECT_FALSE (store.containsKey ("themeJson"));
        EXPECT_TRUE (store.hasUnsavedChanges());
    }
    // The limit has ended, so saving the held change succeeds.
    EXPECT_TRUE (store.savePending());
    EXPECT_EQ (folder.valueOnDisk ("themeName"), "held");
    EXPECT_FALSE (folder.hasKeyOnDisk ("themeJson"));
}
