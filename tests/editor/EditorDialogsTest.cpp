/*
 * Tests the editor's save-as dialog, its notices about failed saves and loads, its file dialogs
 * and its workflow menu, each on a display. A test opens an editor through the fixture and drives
 * a dialog the way a user would, by ending its modal state or by sending Return to its peer. It
 * then pumps the message loop so the asynchronous callbacks run, and checks the user preset
 * folder, the processor's name, source and dirty flag, and the count of modal components. The save
 * dialog and the notices are all reached through getSaveDialog, and a test ends only when nothing
 * is left modal.
 */
#include "EditorTestAids.h"

#include "editor/LocalFiles.h"
#include "editor/SettingsStore.h"
#include "support/FileSizeLimit.h"
#include "support/ParameterRig.h"

// The save-as dialog, the file dialogs and the workflow menu are windows of their own:
// these tests need a display and run on a virtual one.
namespace
{
using namespace brennix::test;

struct EditorDialogsOnDisplay : EditorFixture
{
    // Counts every modal component in the application, not only this editor's, so a leftover
    // dialog, file chooser or menu from any step makes it nonzero.
    static int modalCount() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    juce::File userFolder() const { return brennix::ui::SettingsStore::getUserPresetFolder(); }

    // Looks only at the folder's top level, for files ending in .xml, so each successful save adds
    // exactly one to the count.
    int userPresetCount() const
    {
        return userFolder().findChildFiles (juce::File::findFiles, false, "*.xml").size();
    }

    // Opens the save-as dialog with this text in its name field.
    juce::AlertWindow& openSaveDialog (brennix::ui::Editor& e, const juce::String& text)
    {
        // Passing true asks for a name, which opens the dialog. The field must open holding the
        // current preset name before the test overwrites it. The returned reference is valid only
        // while the dialog lives.
        e.saveCurrentPreset (true);
        auto* dialog = e.getSaveDialog();
        EXPECT_NE (dialog, nullptr);
        EXPECT_TRUE (dialog->isCurrentlyModal());
        EXPECT_EQ (dialog->getTextEditorContents ("name"), processor->getPresetName());
        dialog->getTextEditor ("name")->setText (text);
        return *dialog;
    }
};
} // namespace

TEST_F (EditorDialogsOnDisplay, SaveAsWritesTheTypedNameAndCancelOrABlankNameWritesNothing)
{
    ASSERT_TRUE (hasDisplay());
    auto& e = open();

    struct Case
    {
        const char* typed;
        int result;
        int filesAfter;
    };
    // The count is cumulative across cases. Result 0 cancels, so nothing is written. Result 1 with
    // only spaces writes nothing. Result 1 with "  Typed Name " writes the single file, which the
    // check after the loop shows was saved under the trimmed name.
    for (const auto& c : { Case { "Typed Name", 0, 0 }, { "   ", 1, 0 }, { "  Typed Name ", 1, 1 } })
    {
        SCOPED_TRACE (c.typed);
        openSaveDialog (e, c.typed).exitModalState (c.result);
        // The dialog's answer is handled asynchronously, so the message loop must run before the
        // dialog is gone and any file exists.
        pumpMessages (100);
        EXPECT_EQ (e.getSaveDialog(), nullptr) << "the dialog is gone after its answer";
        EXPECT_EQ (userPresetCount(), c.filesAfter);
    }
    EXPECT_TRUE (userFolder().getChildFile ("Typed Name.xml").existsAsFile());
    EXPECT_EQ (processor->getPresetName(), "Typed Name");
    EXPECT_EQ (modalCount(), 0);
}

