/*
 * Two styling helpers for panels. Caption labels get their theme token, text, font, colour,
 * left-centred justification and mouse transparency. Command text buttons get the command-chip
 * surface, transparent fills and outline, and the caller's off and on text colours.
 */
#include "panels/PanelStyle.h"

#include "uicore/Formatting.h"
#include "uicore/Surfaces.h"
#include "uicore/ThemePalette.h"

namespace brennix::ui::widgets
{
void styleCaptionLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    tagThemeToken (label, themeProperty::label, colour);
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setInterceptsMouseClicks (false, false);
}

void styleCaptionLabel (juce::Label& label, const char* utf8Text, const juce::Font& font, juce::Colour colour)
{
    // A null C string becomes an empty caption instead of being read.
    styleCaptionLabel (label, juce::String::fromUTF8 (utf8Text != nullptr ? utf8Text : ""), font, colour);
}

void styleCommandButton (juce::TextButton& button, juce::Colour textOff, juce::Colour textOn)
{
    setSurfaceVariant (button, SurfaceVariant::commandButton);
    // Both fills are transparent, so only the surface variant's drawing shows, whether the button
    // is toggled or not.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::textColourOffId, textOff);
    button.setColour (juce::TextButton::textColourOnId, textOn);
    button.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
}
} // namespace brennix::ui::widgets
