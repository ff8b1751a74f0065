#pragma once

#include <juce_graphics/juce_graphics.h>

// The layout numbers that the shell and several cards share, in canvas units (the window
// is the canvas scaled). A number that one component alone uses stays in its own file.
namespace brennix::ui::layout
{
// The grid that the header, the footer and the main page line up on: square 96-unit cells
// at a 108-unit pitch across and down, so neighbouring cells keep a 12-unit gutter.
constexpr int columnPitch = 108;
constexpr int cellSize = 96;
constexpr int gutter = columnPitch - cellSize;

// The left edge of column k (from 0), from the left edge of the header, the footer, the
// page or a card (cards start on a column).
constexpr int columnX (int column) noexcept { return column * columnPitch; }
// The top of grid row k (from 0), from the top of the page or of a card.
constexpr int rowY (int row) noexcept { return row * columnPitch; }
// The length of n cells side by side (or stacked): n cells and the gutters between them.
constexpr int cellSpan (int cells) noexcept { return cells * columnPitch - gutter; }
// The x of the 1-unit separator line in the middle of the gutter before column k.
constexpr int gutterLineX (int column) noexcept { return columnX (column) - gutter / 2; }

// The shell's pages on the canvas: header, main page and footer stack down it with
// 8-unit gaps, twelve columns wide, 24 units in from the canvas's left edge.
constexpr int pageLeft = 24;
constexpr int pageWidth = cellSpan (12);
inline const juce::Rectangle<int> headerBounds { pageLeft, 24, pageWidth, 82 };
// The main synthesis page; the performance overlay covers all of it, the settings page
// and the slide-outs a part.
inline const juce::Rectangle<int> pageBounds { pageLeft, 114, pageWidth, 636 };
inline const juce::Rectangle<int> footerBounds { pageLeft, 758, pageWidth, 60 };

// A card's title row: 20 units in from the card's left edge and 8 down, one 22-unit text
// line; its width is the card's own.
constexpr int cardTitleLeft = 20;
constexpr int cardTitleTop = 8;
constexpr int cardTitleHeight = 22;
inline juce::Rectangle<int> cardTitleRow (int cardX, int cardY, int width)
{
    return { cardX + cardTitleLeft, cardY + cardTitleTop, width, cardTitleHeight };
}

// The left edge of a card's plots and chips.
constexpr int cardContentLeft = 16;
// The first row under the title row: fields, or a display directly under the title.
constexpr int cardContentTop = 38;
// The top of a card's plot: a visualiser or an envelope editor.
constexpr int cardPlotTop = 62;
// The knobs and mode boxes along the bottom of a card, on grid row 2.
constexpr int cardControlRowTop = rowY (2);

// The visualiser slot of a card (a wave, a filter response, a drive curve, an LFO
// preview): 172 x 126 at the card's content edge, on the plot row unless the card gives
// another top.
constexpr int visualiserWidth = 172;
constexpr int visualiserHeight = 126;
inline juce::Rectangle<int> visualiserSlot (int cardX, int cardY, int top = cardPlotTop)
{
    return { cardX + cardContentLeft, cardY + top, visualiserWidth, visualiserHeight };
}
} // namespace brennix::ui::layout
