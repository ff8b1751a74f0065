#include "editor/Editor.h"

#include "editor/PageFocus.h"
#include "uicore/Layout.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"
#include "processor/BrennixAudioProcessor.h"
#include "widgetkit/Compat.h"

#include <cmath>
#include <cstdlib>

// The processor knows no editor header; the editor it returns is defined here.
juce::AudioProcessorEditor* BrennixAudioProcessor::createEditor()
{
    return new brennix::ui::Editor (*this);
}

namespace brennix::ui
{
namespace
{
constexpr int minWidth = 999, minHeight = 632, maxWidth = 1998, maxHeight = 1263;
constexpr double aspectRatio = 1.5819477434679334; // 1332 / 842
constexpr int tooltipDelayMs = 500;
constexpr int pollHz = 20;
// The settings page covers the main page's last four columns.
const auto settingsPanelBounds = layout::pageBounds.withLeft (layout::pageLeft + layout::columnX (8));

float nearestStepTo (float value)
{
    auto best = displayScaleSteps[0];
    auto distance = std::abs (value - best);
    for (auto step : displayScaleSteps)
    {
        if (std::abs (value - step) < distance)
        {
            best = step;
            distance = std::abs (value - step);
        }
    }
    return best;
}

const presets::Catalogue::Entry* entryAtPosition (const presets::Catalogue& catalogue, int position)
{
    int index = 1;
    for (const auto& category : catalogue.getCategories())
        for (const auto& entry : category.entries)
            if (index++ == position)
                return &entry;
    return nullptr;
}

float rawValueOr (juce::AudioProcessorValueTreeState& state, const char* id, float fallback)
{
    if (auto* raw = state.getRawParameterValue (id))
        return raw->load();
    return fallback;
}
} // namespace

//==============================================================================
float nearestScaleStep (float scale)
{
    // A NaN distance is never smaller, so a scale that is not a number keeps the first step.
    return nearestStepTo (scale);
}

float nearestScaleForSize (int width, int height)
{
    const auto value = ((float) width / (float) designWidth + (float) height / (float) designHeight) * 0.5f;
    return nearestStepTo (value);
}

juce::Point<int> windowSizeForScale (float scale)
{
    return { juce::roundToInt ((float) designWidth * scale), juce::roundToInt ((float) designHeight * scale) };
}

bool envFlag (const char* name)
{
    const char* value = name != nullptr ? std::getenv (name) : nullptr;
    if (value == nullptr)
        return false;

    const auto text = juce::String::fromUTF8 (value).trim();
    for (auto* yes : { "1", "true", "yes", "on" })
        if (text.equalsIgnoreCase (yes))
            return true;
    return false;
}

bool loadFactoryEntry (BrennixAudioProcessor& processor, const presets::Catalogue::Entry& entry,
                       const PresetXmlLoader& load)
{
    const auto xml = load != nullptr ? load (entry.xml) : nullptr;
    if (xml == nullptr || ! processor.applyPresetState (*xml))
        return false;

    processor.setPresetInfo (entry.displayName, "factory:" + entry.xml);
    return true;
}

//==============================================================================
Editor::SnapScaleConstrainer::~SnapScaleConstrainer() = default;

void Editor::SnapScaleConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                                const juce::Rectangle<int>& limits, bool isStretchingTop,
                                                bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, isStretchingTop, isStretchingLeft,
                                             isStretchingBottom, isStretchingRight);

    const auto size = windowSizeForScale (nearestScaleForSize (bounds.getWidth(), bounds.getHeight()));
    bounds.setSize (size.x, size.y);

    if (isStretchingLeft && ! isStretchingRight)
        bounds.setX (previous.getRight() - size.x);
    if (isStretchingTop && ! isStretchingBottom)
        bounds.setY (previous.getBottom() - size.y);
}

