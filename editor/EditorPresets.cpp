// The header's preset strip and user preset files: rename, save, save as, load from a
// file, the user preset folder.
#include "editor/Editor.h"

#include "editor/LocalFiles.h"
#include "processor/BrennixAudioProcessor.h"
#include "processor/PresetName.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <locale.h>
 #include <wctype.h>
 #if JUCE_MAC || JUCE_BSD
  #include <xlocale.h>
 #endif
#endif

namespace brennix::ui
{
namespace
{
// Whether a character is a letter or digit of any script. The framework's test asks the
// C library under the process's locale, which in a host running in the "C" locale knows
// no letter beyond ASCII; a UTF-8 locale of our own answers the same everywhere.
bool isUnicodeLetterOrDigit (juce::juce_wchar c)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    static const locale_t utf8 = []
    {
        for (auto* name : { "C.UTF-8", "C.utf8", "en_US.UTF-8" })
            if (auto locale = newlocale (LC_CTYPE_MASK, name, (locale_t) nullptr))
                return locale;
        return (locale_t) nullptr;
    }();

    if (utf8 != (locale_t) nullptr)
        return iswalnum_l ((wint_t) c, utf8) != 0;
#endif
    // No UTF-8 locale: Latin-1's letters by hand, everything above taken as a letter.
    if (c < 0x80)
        return juce::CharacterFunctions::isLetterOrDigit (c);
    return (c >= 0xc0 && c != 0xd7 && c != 0xf7) || c > 0xff;
}

// Gives the dialog's buttons with this text (all of them for an empty text) a place in
// the focus order; the framework gives every dialog button the first place.
void putButtonsInFocusOrder (juce::AlertWindow& dialog, const juce::String& text, int order)
{
    for (auto* child : dialog.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            if (text.isEmpty() || button->getButtonText() == text)
                button->setExplicitFocusOrder (order);
}
// Keeps the dialog's Save button, and its Return key, off while the name field holds no
// name: a blank name saves nothing, so the dialog stays open rather than close silently.
void requireNameToSave (juce::AlertWindow& dialog)
{
    auto* field = dialog.getTextEditor ("name");
    juce::Button* save = nullptr;
    for (auto* child : dialog.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "Save")
            save = button;
    if (field == nullptr || save == nullptr)
        return;

    const auto update = [field, save] { save->setEnabled (field->getText().trim().isNotEmpty()); };
    update();
    field->onTextChange = update;
    // The framework reports a change of text through a posted message, so the button can
    // lag behind the field for a moment: the click asks the field itself.
    save->onClick = [field, onClick = save->onClick]
    {
        if (field->getText().trim().isNotEmpty() && onClick != nullptr)
            onClick();
    };
}
} // namespace

juce::String safePresetFileName (const juce::String& name)
{
    const auto trimmed = name.trim();

    juce::String result;
    int bytes = 0;
    for (auto p = trimmed.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        const auto keep = isUnicodeLetterOrDigit (c) || c == ' ' || c == '-' || c == '.' || c == '_';
        if (! keep || (c == '.' && result.isEmpty()))
            c = '_';

        const auto length = (int) juce::CharPointer_UTF8::getBytesRequiredFor (c);
        if (bytes + length > maxPresetFileStemBytes)
            break;

        bytes += length;
        result += juce::String::charToString (c);
    }

    result = result.trimEnd();
    return result.isEmpty() ? juce::String ("preset") : result;
}

juce::File ensureUserPresetFolder()
{
    auto folder = SettingsStore::getUserPresetFolder();
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

//==============================================================================
void Editor::saveCurrentPreset (bool askForName)
{
    const auto folder = ensureUserPresetFolder();

    auto name = processor.getPresetName();
    if (name.isEmpty())
        name = "untitled";

    if (! askForName)
    {
        saveUnderName (folder, name);
        return;
    }

    auto dialog = std::make_unique<juce::AlertWindow> ("Save preset", "Name your preset",
                                                       juce::MessageBoxIconType::NoIcon, nullptr);
    dialog->addTextEditor ("name", name, "Preset name:", false);
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The framework puts a dialog's buttons first in the focus order, where typing goes
    // nowhere. The name field comes first, its text selected when it takes the focus,
    // so typing replaces the name and Return (the Save button's key) saves it.
    putButtonsInFocusOrder (*dialog, {}, 2);
    auto* field = dialog->getTextEditor ("name");
    field->setExplicitFocusOrder (1);
    field->setInputRestrictions (presets::maxPresetNameLength);
    requireNameToSave (*dialog);

    showDialog (std::move (dialog), [folder] (Editor& editor, juce::AlertWindow& answered, int result)
                {
                    const auto text = answered.getTextEditorContents ("name").trim();
                    if (result == 1 && text.isNotEmpty())
                        editor.saveUnderName (folder, text);
                });

    // The dialog is a window of its own, which a host may keep from the input focus at
    // first: the editor's keeper repeats the field's request.
    if (saveDialog != nullptr && saveDialog->isShowing())
        typingFocus.keepTyping (*field);
}

void Editor::saveUnderName (const juce::File& folder, const juce::String& name)
{
    // Another preset's file of the same name is replaced only when the user says so; the
    // file of the preset being edited is simply saved again.
    const auto file = folder.getChildFile (safePresetFileName (name) + ".xml");
    if (! file.existsAsFile() || processor.getPresetSource() == "user:" + file.getFullPathName())
    {
        writeUserPresetOrSayWhyNot (folder, name);
        return;
    }

    auto dialog = std::make_unique<juce::AlertWindow> (
        "Replace preset", "A preset file named \"" + file.getFileName() + "\" already exists. Replace it?",
        juce::MessageBoxIconType::NoIcon, nullptr);
    dialog->addButton ("Replace", 1);
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // Return on the dialog as it opens keeps the file: Cancel takes the focus first.
    putButtonsInFocusOrder (*dialog, "Replace", 2);
    showDialog (std::move (dialog), [folder, name] (Editor& editor, juce::AlertWindow&, int result)
                {
                    if (result == 1)
                        editor.writeUserPresetOrSayWhyNot (folder, name);
                });
}

void Editor::writeUserPresetOrSayWhyNot (const juce::File& folder, const juce::String& name)
{
    const auto written = writeUserPreset (folder, name);
    if (written.wasOk())
        return;

    // The unsaved mark alone is easily missed: a user who asked to save is told at once.
    const auto file = folder.getChildFile (safePresetFileName (name) + ".xml");
    tellFailure ("Preset not saved",
                 "\"" + file.getFullPathName() + "\" could not be written: " + written.getErrorMessage() + ".\n"
                     + (processor.presetDirty.load() ? presetStaysUnsavedText : presetStaysAsItWasText),
                 {});
}

void Editor::tellFailure (const juce::String& title, const juce::String& message, std::function<void (Editor&)> then)
{
    auto dialog = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, nullptr);
    dialog->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    showDialog (std::move (dialog), [then = std::move (then)] (Editor& editor, juce::AlertWindow&, int)
                {
                    if (then != nullptr)
                        then (editor);
                });
}

void Editor::showDialog (std::unique_ptr<juce::AlertWindow> dialog,
                         std::function<void (Editor&, juce::AlertWindow&, int)> onAnswer)
{
    saveDialog = std::move (dialog);
    // Its titles and texts in the editor's styles; it goes before the look-and-feel does.
    saveDialog->setLookAndFeel (&lookAndFeel);

    // The host may close the editor while the dialog is open: the callback holds a safe
    // pointer, and the destructor deletes the dialog (which ends it with result 0). A
    // dialog replaced by a newer one answers nothing either.
    saveDialog->enterModalState (true, juce::ModalCallbackFunction::create (
                                           [safe = juce::Component::SafePointer<Editor> (this),
                                            serial = ++saveDialogSerial, onAnswer = std::move (onAnswer)] (int result)
                                           {
                                               if (safe == nullptr || safe->saveDialog == nullptr
                                                   || safe->saveDialogSerial != serial)
                                                   return;

                                               const auto answered = std::move (safe->saveDialog);
                                               onAnswer (*safe, *answered, result);
                                           }),
                                 false);
}

juce::Result Editor::writeUserPreset (const juce::File& folder, const juce::String& name)
{
    const auto file = folder.getChildFile (safePresetFileName (name) + ".xml");

    auto xml = processor.getStateXml();
    if (xml == nullptr)
        return juce::Result::fail ("the sound's state could not be read");

    xml->setAttribute ("displayName", name);

    // A write that fails (no permission, a full disk) must not mark the preset as saved:
    // the user would close a sound that exists nowhere. The identity and the " *" stay.
    // Nor is a file written that the reader refuses (larger than maxPresetFileBytes): it
    // would exist on disk and never load. (Its nesting needs no check: a state holds only
    // what passed the reader's depth check.)
    const auto written = replaceTextFile (file, xml->toString(), maxPresetFileBytes);
    if (written.failed())
        return written;

    processor.setPresetInfo (name, "user:" + file.getFullPathName());
    refreshPresetDisplay();
    return written;
}

void Editor::loadPresetFromFile()
{
    const auto folder = ensureUserPresetFolder();
    launchFileChooser (std::make_unique<juce::FileChooser> ("Load Brennix preset", folder, "*.xml", true),
                       [] (Editor& editor, const juce::FileChooser& chooser) { editor.applyPresetFile (chooser); });
}

void Editor::applyPresetFile (const juce::FileChooser& chooser)
{
    applyPresetFileOrSayWhyNot (chooser.getResult());
}

bool Editor::applyPresetFile (const juce::File& file)
{
    return loadUserPresetFile (file).wasOk();
}

void Editor::applyPresetFileOrSayWhyNot (const juce::File& file)
{
    if (file == juce::File())
        return;

    // A refused file changes nothing that shows: without a word the user would take the
    // sound that plays on for the file's.
    const auto loaded = loadUserPresetFile (file);
    if (loaded.failed())
        tellFailure ("Preset not loaded",
                     "\"" + file.getFullPathName() + "\" could not be loaded: " + loaded.getErrorMessage() + ".\n"
                         + presetNotLoadedText,
                     {});
}

juce::Result Editor::loadUserPresetFile (const juce::File& file)
{
    juce::String whyNot;
    const auto text = readRegularTextFile (file, maxPresetFileBytes, &whyNot);
    if (! text.has_value())
        return juce::Result::fail (whyNot);

    const auto xml = brennix::parseOutsideXml (*text);
    if (xml == nullptr)
        return juce::Result::fail ("it holds no XML that can be read");

    // A file that is no state of this synthesizer changes nothing; naming the sound after
    // it would show a clean preset that is not what plays.
    if (! processor.applyPresetState (*xml))
        return juce::Result::fail ("it holds no Brennix preset");

    const auto name = xml->hasAttribute ("displayName") ? xml->getStringAttribute ("displayName")
                                                        : file.getFileNameWithoutExtension();
    processor.setPresetInfo (name, "user:" + file.getFullPathName());
    refreshPresetDisplay();
    return juce::Result::ok();
}

void Editor::revealUserPresetFolder()
{
    revealFolder (ensureUserPresetFolder());
}

//==============================================================================
void Editor::launchFileChooser (std::unique_ptr<juce::FileChooser> chooser,
                                std::function<void (Editor&, const juce::FileChooser&)> onChosen)
{
    // One file dialog at a time; a new one replaces (and closes) the last. The chooser
    // belongs to the editor, so closing the editor closes the dialog, and the callback
    // does nothing once the editor is gone.
    fileChooser = std::move (chooser);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe = juce::Component::SafePointer<Editor> (this),
                               onChosen = std::move (onChosen)] (const juce::FileChooser& used)
                              {
                                  if (safe == nullptr || safe->fileChooser.get() != &used)
                                      return;

                                  onChosen (*safe, used);

                                  // The chooser is running this callback: it goes once
                                  // the callback has returned.
                                  juce::MessageManager::callAsync ([safe, chooser = &used]
                                  {
                                      if (safe != nullptr && safe->fileChooser.get() == chooser)
                                          safe->fileChooser.reset();
                                  });
                              });

    // Where the desktop has no file chooser of its own, the framework's dialog is open and
    // modal by now, a window of its own in the framework's default look: it takes the
    // editor's, as the save dialog does.
    if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent()))
    {
        dialog->setLookAndFeel (&lookAndFeel);
        // Its heading is laid out when the window is sized, in the look it had then.
        if (auto* content = dialog->getContentComponent())
            content->resized();
    }
}

void Editor::dismissDialogs()
{
    // Deleting a modal dialog ends its modal state; its callback then finds no editor.
    saveDialog.reset();
    fileChooser.reset();

    if (workflowMenuOpen)
        juce::PopupMenu::dismissAllActiveMenus();
    workflowMenuOpen = false;
}

void Editor::wirePresetStrip()
{
    auto& strip = header.presetStrip;

    strip.onRename = [this] (const juce::String& name)
    {
        processor.setPresetName (name);
        refreshPresetDisplay();
    };

    strip.onSave = [this] { saveCurrentPreset (false); };
    strip.onSaveAs = [this] { saveCurrentPreset (true); };
    strip.onLoadFromFile = [this] { loadPresetFromFile(); };
    strip.onRevealUserFolder = [this] { revealUserPresetFolder(); };
}
} // namespace brennix::ui
