#pragma once

#include "editor/BrowseView.h"
#include "editor/Header.h"
#include "editor/LookAndFeel.h"
#include "editor/SettingsPanel.h"
#include "editor/SettingsStore.h"
#include "editor/SingleCanvasView.h"
#include "editor/StatusFooter.h"
#include "uicore/KnobRegistry.h"
#include "uicore/TypingFocus.h"
#include "panels/FxSlideOut.h"
#include "panels/MatrixSlideOut.h"
#include "panels/PlayOverlay.h"
#include "processor/PresetCatalogue.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>

class BrennixAudioProcessor;

namespace brennix::ui
{
// Everything in the editor is laid out on this canvas, in canvas units; the window is
// the canvas scaled by one of the four display scales.
constexpr int designWidth = 1332;
constexpr int designHeight = 842;
constexpr std::array<float, 4> displayScaleSteps { 0.75f, 1.0f, 1.25f, 1.5f };

// The scale step nearest to a window size: the mean of the two axis ratios, ties to the
// smaller step.
float nearestScaleForSize (int width, int height);
// The scale step nearest to any scale, ties to the smaller step; not finite gives 0.75.
float nearestScaleStep (float scale);
// The window size of a scale step: the canvas times the step, rounded half to even.
juce::Point<int> windowSizeForScale (float scale);
// Whether an environment variable is set to "1", "true", "yes" or "on" (any case, trimmed).
bool envFlag (const char* name);

// A preset name as a file name stem: trimmed; letters and digits of any script, space,
// "-", "." and "_" kept, every other character one "_"; no leading "." (a hidden file);
// at most maxPresetFileStemBytes bytes of UTF-8, cut at a whole character; "preset" when
// nothing is left.
juce::String safePresetFileName (const juce::String& name);
constexpr int maxPresetFileStemBytes = 200;

// Applies a custom theme from theme-file JSON: the "dark" theme with the colours the file
// gives. Anything but a JSON object changes nothing and gives false (with the reason in
// error when given).
bool applyThemeJson (const juce::var& json, juce::String* error);
// Sets entry to the colour json[group][key] holds ("#RRGGBB" or "#AARRGGBB"); leaves it
// in every other case.
void readThemeColour (const juce::var& json, const char* group, const char* key, juce::Colour& entry);
// The template theme file: every key with the "dark" colours, line feeds, no final one.
juce::String themeTemplateText();
// Creates the themes folder when it does not exist, and writes the template into it
// whenever the template is missing; when either fails, the result names the file and
// says why.
juce::Result ensureThemesFolder();
// Creates the user preset folder (and its parents) when missing.
juce::File ensureUserPresetFolder();

// Reads an embedded preset file by its XML file name; null when missing or unparsable.
using PresetXmlLoader = std::function<std::unique_ptr<juce::XmlElement> (const juce::String& xmlFileName)>;

// Loads a factory entry's preset into the processor and names it after the entry
// ("factory:" + file name, clean). An entry whose file is missing, does not parse or is
// no preset changes nothing (the sound, the name and the ID stay) and gives false.
bool loadFactoryEntry (BrennixAudioProcessor& processor, const presets::Catalogue::Entry& entry,
                       const PresetXmlLoader& load);

// The plug-in's editor window: builds every page once and afterwards only shows, hides
// and lays them out; keeps the display scale, the tooltips and the theme in the user's
// settings; polls the processor 20 times a second for the header and the footer.
class Editor : public juce::AudioProcessorEditor,
               public juce::DragAndDropContainer,
               public ModulationWindow,
               private juce::Timer
{
public:
    enum class Panel : int
    {
        Canvas = 0,
        Browser = 1,
        Settings = 2,
        Matrix = 3,
        Play = 4,
        Fx = 5
    };

    // Keeps a dragged window on the four window sizes.
    class SnapScaleConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        ~SnapScaleConstrainer() override;
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;
    };

    explicit Editor (BrennixAudioProcessor&);
    ~Editor() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    // Every component of the editor moves its keyboard focus through this traverser
    // (see PageFocus.h): Tab stays on the page the user sees.
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    // The component whose controls Tab reaches now: the page on show, else the canvas.
    juce::Component& getFocusScope() noexcept;

    //==============================================================================
    void setActivePanel (Panel);
    void setDisplayScale (float scale);
    void setShowTooltips (bool on);

