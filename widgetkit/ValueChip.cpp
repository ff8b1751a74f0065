/*
 * Builds a slider drawn as a chip showing a caption, the formatted value and optional stepper
 * chevrons, bound to a processor parameter when the ID exists. getLayout splits the local bounds
 * into caption, value and arrow positions, and paint draws into them with the shared theme. Hover
 * and dragging flags, set by the mouse handlers, choose the fill. A replaceable formatter turns
 * the value into text and falls back to two decimals.
 */
#include "widgetkit/ValueChip.h"

#include "widgetkit/SliderKeys.h"
#include "widgetkit/TextStyle.h"
#include "widgetkit/Theme.h"

namespace lustav::widgets
{
namespace
{
std::function<juce::String (double)> twoDecimals()
{
    // For example 0.5 becomes "0.50".
    return [] (double v) { return juce::String (v, 2); };
}
} // namespace

void applyValueChipDrag (juce::Slider& chip)
{
    chip.setSliderStyle (juce::Slider::LinearVertical);
    chip.setVelocityBasedMode (false);
    // Without snapping, a click does not jump the value to the pointer; a drag moves it from where
    // it was.
    chip.setSliderSnapsToMousePosition (false);
    chip.setMouseDragSensitivity (valueChipDragPixelsForFullRange);
}

ValueChip::ValueChip (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                      const juce::String& captionText)
    : caption (captionText), valueFormatter (twoDecimals())
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // This 0 to 1 range stands when the parameter is not found, since no attachment is made then.
    setRange (0.0, 1.0);
    applyValueChipDrag (*this);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setSize (96, 44);
    setTitle (caption);
    repaint();

    // The framework's attachment asserts on an unknown ID and then binds nothing.
    if (state.getParameter (parameterID) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID,
                                                                                             *this);
}

ValueChip::~ValueChip()
{
    // The attachment is dropped first, so it is gone before the slider it is bound to is torn
    // down.
    attachment.reset();
}

void ValueChip::setValueFormatter (std::function<juce::String (double)> formatter)
{
    // An empty std::function would throw bad_function_call when getValueText calls it, so the
    // default is put back instead.
    valueFormatter = formatter != nullptr ? std::move (formatter) : twoDecimals();
    repaint();
}

void ValueChip::setShowStepperArrows (bool shouldShow)
{
    if (shouldShow == showStepperArrows)
        return;

    showStepperArrows = shouldShow;
    repaint();
}

juce::String ValueChip::getValueText() const
{
    return valueFormatter (getValue());
}

ValueChip::Layout ValueChip::getLayout() const
{
    const auto b = getLocalBounds();
    auto content = juce::Rectangle<int> (b.getX() + 8, b.getY(), juce::jmax (b.getWidth() - 16, 0), b.getHeight());

    Layout layout;

    if (showStepperArrows && content.getWidth() > 12)
    {
        layout.arrows = true;
        // For the default 96 by 44 chip, content starts at x 8 with width 80. The chevrons centre
        // at x 84, and the content shrinks to width 68, ending at x 76.
        layout.arrowX = b.getX() + content.getWidth() + 4;
        content.setWidth (content.getWidth() - 12);
    }

    // The caption takes the top 22 pixels, or the whole height if shorter; at 44 high the value
    // keeps the lower 22.
    if (caption.isNotEmpty())
        layout.caption = content.removeFromTop (juce::jmin (b.getHeight(), 22));

    layout.value = content;
    return layout;
}

void ValueChip::paint (juce::Graphics& g)
{
    const auto& theme = getDefaultTheme();
    const auto bounds = getLocalBounds().toFloat();
    const auto focused = hasKeyboardFocus (false);

    g.setColour (theme.getColour ((hover || dragging) ? ColourRole::accentSelection : ColourRole::bgSurface2));
    g.fillRoundedRectangle (bounds, 2.0f);

    // Insetting by half a pixel keeps the stroke inside the bounds instead of half clipped at the
    // edges.
    const auto outline = juce::Rectangle<float> (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                                 juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                                 juce::jmax (0.0f, bounds.getHeight() - 1.0f));
    g.setColour (theme.getColour (focused ? ColourRole::borderFocus : ColourRole::borderHair));
    g.drawRoundedRectangle (outline, 2.0f, focused ? 2.0f : 1.0f);

    const auto layout = getLayout();

    if (layout.arrows)
    {
        const auto ax = (float) layout.arrowX;
        const auto cy = bounds.getY() + bounds.getHeight() * 0.5f;

        juce::Path chevrons;
        // Two 4-pixel-wide chevrons: one points up with its tip 6 pixels above centre, the other
        // down with its tip 6 pixels below.
        chevrons.startNewSubPath (ax - 2.0f, cy - 4.0f);
        chevrons.lineTo (ax, cy - 6.0f);
        chevrons.lineTo (ax + 2.0f, cy - 4.0f);
        chevrons.startNewSubPath (ax - 2.0f, cy + 4.0f);
        chevrons.lineTo (ax, cy + 6.0f);
        chevrons.lineTo (ax + 2.0f, cy + 4.0f);

        g.setColour (theme.getColour (ColourRole::textTertiary));
        g.strokePath (chevrons, juce::PathStrokeType (1.0f));
    }

    if (! layout.caption.isEmpty())
        drawKitText (g, TextStyle::caption, caption, layout.caption, theme.getColour (ColourRole::textTertiary),
                     juce::Justification::centred);

    drawKitText (g, TextStyle::numeric, getValueText(), layout.value,
                 theme.getColour (isEnabled() ? ColourRole::textPrimary : ColourRole::textDisabled),
                 juce::Justification::centred);
}

void ValueChip::mouseEnter (const juce::MouseEvent& e)
{
    hover = true;
    repaint();
    juce::Slider::mouseEnter (e);
}

void ValueChip::mouseExit (const juce::MouseEvent& e)
{
    hover = false;
    // Leaving also clears dragging, so the fill returns to the plain surface colour on exit.
    dragging = false;
    repaint();
    juce::Slider::mouseExit (e);
}

void ValueChip::mouseDown (const juce::MouseEvent& e)
{
    dragging = true;
    repaint();
    juce::Slider::mouseDown (e);
}

bool ValueChip::keyPressed (const juce::KeyPress& key)
{
    // The result of stepSliderByKey tells the framework whether the key was used; the base Slider
    // key handling is not called.
    return stepSliderByKey (*this, key);
}

void ValueChip::mouseUp (const juce::MouseEvent& e)
{
    dragging = false;
    repaint();
    juce::Slider::mouseUp (e);
}
} // namespace lustav::widgets
