/*
 * Builds and draws the editor's top strip: a preset strip, an octave stepper with its readout,
 * glide and master chips, a legato toggle, a tempo readout that can be typed into, workflow and
 * settings icon buttons, and an output meter. The chips and the legato toggle are tied to their
 * parameters through value-tree attachments, while the octave buttons and the typed tempo write
 * parameters directly. Preset and menu clicks go to the Header's std::function callbacks.
 * Listeners on "octave", "lfo1Sync" and "lfoSyncBpm" trigger repaints or a tempo refresh, and the
 * refresh reads tempo atomics published by the processor. resized places every control on the grid
 * columns and records separator positions, which paint draws together with the logo, captions and
 * the meter level given to setOutputLevel.
 */
#include "editor/Header.h"

#include "uicore/Formatting.h"
#include "uicore/Layout.h"
#include "uicore/ParameterGesture.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"
#include "uicore/TypingFocus.h"
#include "widgetkit/SliderKeys.h"
#include "widgetkit/ValueChip.h"

#include <BinaryData.h>

#include <cmath>

namespace brennix::ui
{
namespace
{
// Typed tempos and refreshed tempos are both clamped to 40..240 BPM.
constexpr float minTempo = 40.0f;
constexpr float maxTempo = 240.0f;
// The meter's span. setOutputLevel clamps into it and paint maps it linearly, so -27 dB gives (-27
// + 60) / 66 = 0.5 of the column width.
constexpr float meterFloorDb = -60.0f;
constexpr float meterCeilingDb = 6.0f;
// The header's columns on the layout grid; each control column is one cell wide, and the
// master column also holds the output meter.
constexpr int presetColumnX = layout::columnX (2);
constexpr int octaveColumnX = layout::columnX (6);
constexpr int glideColumnX = layout::columnX (7);
constexpr int legatoColumnX = layout::columnX (8);
constexpr int tempoColumnX = layout::columnX (9);
constexpr int masterColumnX = layout::columnX (10);
constexpr int menuColumnX = layout::columnX (11);
constexpr int columnWidth = layout::cellSize;

// The header's places, from its top-left corner. The controls stand on one row, one
// control high; each column's caption sits above its control.
constexpr int controlRowTop = 30;
// Also the side length of the square octave step buttons and the square icon buttons.
constexpr int controlHeight = 44;
constexpr int captionTop = 8;
constexpr int captionLineHeight = 22;
// The octave column: "-", the value and "+" across the cell.
constexpr int stepButtonWidth = 28;
// The octave column lays out as 28 + 40 + 28, so the stepper spans 96 px from the column's left
// edge.
constexpr int octaveValueWidth = 40;
// The workflow and settings buttons, square, 8 apart in the last column.
constexpr int iconButtonGap = 8;
// The logo and the product word, left of the preset column.
constexpr int logoX = 8;
constexpr int logoSize = 44;
constexpr float logoCornerRadius = 12.0f;
constexpr int productWordX = 60;
constexpr int productWordWidth = 136;
// The separator lines in the gutters, clear of the top and bottom edges by this much.
constexpr int separatorInset = 16;
// The output meter runs along the master column's foot, down to the bottom hairline.
constexpr float meterHeight = 4.0f;
// The meter's top is 5 px above the bottom and it is 4 px tall, so it ends 1 px above the bottom,
// right on top of the hairline that paint fills at h - 1.
constexpr float meterTopFromBottom = 5.0f;
constexpr float meterCornerRadius = 2.0f;
// A value text keeps clear of its chip's sides; the tempo's typing field also of its
// top and bottom.
constexpr int valueTextInset = 8;
constexpr int tempoFieldInsetY = 4;

// Lets a button whose Header callback was never assigned do nothing instead of calling an empty
// std::function.
void callIfSet (const std::function<void()>& callback)
{
    if (callback != nullptr)
        callback();
}

// The control row starts at 30 unless the header is shorter. For h = 20 the row starts at 20, and
// the row height computed in resized, min(44, h - r), comes out as 0 rather than negative.
int rowTop (int height) noexcept { return juce::jmin (controlRowTop, height); }

// The icon, decoded once per process and kept for every editor the process opens.
const juce::Image& logoImage()
{
    // If the embedded data does not decode, the image is invalid and paint skips the logo.
    static const juce::Image image = juce::ImageCache::getFromMemory (BinaryData::icon_1024_png,
                                                                      BinaryData::icon_1024_pngSize);
    return image;
}

// Gives null both when the ID is missing and when the parameter is not a choice parameter. Callers
// treat null as "0" or as nothing to do.
juce::AudioParameterChoice* choiceParameter (juce::AudioProcessorValueTreeState& state, const char* id)
{
    return dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id));
}
} // namespace

