#include "panels/MatrixSlideOut.h"

#include "editor/KnobRegistry.h"
#include "editor/Surfaces.h"
#include "editor/TextStyles.h"
#include "editor/ThemePalette.h"
#include "panels/PanelStyle.h"
#include "processor/BrennixAudioProcessor.h"

namespace brennix::ui::widgets
{
namespace
{
constexpr int pagePadding = 16;
constexpr int titleHeight = 44;
constexpr int gap = 8;
constexpr int columnGap = 12;
constexpr int rowHeight = 88;
constexpr int rowsPerColumn = 4;
} // namespace

void paintSlideOutPage (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    paintSurface (g, bounds.toFloat(), SurfaceKind::page, SurfaceState::normal);
    g.setColour (ThemePalette::accentPrimary.withAlpha (0.86f));
    g.fillRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, 204.0f, 4.0f), 2.0f);
}

juce::Rectangle<int> layOutSlideOutTitle (juce::Rectangle<int> bounds, juce::Label& title, juce::Component& close)
{
    auto content = bounds.reduced (pagePadding);
    content.setSize (juce::jmax (0, content.getWidth()), juce::jmax (0, content.getHeight()));

    auto top = content.removeFromTop (juce::jmin (titleHeight, content.getHeight()));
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

//==============================================================================
MatrixSlideOut::MatrixSlideOut (BrennixAudioProcessor& p)
    : processor (p)
{
    // The frame lets clicks through itself; this page lies over the main page and must not.
    setInterceptsMouseClicks (true, true);
    // Shown pages take the keyboard focus, so that Escape reaches the editor.
    setWantsKeyboardFocus (true);
    setTitle ("Modulation matrix");

    styleCaptionLabel (titleLabel, "MODULATION MATRIX", makeStyledFont (2), ThemePalette::textSecondary);
    addAndMakeVisible (titleLabel);

    styleSlideOutCloseButton (closeButton, "Close modulation matrix", "Close the modulation matrix.");
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    for (int slot = 1; slot <= numRows; ++slot)
    {
        auto row = std::make_unique<RoutingRow> (processor.getParameterTree(), slot);
        row->onDestinationHover = [this] (int destination) { rowHovered (destination); };
        addAndMakeVisible (*row);
        rows[(size_t) (slot - 1)] = std::move (row);
    }
}

MatrixSlideOut::~MatrixSlideOut()
{
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        it->reset();
}

void MatrixSlideOut::rowHovered (int destination)
{
    // Only the knobs of the editor this page belongs to: the registry serves every
    // editor of the process.
    flashKnobsFor (*this, destination);
}

void MatrixSlideOut::paint (juce::Graphics& g)
{
    paintSlideOutPage (g, getLocalBounds());
}

void MatrixSlideOut::resized()
{
    auto content = layOutSlideOutTitle (getLocalBounds(), titleLabel, closeButton);

    const auto columnWidth = (content.getWidth() - columnGap) / 2;
    auto left = content.removeFromLeft (juce::jlimit (0, content.getWidth(), columnWidth));
    content.removeFromLeft (juce::jmin (columnGap, content.getWidth()));
    auto right = content.removeFromLeft (juce::jlimit (0, content.getWidth(), columnWidth));

    for (int i = 0; i < rowsPerColumn; ++i)
    {
        if (i > 0)
        {
            left.removeFromTop (juce::jmin (gap, left.getHeight()));
            right.removeFromTop (juce::jmin (gap, right.getHeight()));
        }
        rows[(size_t) i]->setBounds (left.removeFromTop (juce::jmin (rowHeight, left.getHeight())));
        rows[(size_t) (i + rowsPerColumn)]->setBounds (right.removeFromTop (juce::jmin (rowHeight, right.getHeight())));
    }
}
} // namespace brennix::ui::widgets
