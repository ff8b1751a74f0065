/*
 * Draws the editor's footer and turns clicks and drags on it into callbacks. Setters store a value
 * and repaint only when it changed. Each page chip flips its flag and then calls its callback. A
 * macro drag runs mouseDown, which picks a knob and sends Begin, then mouseDrag, which sends Drag,
 * then mouseUp, which sends End. activeMacro links those handlers and also tells paintMacroKnobs
 * which knob to highlight.
 */
#include "editor/StatusFooter.h"

#include "uicore/Layout.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"

#include <cmath>

namespace brennix::ui::widgets
{
namespace
{
constexpr int knobSize = 44;
constexpr int knobLeft = layout::columnX (3);
// Knob slot n starts at knobLeft + 52·n, so the 44-pixel squares keep an 8-pixel gap; slot 3
// starts 156 pixels after knobLeft.
constexpr int knobPitch = 52;
constexpr int buttonWidth = layout::cellSize;
// The status blocks' columns on the layout grid.
constexpr int voiceColumnX = layout::columnX (7);
constexpr int audioColumnX = layout::columnX (9);
constexpr int statusColumnX = layout::columnX (11);
// The track runs from −0.78π to +0.78π, measured clockwise from twelve o'clock, which leaves a
// 0.44π gap centred at the bottom.
constexpr float arcStart = -0.78f * juce::MathConstants<float>::pi;
constexpr float arcSweep = 1.56f * juce::MathConstants<float>::pi;

void callIfSet (const std::function<void()>& callback)
{
    if (callback != nullptr)
        callback();
}

// Slot 3 and any out-of-range slot, negative ones included, fall to the default colour.
juce::Colour macroColour (int slot)
{
    switch (slot)
    {
        case 0:  return ThemePalette::accentEmber;
        case 1:  return ThemePalette::accentModRing;
        case 2:  return ThemePalette::accentPrimary;
        default: return ThemePalette::accentLive;
    }
}

// The caption and value share an area trimmed by 8 pixels top and bottom, and the caption takes at
// most 22 pixels of it. For a 60-pixel column the area is 44 pixels tall, split into 22 and 22.
// paint repeats this arithmetic for the AUDIO line, so the two must change together.
void drawStatusBlock (juce::Graphics& g, juce::Rectangle<int> column, const juce::String& caption,
                      const juce::String& value, juce::Colour colour, juce::Justification justification)
{
    auto area = column.withTrimmedTop (8);
    area.setHeight (juce::jmax (0, area.getHeight() - 8));
    const auto captionArea = area.removeFromTop (juce::jmin (22, area.getHeight()));

    drawStyledText (g, TextStyleId::smallCaption, caption, captionArea, ThemePalette::textTertiary, justification);
    drawStyledText (g, TextStyleId::emphasis, value, area, colour, justification);
}
} // namespace

StatusFooter::FooterButton::FooterButton (const juce::String& caption)
    : LabeledChipButton (caption, TextStyleId::smallCaption, SurfaceVariant::statusChip)
{
    // The footer's own flag drives the toggle state, so a click must not flip the button a second
    // time.
    setClickingTogglesState (false);
}

StatusFooter::StatusFooter (juce::AudioProcessorValueTreeState&)
{
    for (auto* button : { &matrixButton, &performButton, &fxButton, &macrosButton })
        addAndMakeVisible (button);

    matrixButton.onClick = [this] { toggleButton (matrixButton, matrixActive, onToggleMatrix); };
    performButton.onClick = [this] { toggleButton (performButton, performActive, onTogglePerform); };
    fxButton.onClick = [this] { toggleButton (fxButton, fxActive, onToggleFx); };
    // MACROS has no callback: a click flips only its flag and its button.
    macrosButton.onClick = [this] { toggleButton (macrosButton, macrosActive, nullptr); };
}

StatusFooter::~StatusFooter() = default;

// The state is set without notification so onClick is not re-entered. The callback runs last,
// after the flag and the button already show the new state.
void StatusFooter::toggleButton (FooterButton& button, bool& flag, const std::function<void()>& callback)
{
    flag = ! flag;
    button.setToggleState (flag, juce::dontSendNotification);
    repaint();
    callIfSet (callback);
}

// Used when the editor pushes state in: it fires no callback, so the change does not echo back,
// and it repaints only on a real change.
void StatusFooter::setFlag (bool& flag, bool value, FooterButton& button, juce::Component& owner)
{
    if (flag == value)
        return;

    flag = value;
    button.setToggleState (value, juce::dontSendNotification);
    owner.repaint();
}

void StatusFooter::setCpuLoad (float percent)
{
    // A load that is not a number would compare unequal on every tick and repaint forever.
    if (! std::isfinite (percent))
        percent = 0.0f;

    // Skipping near-equal values avoids a repaint on every tiny reading change.
    if (juce::approximatelyEqual (percent, cpuLoad))
        return;

    cpuLoad = percent;
    repaint();
}

void StatusFooter::setSampleRate (double hz)
{
    if (! std::isfinite (hz))
        hz = 0.0;

    if (juce::approximatelyEqual (hz, sampleRate))
        return;

    sampleRate = hz;
    repaint();
}

void StatusFooter::setDirty (bool isDirty)
{
    if (dirty == isDirty)
        return;

    dirty = isDirty;
    repaint();
}

void StatusFooter::setVoiceText (const juce::String& text)
{
    if (voiceText == text)
        return;

    voiceText = text;
    repaint();
}

void StatusFooter::setMatrixActive (bool active)  { setFlag (matrixActive, active, matrixButton, *this); }
void StatusFooter::setPerformActive (bool active) { setFlag (performActive, active, performButton, *this); }
void StatusFooter::setFxActive (bool active)      { setFlag (fxActive, active, fxButton, *this); }

float StatusFooter::getMacroValue (int slot) const noexcept
{
    // An out-of-range slot reads as 0 rather than indexing the array.
    return juce::isPositiveAndBelow (slot, (int) macroValues.size()) ? macroValues[(size_t) slot] : 0.0f;
}

juce::Rectangle<int> StatusFooter::getMacroKnobBounds (int slot) const noexcept
{
    // The square is centred vertically, with y clamped at 0 when the footer is shorter than the
    // knob; a 60-pixel footer gives y = 8.
    return { knobLeft + knobPitch * slot, juce::jmax (0, (getHeight() - knobSize) / 2), knobSize, knobSize };
}

juce::String StatusFooter::formatSampleRate (double hz)
{
    const auto kHz = hz / 1000.0;
    // For 44100 Hz, kHz is 44.1 and the nearest whole number is 44, so they differ and the result
    // is "44.1 kHz". For 48000 Hz they match and the result is "48 kHz".
    const auto nearest = std::nearbyint (kHz);

    if (juce::approximatelyEqual (kHz, nearest))
        return juce::String ((juce::int64) nearest) + " kHz";

    return juce::String (kHz, 1) + " kHz";
}

juce::AttributedString StatusFooter::makeAudioLine() const
{
    const auto font = makeStyledFont (TextStyleId::emphasis);

    juce::AttributedString line;
    line.setJustification (juce::Justification::centredRight);
    line.setWordWrap (juce::AttributedString::none);
    // A load of 70% or more switches to the warning colour; 12.34 prints as "12.3%".
    line.append (juce::String::formatted ("%.1f%%", (double) cpuLoad), font,
                 cpuLoad >= 70.0f ? ThemePalette::semanticWarn : ThemePalette::textSecondary);
    line.append (juce::String::fromUTF8 (" \xc2\xb7 "), font, ThemePalette::textTertiary);
    line.append (formatSampleRate (sampleRate), font, ThemePalette::textSecondary);
    return line;
}

void StatusFooter::resized()
{
    const auto y = (getHeight() - knobSize) / 2;

    // The chips share the knobs' height and vertical centre but sit at fixed x positions.
    matrixButton.setBounds (0, y, buttonWidth, knobSize);
    performButton.setBounds (104, y, buttonWidth, knobSize);
    fxButton.setBounds (208, y, buttonWidth, knobSize);
    macrosButton.setBounds (layout::columnX (6), y, buttonWidth, knobSize);
}

void StatusFooter::mouseDown (const juce::MouseEvent& event)
{
    // Clearing activeMacro first means a press outside every knob leaves later drags and the
    // mouse-up inert.
    activeMacro = -1;

    for (int slot = 0; slot < (int) macroValues.size(); ++slot)
        if (getMacroKnobBounds (slot).contains (event.getPosition()))
        {
            activeMacro = slot;
            break;
        }

    // Begin already carries a value computed from the press position.
    if (activeMacro >= 0)
        updateMacroFromPointer (event.getPosition(), MacroGesture::Begin);
}

void StatusFooter::mouseDrag (const juce::MouseEvent& event)
{
    updateMacroFromPointer (event.getPosition(), MacroGesture::Drag);
}

void StatusFooter::mouseUp (const juce::MouseEvent&)
{
    if (activeMacro >= 0)
    {
        const auto slot = activeMacro;

        // End reports the last value the drag stored; the release position is not used.
        if (onMacroGesture != nullptr)
            onMacroGesture (slot, macroValues[(size_t) slot], MacroGesture::End);
    }

    activeMacro = -1;
    // A full repaint drops the active knob's highlight.
    repaint();
}

void StatusFooter::updateMacroFromPointer (juce::Point<int> position, MacroGesture gesture)
{
    if (activeMacro < 0)
        return;

    const auto knob = getMacroKnobBounds (activeMacro);
    // The knob follows the pointer's position across its width, not the distance dragged.
    const auto value = juce::jlimit (0.0f, 1.0f, (float) (position.x - knob.getX()) / (float) knobSize);
    // With the pointer 11 pixels into the knob the value is 11/44 = 0.25. Positions left or right
    // of the square clamp to 0 or 1.
    macroValues[(size_t) activeMacro] = value;

    if (onMacroGesture != nullptr)
        onMacroGesture (activeMacro, value, gesture);

    // Only the knob's square needs redrawing during a drag.
    repaint (knob);
}

void StatusFooter::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (ThemePalette::borderHair);
    g.fillRect (0, 0, w, 1);

