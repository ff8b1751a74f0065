/*
 * Lays out a title row with an optional accessory inside the section frame, and dims registered
 * children while the panel is bypassed. setEnabledState changes the state, sets the title's status
 * text and calls refreshDimming, which passes each child through dimChild. Kit controls get a
 * dimming level they paint themselves; other components get a whole-component alpha. Children are
 * held by safe pointers, so a deleted child is skipped.
 */
#include "widgetkit/BypassablePanel.h"

#include "widgetkit/Dimming.h"

namespace lustav::widgets
{
BypassablePanel::BypassablePanel (const juce::String& titleText)
    : title (titleText)
{
    addAndMakeVisible (title);
}

void BypassablePanel::setHeaderAccessory (juce::Component* component, int width)
{
    headerAccessory = component;
    accessoryWidth = juce::jmax (width, 1);
    resized();
}

int BypassablePanel::getHeaderReservedWidth() const noexcept
{
    // The accessory width plus the 4 px gap before the title, or the fixed 48 px reserve when
    // there is no accessory.
    return headerAccessory != nullptr ? accessoryWidth + 4 : reservedHeaderWidth;
}

void BypassablePanel::addDimmedChild (juce::Component& component)
{
    dimmedChildren.emplace_back (&component);
    // Applied at once, so a child added while bypassed starts dimmed.
    dimChild (component);
}

void BypassablePanel::setEnabledState (bool shouldBeEnabled)
{
    if (shouldBeEnabled == enabled)
        return;

    enabled = shouldBeEnabled;
    title.setStatusText (enabled ? juce::String() : juce::String ("BYPASSED"));
    refreshDimming();
    repaint();
}

float BypassablePanel::bypassedAlphaFor (const Theme& theme)
{
    const auto surface = theme.getColour (ColourRole::bgSurface);
    const auto text = theme.getColour (ColourRole::textPrimary);

    // Tries the alphas 0.40, 0.45 … 0.95 in turn and returns the first that reaches 3:1; if none
    // does, the child is not faded (1).
    for (int step = 8; step < 20; ++step)
    {
        const auto alpha = 0.05f * (float) step;
        if (contrastRatio (surface.overlaidWith (text.withAlpha (alpha)), surface) >= 3.0)
            return alpha;
    }
    return 1.0f;
}

void BypassablePanel::dimChild (juce::Component& child) const
{
    if (paintsItsOwnDimming (child))
        setDimming (child, enabled ? 1.0f : bypassedDimming);
    else
        child.setAlpha (enabled ? 1.0f : bypassedAlphaFor (getDefaultTheme()));
}

void BypassablePanel::refreshDimming()
{
    for (auto& child : dimmedChildren)
        if (auto* c = child.getComponent())
            dimChild (*c);
}

void BypassablePanel::resized()
{
    // The title row replaces the frame's own content fitting.
    const auto bounds = getLocalBounds();
    const auto top = juce::jmin (bounds.getHeight(), 8);
    // The row is inset 20 px at each side and 8 px from the top, and is at most 22 px high; a 300
    // x 100 panel gets the row (20, 8, 260, 22).
    const auto row = juce::Rectangle<int> (bounds.getX() + 20, bounds.getY() + top,
                                           juce::jmax (bounds.getWidth() - 40, 0),
                                           juce::jlimit (0, 22, bounds.getHeight() - top));

    if (auto* accessory = headerAccessory.getComponent())
    {
        const auto accW = juce::jmin (row.getWidth(), accessoryWidth);
        accessory->setBounds (row.getRight() - accW, row.getY() + 4, accW, row.getHeight());
        // In that 260 px row, a 36 px accessory sits at x 244, 4 px lower, and the title keeps 260
        // - 36 - 4 = 220 px.
        title.setBounds (row.withWidth (row.getWidth() - accW - juce::jmin (row.getWidth() - accW, 4)));
    }
    else
    {
        title.setBounds (row.withWidth (row.getWidth() - juce::jmin (row.getWidth(), reservedHeaderWidth)));
    }
}
} // namespace lustav::widgets
