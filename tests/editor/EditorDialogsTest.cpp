#include "EditorTestAids.h"

#include "editor/SettingsStore.h"

// The save-as dialog, the file dialogs and the workflow menu are windows of their own:
// these tests need a display and run on a virtual one.
namespace
{
using namespace brennix::test;

struct EditorDialogsOnDisplay : EditorFixture
{
    static int modalCount() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    juce::File userFolder() const { return brennix::ui::SettingsStore::getUserPresetFolder(); }

    int userPresetCount() const
    {
        return userFolder().findChildFiles (juce::File::findFiles, false, "*.xml").size();
    }

    // Opens the save-as dialog with this text in its name field.
    juce::AlertWindow& openSaveDialog (brennix::ui::Editor& e, const juce::String& text)
    {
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
    for (const auto& c : { Case { "Typed Name", 0, 0 }, { "   ", 1, 0 }, { "  Typed Name ", 1, 1 } })
    {
        SCOPED_TRACE (c.typed);
        openSaveDialog (e, c.typed).exitModalState (c.result);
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

    for (const auto* blank : { "", "   " })
    {
        SCOPED_TRACE ("\"" + juce::String (blank) + "\"");
        auto& dialog = openSaveDialog (e, blank);
        pumpMessages (50);
        auto* save = findButton (dialog, "Save");
        ASSERT_NE (save, nullptr);
        EXPECT_FALSE (save->isEnabled()) << "Save is off while there is no name";

        dialog.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages (100);
        ASSERT_EQ (e.getSaveDialog(), &dialog) << "Return does not close the dialog";
        EXPECT_TRUE (dialog.isCurrentlyModal());
        EXPECT_EQ (userPresetCount(), 0);

        dialog.getTextEditor ("name")->setText ("A name");
        pumpMessages (50);
        EXPECT_TRUE (save->isEnabled()) << "a name turns Save on again";
        dialog.exitModalState (0);
        pumpMessages (50);
    }
    EXPECT_EQ (userPresetCount(), 0);
    EXPECT_EQ (modalCount(), 0);
}

TEST_F (EditorDialogsOnDisplay, ASaveTheDiskRefusesSaysWhyAndKeepsTheUnsavedMark)
{
    ASSERT_TRUE (hasDisplay());
    auto& e = open();
    processor->setPresetInfo ("Full Disk", "factory:none.xml");
    processor->getSynthParameter (0)->setValueNotifyingHost (0.9f);
    ASSERT_TRUE (processor->presetDirty.load());

    // The user folder is a file: nothing can be written into it.
    ASSERT_TRUE (userFolder().deleteRecursively());
    ASSERT_TRUE (userFolder().replaceWithText ("x"));
    e.saveCurrentPreset (false);
    pumpMessages (50);

    auto* told = e.getSaveDialog();
    ASSERT_NE (told, nullptr) << "the failure is told";
    EXPECT_EQ (told->getName(), "Preset not saved");
    EXPECT_NE (findButton (*told, "OK"), nullptr);
    EXPECT_TRUE (processor->presetDirty.load());
    EXPECT_EQ (processor->getPresetSource(), "factory:none.xml");

    told->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (100);
    EXPECT_EQ (e.getSaveDialog(), nullptr) << "Return closes it";
    EXPECT_EQ (modalCount(), 0);
}

TEST_F (EditorDialogsOnDisplay, ADialogOpenWhenTheEditorGoesIsDismissedAndItsAnswerDoesNothing)
{
    ASSERT_TRUE (hasDisplay());
    auto& e = open();
    juce::Component::SafePointer<juce::AlertWindow> dialog (&openSaveDialog (e, "Never saved"));
    ASSERT_EQ (modalCount(), 1);

    editor.reset();
    EXPECT_EQ (dialog.getComponent(), nullptr) << "the editor's destructor closes its dialog";
    pumpMessages (200);
    EXPECT_EQ (modalCount(), 0);
    EXPECT_EQ (userPresetCount(), 0);
}

TEST_F (EditorDialogsOnDisplay, AFileDialogOpenWhenTheEditorGoesIsClosed)
{
    ASSERT_TRUE (hasDisplay());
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
    EXPECT_GE (modalCount(), 1);

    editor.reset();
    pumpMessages (200);
    EXPECT_EQ (modalCount(), 0);

    // Dismissed by itself, the menu reports it to a living editor.
    auto& again = open();
    again.showWorkflowMenu();
    pumpMessages (100);
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (200);
    EXPECT_FALSE (again.isWorkflowMenuOpen());
}

TEST_F (EditorDialogsOnDisplay, ASecondSaveDialogReplacesTheFirstWhoseAnswerIsIgnored)
{
    ASSERT_TRUE (hasDisplay());
    auto& e = open();
    juce::Component::SafePointer<juce::AlertWindow> first (&openSaveDialog (e, "First"));
    auto& second = openSaveDialog (e, "Second");
    EXPECT_EQ (first.getComponent(), nullptr);
    pumpMessages (100);
    EXPECT_EQ (e.getSaveDialog(), &second) << "the first one's ending does not take the second";

    second.exitModalState (1);
    pumpMessages (100);
    EXPECT_EQ (userPresetCount(), 1);
    EXPECT_TRUE (userFolder().getChildFile ("Second.xml").existsAsFile());
    EXPECT_EQ (modalCount(), 0);
}