//==============================================================================
bool isLfoSyncOn (juce::AudioProcessorValueTreeState& state)
{
    // Any index other than the first counts as synced. A missing parameter reads as off.
    const auto* sync = choiceParameter (state, "lfo1Sync");
    return sync != nullptr && sync->getIndex() != 0;
}

juce::String formatOctaveChip (juce::AudioProcessorValueTreeState& state)
{
    const auto* octave = choiceParameter (state, "octave");

    // With no parameter or no choices, the chip reads "0".
    if (octave == nullptr || octave->choices.isEmpty())
        return "0";

    // The index is clamped into the choice list before it is used, and the entry is trimmed.
    const auto item = octave->choices[juce::jlimit (0, octave->choices.size() - 1, octave->getIndex())].trim();

    if (item.isEmpty())
        return "0";

    // An entry such as "Oct +1" shows as "+1". "Oct" with no space has nothing after a space and
    // shows as "0".
    if (item.startsWithIgnoreCase ("oct"))
    {
        const auto rest = item.fromFirstOccurrenceOf (" ", false, false);
        return rest.isEmpty() ? juce::String ("0") : rest;
    }

    return item;
}

juce::String formatMasterChip (double db) { return valuetext::masterDecibels (db); }

void paintMoreIcon (juce::Graphics& g, const juce::Rectangle<float>& bounds, juce::Colour colour)
{
    const auto c = bounds.getCentre();
    g.setColour (colour);

    // Draws three 4.4 px dots, 11 px apart, centred on the bounds.
    for (auto dx : { -11.0f, 0.0f, 11.0f })
        g.fillEllipse (juce::Rectangle<float> (4.4f, 4.4f).withCentre ({ c.x + dx, c.y }));
}

void paintGearIcon (juce::Graphics& g, const juce::Rectangle<float>& bounds, juce::Colour colour)
{
    const auto c = bounds.getCentre();
    g.setColour (colour);
    // A ring of radius 5 with a 3 px hub. The teeth drawn below start at radius 8, which leaves a
    // gap around the ring.
    g.drawEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (c), 1.4f);
    g.fillEllipse (juce::Rectangle<float> (3.0f, 3.0f).withCentre (c));

    for (int i = 0; i < 8; ++i)
    {
        // Angle 0 points right; y grows downwards, so the angle runs clockwise on screen.
        const auto angle = (float) i * juce::MathConstants<float>::twoPi / 8.0f;
        // For example, i = 2 gives an angle of pi/2, so dx = 0 and dy = 1 and that tooth points
        // straight down.
        const auto dx = std::cos (angle), dy = std::sin (angle);
        g.drawLine (c.x + 8.0f * dx, c.y + 8.0f * dy, c.x + 10.4f * dx, c.y + 10.4f * dy, 1.3f);
    }
}

//==============================================================================
//==============================================================================
Header::HeaderValueChip::HeaderValueChip()
{
    // The chip draws its own value text, so the slider's text box is turned off.
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRange (0.0, 1.0);
    lustav::widgets::applyValueChipDrag (*this);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    // Installs the default formatter, so the chip always has one before Header's attachChip
    // supplies its own.
    setFormatter (nullptr);
    setSize (columnWidth, controlHeight);
}

void Header::HeaderValueChip::setFormatter (std::function<juce::String (double)> newFormatter)
{
    // An empty function falls back to two decimals, so 0.5 shows as "0.50".
    formatter = newFormatter != nullptr ? std::move (newFormatter)
                                        : [] (double value) { return juce::String (value, 2); };
    repaint();
}

void Header::HeaderValueChip::mouseEnter (const juce::MouseEvent& event)
{
    // The hover and press flags only feed paintChip. The base class still gets every event, so
    // dragging keeps working.
    hovered = true;
    repaint();
    juce::Slider::mouseEnter (event);
}

