/*
 * Implements the heading row. paint measures the action text, places the chip at the band's right
 * end, records it in actionArea and draws the heading in the space left. Hover and clicks test
 * that recorded area. Return or Space fire onAction when the header has focus, which it can take
 * only while an action text is set. Without onAction, the chip text is drawn in the tertiary
 * colour and does nothing.
 */
#include "widgetkit/SectionHeader.h"

#include "widgetkit/Compat.h"
#include "widgetkit/Dimming.h"
#include "widgetkit/Theme.h"

namespace lustav::widgets
{
SectionHeader::SectionHeader()
{
    setSize (420, 44);
    // A heading is no Tab stop; only its action chip takes the keys (Return, Space).
    setWantsKeyboardFocus (false);
}

void SectionHeader::setHeading (const juce::String& text)
{
    heading = text;
    setTitle (text);
    repaint();
}

void SectionHeader::setActionText (const juce::String& text)
{
    actionText = text;
    setWantsKeyboardFocus (actionText.isNotEmpty());
    repaint();
}

void SectionHeader::setHeadingStyle (TextStyle style)
{
    if (style == headingStyle)
        return;

    headingStyle = style;
    repaint();
}

void SectionHeader::paint (juce::Graphics& g)
{
    const auto& theme = getDefaultTheme();
    const auto bounds = getLocalBounds();
    // The band is at most 44 px tall; a taller header leaves the rest empty.
    auto band = bounds.withHeight (juce::jmin (getHeight(), 44, bounds.getHeight()));
    auto headingArea = band;

    if (actionText.isNotEmpty())
    {
        const auto textWidth = getStringWidthInt (kitFontForStyle (TextStyle::caption),
                                                  actionText.toUpperCase());
        // The chip is the text width plus 4 px, capped at half the band. At 420 px, a 60 px text
        // gives a 64 px chip at x 356 and leaves 352 px for the heading.
        const auto chipWidth = juce::jmin (textWidth + 4, band.getWidth() / 2, band.getWidth());
        actionArea = { band.getRight() - chipWidth, band.getY(), chipWidth, band.getHeight() };
        // The 4 px gap before the chip shrinks when less than 4 px is left.
        headingArea = band.withWidth (band.getWidth() - chipWidth
                                      - juce::jmin (band.getWidth() - chipWidth, 4));

        auto textColour = theme.getColour (ColourRole::textTertiary);

        if (onAction != nullptr)
        {
            textColour = theme.getColour (ColourRole::textPrimary);
            const auto focused = hasKeyboardFocus (false);

            // A background shows only on hover or focus. Hover uses the selection colour, focus
            // alone the surface colour, and focus thickens the outline to 2 px.
            if (actionHover || focused)
            {
                const auto chip = juce::Rectangle<int> (actionArea.getX(), actionArea.getY() + 4,
                                                        juce::jmax (0, chipWidth),
                                                        juce::jmax (0, band.getHeight() - 8))
                                      .toFloat();
                g.setColour (theme.getColour (actionHover ? ColourRole::accentSelection
                                                          : ColourRole::bgSurface2));
                g.fillRoundedRectangle (chip, 2.0f);

                // A half-pixel inset keeps the 1 px stroke on whole pixels.
                const auto outline = juce::Rectangle<float> (chip.getX() + 0.5f, chip.getY() + 0.5f,
                                                             juce::jmax (0.0f, chip.getWidth() - 1.0f),
                                                             juce::jmax (0.0f, chip.getHeight() - 1.0f));
                g.setColour (theme.getColour (focused ? ColourRole::borderFocus : ColourRole::borderHair));
                g.drawRoundedRectangle (outline, 2.0f, focused ? 2.0f : 1.0f);
            }
        }

        drawKitText (g, TextStyle::caption, actionText, actionArea, textColour,
                     juce::Justification::centredRight);
    }
    else
    {
        // Cleared so a removed chip no longer catches clicks or hover.
        actionArea = {};
    }

    const auto texts = cardTextColours (dimmingOf (*this));
    // Only heading2 takes the title colour; other styles take the caption colour. Both are dimmed
    // with the component.
    drawKitText (g, headingStyle, heading, headingArea, headingStyle == TextStyle::heading2 ? texts.title : texts.caption,
                 juce::Justification::centredLeft);
}

void SectionHeader::setActionHover (bool shouldHover)
{
    if (shouldHover == actionHover)
        return;

    actionHover = shouldHover;
    repaint();
}

void SectionHeader::mouseMove (const juce::MouseEvent& e)
{
    // Hover counts only while an action is set. A tooltip shows only if one was given.
    if (onAction != nullptr && actionArea.contains (e.getPosition()))
    {
        setActionHover (true);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        if (actionTooltip.isNotEmpty())
            setTooltip (actionTooltip);
        return;
    }

    setActionHover (false);
    setMouseCursor (juce::MouseCursor::NormalCursor);
    setTooltip ({});
}

void SectionHeader::mouseExit (const juce::MouseEvent&)
{
    actionHover = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    setTooltip ({});
    repaint();
}

void SectionHeader::mouseDown (const juce::MouseEvent& e)
{
    // A click outside the chip does nothing. So does any click before the first paint, because
    // actionArea is still empty.
    if (onAction != nullptr && actionArea.contains (e.getPosition()))
        onAction();
}

bool SectionHeader::keyPressed (const juce::KeyPress& key)
{
    // Without an action, every key passes on to the parent.
    if (onAction == nullptr)
        return false;

    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey)
    {
        onAction();
        return true;
    }

    return false;
}
} // namespace lustav::widgets