//==============================================================================
Editor::Editor (BrennixAudioProcessor& p)
    : AudioProcessorEditor (p),
      processor (p),
      header (p),
      footer (p.getParameterTree()),
      matrixSlideOut (p),
      playOverlay (p),
      fxSlideOut (p),
      random (std::random_device{}())
{
    setLookAndFeel (&lookAndFeel);
    // The zoom, grid and Escape keys reach the editor from whichever page has the focus,
    // or directly when none has.
    setWantsKeyboardFocus (true);

    addAndMakeVisible (canvas);
    // A click on a part of a page that takes no focus passes the focus up to the canvas
    // (the editor's traverser names no default control), so Escape and the zoom keys
    // still reach the editor. It is no Tab stop: Tab reaches only what lies inside it.
    canvas.setWantsKeyboardFocus (true);
    canvas.addAndMakeVisible (header);
    canvas.addAndMakeVisible (footer);

    canvasView = std::make_unique<views::SingleCanvasView> (processor);
    // The browser keeps its favourites in the editor's settings store and looks for preview
    // pictures from the working directory of this moment: a file dialog moves it later.
    views::BrowseView::Services browserServices;
    browserServices.settings = &settings.get();
    browseView = std::make_unique<views::BrowseView> (processor, catalogue, std::move (browserServices));
    canvas.addAndMakeVisible (*canvasView);
    canvas.addChildComponent (*browseView);

    const auto backToCanvas = [this] { setActivePanel (Panel::Canvas); };
    canvas.addChildComponent (matrixSlideOut);
    matrixSlideOut.onClose = backToCanvas;
    canvas.addChildComponent (playOverlay);
    playOverlay.onClose = backToCanvas;
    canvas.addChildComponent (fxSlideOut);
    fxSlideOut.onClose = backToCanvas;
    canvas.addChildComponent (settingsPanel);
    settingsPanel.onClose = backToCanvas;

    settingsPanel.onScaleChanged = [this] (float scale)
    {
        setDisplayScale (scale);
        settingsPanel.setScale (displayScale);
    };
    settingsPanel.onTooltipsChanged = [this] (bool on) { setShowTooltips (on); };
    settingsPanel.onRevealUserPresets = [this] { revealUserPresetFolder(); };
    settingsPanel.onThemeChosen = [this] (juce::String id) { chooseBuiltinTheme (id); };
    settingsPanel.onImportTheme = [this] { chooseThemeJson(); };
    settingsPanel.onRevealThemes = [this] { revealThemesFolder(); };
    settingsPanel.onThemeFileDropped = [this] (const juce::File& file) { importThemeFile (file); };

    displayScale = nearestScaleStep ((float) settings->getDouble ("displayScale", 1.0));
    showTooltips = settings->getBool ("showTooltips", true);
    themeName = settings->getString ("themeName", "dark");

    restoreTheme();
    setShowTooltips (showTooltips);
    showLayoutGrid = envFlag ("BRENNIX_DEBUG_GRID");

    constrainer.setSizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    constrainer.setFixedAspectRatio (aspectRatio);
    setConstrainer (&constrainer);
    setResizable (true, true);

    const auto size = windowSizeForScale (displayScale);
    setSize (size.x, size.y);
    applyCanvasTransform();

    header.onPreviousPreset = [this] { loadFactoryPresetAt (currentPresetIndex - 1); };
    header.onNextPreset = [this] { loadFactoryPresetAt (currentPresetIndex + 1); };
    header.onBrowsePresets = [this] { setActivePanel (Panel::Browser); };
    header.onWorkflowMenu = [this] { showWorkflowMenu(); };
    header.onOpenSettings = [this] { setActivePanel (Panel::Settings); };
    wirePresetStrip();
    browseView->onClose = backToCanvas;
    browseView->onPresetLoaded = [this] (juce::String xmlName) { presetLoadedFromBrowser (xmlName); };
    installKnobHooks (*this);
    footer.onToggleMatrix = [this] { setActivePanel (activePanel == Panel::Matrix ? Panel::Canvas : Panel::Matrix); };
    footer.onTogglePerform = [this] { setActivePanel (activePanel == Panel::Play ? Panel::Canvas : Panel::Play); };
    footer.onToggleFx = [this] { setActivePanel (activePanel == Panel::Fx ? Panel::Canvas : Panel::Fx); };
    footer.onMacroGesture = [this] (int slot, float value, widgets::StatusFooter::MacroGesture gesture)
    {
        applyMacroGesture (slot, value, gesture);
    };

    const auto source = processor.getPresetSource();
    if (source.startsWith ("factory:"))
        selectPresetByXml (source.substring (8));

    snapshotA = processor.getParameterTree().copyState();
    snapshotB = snapshotA.createCopy();

    lastPresetDirty = processor.presetDirty.load();
    refreshPresetDisplay();

    settingsPanel.setTooltipsEnabled (showTooltips);
    settingsPanel.setTheme (themeName);

    canvasView->setVisible (true);
    browseView->setVisible (false);
    settingsPanel.setVisible (false);
    matrixSlideOut.setVisible (false);
    playOverlay.setVisible (false);
    fxSlideOut.setVisible (false);
    footer.setVisible (true);
    footer.setMatrixActive (false);
    footer.setPerformActive (false);
    footer.setFxActive (false);
    activePanel = Panel::Canvas;
    settingsPanel.setBounds (settingsPanelBounds);

    repaint();
    startTimerHz (pollHz);
}

