/*
 * Tests SettingsStore, a key/value store kept in one XML properties file. It covers where the file
 * lives, round trips and defaults, and sharing the file between stores in one object, one process
 * or two processes. It also covers files that are damaged, oversized or not regular files, the
 * size cap on writes, the cost of key lookups, and where the lock file goes. The tests show that
 * each change rereads the file and merges it with the held values, so keys written by other stores
 * survive. A file that cannot be read is moved to a .damaged name before the held values are
 * written. Every test works in the fixture's fresh settings folder and reads the result back
 * through valueOnDisk, hasKeyOnDisk and keyCountOnDisk.
 */
#include "EditorTestAids.h"

#include "editor/SettingsStore.h"

#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace brennix::test;
using brennix::ui::SettingsStore;
using brennix::ui::SharedSettingsStore;

struct SettingsStoreTest : ::testing::Test
{
    FreshSettingsFolder folder;

    // The name a file the store cannot read is moved to first; later ones take numbered names.
    juce::File aside() const { return folder.settingsFile().getSiblingFile ("Brennix.settings.damaged"); }

    static bool makeFifo (const juce::File& f)
    {
        f.getParentDirectory().createDirectory();
        f.deleteFile();
        // Mode 0600 gives the owner read and write only; mkfifo returns 0 on success.
        return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0;
    }

    static bool isFifo (const juce::File& f)
    {
        struct stat info {};
        return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
    }

