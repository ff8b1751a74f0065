/*
 * Draws the drive stage's card: a thumbnail that plots the drive's transfer curve with a dB
 * readout, plus a mode drop-down and an amount knob, all bound to the parameter state. The
 * thumbnail reads "drive" and "driveMode" from their parameters on every paint, and a posted
 * listener repaints it whenever either one changes. A double click opens a text field. Return,
 * focus loss or a press anywhere outside the field commits the typed amount, and Escape drops it.
 * The field is unhooked and taken off the screen at once but deleted from a later message, because
 * it is closed from inside its own callbacks. The card builds all its children in its constructor
 * and lays them out only once the last one exists.
 */
#include "panels/DriveCard.h"

#include "uicore/Formatting.h"
#include "uicore/Layout.h"
#include "uicore/ParameterGesture.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"
#include "uicore/TypingFocus.h"
#include "engine/voice/DriveShaper.h"
#include "panels/EffectCards.h"
#include "processor/BrennixAudioProcessor.h"

#include <cmath>

namespace brennix::ui::widgets
{
namespace
{
constexpr auto readoutTextStyle = TextStyleId::numeric;
constexpr auto editorTextStyle = TextStyleId::numeric;
// Margin kept on every side between the thumbnail's edge and its curve, readout and centre line.
constexpr float inset = 4.0f;

// Shrinks the bounds by the inset on each side and clamps the size to 0, so a 160 x 68 thumbnail
// gets a 152 x 60 area and one under 8 px wide gets an empty area.
juce::Rectangle<float> innerArea (juce::Rectangle<int> local)
{
    return { (float) local.getX() + inset, (float) local.getY() + inset,
             juce::jmax (0.0f, (float) local.getWidth() - 2.0f * inset),
             juce::jmax (0.0f, (float) local.getHeight() - 2.0f * inset) };
}
} // namespace

DriveThumbnail::DriveThumbnail (juce::AudioProcessorValueTreeState& state)
    : apvts (state),
      driveParam (state.getParameter ("drive")),
      modeParam (state.getParameter ("driveMode")),
      listener (state, *this, { "drive", "driveMode" }, [this] (const juce::String&, float) { repaint(); })
{
    setTitle ("Drive curve");
    setHelpText ("Drag up or down for the drive amount; double-click to type it.");
    setSize (160, 68);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setDragParameter (state, "drive", 200.0f);
}

// Stops the desktop calling the watcher in case the thumbnail is destroyed while its field is
// still open.
DriveThumbnail::~DriveThumbnail()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (&outsideClickWatcher);
}

float DriveThumbnail::driveDb() const
{
    // Converts the normalised value to real dB; a missing parameter reads as 0 dB.
    return driveParam != nullptr ? driveParam->convertFrom0to1 (driveParam->getValue()) : 0.0f;
}

int DriveThumbnail::driveMode() const
{
    // Rounds the real choice index and clamps it to 0..2, so 1.6 gives 2; a missing parameter or a
    // non-finite result gives mode 0.
    const auto mode = modeParam != nullptr ? std::round (modeParam->convertFrom0to1 (modeParam->getValue())) : 0.0f;
    return std::isfinite (mode) ? juce::jlimit (0, 2, (int) mode) : 0;
}