    void refreshPresetDisplay();
    void loadFactoryPresetAt (int position);
    void selectPresetByXml (const juce::String& xmlName);
    // The browser loaded the factory preset with this XML file name.
    void presetLoadedFromBrowser (const juce::String& xmlName);

    //==============================================================================
    // Settings (this file and EditorThemes.cpp).
    void persistDisplayScale();
    void restoreTheme();
    void chooseBuiltinTheme (const juce::String& themeId);
    void persistTheme (const juce::String& name, const juce::String& json);
    // The settings page's message: why the settings file could not be written, or none.
    void showSettingsSaveResult (const juce::Result& saved);

    // Theme files (EditorThemes.cpp).
    void chooseThemeJson();
    void importThemeFile (const juce::File& file);
    void revealThemesFolder();

    // User preset files (EditorPresets.cpp).
    void saveCurrentPreset (bool askForName);
    // Saves under this name; asks first when that replaces the file of another preset.
    void saveUnderName (const juce::File& folder, const juce::String& name);
    // Writes the current state as a user preset named name into the folder; on success
    // the preset takes the file's identity (clean). A failed write changes nothing (an
    // existing file stays as it was, the preset stays unsaved) and says why.
    juce::Result writeUserPreset (const juce::File& folder, const juce::String& name);
    void loadPresetFromFile();
    void applyPresetFile (const juce::FileChooser& chooser);
    // Loads a preset file; the identity follows only when the state applied.
    bool applyPresetFile (const juce::File& file);
    // The same; a refused file (unreadable, too large, no XML, no state) changes nothing
    // and gives the reason.
    juce::Result loadUserPresetFile (const juce::File& file);
    // loadUserPresetFile, and a dialog that says why when the file is refused.
    void applyPresetFileOrSayWhyNot (const juce::File& file);
    void revealUserPresetFolder();

    // The last line of the dialogs of a failed save (with the preset marked unsaved or
    // not) and of a refused preset file.
    static constexpr const char* presetStaysUnsavedText = "The preset stays marked unsaved.";
    static constexpr const char* presetStaysAsItWasText = "The preset stays as it was, unchanged since it was loaded or saved.";
    static constexpr const char* presetNotLoadedText = "The sound and the preset stay as they were.";
    static constexpr const char* themeTemplateRetriedText = "It is written again when the themes folder is next opened.";

    // The workflow menu (EditorWorkflow.cpp).
    void showWorkflowMenu();
    // The menu as it would open now (its items carry their actions).
    juce::PopupMenu createWorkflowMenu();
    void undoEdit();
    void redoEdit();
    void captureSnapshot (bool slotB);
    void recallSnapshot (bool slotB);
    void morphSnapshots (float t);
    void randomiseSection (const juce::String& group);
    void randomiseChoice (const juce::String& parameterId);
    // The generator's next uniform number in [0, 1 - 2^-24].
    float nextUniform();
    // Tests repeat a randomisation by seeding the generator.
    void seedRandom (std::uint32_t seed) { random.seed (seed); }

    // The open dialog (save as, or the question before replacing a file; null when none),
    // and whether a file dialog or the workflow menu is open.
    juce::AlertWindow* getSaveDialog() const noexcept { return saveDialog.get(); }
    bool isFileDialogOpen() const noexcept { return fileChooser != nullptr; }
    bool isWorkflowMenuOpen() const noexcept { return workflowMenuOpen; }

    // One step of a footer macro knob's drag, written as the macro's gesture.
    void applyMacroGesture (int slot, float value, widgets::StatusFooter::MacroGesture gesture);

    // The knobs' modulation rings and MIDI-learn pulse (the 20 Hz tick calls it).
    void refreshModulationRings();

    // What the knob registry asks of the window holding the knobs.
    void showMatrixPage() override;
    void repaintUnlessMatrixPage() override;

    //==============================================================================
    Panel getActivePanel() const noexcept { return activePanel; }
    float getDisplayScale() const noexcept { return displayScale; }
    bool getShowTooltips() const noexcept { return showTooltips; }
    bool isLayoutGridShown() const noexcept { return showLayoutGrid; }
    const juce::String& getThemeName() const noexcept { return themeName; }
    int getCurrentPresetIndex() const noexcept { return currentPresetIndex; }
    bool hasTooltipWindow() const noexcept { return tooltipWindow != nullptr; }

