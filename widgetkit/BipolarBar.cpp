/*
 * Draws a signed amount from -1 to 1 as a bar filled outward from the centre of a fixed-length
 * track, with an optional value label to its right. Value changes enter through setValue, which
 * clamps and notifies, or setValueSilently, which does not. Mouse, wheel and key input all map to
 * setValue. Every user edit is framed by onGestureStart and onGestureEnd so a host sees one
 * gesture per drag, step or reset. The bar starts read-only; setEditable turns on input, the
 * resize cursor and keyboard focus together.
 */
#include "widgetkit/BipolarBar.h"

#include "widgetkit/Compat.h"
#include "widgetkit/TextStyle.h"
#include "widgetkit/Theme.h"

namespace lustav::widgets
{
namespace
{
constexpr float keyStep = 0.02f;

// NaN would pass a plain clamp and poison every later step; it means "no amount".
float clampAmount (float v) noexcept
{
    return std::isnan (v) ? 0.0f : juce::jlimit (-1.0f, 1.0f, v);
}
} // namespace

BipolarBar::BipolarBar()
{
    setSize (304, 44);
    setTitle ("Bipolar amount");
    setTooltip ("Adjust signed amount.");
    setMouseCursor (juce::MouseCursor::NormalCursor);
    setWantsKeyboardFocus (false);
}

void BipolarBar::setValue (float newValue)
{
    // The change test runs on the clamped value, so 1.5 on a bar already at 1 makes no repaint and
    // no callback.
    const auto v = clampAmount (newValue);
    if (approxEqual (v, value))
        return;

    value = v;
    repaint();

    if (onValueChange != nullptr)
        onValueChange (value);
}

// No equality test and no callback, for pushing host values in without echoing them back.
void BipolarBar::setValueSilently (float newValue)
{
    value = clampAmount (newValue);
    repaint();
}

void BipolarBar::setTrackLength (int px)
{
    // Kept at least 1 so valueFromPosition and paint never work with a negative length.
    trackLength = juce::jmax (px, 1);
    repaint();
}

void BipolarBar::setEditable (bool shouldBeEditable)
{
    if (shouldBeEditable == editable)
        return;

    editable = shouldBeEditable;
    setMouseCursor (editable ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    setWantsKeyboardFocus (editable);
}

void BipolarBar::setShowValueText (bool shouldShow)
{
    showValueText = shouldShow;
    repaint();
}

void BipolarBar::setValueFormatter (std::function<juce::String (double)> formatter)
{
    valueFormatter = std::move (formatter);
    repaint();
}

juce::String BipolarBar::getValueText() const
{
    if (valueFormatter)
        return valueFormatter ((double) value);

    // Rounding first keeps tiny amounts from showing as "+0 %" or "-0 %": -0.004 gives 0 and "0
    // %", while 0.256 gives "+26 %".
    const auto r = juce::roundToInt (value * 100.0f);
    return r == 0 ? juce::String ("0 %") : juce::String::formatted ("%+d %%", r);
}

juce::Rectangle<int> BipolarBar::getValueTextArea() const
{
    // With width 304 and track 240, the label starts 8 px after the track at x 248 and is 44 px
    // wide; a track as wide as the bar leaves it zero wide.
    const auto b = getLocalBounds();
    const auto length = juce::jmin (b.getWidth(), trackLength);
    const auto gap = juce::jmin (b.getWidth() - length, 8);
    return { b.getX() + length + gap, b.getY(), juce::jmin (b.getWidth() - length - gap, 44), b.getHeight() };
}

float BipolarBar::valueFromPosition (float x) const noexcept
{
    // Integer halving: with a track of 240, x 180 gives (180 - 120) / 120 = 0.5, and a track of 1
    // gives half 0, hence the zero guard.
    const auto half = trackLength / 2;
    if (half <= 0)
        return 0.0f;

    return clampAmount ((x - (float) half) / (float) half);
}

void BipolarBar::gestureStart()
{
    if (onGestureStart != nullptr)
        onGestureStart();
}

void BipolarBar::gestureEnd()
{
    if (onGestureEnd != nullptr)
        onGestureEnd();
}

// Each step is a complete gesture of its own.
void BipolarBar::nudge (float delta)
{
    gestureStart();
    setValue (value + delta);
    gestureEnd();
}

void BipolarBar::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void BipolarBar::mouseExit (const juce::MouseEvent&)
{
    hover = false;

    // A drag that loses the mouse without a release would leave the host's gesture
    // open; close it here.
    if (dragging)
    {
        dragging = false;
        gestureEnd();
    }

    repaint();
}

void BipolarBar::mouseDown (const juce::MouseEvent& e)
{
    if (! editable)
        return;

    // The press opens the gesture and jumps straight to the clicked point; mouseUp or mouseExit
    // closes it.
    dragging = true;
    gestureStart();
    setValue (valueFromPosition (e.position.x));
}

void BipolarBar::mouseDrag (const juce::MouseEvent& e)
{
    if (editable && dragging)
        setValue (valueFromPosition (e.position.x));
}

void BipolarBar::mouseUp (const juce::MouseEvent&)
{
    // Testing dragging keeps a release after mouseExit already closed the gesture from ending it
    // twice.
    if (! editable || ! dragging)
        return;

    dragging = false;
    gestureEnd();
}

void BipolarBar::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! editable)
        return;

