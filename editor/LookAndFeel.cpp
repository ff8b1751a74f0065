#include "editor/LookAndFeel.h"

#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"

namespace brennix::ui
{
SurfaceVariant LookAndFeel::surfaceVariantOf (const juce::Component& component, SurfaceVariant defaultVariant)
{
    const auto* value = component.getProperties().getVarPointer (surfaceVariantProperty);
    if (value == nullptr)
        return defaultVariant;

    const auto name = value->toString();

    // commandButton (0) is the default and so is never looked up by name.
    for (int i = 1; i < numSurfaceVariants; ++i)
        if (name == surfaceVariantName (static_cast<SurfaceVariant> (i)))
            return static_cast<SurfaceVariant> (i);

    return defaultVariant;
}

bool LookAndFeel::isCompactChoice (const juce::Component& box)
{
    const auto& properties = box.getProperties();
    return static_cast<bool> (properties.getWithDefault ("lustav.compactChoice", false))
           || static_cast<bool> (properties.getWithDefault ("brennix.compactChoice", false));
}

TextStyleId LookAndFeel::textButtonStyleFor (const juce::String& text, int buttonHeight)
{
    const auto length = text.length();
    const auto shortCaps = length < 6 && text == text.toUpperCase();
    return buttonHeight >= 25 && ! shortCaps && length >= 3 ? TextStyleId::body : TextStyleId::chipCaption;
}

juce::Colour LookAndFeel::textButtonColourFor (const juce::Button& button, bool highlighted)
{
    if (! button.isEnabled())
        return ThemePalette::textDisabled;
    return highlighted || button.getToggleState() ? ThemePalette::controlText : ThemePalette::textSecondary;
}

bool LookAndFeel::isCloseMark (const juce::String& text) { return text == juce::String::fromUTF8 ("\xe2\x9c\x95"); }

void LookAndFeel::drawCloseMark (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    // The sans cuts have no multiplication-x mark: the fallback face draws it a few pixels
    // across at the caption sizes, so it is stroked instead.
    const auto centre = bounds.getCentre();
    const auto half = juce::jlimit (1.5f, 5.0f, juce::jmin (bounds.getWidth(), bounds.getHeight()) * 0.5f - 4.0f);
    juce::Path cross;
    cross.startNewSubPath (centre.x - half, centre.y - half);
    cross.lineTo (centre.x + half, centre.y + half);
    cross.startNewSubPath (centre.x + half, centre.y - half);
    cross.lineTo (centre.x - half, centre.y + half);
    g.strokePath (cross, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    paintChip (g, button.getLocalBounds().toFloat(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown,
               button.getToggleState(), button.hasKeyboardFocus (false), button.isEnabled(),
               surfaceVariantOf (button, SurfaceVariant::commandButton));
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    auto font = makeStyledFont (textButtonStyleFor (button.getButtonText(), buttonHeight));
    if (buttonHeight < 20)
        font.setHeight ((float) juce::jmax (buttonHeight - 8, 8));
    return font;
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                                  bool)
{
    g.setColour (textButtonColourFor (button, shouldDrawButtonAsHighlighted));

    if (isCloseMark (button.getButtonText()))
    {
        drawCloseMark (g, button.getLocalBounds().toFloat());
        return;
    }

    g.setFont (getTextButtonFont (button, button.getHeight()));

    const juce::Rectangle<int> area (8, 0, juce::jmax (0, button.getWidth() - 16), juce::jmax (0, button.getHeight()));
    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 1, 1.0f);
}

//==============================================================================
juce::Font LookAndFeel::getAlertWindowTitleFont() { return makeStyledFont (TextStyleId::dialogTitle); }
juce::Font LookAndFeel::getAlertWindowMessageFont() { return makeStyledFont (TextStyleId::body); }
juce::Font LookAndFeel::getAlertWindowFont() { return makeStyledFont (TextStyleId::body); }
juce::Font LookAndFeel::getPopupMenuFont() { return makeStyledFont (TextStyleId::body); }

juce::PopupMenu::Options LookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    return juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label)
        .withStandardItemHeight (juce::jmin (label.getHeight(), comboBoxPopupItemHeight));
}

//==============================================================================
void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                                juce::ComboBox& box)
{
    paintChip (g, { 0.0f, 0.0f, (float) width, (float) height }, box.isMouseOver (false), isButtonDown, false,
               box.hasKeyboardFocus (false), box.isEnabled(), surfaceVariantOf (box, SurfaceVariant::choiceField));

    const auto cx = (float) width - (isCompactChoice (box) ? 8.0f : 14.0f);
    const auto cy = (float) height / 2.0f;

    juce::Path chevron;
    chevron.startNewSubPath (cx - 4.0f, cy - 2.0f);
    chevron.lineTo (cx, cy + 2.0f);
    chevron.lineTo (cx + 4.0f, cy - 2.0f);

    g.setColour (box.isEnabled() ? ThemePalette::controlText : ThemePalette::textDisabled);
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&) { return makeStyledFont (TextStyleId::numeric); }

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    if (isCompactChoice (box))
    {
        label.setBounds (4, 1, box.getWidth() - 14, box.getHeight() - 2);
        auto font = fontForStyleRecord (textStyleRecord (TextStyleId::smallCaption), typefaceForWeight (5));
        font.setExtraKerningFactor (0.12f);
        label.setFont (font);
    }
    else
    {
        label.setBounds (8, 1, box.getWidth() - 30, box.getHeight() - 2);
        label.setFont (getComboBoxFont (box));
    }

    label.setJustificationType (box.getJustificationType());
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label) { return label.getFont(); }

juce::Font LookAndFeel::getSliderPopupFont (juce::Slider&) { return makeStyledFont (TextStyleId::numeric); }
} // namespace brennix::ui