void Header::HeaderValueChip::mouseExit (const juce::MouseEvent& event)
{
    hovered = false;
    // Leaving the chip clears the pressed look as well as the hover.
    pressed = false;
    repaint();
    juce::Slider::mouseExit (event);
}

void Header::HeaderValueChip::mouseDown (const juce::MouseEvent& event)
{
    pressed = true;
    repaint();
    juce::Slider::mouseDown (event);
}

void Header::HeaderValueChip::mouseUp (const juce::MouseEvent& event)
{
    pressed = false;
    repaint();
    juce::Slider::mouseUp (event);
}

bool Header::HeaderValueChip::keyPressed (const juce::KeyPress& key)
{
    // Key handling is handed entirely to the shared stepper. Its result tells the caller whether
    // the key was used.
    return lustav::widgets::stepSliderByKey (*this, key);
}

void Header::HeaderValueChip::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    paintChip (g, bounds.toFloat(), hovered, pressed, false, hasKeyboardFocus (false), isEnabled(),
               SurfaceVariant::valueField);
    drawStyledText (g, TextStyleId::numeric, getShownText(), bounds.reduced (valueTextInset, 0),
                    isEnabled() ? ThemePalette::textPrimary : ThemePalette::textDisabled,
                    juce::Justification::centred);
}

//==============================================================================
Header::StepChip::StepChip (const juce::String& caption)
    : LabeledChipButton (caption, TextStyleId::chipCaption, SurfaceVariant::stepper)
{
    // A "+" caption gets the octave-up texts and any other caption gets the octave-down texts.
    const auto up = caption == "+";
    setTitle (up ? "Octave up" : "Octave down");
    setTooltip (up ? "Raise oscillator pitch by one octave" : "Lower oscillator pitch by one octave");
    setSize (controlHeight, controlHeight);
}

Header::LegatoButton::LegatoButton() : juce::Button ("legato")
{
    // Each click flips the toggle. Header's ButtonAttachment keeps that state in step with
    // "legato".
    setClickingTogglesState (true);
    setSize (columnWidth, controlHeight);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Legato");
    setTooltip ("Legato: held notes glide without retriggering envelopes.");
}

void Header::LegatoButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto on = getToggleState();
    const auto bounds = getLocalBounds();
    paintChip (g, bounds.toFloat(), highlighted, down, on, hasKeyboardFocus (false), isEnabled(),
               SurfaceVariant::valueField);

    // Disabled takes priority over on, so a disabled button that is on still draws in the disabled
    // colour.
    const auto colour = ! isEnabled() ? ThemePalette::textDisabled
                        : on          ? ThemePalette::textPrimary
                                      : ThemePalette::textSecondary;
    drawStyledText (g, TextStyleId::numeric, on ? "ON" : "OFF", bounds.reduced (valueTextInset, 0), colour,
                    juce::Justification::centred);
}

Header::WorkflowButton::WorkflowButton() : IconButton ("workflow", paintMoreIcon, SurfaceVariant::iconButton)
{
    setSize (controlHeight, controlHeight);
    setTitle ("Workflow menu");
    setTooltip ("Open workflow tools: undo, compare slots, randomise, matrix, and browser.");
}

Header::SettingsButton::SettingsButton() : IconButton ("settings", paintGearIcon, SurfaceVariant::iconButton)
{
    setSize (controlHeight, controlHeight);
    setTitle ("Settings menu");
    setTooltip ("Open editor settings for display scale, tooltips, themes, and files.");
}

//==============================================================================
Header::TransportBpmDisplay::TransportBpmDisplay (juce::AudioProcessorValueTreeState& s)
    : state (s)
{
    // The readout takes clicks itself, which is where double-clicks arrive.
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::IBeamCursor);
    setTooltip ("Standalone tempo for synced modulation. Double-click to edit.");
}

Header::TransportBpmDisplay::~TransportBpmDisplay()
{
    // The fields outlive this body, because members are destroyed afterwards. Clearing their
    // callbacks keeps a focus-loss or key event during teardown from calling back into a readout
    // that is being destroyed.
    for (auto* field : { editor.get(), retiredEditor.get() })
        if (field != nullptr)
        {
            field->onReturnKey = nullptr;
            field->onEscapeKey = nullptr;
            field->onFocusLost = nullptr;
        }
}

