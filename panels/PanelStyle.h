#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brennix::ui::widgets
{
// A caption label: tagged with the colour's palette token (when it has one) so a theme
// change re-resolves it, text without notification, font, colour, centred left, and
// transparent to the mouse.
void styleCaptionLabel (juce::Label& label, const char* utf8Text, const juce::Font& font, juce::Colour colour);
void styleCaptionLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour);

// A command text button, drawn by the look-and-feel as a command chip: transparent button
// and outline colours, the two text colours given (the settings page passes
// text.secondary and text.primary).
void styleCommandButton (juce::TextButton& button, juce::Colour textOff, juce::Colour textOn);
} // namespace brennix::ui::widgets
