#include "EditorTestAids.h"

#include "editor/SettingsStore.h"

#include <cstdlib>

namespace
{
using namespace brennix::test;
using brennix::ui::SettingsStore;
using brennix::ui::SharedSettingsStore;

struct SettingsStoreTest : ::testing::Test
{
    FreshSettingsFolder folder;
};

TEST_F (SettingsStoreTest, TheFolderFollowsAnAbsoluteXdgConfigHomeElseTheHomeConfigFolder)
{
    const auto* savedHome = std::getenv ("HOME");
    const juce::String home = savedHome != nullptr ? savedHome : "";
    const auto saved = juce::String (std::getenv ("XDG_CONFIG_HOME"));

    struct Case
    {
        const char* xdg; // null: unset
        const char* expected;
    };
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

        const auto expected = juce::String (c.expected).replace ("~", home);
        EXPECT_EQ (SettingsStore::getSettingsFolder().getFullPathName(), expected);
        EXPECT_EQ (SettingsStore::getDefaultSettingsFile().getFullPathName(), expected + "/Brennix.settings");
        EXPECT_EQ (SettingsStore::getUserPresetFolder().getFullPathName(), expected + "/User");
        EXPECT_EQ (SettingsStore::getThemesFolder().getFullPathName(), expected + "/Themes");
    }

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

    SettingsStore again (folder.settingsFile());
    EXPECT_FALSE (again.getBool ("showTooltips", true));
    EXPECT_EQ (again.getDouble ("displayScale", 1.0), 1.25);
    EXPECT_EQ (again.getString ("themeName"), juce::String::fromUTF8 ("n\xc3\xb6rd"));
    EXPECT_TRUE (again.getBool ("missing", true));
    EXPECT_EQ (again.getDouble ("missing", 0.5), 0.5);
    EXPECT_EQ (again.getDouble ("themeName", 0.5), 0.5) << "a value that is no number";
    EXPECT_EQ (again.getString ("missing", "dark"), "dark");

    EXPECT_TRUE (again.removeKey ("bad"));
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

    EXPECT_EQ (folder.valueOnDisk ("displayScale"), "1.5");
    EXPECT_EQ (folder.valueOnDisk ("fav_reese_classic.xml"), "1");
    EXPECT_EQ (folder.valueOnDisk ("fav_tine_ep.xml"), "0");
    EXPECT_TRUE (editorSide.getBool ("fav_reese_classic.xml", false)) << "a read sees the other's write";
}

TEST_F (SettingsStoreTest, ThePlugInsOfOneProcessShareOneStore)
{
    SharedSettingsStore first;
    SharedSettingsStore second;
    EXPECT_EQ (&*first, &*second);
    EXPECT_EQ (first->getFile(), folder.settingsFile());
}

TEST_F (SettingsStoreTest, AFileThatDoesNotParseIsReplacedWithTheHeldValues)
{
    SettingsStore store (folder.settingsFile());
    store.setBool ("showTooltips", false);
    folder.settingsFile().replaceWithText ("<PROPERTIES><VALUE name=\"x\" val=");
    EXPECT_TRUE (store.setDouble ("displayScale", 0.75));
    EXPECT_EQ (folder.valueOnDisk ("showTooltips"), "0");
    EXPECT_EQ (folder.valueOnDisk ("displayScale"), "0.75");
}

TEST_F (SettingsStoreTest, AChangeThatCannotBeSavedIsKeptAndSavedWithTheNextChange)
{
    // A file where the settings folder should be: nothing can be written there.
    const auto blocker = folder.settingsFile().getParentDirectory();
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    SettingsStore store (folder.settingsFile());
    EXPECT_FALSE (store.setDouble ("displayScale", 1.25));
    EXPECT_EQ (store.getDouble ("displayScale", 1.0), 1.25) << "still held";

    ASSERT_TRUE (blocker.deleteFile());
    EXPECT_TRUE (store.setBool ("fav_a.xml", true));
    EXPECT_EQ (folder.valueOnDisk ("displayScale"), "1.25");
    EXPECT_EQ (folder.valueOnDisk ("fav_a.xml"), "1");
}

// Zoom, star through the store, zoom again: both keys reach the disk; a new editor opens
// at the stored scale.
TEST_F (EditorFixture, ZoomThenStarThenZoomKeepsBothKeysAndReopeningRestoresTheScale)
{
    auto& e = open();
    ASSERT_TRUE (press (e, '=', juce::ModifierKeys (ctrl)));

    {
        // The browser's favourites go through the process's shared store.
        SharedSettingsStore favourites;
        favourites->setBool ("fav_reese_classic.xml", true);
    }

    ASSERT_TRUE (press (e, '=', juce::ModifierKeys (ctrl)));
    EXPECT_EQ (folder.valueOnDisk ("displayScale"), "1.5");
    EXPECT_EQ (folder.valueOnDisk ("fav_reese_classic.xml"), "1");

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
    const auto* key = std::getenv ("BRENNIX_STORE_CHILD_KEY");
    ASSERT_NE (key, nullptr);
    SettingsStore store;
    ASSERT_TRUE (store.setBool (key, true));
}

TEST_F (SettingsStoreTest, AStoreInAnotherProcessKeepsThisOnesKeyAndThisOneKeepsItsKey)
{
    SettingsStore store;
    ASSERT_EQ (store.getFile(), folder.settingsFile());
    ASSERT_TRUE (store.setDouble ("displayScale", 1.25)); // loaded and written before the child runs

    setenv ("BRENNIX_STORE_CHILD_KEY", "fav_from_child.xml", 1);
    juce::ChildProcess child;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    ASSERT_TRUE (child.start (juce::StringArray { self, "--gtest_also_run_disabled_tests",
                                                  "--gtest_filter=SettingsStoreChild.DISABLED_WritesOneKey" }));
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (30000));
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
