#include "widgetkit/FieldBox.h"

#include "widgetkit/TextStyle.h"
#include "widgetkit/Theme.h"

namespace lustav::widgets
{
FieldBox::FieldBox (const juce::String& captionText)
    : caption (captionText)
{
    setTitle (caption);
}

void FieldBox::setContent (juce::Component* component)
{
    if (component == content.getComponent())
        return;

    if (auto* old = content.getComponent())
        removeChildComponent (old);

    content = component;

    if (component != nullptr)
        addAndMakeVisible (component);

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

juce::Rectangle<int> FieldBox::getCaptionBounds() const
{
    const auto b = getLocalBounds();
    const auto h = b.getHeight();

    if (compact)
        return { b.getX(), b.getY(), b.getWidth(), juce::jmin (h, 22) };

    const auto top = juce::jmin (h, 30);
    return { b.getX(), b.getY() + top, b.getWidth(), juce::jmin (h - top, 22) };
}

juce::Rectangle<int> FieldBox::getContentBounds() const
{
    const auto b = getLocalBounds();
    const auto h = b.getHeight();

    if (compact)
    {
        const auto top = juce::jmin (h, 22);
        return { b.getX(), b.getY() + top, b.getWidth(), juce::jmin (h - top, 44) };
    }

    const auto top = juce::jmin (h, 52);
    return { b.getX() + 12, b.getY() + top, juce::jmax (b.getWidth() - 24, 0), juce::jlimit (0, 44, h - top) };
}

void FieldBox::paint (juce::Graphics& g)
{
    drawKitText (g, TextStyle::caption, caption, getCaptionBounds(),
                 getDefaultTheme().getColour (ColourRole::textTertiary), captionJustification);
}

void FieldBox::resized()
{
    if (auto* c = content.getComponent())
        c->setBounds (getContentBounds());
}
} // namespace lustav::widgets
