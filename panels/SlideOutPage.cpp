/*
 * Paints and lays out the chrome shared by slide-out pages. paintSlideOutPage fills the page
 * surface and a thin accent bar, and layOutSlideOutTitle places the title and close button and
 * returns the content area. styleSlideOutCloseButton gives the close button its look, focus,
 * cursor and accessible texts.
 */
#include "panels/SlideOutPage.h"

#include "panels/PanelStyle.h"
#include "uicore/Surfaces.h"
#include "uicore/ThemePalette.h"

namespace brennix::ui::widgets
{
namespace
{
constexpr int pagePadding = 16;
constexpr int titleHeight = 44;
constexpr int gap = 8;
} // namespace

void paintSlideOutPage (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    paintSurface (g, bounds.toFloat(), SurfaceKind::page, SurfaceState::normal);
    g.setColour (ThemePalette::accentPrimary.withAlpha (0.86f));
    // The bar is a fixed rectangle at the graphics origin, not at the origin of bounds.
    g.fillRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, 204.0f, 4.0f), 2.0f);
}

juce::Rectangle<int> layOutSlideOutTitle (juce::Rectangle<int> bounds, juce::Label& title, juce::Component& close)
{
    auto content = bounds.reduced (pagePadding);
    content.setSize (juce::jmax (0, content.getWidth()), juce::jmax (0, content.getHeight()));

    // Example: bounds 300x200 at 0,0 give content 16,16 268x168. The row takes the top 44, the
    // close button sits at x 268 and the title is 224 wide. After the 8 gap, the returned area is
    // 16,68 268x116.
    auto top = content.removeFromTop (juce::jmin (titleHeight, content.getHeight()));
    // withSizeKeepingCentre keeps the button 44 by 44, centred on its slot, even when the row is
    // shorter or narrower than that.
    close.setBounds (top.removeFromRight (juce::jmin (titleHeight, top.getWidth()))
                         .withSizeKeepingCentre (titleHeight, titleHeight));
    title.setBounds (top);
    content.removeFromTop (juce::jmin (gap, content.getHeight()));
    return content;
}

void styleSlideOutCloseButton (juce::TextButton& button, const juce::String& title, const juce::String& helpText)
{
    button.setButtonText (juce::String::fromUTF8 ("\xe2\x9c\x95"));
    styleCommandButton (button, ThemePalette::textSecondary, ThemePalette::textPrimary);
    button.setWantsKeyboardFocus (true);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button.setTitle (title);
    button.setTooltip (title);
    button.setHelpText (helpText);
}
} // namespace brennix::ui::widgets
