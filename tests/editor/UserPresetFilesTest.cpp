/*
 * Tests for user preset files: the safe file stem built from a preset name, saving and loading
 * through the editor, refusing files that are no preset, the folder opener's command, temporary
 * file names, and a capped text write. The `UserPresetFiles` fixture opens an editor on a fresh
 * settings folder and adds helpers to set parameters in plain units and read them all back. Each
 * test writes into the fixture's own folder, so no test depends on another's files.
 */
#include "EditorTestAids.h"

#include "editor/LocalFiles.h"
#include "uicore/ParameterGesture.h"
#include "editor/SettingsStore.h"
#include "support/ParameterRig.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <future>

namespace
{
using namespace brennix::test;
using brennix::ui::safePresetFileName;

// Shares the processor and the fresh `folder` of `EditorFixture`; `open()` must be called before
// `processor` is used.
struct UserPresetFiles : EditorFixture
{
    juce::File userFolder() const { return brennix::ui::SettingsStore::getUserPresetFolder(); }

    // Sets a parameter by its plain value (Hz, dB and so on) rather than its 0..1 form, so tests
    // can name readable values such as 777 for the cutoff.
    void setPlain (const juce::String& id, float value)
    {
        brennix::ui::writeParameterReal (processor->getParameterTree(), id, value);
    }

    // One plain value per synth parameter, in parameter order, so two snapshots compare element by
    // element.
    std::vector<float> allValues() { return brennix::test::plainValues (*processor); }

    // Moves every parameter away from where it is, so that a load has to bring each back.
    void disturbEveryParameter()
    {
        // Flips each normalised value to the far end: below 0.5 goes to 1, 0.5 or more goes to 0.
        // Either way every value differs from before, so a later load has to restore every one.
        for (int i = 0; i < processor->getNumSynthParameters(); ++i)
        {
            auto* p = processor->getSynthParameter (i);
            const auto v = p->getValue();
            p->setValueNotifyingHost (v < 0.5f ? 1.0f : 0.0f);
        }
    }
};
} // namespace

