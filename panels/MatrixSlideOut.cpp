/*
 * Presents the modulation matrix as a page over the main page: a caption, a close button and one
 * routing row per matrix slot. Rows are built in slot order and sit in two columns of four, slots
 * 1..4 on the left and the rest on the right. Pointer movement over a row's destination is passed
 * to flashKnobsFor, scoped to this page's editor. The close button only calls onClose, which the
 * owner sets.
 */
#include "panels/MatrixSlideOut.h"

#include "uicore/KnobRegistry.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"
#include "panels/PanelStyle.h"
#include "panels/SlideOutPage.h"
#include "processor/BrennixAudioProcessor.h"

namespace brennix::ui::widgets
{
namespace
{
constexpr int gap = 8;
constexpr int columnGap = 12;
constexpr int rowHeight = 88;
constexpr int rowsPerColumn = 4;
} // namespace

//==============================================================================
MatrixSlideOut::MatrixSlideOut (BrennixAudioProcessor& p)
    : processor (p)
{
    // The frame lets clicks through itself; this page lies over the main page and must not.
    setInterceptsMouseClicks (true, true);
    // Shown pages take the keyboard focus, so that Escape reaches the editor.
    setWantsKeyboardFocus (true);
    setTitle ("Modulation matrix");

    styleCaptionLabel (titleLabel, "MODULATION MATRIX", makeStyledFont (TextStyleId::emphasis),
                       ThemePalette::textSecondary);
    addAndMakeVisible (titleLabel);

    styleSlideOutCloseButton (closeButton, "Close modulation matrix", "Close the modulation matrix.");
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    // Slots count from 1; row for slot n is stored at index n - 1, which getRow relies on.
    for (int slot = 1; slot <= engine::modulation::numSlots; ++slot)
    {
        auto row = std::make_unique<RoutingRow> (processor.getParameterTree(), slot);
        row->onDestinationHover = [this] (int destination) { rowHovered (destination); };
        addAndMakeVisible (*row);
        rows[(size_t) (slot - 1)] = std::move (row);
    }
}

MatrixSlideOut::~MatrixSlideOut()
{
    // Destroys the rows last slot first, before the other members go.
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
    auto page = layOutSlideOutTitle (getLocalBounds(), titleLabel, closeButton);

    // Two equal columns around a 12 px gap: a 500 px page gives 244 + 12 + 244.
    const auto columnWidth = (page.getWidth() - columnGap) / 2;
    // Each removal is clamped to what is left, so a page narrower than the gap yields empty
    // rectangles rather than negative ones.
    auto left = page.removeFromLeft (juce::jlimit (0, page.getWidth(), columnWidth));
    page.removeFromLeft (juce::jmin (columnGap, page.getWidth()));
    auto right = page.removeFromLeft (juce::jlimit (0, page.getWidth(), columnWidth));

    for (int i = 0; i < rowsPerColumn; ++i)
    {
        if (i > 0)
        {
            // An 8 px gap before every row but the first; clamping keeps a short page from going
            // negative.
            left.removeFromTop (juce::jmin (gap, left.getHeight()));
            right.removeFromTop (juce::jmin (gap, right.getHeight()));
        }
        rows[(size_t) i]->setBounds (left.removeFromTop (juce::jmin (rowHeight, left.getHeight())));
        // Indices 4..7 fill the right column, so this loop covers eight rows in all.
        rows[(size_t) (i + rowsPerColumn)]->setBounds (right.removeFromTop (juce::jmin (rowHeight, right.getHeight())));
    }
}
} // namespace brennix::ui::widgets
