#pragma once

#include "uicore/Surfaces.h"
#include "uicore/TextStyles.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brennix::ui
{
// The editor window's look-and-feel: buttons and combo boxes drawn as the editor's
// chips, in its text styles and palette colours; pop-up menus, tooltips, dialogs and text
// fields in the palette's colours (applyPalette). Installed on the editor only, never as
// the framework's default: a menu with no parent in the editor is handed this
// look-and-feel by whoever opens it.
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

    // Copies the palette into the framework's colour ids of menus, tooltips, dialogs, combo
    // boxes, text fields and scroll bars. The editor calls it whenever it applies a theme,
    // so that these follow the theme like every surface it paints itself.
    void applyPalette();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    juce::Font getPopupMenuFont() override;
    // A plain fill with a hairline: the framework's stripes show as lines on a light theme.
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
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
    void drawLabel (juce::Graphics&, juce::Label&) override;
    // A combo box's text colour in a section dimmed to the given alpha (1 for none).
    static juce::Colour dimmedComboBoxTextColour (juce::Colour text, float dimming);

    juce::Font getSliderPopupFont (juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace brennix::ui