    gestureStart();
    setValue (0.0f);
    gestureEnd();
}

void BipolarBar::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A bar that cannot be edited lets the wheel scroll whatever holds it.
    if (! editable)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    // Each unit of deltaY moves the value 0.1, so a wheel delta of 0.2 moves one key step of 0.02.
    nudge ((wheel.isReversed ? -keyStep : keyStep) * wheel.deltaY * 5.0f);
}

bool BipolarBar::keyPressed (const juce::KeyPress& key)
{
    if (! editable)
        return false;

    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
    {
        nudge (-keyStep);
        return true;
    }

    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
    {
        nudge (keyStep);
        return true;
    }

    if (code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey)
    {
        gestureStart();
        setValue (0.0f);
        gestureEnd();
        return true;
    }

    // Other keys return false so the parent can still handle them.
    return false;
}

void BipolarBar::paint (juce::Graphics& g)
{
    const auto& theme = getDefaultTheme();
    const auto b = getLocalBounds().toFloat();
    const auto length = (float) juce::jmin (getWidth(), trackLength);
    // The 8 px track is centred vertically: in a 44 px bar it spans y 18 to 26.
    const auto trackY = b.getY() + (b.getHeight() - 8.0f) * 0.5f;

    g.setColour (theme.getColour (ColourRole::borderHair));
    g.fillRoundedRectangle ({ b.getX(), trackY, length, 8.0f }, 2.0f);

    const auto focused = hasKeyboardFocus (false);

    if (editable && (hover || dragging || focused))
    {
        // Keyboard focus outranks hover or drag, drawing a 2 px focus outline in place of the 1 px
        // tertiary one.
        g.setColour (theme.getColour (focused ? ColourRole::borderFocus : ColourRole::textTertiary));
        g.drawRoundedRectangle ({ b.getX() - 2.0f, trackY - 2.0f, length + 4.0f, 12.0f }, 2.0f,
                                focused ? 2.0f : 1.0f);
    }

    const auto centre = b.getX() + length * 0.5f;
    // The fill grows from the centre, right for positive and left for negative: -0.5 on a 240 px
    // track fills x 60 to 120.
    const auto extent = std::abs (value) * length * 0.5f;

    g.setColour (theme.getColour (ColourRole::accentPrimary));
    if (value >= 0.0f)
        g.fillRoundedRectangle ({ centre, trackY, extent, 8.0f }, 2.0f);
    else
        g.fillRoundedRectangle ({ centre - extent, trackY, extent, 8.0f }, 2.0f);

    g.setColour (theme.getColour (ColourRole::textTertiary));
    // A 22 px tick marks zero across the track.
    g.fillRect (juce::Rectangle<float> (centre - 0.5f, b.getY() + b.getHeight() * 0.5f - 11.0f, 1.0f, 22.0f));

    if (showValueText)
        drawKitText (g, TextStyle::numeric, getValueText(), getValueTextArea(), theme.getColour (ColourRole::textPrimary),
                     juce::Justification::centredLeft);
}
} // namespace lustav::widgets