juce::String Header::TransportBpmDisplay::getShownText() const
{
    return valuetext::tempoBpm (bpm);
}

void Header::TransportBpmDisplay::setTempo (double newBpm, bool newSyncOn)
{
    // The old text and sync state are captured first, so a tempo change that does not alter the
    // shown text causes no repaint.
    const auto oldText = getShownText();
    const auto oldSync = syncOn;

    bpm = newBpm;
    syncOn = newSyncOn;

    if (oldSync != syncOn || oldText != getShownText())
        repaint();
}

void Header::TransportBpmDisplay::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto focused = hasKeyboardFocus (true);
    // Focus takes priority over sync in choosing the surface state.
    const auto surfaceState = focused ? SurfaceState::focused : syncOn ? SurfaceState::selected : SurfaceState::normal;
    paintSurface (g, bounds, SurfaceKind::raised, surfaceState);

    // When synced, the readout gets a lime overlay and a 2 px value-coloured strip along its top
    // edge.
    if (syncOn)
    {
        g.setColour (ThemePalette::overlayLime);
        g.fillRoundedRectangle (bounds, 2.0f);
        g.setColour (ThemePalette::controlValue);
        g.fillRect (bounds.withHeight (2.0f));
    }

    if (! focused)
    {
        g.setColour (ThemePalette::controlBorder);
        // The half-pixel inset puts the 1 px border on whole pixels. The jmax guards keep a
        // zero-sized readout from getting negative sizes.
        g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                juce::jmax (0.0f, bounds.getHeight() - 1.0f), 2.0f, 1.0f);
    }

    // The text is left out while the field is open, so it is not drawn under the typed text.
    if (editor == nullptr)
        drawStyledText (g, TextStyleId::numeric, getShownText(), getLocalBounds().reduced (valueTextInset, 0),
                        ThemePalette::textSecondary, juce::Justification::centredLeft);
}

void Header::TransportBpmDisplay::resized()
{
    if (editor != nullptr)
        editor->setBounds (getLocalBounds().reduced (valueTextInset, tempoFieldInsetY));
}

void Header::TransportBpmDisplay::focusGained (FocusChangeType) { repaint(); }
void Header::TransportBpmDisplay::focusLost (FocusChangeType) { repaint(); }
void Header::TransportBpmDisplay::focusOfChildComponentChanged (FocusChangeType) { repaint(); }

void Header::TransportBpmDisplay::mouseDoubleClick (const juce::MouseEvent&)
{
    beginEdit();
}

void Header::TransportBpmDisplay::beginEdit()
{
    // A second double-click while a field is open keeps the existing field.
    if (editor != nullptr)
        return;

    editor = std::make_unique<juce::TextEditor>();
    auto& field = *editor;

    // The tokens are stored alongside the colours set below, so applying another theme can
    // re-resolve each of these field colours.
    tagThemeToken (field, "brennix.theme.editor.bg", juce::Colours::transparentBlack);
    tagThemeToken (field, "brennix.theme.editor.outline", juce::Colours::transparentBlack);
    tagThemeToken (field, "brennix.theme.editor.focus", juce::Colours::transparentBlack);
    tagThemeToken (field, "brennix.theme.editor.text", ThemePalette::textPrimary);

    field.setFont (makeStyledFont (TextStyleId::numeric));
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    field.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    field.setColour (juce::CaretComponent::caretColourId, juce::Colours::transparentBlack);
    field.setColour (juce::TextEditor::textColourId, ThemePalette::textPrimary);
    field.setColour (juce::TextEditor::highlightedTextColourId, ThemePalette::textPrimary);
    field.setColour (juce::TextEditor::highlightColourId, ThemePalette::accentPrimary.withAlpha (0.35f));
    // Only digits and a dot are accepted, so no minus sign can be typed.
    field.setInputRestrictions (0, "0123456789.");
    // The field starts filled with the current tempo to one decimal and fully selected, so typing
    // replaces it.
    field.setText (juce::String (bpm, 1), false);
    field.selectAll();

    // Return and focus loss both apply the text. Escape closes the field without writing anything.
    field.onReturnKey = [this] { finishEdit (true); };
    field.onFocusLost = [this] { finishEdit (true); };
    field.onEscapeKey = [this] { closeEditor(); repaint(); };

    // The field is added and sized before it asks for typing focus.
    addAndMakeVisible (field);
    resized();
    grabTypingFocus (field);
    repaint();
}