Editor::~Editor()
{
    // A change a full disk held back gets another chance as the window closes (the
    // standalone program closes it when it quits); the shared store may outlive it.
    settings->savePending();

    // A dialog or the workflow menu may still be open when the host closes the editor.
    dismissDialogs();
    setLookAndFeel (nullptr);
    clearKnobHooks();
}

//==============================================================================
void Editor::applyMacroGesture (int slot, float value, widgets::StatusFooter::MacroGesture gesture)
{
    macroGestures.apply (processor.getParameterTree(), slot, value, gesture);
}

void Editor::refreshModulationRings()
{
    ui::refreshModulationRings (processor);
    refreshMidiLearnLooks (processor);
}

void Editor::showMatrixPage()
{
    setActivePanel (Panel::Matrix);
}

void Editor::repaintUnlessMatrixPage()
{
    if (activePanel != Panel::Matrix)
        repaint();
}

//==============================================================================
void Editor::setActivePanel (Panel panel)
{
    canvasView->setVisible (panel != Panel::Browser);
    browseView->setVisible (panel == Panel::Browser);
    settingsPanel.setVisible (panel == Panel::Settings);
    matrixSlideOut.setVisible (panel == Panel::Matrix);
    playOverlay.setVisible (panel == Panel::Play);
    fxSlideOut.setVisible (panel == Panel::Fx);

    if (panel == Panel::Settings)
    {
        settingsPanel.toFront (false);
        settingsPanel.setScale (displayScale);
        settingsPanel.setTooltipsEnabled (showTooltips);
        settingsPanel.setTheme (themeName);
        // Changes a failed save held back (the browser's favourites among them: the same
        // file) are tried again, so the page's message goes once the disk takes them.
        settings->savePending();
        showSettingsSaveResult (settings->getLastSaveResult());
    }
    else if (panel == Panel::Matrix)
    {
        matrixSlideOut.toFront (false);
    }
    else if (panel == Panel::Play)
    {
        playOverlay.toFront (false);
    }
    else if (panel == Panel::Fx)
    {
        fxSlideOut.toFront (false);
    }

    footer.setVisible (panel != Panel::Browser);
    footer.setMatrixActive (panel == Panel::Matrix);
    footer.setPerformActive (panel == Panel::Play);
    footer.setFxActive (panel == Panel::Fx);

    switch (panel)
    {
        case Panel::Browser:  browseView->grabKeyboardFocus(); break;
        case Panel::Settings: settingsPanel.grabKeyboardFocus(); break;
        case Panel::Matrix:   matrixSlideOut.grabKeyboardFocus(); break;
        case Panel::Play:     playOverlay.grabKeyboardFocus(); break;
        case Panel::Fx:       fxSlideOut.grabKeyboardFocus(); break;
        case Panel::Canvas:
            // A hidden page gives its focus back to the editor, which keeps Escape and the
            // zoom keys, rather than to whichever control comes next.
            if (isShowing())
                grabKeyboardFocus();
            break;
    }

    activePanel = panel;
    settingsPanel.setBounds (settingsPanelBounds);
    repaint();
}