TEST_F (EditorDialogsOnDisplay, ABlankNameTurnsSaveOffAndReturnKeepsTheDialogOpen)
{
    ASSERT_TRUE (hasDisplay());
    auto& e = open();

    // An empty string and a string of only spaces must both count as no name.
    for (const auto* blank : { "", "   " })
    {
        SCOPED_TRACE ("\"" + juce::String (blank) + "\"");
        auto& dialog = openSaveDialog (e, blank);
        pumpMessages (50);
        auto* save = findButton (dialog, "Save");
        ASSERT_NE (save, nullptr);
        EXPECT_FALSE (save->isEnabled()) << "Save is off while there is no name";

        // Return goes through the window's peer as a real key press would. With Save disabled, the
        // dialog must stay modal and write nothing.
        dialog.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages (100);
        ASSERT_EQ (e.getSaveDialog(), &dialog) << "Return does not close the dialog";
        EXPECT_TRUE (dialog.isCurrentlyModal());
        EXPECT_EQ (userPresetCount(), 0);

        dialog.getTextEditor ("name")->setText ("A name");
        pumpMessages (50);
        EXPECT_TRUE (save->isEnabled()) << "a name turns Save on again";
        // Exits with 0, which cancels, so the typed name is never saved.
        dialog.exitModalState (0);
        pumpMessages (50);
    }
    EXPECT_EQ (userPresetCount(), 0);
    EXPECT_EQ (modalCount(), 0);
}

TEST_F (EditorDialogsOnDisplay, ASaveTheDiskRefusesSaysWhyAndWhatBecomesOfThePreset)
{
    ASSERT_TRUE (hasDisplay());
    auto& e = open();

    // The user folder is a file: nothing can be written into it.
    ASSERT_TRUE (userFolder().deleteRecursively());
    // With a plain file in place of the folder, writing any preset into it fails.
    ASSERT_TRUE (userFolder().replaceWithText ("x"));

    struct Case
    {
        const char* preset;
        bool edited;
        const char* lastLine;
    };
    // The notice's last line depends on whether the preset was edited: unsaved edits get
    // presetStaysUnsavedText, and an untouched preset gets presetStaysAsItWasText.
    const Case cases[] = {
        { "edited since it was loaded", true, brennix::ui::Editor::presetStaysUnsavedText },
        { "as it was loaded", false, brennix::ui::Editor::presetStaysAsItWasText },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        // The second case runs after the first one's edit, so its check on the dirty flag holds
        // only if setPresetInfo leaves the flag clear.
        processor->setPresetInfo ("Full Disk", "factory:none.xml");
        if (c.edited)
            processor->getSynthParameter (0)->setValueNotifyingHost (processor->getSynthParameter (0)->getValue() < 0.5f ? 0.9f : 0.1f);
        ASSERT_EQ (processor->presetDirty.load(), c.edited);

        // Passing false saves at once under the current name, straight into the user folder, with
        // no name dialog.
        e.saveCurrentPreset (false);
        pumpMessages (50);

        auto* told = e.getSaveDialog();
        ASSERT_NE (told, nullptr) << "the failure is told";
        EXPECT_EQ (told->getName(), "Preset not saved");
        const auto text = told->getDescription();
        EXPECT_TRUE (text.contains ("\"" + userFolder().getChildFile ("Full Disk.xml").getFullPathName() + "\" could not be written: "))
            << text;
        EXPECT_TRUE (text.endsWith ("\n" + juce::String (c.lastLine))) << text;
        EXPECT_NE (findButton (*told, "OK"), nullptr);
        // A failed write keeps the dirty flag and the factory source exactly as they were.
        EXPECT_EQ (processor->presetDirty.load(), c.edited);
        EXPECT_EQ (processor->getPresetSource(), "factory:none.xml");

        told->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages (100);
        EXPECT_EQ (e.getSaveDialog(), nullptr) << "Return closes it";
        EXPECT_EQ (modalCount(), 0);
    }
}

