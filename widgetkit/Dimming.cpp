/*
 * Stores a dimming level as a component property and resolves it by walking up the parent chain,
 * so one setDimming on a section reaches every control under it. Text colours are then faded only
 * as far as their contrast allows. paintsItsOwnDimming tells callers which kit controls read the
 * property themselves.
 */
#include "widgetkit/Dimming.h"

#include "widgetkit/ChoiceDropdown.h"
#include "widgetkit/FieldBox.h"
#include "widgetkit/Knob.h"
#include "widgetkit/SectionFrame.h"
#include "widgetkit/SectionHeader.h"
#include "widgetkit/SegmentedControl.h"
#include "widgetkit/Theme.h"

namespace lustav::widgets
{
namespace
{
const juce::Identifier dimmingProperty ("lustav.dimming");
}

void setDimming (juce::Component& component, float alpha)
{
    const auto clamped = juce::jlimit (0.0f, 1.0f, alpha);
    auto& properties = component.getProperties();
    const auto* current = properties.getVarPointer (dimmingProperty);
    const auto old = current != nullptr ? (float) static_cast<double> (*current) : 1.0f;
    // An unchanged level returns without a repaint.
    if (juce::approximatelyEqual (old, clamped))
        return;

    // A level of 1 removes the property, so the component falls back to any dimmed parent's level
    // instead of overriding it.
    if (clamped >= 1.0f)
        properties.remove (dimmingProperty);
    else
        properties.set (dimmingProperty, (double) clamped);
    component.repaint();
}

float dimmingOf (const juce::Component& component)
{
    // The nearest component carrying the property wins, so an inner level overrides an outer one.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (const auto* value = c->getProperties().getVarPointer (dimmingProperty))
            return juce::jlimit (0.0f, 1.0f, (float) static_cast<double> (*value));
    return 1.0f;
}

juce::Colour dimmedTextColour (juce::Colour text, juce::Colour ground, float dimming, double minimumContrast)
{
    if (dimming >= 1.0f || contrastRatio (text, ground) < minimumContrast)
        return text;

    // The least fading that keeps the contrast: the ratio grows with the alpha.
    constexpr int steps = 50;
    for (int step = 0; step < steps; ++step)
    {
        // The alpha runs from the dimming towards the full text colour in 50 steps. At dimming 0.4
        // it tries 0.4, 0.412, 0.424 and so on, and stops at the first that meets the contrast.
        const auto alpha = dimming + (1.0f - dimming) * (float) step / (float) steps;
        const auto faded = ground.interpolatedWith (text, alpha);
        if (contrastRatio (faded, ground) >= minimumContrast)
            return faded;
    }
    // No step met the contrast, so the text is left undimmed.
    return text;
}

CardTextColours cardTextColours (float dimming)
{
    const auto& theme = getDefaultTheme();
    const auto ground = theme.getColour (ColourRole::bgSurface);
    const auto primary = theme.getColour (ColourRole::textPrimary);
    // Captions use the tertiary colour at 3:1, values the primary colour at 4.5:1, and titles the
    // primary colour at 3:1.
    return { dimmedTextColour (theme.getColour (ColourRole::textTertiary), ground, dimming, captionContrast),
             dimmedTextColour (primary, ground, dimming, valueContrast),
             dimmedTextColour (primary, ground, dimming, captionContrast) };
}

bool paintsItsOwnDimming (const juce::Component& component)
{
    // dynamic_cast also matches subclasses, so a HeaderChoice counts as a ChoiceDropdown.
    return dynamic_cast<const Knob*> (&component) != nullptr || dynamic_cast<const FieldBox*> (&component) != nullptr
           || dynamic_cast<const ChoiceDropdown*> (&component) != nullptr
           || dynamic_cast<const SegmentedControl*> (&component) != nullptr
           || dynamic_cast<const SectionHeader*> (&component) != nullptr
           || dynamic_cast<const SectionFrame*> (&component) != nullptr;
}
} // namespace lustav::widgets