juce::Component& Editor::getFocusScope() noexcept
{
    switch (activePanel)
    {
        case Panel::Browser:  return *browseView;
        case Panel::Settings: return settingsPanel;
        case Panel::Matrix:   return matrixSlideOut;
        case Panel::Play:     return playOverlay;
        case Panel::Fx:       return fxSlideOut;
        case Panel::Canvas:   break;
    }
    return canvas;
}

std::unique_ptr<juce::ComponentTraverser> Editor::createKeyboardFocusTraverser()
{
    // A traverser lives only for the framework call that asks for it.
    return std::make_unique<PageFocusTraverser> ([this] { return &getFocusScope(); });
}

//==============================================================================
void Editor::setDisplayScale (float scale)
{
    displayScale = nearestScaleStep (scale);
    persistDisplayScale();
    showDisplayScale();
}

void Editor::showDisplayScale()
{
    const auto size = windowSizeForScale (displayScale);
    setSize (size.x, size.y);
    applyCanvasTransform();
    settingsPanel.setScale (displayScale);
}

void Editor::persistDisplayScale()
{
    showSettingsSaveResult (settings->setDouble ("displayScale", (double) displayScale));
}

void Editor::setShowTooltips (bool on)
{
    showTooltips = on;

    if (on)
    {
        // The old window goes only once the new one is in place.
        auto replacement = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);
        std::swap (tooltipWindow, replacement);
    }
    else
    {
        tooltipWindow.reset();
    }

    const auto saved = settings->setBool ("showTooltips", on);
    settingsPanel.setTooltipsEnabled (on);
    showSettingsSaveResult (saved);
}

void Editor::showSettingsSaveResult (const juce::Result& saved)
{
    settingsPanel.setSaveProblem (saved.failed() ? saved.getErrorMessage() : juce::String());
}

//==============================================================================
void Editor::applyCanvasTransform()
{
    canvas.setBounds (0, 0, designWidth, designHeight);
    canvas.setTransform (juce::AffineTransform::scale (displayScale));
}

void Editor::resized()
{
    // A size below the smallest step's, in either dimension, is one the constrainer never
    // gives and no scale fits: a host's placeholder while it builds its window (Ardour's is
    // 1 x 1). It chooses no scale; the editor only asks for its exact size back.
    const auto scale = nearestScaleForSize (getWidth(), getHeight());
    const bool placeholder = getWidth() < constrainer.getMinimumWidth() || getHeight() < constrainer.getMinimumHeight();
    if (! placeholder && ! lustav::widgets::approxEqual (scale, displayScale))
    {
        displayScale = scale;
        persistDisplayScale();
        settingsPanel.setScale (scale);
    }

    const auto exact = windowSizeForScale (displayScale);
    if (getWidth() != exact.x || getHeight() != exact.y)
        requestExactSize();
    else if (! applyingExactSize)
        correctedFromSizes.clearQuick(); // the host accepted an exact size: forget the past

    applyCanvasTransform();
    layoutPages();
}

void Editor::requestExactSize()
{
    // A host that refuses the exact size answers the correction with its own size, at
    // once (while the correction runs) or later (the size it had before). Neither is
    // answered with another correction, so the two never bounce forever.
    const juce::Point<int> size { getWidth(), getHeight() };
    if (exactSizeQueued || applyingExactSize || correctedFromSizes.contains (size))
        return;

    exactSizeQueued = true;
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Editor> (this)]
    {
        if (safe != nullptr)
            safe->applyExactSize();
    });
}