TEST (SafePresetFileName, NamesBecomeSafeFileNameStems)
{
    const auto utf8 = [] (const char* s) { return juce::String::fromUTF8 (s); };
    struct Case
    {
        juce::String name, expected;
        const char* why;
    };
    // Each case is a name, the stem expected and why; the checks are independent of each other.
    const Case cases[] = {
        { "  My Bass/Lead?  ", "My Bass_Lead_", "ends trimmed, slash and question mark replaced" },
        { utf8 ("Caf\xc3\xa9 2.0"), utf8 ("Caf\xc3\xa9 2.0"), "letters beyond ASCII stay" },
        { utf8 ("\xe4\xb8\xad\xe6\x96\x87 \xd9\xa3"), utf8 ("\xe4\xb8\xad\xe6\x96\x87 \xd9\xa3"), "other scripts and their digits stay" },
        { utf8 ("a\xe2\x88\x95" "b"), "a_b", "a division slash is no letter" },
        { "   ", "preset", "blank" },
        { "", "preset", "empty" },
        { "Wide: Pad", "Wide_ Pad", "colon" },
        { ".hidden", "_hidden", "no hidden file" },
        { "..", "_.", "no parent folder either" },
        { "a\tb\nc", "a_b_c", "control characters" },
        { "lead-1_v.2", "lead-1_v.2", "the four kept punctuation characters" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (safePresetFileName (c.name), c.expected) << c.why;
}

// Three names well past the limit: 500 one-byte characters, 300 two-byte ones, and one byte
// followed by 120 three-byte ones.
TEST (SafePresetFileName, LongNamesAreCutAtAWholeCharacterNearTwoHundredBytes)
{
    const auto e = juce::String::fromUTF8 ("\xc3\xa9"); // two bytes
    const juce::String names[] = { juce::String::repeatedString ("a", 500), juce::String::repeatedString (e, 300),
                                   "x" + juce::String::repeatedString (juce::String::fromUTF8 ("\xe4\xb8\xad"), 120) };
    for (const auto& name : names)
    {
        const auto stem = safePresetFileName (name);
        const auto bytes = (int) stem.getNumBytesAsUTF8();
        EXPECT_LE (bytes, brennix::ui::maxPresetFileStemBytes);
        // A character is at most four bytes, so cutting back to a character's start loses at most
        // three bytes below the limit.
        EXPECT_GE (bytes, brennix::ui::maxPresetFileStemBytes - 3);
        // The stem is a prefix of the name only if no byte of a partial character was left at the
        // end.
        EXPECT_TRUE (name.startsWith (stem)) << "cut between whole characters";
    }
}

TEST (SafePresetFileName, DoesNotDependOnTheProcessLocale)
{
    // Hosts often run in the C locale, where the C library knows no letter beyond ASCII.
    const auto* previous = std::setlocale (LC_ALL, nullptr);
    // `setlocale` may overwrite the string it returned on a later call, so the old locale is
    // copied before switching.
    const std::string saved = previous != nullptr ? previous : "C";
    std::setlocale (LC_ALL, "C");
    const auto name = juce::String::fromUTF8 ("Caf\xc3\xa9");
    EXPECT_EQ (safePresetFileName (name), name);
    std::setlocale (LC_ALL, saved.c_str());
}

TEST_F (UserPresetFiles, SaveAsWritesTheStateWithItsNameAndLoadingBringsEveryValueBack)
{
    auto& e = open();
    setPlain ("filterCutoff", 777.0f);
    setPlain ("drive", 9.0f);
    const auto saved = allValues();
    // The count pins the parameter layout; a parameter added or removed makes this test fail
    // before the value comparison.
    ASSERT_EQ (saved.size(), 157u);

    const auto userFolder = brennix::ui::ensureUserPresetFolder();
    ASSERT_TRUE (e.writeUserPreset (userFolder, "  My Bass/Lead?  "));

    // The file is named after the safe stem, while the name itself is stored untrimmed in the
    // XML's `displayName`.
    const auto file = userFolder.getChildFile ("My Bass_Lead_.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (processor->getPresetSource(), "user:" + file.getFullPathName());
    EXPECT_EQ (processor->getPresetName(), "  My Bass/Lead?  ") << "the name itself is kept untrimmed";
    EXPECT_FALSE (processor->presetDirty.load());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    ASSERT_GT (bytes.getSize(), 40u);
    // The first five bytes being exactly `<?xml` rules out a byte-order mark before the
    // declaration.
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) data, 5), "<?xml") << "no byte-order mark, 8-bit text";
    const auto text = bytes.toString();
    EXPECT_TRUE (text.contains ("\r\n"));
    // Removing every CR LF pair must leave no bare LF behind; otherwise some line ended in LF
    // alone.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line ends in CR LF";
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMS");
    EXPECT_EQ (xml->getStringAttribute ("displayName"), "  My Bass/Lead?  ");

    disturbEveryParameter();
    // The source is changed as well, so the load below has to set it back to the user file.
    processor->setPresetInfo ("other", "factory:other.xml");
    ASSERT_NE (allValues(), saved);

    ASSERT_TRUE (e.applyPresetFile (file));
    const auto loaded = allValues();
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_NEAR (loaded[i], saved[i], 1.0e-6f) << processor->getSynthParameter ((int) i)->getParameterID();
    EXPECT_EQ (processor->getPresetName(), "  My Bass/Lead?  ");
    EXPECT_EQ (processor->getPresetSource(), "user:" + file.getFullPathName());
    EXPECT_FALSE (processor->presetDirty.load());
}

TEST_F (UserPresetFiles, SavingWithoutANameUsesUntitledAndTheSameNameReplacesTheFile)
{
    auto& e = open();
    // With an empty name and source, saving falls back to the name `untitled` for the file, the
    // stored `displayName` and the header.
    processor->setPresetInfo ({}, {});
    e.saveCurrentPreset (false);
    const auto untitled = userFolder().getChildFile ("untitled.xml");
    ASSERT_TRUE (untitled.existsAsFile());
    EXPECT_EQ (juce::parseXML (untitled.loadFileAsString())->getStringAttribute ("displayName"), "untitled");
    EXPECT_EQ (e.getHeader().getPresetName(), "untitled");

    ASSERT_TRUE (e.writeUserPreset (userFolder(), "Wide: Pad"));
    setPlain ("drive", 3.0f);
    // Saving again under the same name replaces `Wide_ Pad.xml`; the count of one shows no second
    // file appeared beside it.
    ASSERT_TRUE (e.writeUserPreset (userFolder(), "Wide: Pad"));
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, false, "Wide*").size(), 1);
    const auto xml = juce::parseXML (userFolder().getChildFile ("Wide_ Pad.xml").loadFileAsString());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("displayName"), "Wide: Pad");
}