    BrennixAudioProcessor& getProcessor() noexcept { return processor; }
    const presets::Catalogue& getCatalogue() const noexcept { return catalogue; }
    SettingsStore& getSettings() noexcept { return *settings; }
    juce::Component& getCanvas() noexcept { return canvas; }
    Header& getHeader() noexcept { return header; }
    widgets::StatusFooter& getFooter() noexcept { return footer; }
    widgets::SettingsPanel& getSettingsPanel() noexcept { return settingsPanel; }
    widgets::MatrixSlideOut& getMatrixSlideOut() noexcept { return matrixSlideOut; }
    widgets::PlayOverlay& getPlayOverlay() noexcept { return playOverlay; }
    widgets::FxSlideOut& getFxSlideOut() noexcept { return fxSlideOut; }
    views::SingleCanvasView& getCanvasView() noexcept { return *canvasView; }
    views::BrowseView& getBrowseView() noexcept { return *browseView; }
    const juce::ValueTree& getSnapshotA() const noexcept { return snapshotA; }
    const juce::ValueTree& getSnapshotB() const noexcept { return snapshotB; }

private:
    void timerCallback() override;

    void layoutPages();
    void applyCanvasTransform();
    // The window size, canvas transform and lit scale tab of displayScale.
    void showDisplayScale();
    void requestExactSize();
    void applyExactSize();

    bool applyStoredThemeJson (const juce::String& json); // EditorThemes.cpp
    void wirePresetStrip();                                // EditorPresets.cpp

    //==============================================================================
    BrennixAudioProcessor& processor;
    LookAndFeel lookAndFeel;
    presets::Catalogue catalogue;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    juce::Component canvas;
    Header header;
    widgets::StatusFooter footer;
    widgets::SettingsPanel settingsPanel;
    widgets::MatrixSlideOut matrixSlideOut;
    widgets::PlayOverlay playOverlay;
    widgets::FxSlideOut fxSlideOut;
    std::unique_ptr<views::SingleCanvasView> canvasView;
    std::unique_ptr<views::BrowseView> browseView;
    Panel activePanel = Panel::Canvas;
    int currentPresetIndex = 1;
    bool lastPresetDirty = false;
    float displayScale = 1.0f;
    bool showTooltips = true;
    bool showLayoutGrid = false;
    juce::String themeName { "dark" };
    juce::ValueTree snapshotA, snapshotB;
    std::mt19937 random;
    SharedSettingsStore settings;
    SnapScaleConstrainer constrainer;
    // Watches the clicks and keys of the whole editor; fields opened in it keep the
    // keyboard focus through it.
    TypingFocusKeeper typingFocus { *this };

    // The open dialogs: owned here so that the destructor closes them; their callbacks
    // hold a safe pointer to the editor and do nothing once it is gone.
    std::unique_ptr<juce::AlertWindow> saveDialog;
    int saveDialogSerial = 0; // tells a dialog's answer from a newer dialog's
    std::unique_ptr<juce::FileChooser> fileChooser;
    bool workflowMenuOpen = false;
    // Shows a dialog modally as the one open dialog (replacing any other); its answer
    // reaches onAnswer unless the editor or the dialog is gone by then.
    void showDialog (std::unique_ptr<juce::AlertWindow> dialog,
                     std::function<void (Editor&, juce::AlertWindow&, int)> onAnswer);
    // writeUserPreset, and a dialog that says why when it fails.
    void writeUserPresetOrSayWhyNot (const juce::File& folder, const juce::String& name);
    // A dialog with this title and message and an OK button; then runs once it is
    // answered (not when the editor or the dialog is gone first).
    void tellFailure (const juce::String& title, const juce::String& message, std::function<void (Editor&)> then);
    // Opens the themes folder (ensureThemesFolder), tells a failure, then runs next.
    void openThemesFolder (std::function<void (Editor&)> next);
    void launchThemeChooser();
    void launchFileChooser (std::unique_ptr<juce::FileChooser> chooser,
                            std::function<void (Editor&, const juce::FileChooser&)> onChosen);
    void dismissDialogs();

    // The deferred exact-size correction: whether one is queued, whether it is running,
    // and the last window sizes it corrected from, so that a host which puts its own
    // size back is not answered with another correction, forever.
    bool exactSizeQueued = false;
    bool applyingExactSize = false;
    juce::Array<juce::Point<int>> correctedFromSizes;
    int focusTicksLeft = 40;

    // The open host gestures of a footer macro drag (editor/FooterMacros.h), written
    // through by applyMacroGesture.
    MacroGestureWriter macroGestures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace brennix::ui
