#pragma once

#include "uicore/Surfaces.h"
#include "uicore/TextStyles.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brennix::ui
{
// The editor window's look-and-feel: buttons and combo boxes drawn as the editor's
// chips, in its text styles and palette colours. Everything else (text editors, scroll
// bars, tooltips, menus, sliders) is the framework's dark scheme, unchanged. Installed
// on the editor only, never as the framework's default, so windows without a parent in
// the editor keep the framework's look.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel() = default;
    ~LookAndFeel() override = default;

    // The chip variant named by the component's "brennix.surfaceVariant" property (an
    // exact, case-sensitive name of one of the eight non-default variants), else the
    // given default.
    static SurfaceVariant surfaceVariantOf (const juce::Component& component, SurfaceVariant defaultVariant);
    // Whether a combo box asks for the compact layout ("lustav.compactChoice", else
    // "brennix.compactChoice").
    static bool isCompactChoice (const juce::Component& box);
    // The text style a text button's caption uses at this height (body or chip caption).
    static TextStyleId textButtonStyleFor (const juce::String& text, int buttonHeight);
    // The colour of a text button's caption.
    static juce::Colour textButtonColourFor (const juce::Button& button, bool highlighted);
    // Whether a button's text is the close mark (U+2715), which the sans cuts lack.
    static bool isCloseMark (const juce::String& text);
    // The close mark as two strokes, 10 units across (less when the bounds are smaller),
    // centred in the bounds, in the graphics context's current colour.
    static void drawCloseMark (juce::Graphics&, juce::Rectangle<float> bounds);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    juce::Font getPopupMenuFont() override;
    // A combo box's item list: the framework makes each item as tall as the box, so the
    // matrix's 35 destinations in 56-px boxes would run off the screen. Items are at
    // most comboBoxPopupItemHeight high; the list still opens at the current item.
    static constexpr int comboBoxPopupItemHeight = 22;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    juce::Font getSliderPopupFont (juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace brennix::ui
