/*
 * Holds a caption and one content component it does not own. It lays the content out under the
 * caption and paints either the caption or a value text on the caption line. The box registers
 * itself as a mouse listener on its content, so hover and press on the control reach the same
 * handlers as those on the box. setFlag turns these events into the hovered and pressed flags and
 * repaints only when isShowingValueText changes.
 */
#include "widgetkit/FieldBox.h"

#include "widgetkit/Dimming.h"
#include "widgetkit/TextStyle.h"
#include "widgetkit/Theme.h"

namespace lustav::widgets
{
FieldBox::FieldBox (const juce::String& captionText)
    : caption (captionText)
{
    // The caption also becomes the component's accessibility title.
    setTitle (caption);
}

FieldBox::~FieldBox()
{
    // The content may outlive the box, so the box removes itself as its listener.
    if (auto* c = content.getComponent())
        c->removeMouseListener (this);
}

void FieldBox::setContent (juce::Component* component)
{
    if (component == content.getComponent())
        return;

    if (auto* old = content.getComponent())
    {
        old->removeMouseListener (this);
        removeChildComponent (old);
    }

    content = component;

    if (component != nullptr)
    {
        addAndMakeVisible (component);
        // true also forwards events from the content's own children.
        component->addMouseListener (this, true);
    }

    resized();
}

void FieldBox::setCompact (bool shouldBeCompact)
{
    if (shouldBeCompact == compact)
        return;

    compact = shouldBeCompact;
    resized();
    repaint();
}

void FieldBox::setCaptionJustification (juce::Justification justification)
{
    captionJustification = justification;
    repaint();
}

void FieldBox::setValueText (const juce::String& text)
{
    if (text == valueText)
        return;

    const auto wasShowing = isShowingValueText();
    valueText = text;
    // Repaints when the text is on screen before or after the change; a new text set while not
    // hovered or pressed costs no repaint.
    if (wasShowing || isShowingValueText())
        repaint();
}

namespace
{
void setFlag (FieldBox& box, bool& flag, bool on)
{
    if (flag == on)
        return;

    const auto wasShowing = box.isShowingValueText();
    flag = on;
    // Hovering with an empty value text changes nothing on screen, so there is no repaint.
    if (wasShowing != box.isShowingValueText())
        box.repaint();
}
} // namespace

void FieldBox::mouseEnter (const juce::MouseEvent&) { setFlag (*this, hovered, true); }
void FieldBox::mouseExit (const juce::MouseEvent&) { setFlag (*this, hovered, false); }
void FieldBox::mouseDown (const juce::MouseEvent&) { setFlag (*this, pressed, true); }
void FieldBox::mouseUp (const juce::MouseEvent&) { setFlag (*this, pressed, false); }

juce::Rectangle<int> FieldBox::getCaptionBounds() const
{
    const auto b = getLocalBounds();
    const auto h = b.getHeight();

    if (compact)
        return { b.getX(), b.getY(), b.getWidth(), juce::jmin (h, 22) };

    const auto top = juce::jmin (h, 30);
    // Non-compact, the caption starts 30 px down; in a 100 px box it covers y 30 to 52.
    return { b.getX(), b.getY() + top, b.getWidth(), juce::jmin (h - top, 22) };
}

juce::Rectangle<int> FieldBox::getContentBounds() const
{
    const auto b = getLocalBounds();
    const auto h = b.getHeight();

    if (compact)
    {
        const auto top = juce::jmin (h, 22);
        // Compact, the content sits right under the 22 px caption, at full width and at most 44 px
        // high.
        return { b.getX(), b.getY() + top, b.getWidth(), juce::jmin (h - top, 44) };
    }

    const auto top = juce::jmin (h, 52);
    // Non-compact, the content starts at y 52, inset 12 px each side, at most 44 px high; a box
    // under 52 px gets content of zero height.
    return { b.getX() + 12, b.getY() + top, juce::jmax (b.getWidth() - 24, 0), juce::jlimit (0, 44, h - top) };
}

void FieldBox::paint (juce::Graphics& g)
{
    const auto texts = cardTextColours (dimmingOf (*this));
    // The value text uses the numeric style and the 4.5:1 value colour; the caption uses the
    // caption style at 3:1.
    if (isShowingValueText())
        drawKitText (g, TextStyle::numeric, valueText, getCaptionBounds(), texts.value, captionJustification);
    else
        drawKitText (g, TextStyle::caption, caption, getCaptionBounds(), texts.caption, captionJustification);
}

void FieldBox::resized()
{
    if (auto* c = content.getComponent())
        c->setBounds (getContentBounds());
}
} // namespace lustav::widgets