    // Runs work on its own thread; when it has not finished after a generous wait (it
    // blocks in opening a FIFO), the FIFOs are opened and closed by a writer to set it
    // free, and the test fails.
    static void expectNoHang (std::function<void()> work, std::initializer_list<juce::File> fifos)
    {
        // The work runs on its own thread, so an open blocked on a FIFO stalls only that thread.
        auto done = std::async (std::launch::async, std::move (work));
        if (done.wait_for (std::chrono::seconds (20)) == std::future_status::ready)
            return done.get();

        ADD_FAILURE() << "blocked";
        // A reader blocked opening a FIFO is released once a writer opens it. So every FIFO is
        // opened and closed without blocking every 50 ms until the work ends. This matters because
        // the future from std::async waits for its thread when destroyed.
        while (done.wait_for (std::chrono::milliseconds (50)) != std::future_status::ready)
            for (const auto& f : fifos)
                if (const int fd = ::open (f.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                    ::close (fd);
    }
};

TEST_F (SettingsStoreTest, TheFolderFollowsAnAbsoluteXdgConfigHomeElseTheHomeConfigFolder)
{
    // HOME and XDG_CONFIG_HOME are saved to build the expected paths and to restore the fixture's
    // setting afterwards.
    const auto* savedHome = std::getenv ("HOME");
    const juce::String home = savedHome != nullptr ? savedHome : "";
    const auto saved = juce::String (std::getenv ("XDG_CONFIG_HOME"));

    struct Case
    {
        const char* xdg; // null: unset
        const char* expected;
    };
    // An absolute value is used after trimming spaces. An empty or relative value falls back to
    // the .config folder under HOME, as does an unset one.
    const Case cases[] = {
        { "/tmp/xdg-a", "/tmp/xdg-a/Brennix" },
        { "  /tmp/xdg-b  ", "/tmp/xdg-b/Brennix" },
        { "", "~/.config/Brennix" },
        { "relative/config", "~/.config/Brennix" },
        { nullptr, "~/.config/Brennix" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xdg != nullptr ? c.xdg : "(unset)");
        if (c.xdg != nullptr)
            setenv ("XDG_CONFIG_HOME", c.xdg, 1);
        else
            unsetenv ("XDG_CONFIG_HOME");

        // The "~" in each expectation stands for the saved HOME.
        const auto expected = juce::String (c.expected).replace ("~", home);
        EXPECT_EQ (SettingsStore::getSettingsFolder().getFullPathName(), expected);
        EXPECT_EQ (SettingsStore::getDefaultSettingsFile().getFullPathName(), expected + "/Brennix.settings");
        EXPECT_EQ (SettingsStore::getUserPresetFolder().getFullPathName(), expected + "/User");
        EXPECT_EQ (SettingsStore::getThemesFolder().getFullPathName(), expected + "/Themes");
    }

    // Restores the fixture's value; the check that follows proves the default file points back
    // into the fixture's folder.
    setenv ("XDG_CONFIG_HOME", saved.toRawUTF8(), 1);
    EXPECT_EQ (SettingsStore::getDefaultSettingsFile(), folder.settingsFile());
}

TEST_F (SettingsStoreTest, ValuesRoundTripAndMissingOrDamagedValuesGiveTheDefault)
{
    SettingsStore store (folder.settingsFile());
    EXPECT_FALSE (folder.settingsFile().exists()) << "nothing is written before the first change";

    EXPECT_TRUE (store.setBool ("showTooltips", false));
    EXPECT_TRUE (store.setDouble ("displayScale", 1.25));
    EXPECT_TRUE (store.setString ("themeName", juce::String::fromUTF8 ("n\xc3\xb6rd")));
    EXPECT_TRUE (store.setString ("bad", "1.2.x"));

    // A second store built on the same file proves the values reached the disk.
    SettingsStore again (folder.settingsFile());
    EXPECT_FALSE (again.getBool ("showTooltips", true));
    EXPECT_EQ (again.getDouble ("displayScale", 1.0), 1.25);
    EXPECT_EQ (again.getString ("themeName"), juce::String::fromUTF8 ("n\xc3\xb6rd"));
    EXPECT_TRUE (again.getBool ("missing", true));
    EXPECT_EQ (again.getDouble ("missing", 0.5), 0.5);
    // A stored value that does not parse as a number yields the given default.
    EXPECT_EQ (again.getDouble ("themeName", 0.5), 0.5) << "a value that is no number";
    EXPECT_EQ (again.getString ("missing", "dark"), "dark");

    EXPECT_TRUE (again.removeKey ("bad"));
    // The first store sees the key gone, so containsKey reads the file rather than only its own
    // copy.
    EXPECT_FALSE (store.containsKey ("bad")) << "the first store sees the other's removal";
}

TEST_F (SettingsStoreTest, TwoStoresOnOneFileKeepEachOthersKeys)
{
    // The editor's scale and the browser's favourites, each written through its own
    // object, as two plug-in instances in two processes would.
    SettingsStore editorSide (folder.settingsFile());
    SettingsStore browserSide (folder.settingsFile());

    editorSide.setDouble ("displayScale", 1.25);
    browserSide.setBool ("fav_reese_classic.xml", true);
    editorSide.setDouble ("displayScale", 1.5);
    browserSide.setBool ("fav_tine_ep.xml", false);

    // On disk, doubles are kept as text such as "1.5" and booleans as "1" or "0".
    EXPECT_EQ (folder.valueOnDisk ("displayScale"), "1.5");
    EXPECT_EQ (folder.valueOnDisk ("fav_reese_classic.xml"), "1");
    EXPECT_EQ (folder.valueOnDisk ("fav_tine_ep.xml"), "0");
    // A read through one store returns a key written through the other.
    EXPECT_TRUE (editorSide.getBool ("fav_reese_classic.xml", false)) << "a read sees the other's write";
}

TEST_F (SettingsStoreTest, ThePlugInsOfOneProcessShareOneStore)
{
    SharedSettingsStore first;
    SharedSettingsStore second;
    // Two handles in one process reach the same store object, opened on the default file.
    EXPECT_EQ (&*first, &*second);
    EXPECT_EQ (first->getFile(), folder.settingsFile());
}

TEST_F (SettingsStoreTest, AFileThatDoesNotParseIsReplacedWithTheHeldValues)
{
    SettingsStore store (folder.settingsFile());
    store.setBool ("showTooltips", false);
    // Truncated XML that cannot be parsed.
    folder.settingsFile().replaceWithText ("<PROPERTIES><VALUE name=\"x\" val=");
    // The change still succeeds; the store writes its held showTooltips together with the new
    // value.
    EXPECT_TRUE (store.setDouble ("displayScale", 0.75));
    EXPECT_EQ (folder.valueOnDisk ("showTooltips"), "0");
    EXPECT_EQ (folder.valueOnDisk ("displayScale"), "0.75");
}

TEST_F (SettingsStoreTest, AChangeThatCannotBeSavedIsKeptAndSavedWithTheNextChange)
{
    // A file where the settings folder should be: nothing can be written there.
    const auto blocker = folder.settingsFile().getParentDirectory();
    // A file occupies the folder's path, so the folder cannot be created and any save fails.
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    SettingsStore store (folder.settingsFile());
    // The save fails, yet the value stays held and readable.
    EXPECT_FALSE (store.setDouble ("displayScale", 1.25));
    EXPECT_EQ (store.getDouble ("displayScale", 1.0), 1.25) << "still held";

    ASSERT_TRUE (blocker.deleteFile());
    // The next change that can be saved writes the earlier held value as well.
    EXPECT_TRUE (store.setBool ("fav_a.xml", true));
    EXPECT_EQ (folder.valueOnDisk ("displayScale"), "1.25");
    EXPECT_EQ (folder.valueOnDisk ("fav_a.xml"), "1");
}

// The store never writes a file its own reader refuses: a change that would pass the read
// cap is refused like a failed save, and nothing stored before is lost. The file may be
// exactly as large as the cap.
TEST_F (SettingsStoreTest, AChangeThatWouldMakeTheFileTooLargeToReadBackIsRefusedAndNothingStoredIsLost)
{
    SettingsStore store (folder.settingsFile());
    ASSERT_TRUE (store.setValues ({ { "showTooltips", false }, { "themeName", "custom" }, { "themeJson", "{}" } }));
    ASSERT_TRUE (store.setString ("padding", ""));
    // room is measured after "padding" already exists with an empty value. For example, with a cap
    // of 1000 and a file of 900, room is 100: a value of 100 fits exactly and 101 is refused.
    const auto room = brennix::ui::maxSettingsFileBytes - folder.settingsFile().getSize(); // bytes the padding may take
    const auto padding = [] (juce::int64 bytes) { return juce::String::repeatedString ("x", (int) bytes); };

    struct Case
    {
        const char* change;
        std::function<juce::Result()> make;
        bool fits;
    };
    const Case cases[] = {
        { "a value one byte too long", [&] { return store.setString ("padding", padding (room + 1)); }, false },
        { "two keys, one too long", [&] { return store.setValues ({ { "themeName", "velvetReactor" }, { "padding", padding (room + 1) } }); }, false },
        { "a new key too long", [&] { return store.setBool ("fav_" + padding (room), true); }, false },
        { "a value that fills the cap exactly", [&] { return store.setString ("padding", padding (room)); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        const auto result = c.make();
        EXPECT_EQ (result.wasOk(), c.fits);
        // Unlike a failed save, a refused change is not kept for the next write.
        EXPECT_FALSE (store.hasUnsavedChanges()) << "a refused change is not held for later";
        EXPECT_LE (folder.settingsFile().getSize(), brennix::ui::maxSettingsFileBytes);

        // A fresh reader parses the file. No .damaged file appearing shows the read was accepted.
        SettingsStore reader (folder.settingsFile());
        EXPECT_FALSE (aside().exists()) << "the file reads back";
        EXPECT_FALSE (reader.getBool ("showTooltips", true));
        EXPECT_EQ (reader.getString ("themeName"), "custom");
        EXPECT_EQ (reader.getString ("themeJson"), "{}");
        // Padding holds room characters only after the fitting case; the refused cases before it
        // leave it empty.
        EXPECT_EQ (reader.getString ("padding").length(), c.fits ? (int) room : 0);
        EXPECT_EQ (store.getString ("padding").length(), c.fits ? (int) room : 0) << "the store holds what the file holds";
        if (! c.fits)
        {
            EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
        }
    }
}

TEST_F (SettingsStoreTest, AFileThatIsNoRegularSettingsFileIsKeptAsideWithoutBlockingAndDefaultsApply)
{
    const auto fifo = folder.root.getChildFile ("fifo");
    ASSERT_TRUE (makeFifo (fifo));
    const auto dtd = folder.root.getChildFile ("other.dtd");
    dtd.replaceWithText ("<!ENTITY theme \"leaked\">");

    struct Case
    {
        const char* name;
        std::function<void()> make; // puts the hostile thing at the settings file's place
    };
    const auto withDoctype = [&] (const juce::File& target)
    {
        // The settings file names an external DTD and uses its entity for themeName. The test
        // expects the default theme, the file moved aside, and no themeName kept.
        return "<?xml version=\"1.0\"?>\n<!DOCTYPE PROPERTIES SYSTEM \"" + target.getFullPathName()
               + "\">\n<PROPERTIES>\n  <VALUE name=\"themeName\" val=\"&theme;\"/>\n</PROPERTIES>\n";
    };
    const Case cases[] = {
        { "a FIFO", [&] { ASSERT_TRUE (makeFifo (folder.settingsFile())); } },
        { "a DOCTYPE naming a FIFO", [&] { folder.settingsFile().replaceWithText (withDoctype (fifo)); } },
        { "a DOCTYPE naming another file", [&] { folder.settingsFile().replaceWithText (withDoctype (dtd)); } },
        { "a folder", [&] { folder.settingsFile().createDirectory(); } },
        { "text over the size cap",
          [&] { folder.settingsFile().replaceWithText (juce::String::repeatedString (" ", (int) brennix::ui::maxSettingsFileBytes + 1)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The folder is recreated for every case, so a .damaged file from the previous case cannot
        // pass the check.
        folder.settingsFile().getParentDirectory().deleteRecursively();
        folder.settingsFile().getParentDirectory().createDirectory();
        c.make();

        // Opening (the editor's constructor reads the file) and the first change.
        expectNoHang ([&] {
            SettingsStore store (folder.settingsFile());
            EXPECT_EQ (store.getString ("themeName", "dark"), "dark");
            EXPECT_TRUE (store.setBool ("showTooltips", false));
        }, { fifo, folder.settingsFile() });

        // The new file holds only the key just written; nothing from the moved-aside file is kept.
        EXPECT_TRUE (aside().exists()) << "kept aside";
        EXPECT_EQ (folder.valueOnDisk ("showTooltips"), "0");
        EXPECT_FALSE (folder.hasKeyOnDisk ("themeName"));
    }
}

TEST_F (SettingsStoreTest, AFifoSwappedInWhileRunningDoesNotBlockTheNextChangeAndNothingHeldIsLost)
{
    SettingsStore store (folder.settingsFile());
    ASSERT_TRUE (store.setDouble ("displayScale", 1.25));
    // A FIFO replaces the file under a store that has already loaded and written it.
    ASSERT_TRUE (makeFifo (folder.settingsFile()));

    expectNoHang ([&] { EXPECT_TRUE (store.setBool ("fav_a.xml", true)); }, { folder.settingsFile() });

    // The FIFO itself is moved to the .damaged name, and the held and new keys go into a new
    // regular file.
    EXPECT_TRUE (isFifo (aside()));
    EXPECT_EQ (folder.valueOnDisk ("displayScale"), "1.25");
    EXPECT_EQ (folder.valueOnDisk ("fav_a.xml"), "1");
}

TEST_F (SettingsStoreTest, ADamagedFileIsKeptAsideUnderAFreshNameEachTime)
{
    SettingsStore store (folder.settingsFile());
    // Two different damaged files in a row: the first takes the .damaged name, the second a
    // numbered sibling, so neither is overwritten.
    for (const auto* damaged : { "<PROPERTIES>", "<NOTPROPERTIES/>" })
    {
        folder.settingsFile().replaceWithText (damaged);
        EXPECT_TRUE (store.setBool ("showTooltips", true));
    }

    EXPECT_EQ (aside().loadFileAsString(), "<PROPERTIES>");
    EXPECT_EQ (folder.settingsFile().getSiblingFile ("Brennix.settings2.damaged").loadFileAsString(), "<NOTPROPERTIES/>");
}

// Loading, reading every key and one change compare each key with a few stored keys, at
// a hundred favourites as at twenty thousand: the work grows with the file, not with its
// square (a search through the list would compare each key with half of them).
TEST_F (SettingsStoreTest, LoadingReadingAndSavingManyFavouritesComparesKeysInProportionToTheirNumber)
{
    for (const int favourites : { 100, 20000 })
    {
        SCOPED_TRACE (favourites);
        juce::MemoryOutputStream text;
        // Builds a file holding the given number of favourite keys, all set to "1".
        text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
        for (int i = 0; i < favourites; ++i)
            text << "  <VALUE name=\"fav_preset_number_" << i << ".xml\" val=\"1\"/>\n";
        text << "</PROPERTIES>\n";
        folder.settingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (folder.settingsFile().replaceWithText (text.toString()));

        SettingsStore store (folder.settingsFile());
        for (int i = 0; i < favourites; ++i)
            ASSERT_TRUE (store.getBool ("fav_preset_number_" + juce::String (i) + ".xml", false));
        ASSERT_TRUE (store.setBool ("fav_new.xml", true));

        // Allows three comparisons per key plus 10: 310 at a hundred favourites and 60010 at
        // twenty thousand. A list search would need about a hundred million at twenty thousand.
        EXPECT_LE (store.keyComparisons(), (size_t) (3 * favourites + 10));
        // Every favourite read plus the one new key.
        EXPECT_EQ (folder.keyCountOnDisk(), favourites + 1);
    }
}

TEST_F (SettingsStoreTest, TheLockLivesBesideTheSettingsFileAndIsGoneAfterEachReadAndWrite)
{
    // The framework's lock file in the shared temporary folder, where another user could
    // take it first.
    const auto sharedLock = juce::File ("/var/tmp").getChildFile (
        "Brennix-settings-"
        + juce::String::toHexString (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().hashCode64()));
    // Removed first, so the later check can only see a lock made during this test.
    sharedLock.deleteFile();

    SettingsStore store (folder.settingsFile());
    EXPECT_EQ (store.getLockFile().getParentDirectory(), folder.settingsFile().getParentDirectory());

    // A lock file left by a process that died holding it holds nothing.
    store.getLockFile().getParentDirectory().createDirectory();
    // An empty lock file stands where an earlier run left one; the change must still succeed.
    store.getLockFile().replaceWithText ("");

    EXPECT_TRUE (store.setBool ("showTooltips", false));
    // After both a write and a read, neither lock file may remain.
    store.reload();
    EXPECT_FALSE (store.getLockFile().exists());
    EXPECT_FALSE (sharedLock.exists());
    // Only the settings file may remain in the folder.
    EXPECT_EQ (folder.settingsFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "the settings file alone";
}

// Zoom, star through the store, zoom again: both keys reach the disk; a new editor opens
// at the stored scale.
TEST_F (EditorFixture, ZoomThenStarThenZoomKeepsBothKeysAndReopeningRestoresTheScale)
{
    auto& e = open();
    // Each Ctrl and '=' press steps the scale by 0.25: 1.25 after this one, 1.5 after the next.
    ASSERT_TRUE (press (e, '=', juce::ModifierKeys (ctrl)));

    {
        // The browser's favourites go through the process's shared store.
        SharedSettingsStore favourites;
        // The handle is released when the block ends, before the second zoom writes.
        favourites->setBool ("fav_reese_classic.xml", true);
    }

    ASSERT_TRUE (press (e, '=', juce::ModifierKeys (ctrl)));
    // The second zoom's write kept the favourite written between the two zooms.
    EXPECT_EQ (folder.valueOnDisk ("displayScale"), "1.5");
    EXPECT_EQ (folder.valueOnDisk ("fav_reese_classic.xml"), "1");

    // Destroys the editor; open builds a new one, which reads the stored scale.
    editor.reset();
    auto& reopened = open();
    EXPECT_EQ (reopened.getDisplayScale(), 1.5f);
    EXPECT_EQ (reopened.getWidth(), 1998);
    EXPECT_EQ (folder.valueOnDisk ("fav_reese_classic.xml"), "1");
}

// Run by the next test as a child process, on the same settings file: writes one key
// through a store of its own.
TEST (SettingsStoreChild, DISABLED_WritesOneKey)
{
    // The parent names the key to write. The child inherits the parent's environment, so its
    // default store opens the same settings file.
    const auto* key = std::getenv ("BRENNIX_STORE_CHILD_KEY");
    ASSERT_NE (key, nullptr);
    SettingsStore store;
    ASSERT_TRUE (store.setBool (key, true));
}

TEST_F (SettingsStoreTest, AStoreInAnotherProcessKeepsThisOnesKeyAndThisOneKeepsItsKey)
{
    SettingsStore store;
    ASSERT_EQ (store.getFile(), folder.settingsFile());
    // This store loads and writes before the child runs, so it holds the file as it was without
    // the child's key.
    ASSERT_TRUE (store.setDouble ("displayScale", 1.25)); // loaded and written before the child runs

    setenv ("BRENNIX_STORE_CHILD_KEY", "fav_from_child.xml", 1);
    juce::ChildProcess child;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    // Reruns this test executable with disabled tests allowed and the filter matching only the
    // child test.
    ASSERT_TRUE (child.start (juce::StringArray { self, "--gtest_also_run_disabled_tests",
                                                  "--gtest_filter=SettingsStoreChild.DISABLED_WritesOneKey" }));
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (30000));
    // Exit code 0 means every assertion in the child passed; its output is shown otherwise.
    ASSERT_EQ (child.getExitCode(), 0u) << output;
    unsetenv ("BRENNIX_STORE_CHILD_KEY");

    EXPECT_EQ (folder.valueOnDisk ("displayScale"), "1.25") << "the child kept this process's key";
    EXPECT_EQ (folder.valueOnDisk ("fav_from_child.xml"), "1");

    // This process's store, loaded before the child wrote, keeps the child's key too.
    ASSERT_TRUE (store.setBool ("showTooltips", false));
    EXPECT_EQ (folder.valueOnDisk ("fav_from_child.xml"), "1");
    EXPECT_EQ (folder.valueOnDisk ("showTooltips"), "0");
}
} // namespace
