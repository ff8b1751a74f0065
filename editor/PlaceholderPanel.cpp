/*
 * Draws a placeholder surface of the given kind with its caption in the top-left corner and, when
 * asked for, a close button at the top right that calls onClose. Only panels with a close button
 * want keyboard focus.
 */
#include "editor/PlaceholderPanel.h"

#include "editor/TextStyles.h"
#include "editor/ThemePalette.h"

namespace brennix::ui
{
PlaceholderPanel::PlaceholderPanel (const juce::String& text, SurfaceKind surfaceKind, bool withCloseButton)
    : caption (text), kind (surfaceKind)
{
    // The caption also becomes the component's title, which accessibility clients read.
    setTitle (caption);
    // Pages take the keyboard focus when shown, so that Escape reaches the editor.
    setWantsKeyboardFocus (withCloseButton);

    if (withCloseButton)
    {
        // The same text LookAndFeel::isCloseMark checks for, so the button shows a stroked cross.
        closeButton = std::make_unique<juce::TextButton> (juce::String::fromUTF8 ("\xe2\x9c\x95"));
        closeButton->setTitle ("Close " + caption.toLowerCase());
        closeButton->setTooltip ("Close " + caption.toLowerCase());
        closeButton->setWantsKeyboardFocus (true);
        closeButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        closeButton->onClick = [this]
        {
            // onClose may still be unset when the button is clicked; the click then does nothing.
            if (onClose)
                onClose();
        };
        addAndMakeVisible (*closeButton);
    }
}

PlaceholderPanel::~PlaceholderPanel() = default;

void PlaceholderPanel::paint (juce::Graphics& g)
{
    paintSurface (g, getLocalBounds().toFloat(), kind, SurfaceState::normal);
    // The caption sits in a 16-px strip inset 16 px from the sides and 12 px from the top.
    drawStyledText (g, 7, caption, getLocalBounds().reduced (16, 12).withHeight (16), ThemePalette::textSecondary,
                    juce::Justification::centredLeft);
}

void PlaceholderPanel::resized()
{
    if (closeButton != nullptr)
        closeButton->setBounds (getWidth() - 16 - 44, 12, 44, 44);
}
} // namespace brennix::ui
