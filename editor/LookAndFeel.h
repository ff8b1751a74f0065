#pragma once

#include "uicore/Surfaces.h"
#include "uicore/TextStyles.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brennix::ui
{
// The editor window's look-and-feel: buttons and combo boxes drawn as the editor's
// chips, in its text styles and palette colours; pop-up menus, tooltips, dialogs, the
// framework's file dialog and text fields in the palette's colours (applyPalette). Installed on the editor only, never as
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

    // Copies the palette into the framework's colour ids of menus, tooltips, dialogs, the
    // file dialog (its window, file list, path box and name field), combo boxes, labels,
    // text fields and scroll bars. The editor calls it whenever it applies a theme, so
    // that these follow the theme like every surface it paints itself.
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

    // The framework's own file dialog, shown where the desktop has no file chooser of its
    // own. Its window takes the colour of the look it is built with, which is the
    // framework's default one (the editor hands it this look only afterwards): the
    // window's ground comes from the palette instead.
    void fillResizableWindowBackground (juce::Graphics&, int w, int h, const juce::BorderSize<int>&,
                                        juce::ResizableWindow&) override;
    juce::AttributedString createFileChooserHeaderText (const juce::String& title,
                                                        const juce::String& instructions) override;
    // The go-up arrow, in the controls' text colour (the framework's takes its colour
    // before the button has a parent, from its default look).
    juce::Button* createFileBrowserGoUpButton() override;
    // A file's row: its name in the body style, its size and date in the smaller one,
    // in the palette's text colours.
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace brennix::ui