TEST_F (UserPresetFiles, AFailedWriteChangesNothingAndKeepsTheStar)
{
    auto& e = open();
    processor->setPresetInfo ("Keep me", "factory:keep.xml");
    setPlain ("drive", 4.0f);
    ASSERT_TRUE (processor->presetDirty.load());
    e.refreshPresetDisplay();
    // The trailing ` *` in the header marks unsaved changes; each failed write below must leave it
    // in place.
    ASSERT_EQ (e.getHeader().getPresetName(), "Keep me *");

    // Folders nobody can write into, whoever runs the test: one below a regular file, and
    // one where the preset's file name is taken by a folder. Without root, a folder
    // without write permission as well.
    const auto blocker = folder.root.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto taken = folder.root.getChildFile ("taken");
    ASSERT_TRUE (taken.getChildFile ("Keep me.xml").createDirectory());
    ASSERT_TRUE (taken.getChildFile ("Keep me.xml").getChildFile ("inside").replaceWithText ("x"));
    // Below a regular file, `User` can never be created; under `taken`, the target name is a
    // non-empty folder that cannot be replaced by a file.
    std::vector<juce::File> folders { blocker.getChildFile ("User"), taken };
    const auto readOnly = folder.root.getChildFile ("read-only");
    ASSERT_TRUE (readOnly.createDirectory());
    // Root ignores permission bits, so the read-only folder blocks writing only for other users
    // and is tested only then.
    if (::geteuid() != 0)
    {
        ASSERT_EQ (::chmod (readOnly.getFullPathName().toRawUTF8(), 0555), 0);
        folders.push_back (readOnly);
    }

    for (const auto& f : folders)
    {
        SCOPED_TRACE (f.getFullPathName());
        EXPECT_FALSE (e.writeUserPreset (f, "Keep me"));
        EXPECT_TRUE (processor->presetDirty.load()) << "the sound is not saved";
        EXPECT_EQ (processor->getPresetSource(), "factory:keep.xml");
        EXPECT_EQ (e.getHeader().getPresetName(), "Keep me *");
    }
    ::chmod (readOnly.getFullPathName().toRawUTF8(), 0755);
}

TEST_F (UserPresetFiles, LoadingUsesTheFileNameWithoutADisplayNameAndAnEmptyOneAsGiven)
{
    auto& e = open();
    // The state as the processor writes it has no `displayName`, so the name loaded here comes
    // from the file's stem.
    auto state = processor->getStateXml();
    const auto growl = folder.root.getChildFile ("Growl.xml");
    ASSERT_TRUE (growl.replaceWithText (state->toString()));
    ASSERT_TRUE (e.applyPresetFile (growl));
    EXPECT_EQ (processor->getPresetName(), "Growl");

    // An explicitly empty `displayName` is used as given, not replaced by the stem `Named`.
    state->setAttribute ("displayName", "");
    const auto empty = folder.root.getChildFile ("Named.xml");
    ASSERT_TRUE (empty.replaceWithText (state->toString()));
    ASSERT_TRUE (e.applyPresetFile (empty));
    EXPECT_EQ (processor->getPresetName(), "");
    EXPECT_EQ (processor->getPresetSource(), "user:" + empty.getFullPathName());
}

TEST_F (UserPresetFiles, FilesThatAreNoPresetChangeNeitherTheSoundNorTheIdentity)
{
    auto& e = open();
    processor->setPresetInfo ("Current", "factory:current.xml");
    setPlain ("filterCutoff", 1234.0f);

    // Another local file with a value a DOCTYPE would pull into the preset's name.
    const auto secret = folder.root.getChildFile ("secret.txt");
    ASSERT_TRUE (secret.replaceWithText ("SECRET-TEXT"));
    auto state = processor->getStateXml();
    state->setAttribute ("displayName", "PLACEHOLDER");
    // The name attribute becomes an entity reference that a resolving parser would fill with the
    // other file's text.
    auto doctypeText = state->toString().replace ("\"PLACEHOLDER\"", "\"&leak;\"");
    doctypeText = doctypeText.replaceFirstOccurrenceOf (
        "?>", "?>\n<!DOCTYPE PARAMS [<!ENTITY leak SYSTEM \"" + secret.getFullPathName() + "\">]>");
    const auto doctype = folder.root.getChildFile ("doctype.xml");
    ASSERT_TRUE (doctype.replaceWithText (doctypeText));

    const auto fifo = folder.root.getChildFile ("fifo.xml");
    // Opening a FIFO for reading waits until a writer appears, so a reader that does not check the
    // file type would hang here.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);

    const auto foreign = folder.root.getChildFile ("foreign.xml");
    ASSERT_TRUE (foreign.replaceWithText ("<?xml version=\"1.0\"?>\n<SETTINGS><PARAM id=\"drive\" value=\"1\"/></SETTINGS>"));
    const auto notXml = folder.root.getChildFile ("text.xml");
    ASSERT_TRUE (notXml.replaceWithText ("not xml at all"));
    const auto huge = folder.root.getChildFile ("huge.xml");
    {
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        // One byte over the limit, so the size check alone must refuse it.
        out.writeRepeatedByte (' ', (size_t) brennix::ui::maxPresetFileBytes + 1);
    }

    // The DOCTYPE file still parses (its entity reference stays unresolved) and is a
    // state: it loads, but nothing of the other file reaches the preset.
    e.applyPresetFile (doctype);
    EXPECT_FALSE (processor->getPresetName().contains ("SECRET")) << processor->getPresetName();
    processor->setPresetInfo ("Current", "factory:current.xml");
    // Taken after the DOCTYPE load, so whatever that load changed is the baseline the refused
    // files must keep.
    const auto before = allValues();

    // The folder itself, a missing file and `/dev/zero`, which never ends, join the list alongside
    // the prepared files.
    for (const auto& file : { fifo, foreign, notXml, huge, folder.root, folder.root.getChildFile ("missing.xml"),
                              juce::File ("/dev/zero") })
    {
        SCOPED_TRACE (file.getFullPathName());
        // Read on another thread so a blocking open or endless read shows up as a timeout instead
        // of stalling the test run.
        auto result = std::async (std::launch::async, [&] { return brennix::ui::readRegularTextFile (file, brennix::ui::maxPresetFileBytes).has_value(); });
        ASSERT_EQ (result.wait_for (std::chrono::seconds (5)), std::future_status::ready) << "reading hangs";
        // Only `foreign` and `notXml` are regular files within the limit and may be read; every
        // other entry must be refused by the reader itself.
        EXPECT_FALSE (result.get() && file != foreign && file != notXml) << "refused as no regular file";

        EXPECT_FALSE (e.applyPresetFile (file));
        EXPECT_EQ (allValues(), before);
        EXPECT_EQ (processor->getPresetName(), "Current");
        EXPECT_EQ (processor->getPresetSource(), "factory:current.xml");
    }
}