void Header::TransportBpmDisplay::finishEdit (bool apply)
{
    if (editor == nullptr)
        return;

    const auto text = editor->getText().trim();

    // Empty text leaves the tempo unchanged.
    if (apply && text.isNotEmpty())
    {
        auto typed = text.getDoubleValue();
        // The typed value is clamped: "300" becomes 240 and "12" becomes 40. A non-finite value
        // falls back to 40.
        typed = std::isfinite (typed) ? juce::jlimit ((double) minTempo, (double) maxTempo, typed) : (double) minTempo;

        // If there is no "lfoSyncBpm" parameter, nothing is written, but the readout still shows
        // the typed value until the next refresh.
        if (auto* tempo = state.getParameter ("lfoSyncBpm"))
            writeParameterReal (state, *tempo, (float) typed);

        bpm = typed;
    }

    closeEditor();
    repaint();
}

void Header::TransportBpmDisplay::closeEditor()
{
    if (editor == nullptr)
        return;

    // The field may be the one whose callback is running: silence it, take it out of the
    // readout and destroy it on a later turn of the message loop.
    editor->onReturnKey = nullptr;
    editor->onEscapeKey = nullptr;
    editor->onFocusLost = nullptr;
    // The field is removed from the readout at once, while the object stays alive in retiredEditor
    // until the posted call runs.
    removeChildComponent (editor.get());

    retiredEditor = std::move (editor);
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<TransportBpmDisplay> (this)]
                                     {
                                         // The SafePointer turns the call into a no-op if the
                                         // readout is gone. In that case the member's own
                                         // destruction frees the field.
                                         if (safeThis != nullptr)
                                             safeThis->retiredEditor.reset();
                                     });
}

//==============================================================================
Header::Header (BrennixAudioProcessor& p)
    : processor (p), state (p.getParameterTree()), bpmDisplay (state)
{
    addAndMakeVisible (presetStrip);
    // Preset navigation is passed through to the Header's callbacks, which may be unset.
    presetStrip.onPrevious = [this] { callIfSet (onPreviousPreset); };
    presetStrip.onNext = [this] { callIfSet (onNextPreset); };
    presetStrip.onBrowse = [this] { callIfSet (onBrowsePresets); };

    octaveDown.onClick = [this] { stepOctave (-1); };
    octaveUp.onClick = [this] { stepOctave (+1); };
    addAndMakeVisible (octaveDown);
    addAndMakeVisible (octaveUp);

    const auto attachChip = [this] (HeaderValueChip& chip, const char* parameterId, const char* title,
                                    std::function<juce::String (double)> formatter)
    {
        chip.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, chip);
        chip.label = title;
        chip.setTitle (title);
        chip.setFormatter (std::move (formatter));
        addAndMakeVisible (chip);
    };

    // The octave chip ignores the slider value and reads the choice text from the parameter
    // through formatOctaveChip.
    attachChip (octaveChip, "octave", "Octave", [this] (double) { return formatOctaveChip (state); });
    octaveChip.setTooltip ("Current octave offset.");
    attachChip (glideChip, "glideTime", "Glide amount", [] (double seconds) { return formatGlideTime (seconds); });

    addAndMakeVisible (legatoButton);
    legatoAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, "legato", legatoButton);

    addAndMakeVisible (bpmDisplay);

    attachChip (masterChip, "outputGain", "Master volume", [] (double db) { return formatMasterChip (db); });

    workflowButton.onClick = [this] { callIfSet (onWorkflowMenu); };
    settingsButton.onClick = [this] { callIfSet (onOpenSettings); };
    addAndMakeVisible (workflowButton);
    addAndMakeVisible (settingsButton);

    // A change to "octave" repaints the whole header, which redraws the octave chip's text.
    octaveListener = std::make_unique<PostedParameterListener> (state, *this, juce::StringArray { "octave" },
                                                                [this] (const juce::String&, float) { repaint(); });
    // A change to the sync switch or the tempo parameter recomputes the readout and its caption.
    syncListener = std::make_unique<PostedParameterListener> (state, *this, juce::StringArray { "lfo1Sync", "lfoSyncBpm" },
                                                              [this] (const juce::String&, float) { refreshSyncDisplay(); });

    repaint();
    // This first refresh fills the readout before any parameter has changed.
    refreshSyncDisplay();
}

