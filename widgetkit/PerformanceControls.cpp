/*
 * Provides vertical performance controls that share one base. PerformanceControl holds a value
 * clamped to minimum..1, turns pointer position and the arrow and return keys into setValue calls,
 * and reports changes and the gesture's start and end through callbacks. It paints the frame, a
 * value band at the top and a caption band at the bottom, and leaves the middle to paintControl
 * and paintBehindText. A gesture runs as mouseDown (start callback, then the first value), any
 * number of drags, then mouseUp (an optional spring back to 0, then the end callback). The slider
 * fills 0..1 and keeps its value on release; the wheel spans -1..1 and draws from its centre; the
 * pad shows a rising, growing dot. The wheel and the pad spring back to 0 on release.
 */
#include "widgetkit/PerformanceControls.h"

#include "widgetkit/Compat.h"
#include "widgetkit/TextStyle.h"
#include "widgetkit/Theme.h"

namespace lustav::widgets
{
namespace
{
// Every colour is looked up in the default theme each time it is painted.
juce::Colour role (ColourRole r) { return getDefaultTheme().getColour (r); }
constexpr float corner = 2.0f;
} // namespace

// min is the lowest value allowed, the highest is always 1; springsBack sets the value to 0 on
// mouse-up, and doubleClick lets a double-click reset it to 0.
PerformanceControl::PerformanceControl (const juce::String& text, float min, bool springsBack, bool doubleClick)
    : minimum (min), caption (text), springBack (springsBack), takesDoubleClick (doubleClick)
{
    setWantsKeyboardFocus (true);
}

void PerformanceControl::setValue (float newValue, bool notify)
{
    // The value is clamped before it is compared, so a request past a limit that lands on the
    // current value changes nothing and fires no callback: pressing up at 1.0 asks for 1.05,
    // clamps to 1.0 and returns early.
    newValue = juce::jlimit (minimum, 1.0f, newValue);
    if (approxEqual (newValue, value))
        return;

    value = newValue;
    repaint();

    if (notify && onValueChange)
        onValueChange (value);
}

void PerformanceControl::setCaption (const juce::String& text)
{
    caption = text;
    // The caption also becomes the accessible title and help text, replacing the title a subclass
    // constructor set.
    setTitle (text);
    setHelpText (text);
    repaint();
}

void PerformanceControl::setValueFormatter (std::function<juce::String (float)> formatter)
{
    valueFormatter = std::move (formatter);
    repaint();
}

juce::String PerformanceControl::getValueText() const
{
    // Without a formatter this falls back to defaultValueText, which the base class shows as a
    // whole percentage: 0.374 shows as 37.
    return valueFormatter ? valueFormatter (value) : defaultValueText();
}

juce::String PerformanceControl::defaultValueText() const
{
    return juce::String (juce::roundToInt (value * 100.0f));
}

float PerformanceControl::valueForY (float y) const
{
    const auto h = (float) getHeight();
    if (h <= 1.0f)
        return value;
    // The top pixel row maps to 1 and the bottom row (height - 1) to 0: on a 96 px control y =
    // 47.5 gives 1 - 47.5 / 95 = 0.5. A height of 1 or less keeps the current value.
    return juce::jlimit (0.0f, 1.0f, 1.0f - y / (h - 1.0f));
}

//==============================================================================
void PerformanceControl::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void PerformanceControl::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void PerformanceControl::mouseDown (const juce::MouseEvent& e)
{
    // Focus is taken so the arrow and return keys act on this control afterwards, and the start
    // callback fires before the first value so the owner sees the gesture open before any change.
    grabKeyboardFocus();
    dragging = true;
    if (onGestureStart)
        onGestureStart();
    setValue (valueForY (e.position.y), true);
}

void PerformanceControl::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        setValue (valueForY (e.position.y), true);
}

void PerformanceControl::mouseUp (const juce::MouseEvent&)
{
    // Only a gesture that mouseDown began is ended here.
    if (! dragging)
        return;

    // The return to rest is reported before the gesture ends.
    if (springBack)
        setValue (0.0f, true);

    dragging = false;
    if (onGestureEnd)
        onGestureEnd();
    // The repaint is needed even when the value did not move, because the dragging flag sets the
    // value text's colour and the accent colours.
    repaint();
}