void Editor::applyExactSize()
{
    exactSizeQueued = false;

    const juce::Point<int> size { getWidth(), getHeight() };
    const auto exact = windowSizeForScale (displayScale);
    if (size == exact)
        return;

    constexpr int sizesRemembered = 4;
    if (correctedFromSizes.size() >= sizesRemembered)
        correctedFromSizes.remove (0);
    correctedFromSizes.add (size);

    {
        const juce::ScopedValueSetter<bool> applying (applyingExactSize, true);
        showDisplayScale(); // a size correction, not a choice: the store keeps its text
    }

    // A plug-in host confirms a size it accepts inside the call, by giving the component
    // that holds the editor the same size. Once it has, its next request is a new one to
    // correct, even for a size it asked for before (a user dragging its window back).
    if (auto* holder = getParentComponent();
        holder != nullptr && holder->getWidth() == getWidth() && holder->getHeight() == getHeight()
        && juce::Point<int> (getWidth(), getHeight()) == exact)
        correctedFromSizes.clearQuick();
}

void Editor::layoutPages()
{
    header.setBounds (layout::headerBounds);
    footer.setBounds (layout::footerBounds);
    if (canvasView != nullptr)
        canvasView->setBounds (layout::pageBounds);
    if (browseView != nullptr)
        browseView->setBounds (layout::pageLeft, 0, layout::pageWidth, designHeight);
    settingsPanel.setBounds (settingsPanelBounds);
    // The slide-outs rise from the main page's bottom edge.
    matrixSlideOut.setBounds (layout::pageBounds.withTop (290));
    playOverlay.setBounds (layout::pageBounds);
    fxSlideOut.setBounds (layout::pageBounds.withTop (124));
}

//==============================================================================
bool Editor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown()
        && ! mods.isAltDown() && activePanel != Panel::Canvas)
    {
        setActivePanel (Panel::Canvas);
        return true;
    }

    if (! mods.isCommandDown())
        return false;

    const auto code = key.getKeyCode();

    if (code == '+' || code == '=')
    {
        for (size_t i = 0; i + 1 < displayScaleSteps.size(); ++i)
        {
            if (lustav::widgets::approxEqual (displayScaleSteps[i], displayScale))
            {
                setDisplayScale (displayScaleSteps[i + 1]);
                break;
            }
        }
        return true;
    }

    if (code == '-' || code == '_')
    {
        for (size_t i = displayScaleSteps.size() - 1; i > 0; --i)
        {
            if (lustav::widgets::approxEqual (displayScaleSteps[i], displayScale))
            {
                setDisplayScale (displayScaleSteps[i - 1]);
                break;
            }
        }
        return true;
    }

    if (code == '0')
    {
        setDisplayScale (1.0f);
        return true;
    }

    if ((code == 'G' || code == 'g') && mods.isShiftDown())
    {
        showLayoutGrid = ! showLayoutGrid;
        repaint();
        return true;
    }

    return false;
}

//==============================================================================
void Editor::timerCallback()
{
    // The standalone window keeps the keyboard focus for itself when it opens (also when
    // the window system's focus event comes in after the editor took it), so the zoom and
    // page keys would do nothing until the first click. For the first ticks after the
    // window shows, the editor takes the focus whenever the window holds it.
    if (focusTicksLeft > 0 && isShowing())
    {
        --focusTicksLeft;
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        const auto keysMissUs = focused == nullptr || (focused != this && focused->isParentOf (this));

        if (! juce::JUCEApplicationBase::isStandaloneApp())
            focusTicksLeft = 0;
        else if (keysMissUs)
            grabKeyboardFocus();
    }

    header.refreshSyncDisplay();
    header.setOutputLevel (processor.peakDb.load (std::memory_order_relaxed));

    refreshModulationRings();

    footer.setSampleRate (processor.getSampleRate());
    footer.setCpuLoad (processor.cpuLoadPercent.load (std::memory_order_relaxed));

    auto& state = processor.getParameterTree();
    const auto glide = rawValueOr (state, "glideTime", 0.0f);
    const auto legato = rawValueOr (state, "legato", 0.0f) > 0.5f;
    footer.setVoiceText (juce::String (legato ? "LEG" : "RETRIG") + " / GLIDE " + brennix::ui::formatFooterGlideTime (glide));

    const auto dirty = processor.presetDirty.load (std::memory_order_relaxed);
    footer.setDirty (dirty);
    if (dirty != lastPresetDirty)
    {
        lastPresetDirty = dirty;
        refreshPresetDisplay();
    }
}