Header::~Header() = default;

void Header::setPresetPosition (int index, int count) { presetStrip.setPresetPosition (index, count); }
void Header::setPresetName (const juce::String& name, bool modified) { presetStrip.setPresetName (name, modified); }

void Header::setOutputLevel (float db)
{
    // Silence and a level that is not a number both read as the floor.
    const auto level = std::isnan (db) ? meterFloorDb : juce::jlimit (meterFloorDb, meterCeilingDb, db);

    // Changes too small to count as different cause no repaint.
    if (juce::approximatelyEqual (level, outputLevelDb))
        return;

    outputLevelDb = level;
    // Only the master column is repainted, across the full height, because the meter lives at its
    // foot.
    repaint (masterColumnX, 0, columnWidth, getHeight());
}

void Header::refreshSyncDisplay()
{
    const auto syncOn = isLfoSyncOn (state);

    // The host's play head may be read only inside block processing: the processor
    // publishes the tempo it saw there. Without a host tempo the parameter shows at
    // once, so a typed tempo appears even while no audio runs.
    double tempo = 120.0;

    // Each atomic is read on its own with relaxed order. With no host tempo, the parameter's raw
    // value is used, and if that is missing too the tempo stays at 120.
    if (processor.hostSuppliesTempo.load (std::memory_order_relaxed))
        tempo = processor.blockTempoBpm.load (std::memory_order_relaxed);
    else if (const auto* raw = state.getRawParameterValue ("lfoSyncBpm"))
        tempo = (double) raw->load (std::memory_order_relaxed);

    // A non-finite tempo becomes 120. A host tempo of 300 is clamped to 240.
    tempo = std::isfinite (tempo) ? juce::jlimit ((double) minTempo, (double) maxTempo, tempo) : 120.0;

    // The "SYNC BPM"/"BPM" caption is painted by the Header, so its cell is repainted when sync
    // flips. The comparison uses the readout's old state, so it must come before setTempo.
    if (syncOn != bpmDisplay.isSyncOn())
        repaint (bpmDisplay.getX(), captionTop, columnWidth,
                 juce::jmin (captionLineHeight, juce::jmax (0, getHeight() - captionTop)));

    bpmDisplay.setTempo (tempo, syncOn);
}

void Header::stepOctave (int delta)
{
    auto* octave = choiceParameter (state, "octave");

    if (octave == nullptr || octave->choices.isEmpty())
        return;

    const auto current = octave->getIndex();
    // The new index is clamped, so stepping past either end of the octave list leaves it unchanged
    // and nothing is written.
    const auto next = juce::jlimit (0, octave->choices.size() - 1, current + delta);

    // The choice index is converted to the parameter's 0..1 value before it is written.
    if (next != current)
        writeParameter (state, *octave, octave->convertTo0to1 ((float) next));
}

void Header::resized()
{
    const auto h = getHeight();
    const auto r = rowTop (h);
    // Because r never exceeds h, the row height lies between 0 and 44.
    const auto rh = juce::jmin (controlHeight, h - r);

    // The preset strip covers four cells starting at column 2, at the full header height.
    presetStrip.setBounds (presetColumnX, 0, layout::cellSpan (4), h);
    octaveDown.setBounds (octaveColumnX, r, stepButtonWidth, rh);
    octaveChip.setBounds (octaveColumnX + stepButtonWidth, r, octaveValueWidth, rh);
    // The up button sits after the down button and the value, 68 px into the octave column.
    octaveUp.setBounds (octaveColumnX + stepButtonWidth + octaveValueWidth, r, stepButtonWidth, rh);
    glideChip.setBounds (glideColumnX, r, columnWidth, rh);
    legatoButton.setBounds (legatoColumnX, r, columnWidth, rh);
    bpmDisplay.setBounds (tempoColumnX, r, columnWidth, rh);
    masterChip.setBounds (masterColumnX, r, columnWidth, rh);
    workflowButton.setBounds (menuColumnX, r, controlHeight, rh);
    // The settings button sits 44 + 8 = 52 px to the right of the workflow button's left edge.
    settingsButton.setBounds (menuColumnX + controlHeight + iconButtonGap, r, controlHeight, rh);

    // Separators sit in the gutters before the preset, octave and master columns.
    separatorXs.clear();
    // These positions are read by paint, so a paint before the first resized draws no separators.
    for (auto k : { 2, 6, 10 })
        separatorXs.push_back (layout::gutterLineX (k));
}