    // Gutter lines are inset 8 pixels from the top and bottom.
    for (auto k : { 3, 7, 9 })
        g.fillRect (layout::gutterLineX (k), 8, 1, juce::jmax (0, h - 16));

    paintMacroKnobs (g);

    drawStatusBlock (g, { voiceColumnX, 0, layout::cellSpan (2), h }, "VOICE", voiceText, ThemePalette::textSecondary,
                     juce::Justification::centredLeft);

    // The AUDIO value line mixes colours, so it is an attributed text under the caption
    // of a normal status block.
    const juce::Rectangle<int> audioColumn { audioColumnX, 0, layout::cellSpan (2), h };
    // Passing an empty value draws only the caption; the three lines below rebuild the value area
    // the same way drawStatusBlock does.
    drawStatusBlock (g, audioColumn, "AUDIO", {}, ThemePalette::textSecondary, juce::Justification::centredRight);
    auto valueArea = audioColumn.withTrimmedTop (8);
    valueArea.setHeight (juce::jmax (0, valueArea.getHeight() - 8));
    valueArea.removeFromTop (juce::jmin (22, valueArea.getHeight()));
    makeAudioLine().draw (g, valueArea.toFloat());

    // STATUS gets a single cell and turns to the warning colour while dirty.
    drawStatusBlock (g, { statusColumnX, 0, layout::cellSize, h }, "STATUS", dirty ? "DIRTY" : "READY",
                     dirty ? ThemePalette::semanticWarn : ThemePalette::textTertiary,
                     juce::Justification::centredRight);
}