void PerformanceControl::mouseDoubleClick (const juce::MouseEvent&)
{
    if (takesDoubleClick)
        setValue (0.0f, true);
}

bool PerformanceControl::keyPressed (const juce::KeyPress& key)
{
    // Each arrow step is 0.05 of the 0..1 span; key changes notify but call neither onGestureStart
    // nor onGestureEnd.
    if (key == juce::KeyPress::upKey)
        setValue (value + 0.05f, true);
    else if (key == juce::KeyPress::downKey)
        setValue (value - 0.05f, true);
    else if (key == juce::KeyPress::returnKey)
        setValue (0.0f, true); // Space is left to the page (a play key, for example)
    else
        return false;

    return true;
}

void PerformanceControl::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto h = bounds.getHeight();
    // The value and caption bands are bandHeight tall, capped at the control's height.
    const auto band = juce::jmin (h, (float) bandHeight);

    g.setColour (role (ColourRole::bgPanel));
    g.fillRoundedRectangle (bounds, corner);

    // Inset by half a pixel so the stroke sits on whole pixels, with the size cut by 1 so the
    // outline stays inside the bounds.
    const auto outline = bounds.reduced (0.5f).withSize (juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                                        juce::jmax (0.0f, bounds.getHeight() - 1.0f));
    if (hasKeyboardFocus (false))
    {
        g.setColour (role (ColourRole::borderFocus));
        g.drawRoundedRectangle (outline, corner, 2.0f);
    }
    else
    {
        g.setColour (role (ColourRole::borderHair));
        g.drawRoundedRectangle (outline, corner, 1.0f);
    }

    // Painting order sets the layering: the art behind the text goes first, then the value text,
    // then the control, then the caption over it.
    paintBehindText (g, bounds);

    const auto valueBand = getLocalBounds().withHeight ((int) band);
    drawKitText (g, TextStyle::bodySmall, getValueText(), valueBand,
                 role (dragging ? ColourRole::textPrimary : ColourRole::textTertiary), juce::Justification::centred);

    paintControl (g, bounds, band);

    const auto captionBand = getLocalBounds().removeFromBottom ((int) band);
    drawKitText (g, TextStyle::caption, caption, captionBand,
                 role (hover ? ColourRole::textPrimary : ColourRole::textTertiary), juce::Justification::centred);
}

//==============================================================================
namespace
{
juce::Rectangle<float> trackBounds (juce::Rectangle<float> b, float band)
{
    // The track starts 4 px below the value band and is inset 11 px on each side; its height loses
    // 8 px of margin and another 22 px at the bottom, floored at 0. With a 20 px band on a 44 x 96
    // control, 96 - 20 - 8 = 68, minus 22 gives 46 px, 22 px wide.
    auto th = juce::jmax (b.getHeight() - band - 8.0f, 0.0f);
    th -= juce::jmin (th, (float) 22);
    return { b.getX() + 11.0f, b.getY() + band + 4.0f, juce::jmax (b.getWidth() - 22.0f, 0.0f), th };
}
} // namespace

PerformanceSlider::PerformanceSlider() : PerformanceControl ("MOD", 0.0f, false, true)
{
    setSize (44, 96);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setTitle ("Performance slider");
}

void PerformanceSlider::paintControl (juce::Graphics& g, juce::Rectangle<float> b, float band)
{
    const auto track = trackBounds (b, band);
    g.setColour (role (ColourRole::borderHair).withAlpha (0.45f));
    g.fillRoundedRectangle (track, corner);

    // The fill rises from the bottom in proportion to the value: 0.5 fills the lower half of the
    // track.
    const auto level = track.getHeight() * getValue();
    g.setColour (isDragging() ? role (ColourRole::accentLive) : role (ColourRole::accentPrimary).withAlpha (0.85f));
    g.fillRoundedRectangle (track.withTop (track.getBottom() - level), corner);
}

PerformanceWheel::PerformanceWheel() : PerformanceControl ("PITCH", -1.0f, true, true)
{
    setSize (44, 96);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setTitle ("Performance wheel");
}

float PerformanceWheel::valueForY (float y) const
{
    const auto h = (float) getHeight();
    if (h <= 1.0f)
        return 0.0f;
    // The top row maps to +1, the bottom row to -1 and the middle to 0: on 96 px, y = 23.75 gives
    // 1 - 47.5 / 95 = 0.5. A height of 1 or less returns the rest value 0, not the current value.
    return juce::jlimit (-1.0f, 1.0f, 1.0f - 2.0f * y / (h - 1.0f));
}