TEST_F (EditorDialogsOnDisplay, APresetFileThatIsRefusedSaysWhyAndChangesNothing)
{
    ASSERT_TRUE (hasDisplay());
    auto& e = open();
    processor->setPresetInfo ("Current", "factory:current.xml");
    // A snapshot of every plain value, used to prove that no refused file changed a parameter.
    const auto before = brennix::test::plainValues (*processor);

    const auto huge = folder.root.getChildFile ("huge.xml");
    {
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        // One byte over the cap, so the file is refused for its size.
        out.writeRepeatedByte (' ', (size_t) brennix::ui::maxPresetFileBytes + 1);
    }
    const auto notXml = folder.root.getChildFile ("text.xml");
    ASSERT_TRUE (notXml.replaceWithText ("not xml at all"));
    const auto foreign = folder.root.getChildFile ("foreign.xml");
    // This is well-formed XML whose root is not a preset state, so it passes the XML parse and
    // fails the preset check.
    ASSERT_TRUE (foreign.replaceWithText ("<?xml version=\"1.0\"?>\n<SETTINGS><PARAM id=\"drive\" value=\"1\"/></SETTINGS>"));

    struct Case
    {
        const char* file;
        juce::File refused;
        juce::String reason;
    };
    const Case cases[] = {
        { "larger than the reader's cap", huge, "it is larger than 4.0 MB, the most read from a file of its kind" },
        { "not XML", notXml, "it holds no XML that can be read" },
        { "XML that is no state", foreign, "it holds no Brennix preset" },
        { "missing", folder.root.getChildFile ("missing.xml"), "No such file or directory" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        e.applyPresetFileOrSayWhyNot (c.refused);
        pumpMessages (50);

        auto* told = e.getSaveDialog();
        ASSERT_NE (told, nullptr) << "the refusal is told";
        EXPECT_EQ (told->getName(), "Preset not loaded");
        // The whole text is checked: a title sentence, the quoted path, the reason, a period, then
        // the fixed closing line.
        EXPECT_EQ (told->getDescription(), "Preset not loaded. \"" + c.refused.getFullPathName() + "\" could not be loaded: "
                                               + c.reason + ".\n" + brennix::ui::Editor::presetNotLoadedText);
        EXPECT_EQ (brennix::test::plainValues (*processor), before);
        EXPECT_EQ (processor->getPresetName(), "Current");
        EXPECT_EQ (processor->getPresetSource(), "factory:current.xml");

        told->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages (100);
        EXPECT_EQ (e.getSaveDialog(), nullptr);
        EXPECT_EQ (modalCount(), 0);
    }

    // A file that loads says nothing.
    const auto good = folder.root.getChildFile ("Good.xml");
    // The processor's own state XML is a valid preset. Loading it from disk sets the source to
    // "user:" followed by the full path.
    ASSERT_TRUE (good.replaceWithText (processor->getStateXml()->toString()));
    e.applyPresetFileOrSayWhyNot (good);
    pumpMessages (50);
    EXPECT_EQ (e.getSaveDialog(), nullptr);
    EXPECT_EQ (processor->getPresetSource(), "user:" + good.getFullPathName());
}

TEST_F (EditorDialogsOnDisplay, ATemplateTheDiskRefusesIsToldThenTheFileDialogOpens)
{
    ASSERT_TRUE (hasDisplay());
    auto& e = open();
    const auto themes = brennix::ui::SettingsStore::getThemesFolder();
    ASSERT_TRUE (themes.createDirectory());
    const auto file = themes.getChildFile ("custom-theme-template.json");

    {
        // The template write fails only while diskFull exists. The scope closes before the message
        // loop runs, so the later open writes into an unlimited folder.
        const FileSizeLimit diskFull (64);
        e.chooseThemeJson();
    }
    pumpMessages (50);
    auto* told = e.getSaveDialog();
    ASSERT_NE (told, nullptr) << "the failure is told";
    EXPECT_EQ (told->getName(), "Theme template not written");
    EXPECT_TRUE (told->getDescription().contains ("\"" + file.getFullPathName() + "\" could not be written: "));
    EXPECT_TRUE (told->getDescription().endsWith (brennix::ui::Editor::themeTemplateRetriedText));
    // The file dialog waits until the notice is answered, so the two never show together.
    EXPECT_FALSE (e.isFileDialogOpen()) << "one dialog at a time";
    EXPECT_FALSE (file.exists());

    told->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (100);
    EXPECT_EQ (e.getSaveDialog(), nullptr);
    EXPECT_TRUE (e.isFileDialogOpen()) << "then the file dialog the user asked for";

    // Space is back: the next time the folder opens, the template is written.
    editor.reset();
    pumpMessages (100);
    auto& again = open();
    again.chooseThemeJson();
    pumpMessages (50);
    EXPECT_EQ (again.getSaveDialog(), nullptr);
    EXPECT_TRUE (again.isFileDialogOpen());
    // The template reaches its full size, so it was written whole rather than cut short.
    EXPECT_EQ (file.getSize(), 824);
}

TEST_F (EditorDialogsOnDisplay, ADialogOpenWhenTheEditorGoesIsDismissedAndItsAnswerDoesNothing)
{
    ASSERT_TRUE (hasDisplay());
    auto& e = open();
    // A SafePointer turns null when its component is deleted, which lets the test watch the
    // editor's destructor remove the dialog.
    juce::Component::SafePointer<juce::AlertWindow> dialog (&openSaveDialog (e, "Never saved"));
    ASSERT_EQ (modalCount(), 1);

    editor.reset();
    EXPECT_EQ (dialog.getComponent(), nullptr) << "the editor's destructor closes its dialog";
    pumpMessages (200);
    EXPECT_EQ (modalCount(), 0);
    // No file is written, so the dismissal was not taken as Save.
    EXPECT_EQ (userPresetCount(), 0);
}

TEST_F (EditorDialogsOnDisplay, AFileDialogOpenWhenTheEditorGoesIsClosed)
{
    ASSERT_TRUE (hasDisplay());
    // Both kinds of file dialog, the theme import and the preset load, must close when the editor
    // goes.
    for (const auto importTheme : { false, true })
    {
        SCOPED_TRACE (importTheme ? "theme import" : "preset load");
        auto& e = open();
        if (importTheme)
            e.chooseThemeJson();
        else
            e.loadPresetFromFile();
        pumpMessages (100);
        EXPECT_TRUE (e.isFileDialogOpen());

        editor.reset();
        pumpMessages (200);
        EXPECT_EQ (modalCount(), 0);
    }
}

TEST_F (EditorDialogsOnDisplay, TheWorkflowMenuOpenWhenTheEditorGoesIsDismissed)
{
    ASSERT_TRUE (hasDisplay());
    auto& e = open();
    e.showWorkflowMenu();
    pumpMessages (100);
    EXPECT_TRUE (e.isWorkflowMenuOpen());
    // Only at least one modal component is required here, because a popup menu may register more
    // than one.
    EXPECT_GE (modalCount(), 1);

    editor.reset();
    pumpMessages (200);
    EXPECT_EQ (modalCount(), 0);

    // Dismissed by itself, the menu reports it to a living editor.
    auto& again = open();
    again.showWorkflowMenu();
    pumpMessages (100);
    // Closes the menu from outside the editor. The menu's own callback must then clear the
    // editor's open flag.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (200);
    EXPECT_FALSE (again.isWorkflowMenuOpen());
}

TEST_F (EditorDialogsOnDisplay, ASecondSaveDialogReplacesTheFirstWhoseAnswerIsIgnored)
{
    ASSERT_TRUE (hasDisplay());
    auto& e = open();
    // Opening the second dialog deletes the first, which the SafePointer shows by turning null.
    juce::Component::SafePointer<juce::AlertWindow> first (&openSaveDialog (e, "First"));
    auto& second = openSaveDialog (e, "Second");
    EXPECT_EQ (first.getComponent(), nullptr);
    pumpMessages (100);
    EXPECT_EQ (e.getSaveDialog(), &second) << "the first one's ending does not take the second";

    // Result 1 accepts the second dialog, so only Second.xml is written.
    second.exitModalState (1);
    pumpMessages (100);
    EXPECT_EQ (userPresetCount(), 1);
    EXPECT_TRUE (userFolder().getChildFile ("Second.xml").existsAsFile());
    EXPECT_EQ (modalCount(), 0);
}