void StatusFooter::paintMacroKnobs (juce::Graphics& g)
{
    const auto captionFont = makeStyledFont (TextStyleId::smallCaption);

    for (int slot = 0; slot < (int) macroValues.size(); ++slot)
    {
        const auto square = getMacroKnobBounds (slot);
        const auto centre = square.toFloat().getCentre();

        // The knob being dragged gets a more opaque disc.
        g.setColour (ThemePalette::bgSurface2.withAlpha (slot == activeMacro ? 0.9f : 0.62f));
        g.fillEllipse (juce::Rectangle<float> (40.0f, 40.0f).withCentre (centre));

        juce::Path track;
        // The grey track covers the full sweep at radius 20, on the edge of the 40-pixel disc.
        track.addCentredArc (centre.x, centre.y, 20.0f, 20.0f, 0.0f, arcStart, arcStart + arcSweep, true);
        g.setColour (ThemePalette::borderHair);
        g.strokePath (track, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        // A value of 0 draws no coloured arc. A value of 0.5 ends the arc at arcStart + 0.78π = 0,
        // straight up.
        if (const auto v = macroValues[(size_t) slot]; v > 0.0f)
        {
            juce::Path arc;
            arc.addCentredArc (centre.x, centre.y, 20.0f, 20.0f, 0.0f, arcStart, arcStart + v * arcSweep, true);
            g.setColour (macroColour (slot));
            g.strokePath (arc, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        g.setFont (captionFont);
        g.setColour (ThemePalette::textSecondary);
        // The caption is drawn over the knob's whole square, so it sits at the centre.
        g.drawText (macroNames[(size_t) slot].toUpperCase(), square, juce::Justification::centred, true);
    }
}
} // namespace brennix::ui::widgets