juce::String PerformanceWheel::defaultValueText() const
{
    const auto r = juce::roundToInt (getValue() * 100.0f);
    // Positive values get an explicit plus sign, while zero and negative ones print as they are:
    // 0.25 shows as +25 and -0.25 as -25.
    return (r > 0 ? "+" : "") + juce::String (r);
}

void PerformanceWheel::paintControl (juce::Graphics& g, juce::Rectangle<float> b, float band)
{
    const auto track = trackBounds (b, band);
    g.setColour (role (ColourRole::borderHair).withAlpha (0.45f));
    g.fillRoundedRectangle (track, corner);

    const auto c = track.getCentreY();
    g.setColour (role (ColourRole::textTertiary).withAlpha (0.65f));
    g.fillRect (juce::Rectangle<float> (track.getX() - 4.0f, c, track.getWidth() + 8.0f, 1.0f));

    // A value of 1 puts the thumb at the track's top and -1 at its bottom; jmin and abs let the
    // fill between the centre line and the thumb work in either direction.
    const auto t = c - getValue() * track.getHeight() * 0.5f;
    g.setColour (role (ColourRole::accentPrimary).withAlpha (isDragging() ? 0.55f : 0.32f));
    g.fillRect (juce::Rectangle<float> (track.getX(), juce::jmin (c, t), track.getWidth(), std::abs (c - t)));

    g.setColour (role (isDragging() ? ColourRole::accentLive : ColourRole::accentPrimary));
    g.fillRoundedRectangle ({ track.getX() - 6.0f, t - 4.0f, track.getWidth() + 12.0f, 8.0f }, corner);
}

PressurePad::PressurePad() : PerformanceControl ("PRESS", 0.0f, true, false)
{
    setSize (96, 96);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setTitle ("Pressure pad");
}

void PressurePad::paintBehindText (juce::Graphics& g, juce::Rectangle<float> b)
{
    g.setColour (role (ColourRole::accentSecondary).withAlpha (0.35f));
    g.drawRoundedRectangle ({ b.getX() + 3.5f, b.getY() + 3.5f, b.getWidth() - 7.0f, b.getHeight() - 7.0f }, corner, 1.0f);
}

void PressurePad::paintControl (juce::Graphics& g, juce::Rectangle<float> b, float band)
{
    // The layout follows trackBounds with smaller margins: 2 px below the band, 8 px side insets
    // and 4 px of vertical margin before the same 22 px is taken off.
    auto ph = juce::jmax (b.getHeight() - band - 4.0f, 0.0f);
    ph -= juce::jmin (ph, (float) 22);
    const juce::Rectangle<float> area (b.getX() + 8.0f, b.getY() + band + 2.0f, juce::jmax (b.getWidth() - 16.0f, 0.0f), ph);

    g.setColour (role (ColourRole::borderHair).withAlpha (0.35f));
    g.fillRect (juce::Rectangle<float> (area.getX(), area.getCentreY(), area.getWidth(), 1.0f));
    g.fillRect (juce::Rectangle<float> (area.getCentreX(), area.getY(), 1.0f, area.getHeight()));

    const auto v = getValue();
    if (v > 0.0f)
    {
        const auto inner = area.reduced (3.0f);
        // The fill height uses ph - 6 because inner is reduced by 3 on every side; jmax keeps a
        // pad shorter than 6 px from getting a negative height.
        const auto fillHeight = v * (ph - 6.0f);
        g.setColour (role (ColourRole::accentSecondary).withAlpha (isDragging() ? 0.34f : 0.22f));
        g.fillRoundedRectangle (inner.withTop (inner.getBottom() - juce::jmax (0.0f, fillHeight)), corner);
    }

    // The dot grows from a radius of 6 at rest to 22 at full value, and its centre climbs from the
    // area's bottom to its top: v = 0.5 gives a radius of 14, halfway up.
    const auto radius = 6.0f + 16.0f * v;
    const auto cy = area.getBottom() - v * ph;
    g.setColour (role (isDragging() ? ColourRole::accentLive : ColourRole::accentSecondary));
    g.fillEllipse (area.getCentreX() - radius, cy - radius, 2.0f * radius, 2.0f * radius);
}
} // namespace lustav::widgets