TEST (RevealFolder, TheOpenerGetsThePathAsOneArgumentWithoutAShell)
{
    // Quotes, `$(...)` and backticks would be expanded if the path passed through a shell.
    const juce::File folder ("/tmp/it's \"odd\" $(touch x); `y`/User");
    const auto command = brennix::ui::revealFolderCommand (folder);
    // Exactly the program and the path as one argument, untouched.
    ASSERT_EQ (command.size(), 2);
    EXPECT_EQ (command[0], "xdg-open");
    EXPECT_EQ (command[1], folder.getFullPathName());
}

TEST (TemporaryFileName, StaysWithinTheLimitHiddenAndCutAtAWholeCharacter)
{
    // `suffix` is 15 bytes, and each `euro` is three bytes.
    const std::string euro = "\xe2\x82\xac", suffix = ".4194303-12.tmp";
    struct Case
    {
        const char* name;
        std::string target;
        size_t limit;
        std::string expected;
    };
    // Limits are dot plus suffix plus the room left for the name. With 5 bytes, `x` plus one
    // three-byte character is 4 and a second would make 7, so the cut falls back; with 7 both fit
    // exactly. The long ASCII case keeps 255 - 1 - 15 = 239 bytes.
    const Case cases[] = {
        { "a short name is kept whole", "target.txt", 255, ".target.txt" + suffix },
        { "a long ASCII name is cut to the limit", std::string (250, 'a'), 255, "." + std::string (239, 'a') + suffix },
        { "a cut inside a character goes back to its start", "x" + euro + euro + euro, 1 + 15 + 5, ".x" + euro + suffix },
        { "a cut at a character's end keeps it", "x" + euro + euro + euro, 1 + 15 + 7, ".x" + euro + euro + suffix },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto made = brennix::ui::temporaryFileName (c.target, suffix, c.limit);
        EXPECT_EQ (made, c.expected);
        EXPECT_LE (made.size(), c.limit);
    }
}

TEST (ReplaceTextFile, ATextLargerThanItsReaderTakesIsRefusedWithTheReasonAndTheFileKept)
{
    FreshSettingsFolder folder;
    const auto file = folder.root.getChildFile ("capped.xml");
    ASSERT_TRUE (file.replaceWithText ("the old text"));
    constexpr juce::int64 cap = 1000;

    struct Case
    {
        const char* text;
        juce::String written;
        bool fits;
    };
    // On-disk sizes: 1000 and 1001 bytes; 400 pairs written with CR LF come to 400 × 3 = 1200; 334
    // three-byte characters make 1002.
    const Case cases[] = {
        { "exactly the cap", juce::String::repeatedString ("a", 1000), true },
        { "one byte more", juce::String::repeatedString ("a", 1001), false },
        { "line ends, two bytes each on disk", juce::String::repeatedString ("a\n", 400), false },
        { "characters of three bytes", juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 334), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto before = file.loadFileAsString();
        const auto result = brennix::ui::replaceTextFile (file, c.written, cap);
        EXPECT_EQ (result.wasOk(), c.fits);
        EXPECT_EQ (result.getErrorMessage(), c.fits ? "" : "it would be larger than 1000 bytes, the most that can be read back");
        // A refused write leaves the previous text unchanged rather than a partial file.
        EXPECT_EQ (file.loadFileAsString(), c.fits ? c.written : before);
        EXPECT_TRUE (brennix::ui::readRegularTextFile (file, cap).has_value()) << "what is there reads back";
    }
}