void Header::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto r = rowTop (h);
    const auto rowHeight = juce::jmin (controlHeight, juce::jmax (0, h - r));

    g.setColour (ThemePalette::borderHair);
    // Draws the 1 px hairline along the bottom edge.
    g.fillRect (0, h - 1, w, 1);

    if (const auto& logo = logoImage(); logo.isValid())
    {
        // The logo is centred vertically in the control row. With a 44 px row and a 44 px logo,
        // its top is r.
        const juce::Rectangle<float> square ((float) logoX, (float) r + (float) (rowHeight - logoSize) / 2.0f,
                                             (float) logoSize, (float) logoSize);

        // The 1024-px icon is scaled down once for the screen's pixel size, not on every paint.
        const auto pixels = juce::jmax (
            1, juce::roundToInt ((float) logoSize * g.getInternalContext().getPhysicalPixelScaleFactor()));
        if (scaledLogo.getWidth() != pixels)
            scaledLogo = logo.rescaled (pixels, pixels, juce::Graphics::highResamplingQuality);

        // Saving the state lets the rounded clip be undone once the logo is drawn.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path rounded;
        rounded.addRoundedRectangle (square, logoCornerRadius);
        g.reduceClipRegion (rounded);
        g.drawImage (scaledLogo, square, juce::RectanglePlacement::stretchToFit);
    }

    drawStyledText (g, TextStyleId::productWord, "BRENNIX", { productWordX, r, productWordWidth, rowHeight },
                    ThemePalette::textPrimary, juce::Justification::centredLeft);

    const auto captionHeight = juce::jmin (captionLineHeight, h - captionTop);
    const auto caption = [&] (int x, const char* text)
    {
        drawStyledText (g, TextStyleId::smallCaption, text, { x, captionTop, columnWidth, captionHeight },
                        ThemePalette::textTertiary, juce::Justification::centredLeft);
    };
    caption (octaveColumnX, "OCT");
    caption (glideColumnX, "GLIDE");
    caption (legatoColumnX, "LEGATO");
    // The caption checks the sync state at paint time, which is why refreshSyncDisplay repaints
    // this cell.
    caption (tempoColumnX, isLfoSyncOn (state) ? "SYNC BPM" : "BPM");
    caption (masterColumnX, "MASTER");

    g.setColour (ThemePalette::borderHair);
    for (auto x : separatorXs)
        g.fillRect (x, separatorInset, 1, juce::jmax (0, h - 2 * separatorInset));

    const juce::Rectangle<float> meter ((float) masterColumnX, (float) h - meterTopFromBottom, (float) columnWidth,
                                        meterHeight);
    g.setColour (ThemePalette::bgSurface2);
    g.fillRoundedRectangle (meter, meterCornerRadius);

    // For example, -27 dB fills half the meter width. At the floor, fraction is 0 and only the
    // track is drawn.
    const auto fraction = juce::jlimit (0.0f, 1.0f, (outputLevelDb - meterFloorDb) / (meterCeilingDb - meterFloorDb));
    if (fraction > 0.0f)
    {
        // Levels above -1 dB draw in the warning colour. At 0 dB the fill covers 60 / 66, about
        // 0.91, of the width.
        g.setColour (outputLevelDb > -1.0f ? ThemePalette::semanticWarn : ThemePalette::accentPrimary);
        g.fillRoundedRectangle (meter.withWidth ((float) columnWidth * fraction), meterCornerRadius);
    }
}
} // namespace brennix::ui
