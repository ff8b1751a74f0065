#pragma once

#include "uicore/ChipButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace brennix::ui::widgets
{
// The preset name with its place in the factory list, arrows to the previous and next
// factory preset and a BROWSE chip. A left click on the name renames the preset in place;
// a right click opens the file menu. The strip decides nothing: every action leaves
// through a callback.
class PresetNavStrip : public juce::Component,
                       public juce::SettableTooltipClient
{
public:
    PresetNavStrip();
    ~PresetNavStrip() override;

    std::function<void()> onPrevious, onNext, onBrowse;
    std::function<void (const juce::String&)> onRename;
    std::function<void()> onSave, onSaveAs, onLoadFromFile, onRevealUserFolder;

    // The stored name and whether the sound differs from it: the strip shows the unsaved
    // marker " *" after the name, and a rename starts from the name alone.
    void setPresetName (const juce::String& name, bool modified = false);
    void setPresetPosition (int index, int count);

    // The name as shown, with the marker when modified. A name is kept to
    // presets::maxPresetNameLength characters.
    juce::String getPresetName() const;
    bool isPresetModified() const noexcept { return presetModified; }
    int getPresetIndex() const noexcept { return presetIndex; }
    int getPresetCount() const noexcept { return presetCount; }
    bool isRenaming() const noexcept { return renameEditor != nullptr; }
    juce::TextEditor* getRenameEditor() const noexcept { return renameEditor.get(); }

    // Where the name and the counter sit: (52, row) with the width the arrows and the
    // BROWSE chip leave.
    juce::Rectangle<int> getNameArea() const noexcept;

    // The name's right-click menu: items 1 to 4 call onSave, onSaveAs, onLoadFromFile and
    // onRevealUserFolder.
    static juce::PopupMenu createFileMenu();

    // The counter text, "07 / 68" (two digits are a minimum, not a limit).
    static juce::String formatPosition (int index, int count);
    // The counter's text style: the values' sans cut, whose 0 stays apart from 8 at the
    // 75 % display scale (the captions' dotted 0 closes up into one).
    static constexpr TextStyleId counterStyle = TextStyleId::numeric;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    class ArrowButton : public primitives::canonical::IconButton
    {
    public:
        ArrowButton (bool pointsToNext, const juce::String& name);
    };

    class BrowseButton : public primitives::canonical::LabeledChipButton
    {
    public:
        BrowseButton();
    };

    ArrowButton prevArrow { false, "prev" };
    ArrowButton nextArrow { true, "next" };
    BrowseButton browseButton;

private:
    void beginRename();
    void commitRename();
    void cancelRename();
    void closeRenameEditor();
    void showFileMenu();
    juce::String modifiedMark() const;

    int presetIndex = 1, presetCount = 1;
    juce::String presetName;
    bool presetModified = false;
    std::unique_ptr<juce::TextEditor> renameEditor;
    // A closed rename field waits here until the message loop comes round again: its
    // callbacks arrive through posted messages, so it must not be destroyed from inside
    // one of them.
    std::unique_ptr<juce::TextEditor> retiredEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNavStrip)
};
} // namespace brennix::ui::widgets