//==============================================================================
void Editor::refreshPresetDisplay()
{
    const auto count = catalogue.totalPresetCount();
    header.setPresetPosition (currentPresetIndex, count < 2 ? 1 : count);

    auto name = processor.getPresetName();
    if (name.isEmpty())
        if (const auto* entry = entryAtPosition (catalogue, currentPresetIndex))
            name = entry->displayName;

    header.setPresetName (name, processor.presetDirty.load());
}

void Editor::loadFactoryPresetAt (int position)
{
    const auto count = catalogue.totalPresetCount();
    if (count < 1)
        return;

    const auto index = position < 1 ? 1 : juce::jmin (position, count);
    const auto* entry = entryAtPosition (catalogue, index);
    if (entry == nullptr)
        return;

    if (! entry->available)
    {
        currentPresetIndex = index;
        processor.setPresetInfo ({}, {});
        refreshPresetDisplay();
        return;
    }

    // An entry whose embedded file is missing or does not parse changes nothing: naming
    // it over a sound that did not change would show a clean preset that is not playing.
    const auto embedded = [] (const juce::String& name) { return presets::loadEmbeddedPresetXml (name); };
    if (! loadFactoryEntry (processor, *entry, embedded))
        return;

    currentPresetIndex = index;
    refreshPresetDisplay();
}

void Editor::selectPresetByXml (const juce::String& xmlName)
{
    int index = 1;
    for (const auto& category : catalogue.getCategories())
    {
        for (const auto& entry : category.entries)
        {
            if (entry.xml == xmlName)
            {
                currentPresetIndex = index;
                return;
            }
            ++index;
        }
    }
}

void Editor::presetLoadedFromBrowser (const juce::String& xmlName)
{
    selectPresetByXml (xmlName);

    const auto* entry = catalogue.findByXml (xmlName);
    processor.setPresetInfo (entry != nullptr ? entry->displayName : juce::String(), "factory:" + xmlName);
    refreshPresetDisplay();
}

//==============================================================================
void Editor::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::bgGround);
}

void Editor::paintOverChildren (juce::Graphics& g)
{
    if (! showLayoutGrid)
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale (displayScale));

    const auto cyan = ThemePalette::gridCyan.withAlpha (0.54f);
    const auto magenta = ThemePalette::gridMagenta.withAlpha (0.36f);
    const auto amber = ThemePalette::gridAmber.withAlpha (0.12f);
    const auto label = ThemePalette::gridLabel.withAlpha (0.72f);
    const auto page = layout::pageBounds;

    g.setColour (amber);
    g.fillRect (page);

    auto labelFont = makeStyledFont (TextStyleId::body);
    labelFont.setHeight (10.0f);
    g.setFont (labelFont);

    for (int row = 0; row < 6; ++row)
    {
        const auto y = page.getY() + layout::rowY (row);
        for (int column = 1; column <= 12; ++column)
        {
            const auto x = page.getX() + layout::columnX (column - 1);

            g.setColour (magenta);
            for (auto [dx, dy] : { std::pair { 0, 0 }, { 52, 0 }, { 0, 52 }, { 52, 52 } })
                g.drawRect (x + dx, y + dy, 44, 44, 1);

            g.setColour (cyan);
            g.drawRect (x, y, layout::cellSize, layout::cellSize, 2);

            if (row == 0)
            {
                g.setColour (label);
                g.drawText (juce::String (column), x, y, layout::cellSize, 22, juce::Justification::centred, true);
            }
        }
    }

    g.setColour (ThemePalette::gridCyan.withAlpha (0.7f));
    g.drawRect (page, 2);
}
} // namespace brennix::ui
