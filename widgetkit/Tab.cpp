/*
 * Paints a toggle button as a tab chip using the shared theme. The toggle state, the alert style
 * and hover or press choose the fill, outline and text roles. Keyboard focus then overrides the
 * outline. A top bar marks an open tab, and the caption is drawn in the caption style.
 */
#include "widgetkit/Tab.h"

#include "widgetkit/FramePainters.h"
#include "widgetkit/TextStyle.h"
#include "widgetkit/Theme.h"

namespace lustav::widgets
{
Tab::Tab (const juce::String& caption)
    : juce::Button (caption)
{
    setClickingTogglesState (true);
    setSize (96, 44);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (caption);
}

void Tab::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto on = getToggleState();
    // Only style 1 counts as alert; any other value paints as a normal tab.
    const auto alert = style == 1;

    auto fill = on ? ColourRole::accentSelection : ColourRole::bgGround;
    auto outline = ColourRole::borderHair;
    auto textRole = on ? ColourRole::textPrimary : ColourRole::textTertiary;

    if (! alert)
    {
        if (highlighted || down)
            outline = ColourRole::borderFocus;
    }
    else
    {
        textRole = ColourRole::textTertiary;

        if (down)
        {
            fill = ColourRole::semanticError;
            outline = ColourRole::semanticError;
            textRole = ColourRole::textPrimary;
        }
        else if (highlighted)
        {
            outline = ColourRole::semanticError;
            textRole = ColourRole::semanticError;
        }
    }

    // A closed normal tab gets a zero-width outline unless focused, and focus always wins with a
    // 2-pixel focus outline.
    auto thickness = (on || alert) ? 1.0f : 0.0f;
    if (hasKeyboardFocus (false))
    {
        outline = ColourRole::borderFocus;
        thickness = 2.0f;
    }

    const auto bounds = getLocalBounds();
    paintChipBackground (g, bounds.toFloat(), fill, 2.0f, outline, thickness);

    const auto& theme = getDefaultTheme();

    if (on)
    {
        g.setColour (theme.getColour (alert ? ColourRole::semanticError : ColourRole::accentPrimary));
        // The bar is at most 2 pixels high, so a shorter tab is filled no further than its own
        // height.
        g.fillRect (bounds.withHeight (juce::jmin (2, bounds.getHeight())));
    }

    drawKitText (g, TextStyle::caption, getButtonText(), bounds, theme.getColour (textRole),
                 juce::Justification::centred);
}
} // namespace lustav::widgets