juce::Path DriveThumbnail::buildCurvePath() const
{
    const auto area = innerArea (getLocalBounds());
    // Linear gain from dB, never below 1: 6 dB gives about 2.0, while -6 dB gives 1 rather than
    // 0.5.
    const auto gain = juce::jmax (std::pow (10.0f, driveDb() / 20.0f), 1.0f);
    const auto mode = driveMode();
    const auto midY = area.getCentreY();

    juce::Path path;
    path.preallocateSpace (3 * curvePoints + 3);
    for (int i = 0; i < curvePoints; ++i)
    {
        // t runs 0..1 over the points, so the curve's input 2t - 1 spans -1..1 from the left edge
        // to the right edge; an output of ±1 reaches 45% of the height above or below the centre
        // line.
        const auto t = (float) i / (float) (curvePoints - 1);
        const auto y = engine::driveDisplayCurve (mode, 2.0f * t - 1.0f, gain);
        const juce::Point<float> p { area.getX() + area.getWidth() * t, midY - 0.45f * area.getHeight() * y };
        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    return path;
}

juce::String DriveThumbnail::readoutText() const
{
    return juce::String (driveDb(), 1) + " dB";
}

juce::Rectangle<float> DriveThumbnail::readoutBounds() const
{
    const auto area = innerArea (getLocalBounds());
    // The box is the text width plus 8 px padding a side, but no wider than 56% of the area (about
    // 85 px for a 152 px area). It sits 4 px in from the top-right corner and is 24 px tall.
    const auto boxW = juce::jmin ((float) styledTextWidth (readoutTextStyle, readoutText()) + 16.0f,
                                  0.56f * area.getWidth());
    return { area.getRight() - 4.0f - boxW, area.getY() + 4.0f, boxW, 24.0f };
}

void DriveThumbnail::paint (juce::Graphics& g)
{
    paintInsetSurface (g);
    const auto area = innerArea (getLocalBounds());
    // With no room inside the inset, only the surface is drawn.
    if (area.isEmpty())
        return;

    g.setColour (ThemePalette::textTertiary.withAlpha (0.4f));
    // A half-pixel line marks the curve's zero output.
    g.fillRect (area.getX(), area.getCentreY(), area.getWidth(), 0.5f);

    g.setColour (ThemePalette::accentEmber);
    g.strokePath (buildCurvePath(), juce::PathStrokeType (1.5f));

    const auto box = readoutBounds();
    g.setColour (ThemePalette::bgPanel.withAlpha (0.94f));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (ThemePalette::borderHair);
    g.drawRoundedRectangle (box, 4.0f, 1.0f);
    // Only an amount strictly above warnAboveDb turns the text to the warning colour.
    drawStyledText (g, readoutTextStyle, readoutText(), box.toNearestInt(),
                    driveDb() > warnAboveDb ? ThemePalette::semanticWarn : ThemePalette::textPrimary,
                    juce::Justification::centred);
}

void DriveThumbnail::mouseDoubleClick (const juce::MouseEvent&)
{
    showValueEditor();
}

void DriveThumbnail::showValueEditor()
{
    // With no drive parameter there is nothing to type into, so no field opens.
    if (driveParam == nullptr)
        return;

    // Closes any field already open, so at most one exists at a time.
    dismissEditor();
    editor = std::make_unique<juce::TextEditor> (juce::String(), 0);
    auto& e = *editor;
    e.setFont (makeStyledFont (editorTextStyle));

    // Each colour is tagged under a theme token and also set directly on the field.
    tagThemeToken (e, "brennix.theme.editor.bg", ThemePalette::controlFill);
    tagThemeToken (e, "brennix.theme.editor.outline", ThemePalette::controlBorderHover);
    tagThemeToken (e, "brennix.theme.editor.focus", ThemePalette::borderFocus);
    tagThemeToken (e, "brennix.theme.editor.text", ThemePalette::controlText);
    e.setColour (juce::TextEditor::backgroundColourId, ThemePalette::controlFill);
    e.setColour (juce::TextEditor::textColourId, ThemePalette::controlText);
    e.setColour (juce::TextEditor::outlineColourId, ThemePalette::controlBorderHover);
    e.setColour (juce::TextEditor::focusedOutlineColourId, ThemePalette::borderFocus);
    e.setColour (juce::TextEditor::highlightColourId, ThemePalette::accentPrimary.withAlpha (0.3f));
    e.setColour (juce::TextEditor::highlightedTextColourId, ThemePalette::controlText);
    e.setColour (juce::CaretComponent::caretColourId, ThemePalette::borderFocus);
    e.setBorder (juce::BorderSize<int> (1, 4, 1, 4));
    e.setJustification (juce::Justification::centredLeft);
    // Starts with the current amount to one decimal, the readout's text without its unit;
    // selectAll below makes typing replace it.
    e.setText (juce::String (driveDb(), 1), false);
    // The field fills the thumbnail less 4 px at each side and 6 px at the top and bottom, clamped
    // to 0.
    e.setBounds (4, 6, juce::jmax (0, getWidth() - 8), juce::jmax (0, getHeight() - 12));

    // The field's callbacks arrive as posted messages, possibly after this thumbnail or
    // this field is gone: each checks both.
    juce::Component::SafePointer<DriveThumbnail> self (this);
    const auto* field = &e;
    // isCurrent turns false once the thumbnail is deleted, or once this field has been dismissed
    // or replaced, because the editor pointer then no longer matches.
    const auto isCurrent = [self, field] { return self != nullptr && self->editor.get() == field; };
    e.onReturnKey = [self, isCurrent] { if (isCurrent()) self->onEditorCommit(); };
    e.onFocusLost = [self, isCurrent] { if (isCurrent()) self->onEditorCommit(); };
    e.onEscapeKey = [self, isCurrent] { if (isCurrent()) self->onEditorCancel(); };

    addAndMakeVisible (e);
    e.selectAll();
    grabTypingFocus (e);
    // Watching starts only while a field is open; dismissEditor stops it.
    juce::Desktop::getInstance().addGlobalMouseListener (&outsideClickWatcher);
}

void DriveThumbnail::OutsideClickWatcher::mouseDown (const juce::MouseEvent& e)
{
    // A press inside the field goes to the field; a press anywhere else on the desktop commits.
    if (auto* field = thumbnail.editor.get())
        if (! field->getScreenBounds().contains (e.getScreenPosition()))
            thumbnail.commitTypedValue();
}

void DriveThumbnail::commitTypedValue()
{
    // With no open field there is nothing to commit.
    if (editor == nullptr)
        return;

    if (driveParam != nullptr)
    {
        // The number the text starts with; text that starts with none gives 0.
        const auto typed = editor->getText().trimStart().getFloatValue();
        writeParameterReal (apvts, *driveParam, typed);
    }
    // The field is removed only after its text has been read and written; repaint shows the new
    // readout at once.
    dismissEditor();
    repaint();
}

void DriveThumbnail::onEditorCancel()
{
    dismissEditor();
    repaint();
}

void DriveThumbnail::dismissEditor()
{
    // Stops watching even when no field is open, so callers need not check first.
    juce::Desktop::getInstance().removeGlobalMouseListener (&outsideClickWatcher);
    if (editor == nullptr)
        return;

    // This runs inside the field's own callback: deleting it here would pull the field
    // out from under the code that called us. It leaves the screen now and is deleted
    // from a later message (or with the message queue, should none run again).
    std::shared_ptr<juce::TextEditor> doomed (editor.release());
    removeChildComponent (doomed.get());
    juce::MessageManager::callAsync ([doomed] {});
}

//==============================================================================
DriveCardConfig DriveCard::makeConfig()
{
    // Title, mode caption and mode parameter, then the amount, mix and feedback knobs; amount and
    // feedback name modulation destinations, mix does not.
    return { "DRIVE", "MODE", "driveMode",
             { "AMOUNT", "drive", EffectFormat::decibels, engine::modulation::destDrive },
             { "MIX", "driveMix", EffectFormat::percent },
             { "FDBK", "feedbackAmount", EffectFormat::percent, engine::modulation::destFeedback } };
}

// makeConfig is called twice because the base is built before the config member exists.
DriveCard::DriveCard (juce::AudioProcessorValueTreeState& state, BrennixAudioProcessor& processor)
    : BypassablePanel (makeConfig().title), apvts (state), config (makeConfig())
{
    thumbnail = std::make_unique<DriveThumbnail> (state);
    addAndMakeVisible (*thumbnail);
    // Registered as dimmed children, the thumbnail, mode box and knobs follow the card's enabled
    // state.
    addDimmedChild (*thumbnail);

    // The drive's mix is its switch: a mix above 0 sounds, so the chip reads ON there,
    // and switching writes 0 or the full mix (the values an old on/off state becomes).
    enableButton = std::make_unique<PanelEnableButton> (state, config.mix.parameterId, "Drive enable", "Enable drive.",
                                                        PanelEnableButton::LevelSwitch { 0.0f, 0.0f, 1.0f });
    addAndMakeVisible (*enableButton);
    setHeaderAccessory (enableButton.get(), 36);
    // Chip changes set the card's enabled look, and the call after matches it to the mix's value
    // at build time.
    enableButton->onEnabledChanged = [this] (bool on) { setEnabledState (on); };
    setEnabledState (enableButton->getToggleState());

    modeDropdown = std::make_unique<lustav::widgets::ChoiceDropdown> (state, config.modeParameterId, "Drive mode");
    modeDropdown->setJustification (juce::Justification::centredLeft);
    modeDropdown->setCompactStyle (true);
    modeBox = std::make_unique<lustav::widgets::FieldBox> (config.modeCaption);
    modeBox->setCompact (true);
    modeBox->setContent (modeDropdown.get());
    addAndMakeVisible (*modeBox);
    addDimmedChild (*modeBox);

    // Hidden knobs are still created, parented and registered for dimming.
    const auto addKnob = [&] (const KnobSpec& spec, bool shown)
    {
        auto knob = buildKnob (spec, state, processor);
        addAndMakeVisible (*knob);
        knob->setVisible (shown);
        addDimmedChild (*knob);
        return knob;
    };
    amountKnob = addKnob (config.amount, true);
    mixKnob = addKnob (config.mix, false);
    feedbackKnob = addKnob (config.feedback, false);

    // Lays everything out now that all children exist.
    resized();
}

void DriveCard::resized()
{
    BypassablePanel::resized();
    // feedbackKnob is the last child built, so layout waits until the constructor has made them
    // all.
    if (feedbackKnob == nullptr)
        return;

    const auto x = getLocalBounds().getX(), y = getLocalBounds().getY();
    // Only the shown children are placed; the hidden mix and feedback knobs keep empty bounds.
    thumbnail->setBounds (layout::visualiserSlot (x, y));
    modeBox->setBounds (x + layout::cardContentLeft, y + layout::cardControlRowTop, 64, 66);
    amountKnob->setBounds (x + 134, y + layout::cardControlRowTop, 44, 96);
}
} // namespace brennix::ui::widgets
