/*
 * Checks the main page's layout. The MainPage fixture builds a processor and a SingleCanvasView on
 * it, and cardBounds collects the eight cards' bounds in a fixed order that the expected tables
 * follow. One test pins the exact tiling at a 1284 x 636 page. The other checks that a too small
 * or a larger size leaves those bounds as they were.
 */
#include "EditorTestAids.h"

namespace
{
using brennix::ui::views::SingleCanvasView;

struct MainPage : ::testing::Test
{
    BrennixAudioProcessor processor;
    SingleCanvasView view { processor };

    // The order matters: index 3 ends the top row and index 4 starts the bottom row, and the edge
    // checks below index into it that way.
    std::vector<juce::Rectangle<int>> cardBounds()
    {
        return { view.getOsc1Card().getBounds(), view.getDetuneBar().getBounds(), view.getOsc2Card().getBounds(),
                 view.getSourceUtilityStrip().getBounds(), view.getVoiceFilterPanel().getBounds(),
                 view.getAmpEnvelopePanel().getBounds(), view.getDriveCard().getBounds(), view.getLfoCard().getBounds() };
    }
};

TEST_F (MainPage, TheEightCardsTileThePageWithTwelveUnitGaps)
{
    // Card bounds are relative to the view, so the 24, 114 position does not appear in the
    // expected rectangles; only the 1284 x 636 size counts.
    view.setBounds (24, 114, 1284, 636);

    // Top row: 420 + 12 + 204 + 12 + 420 + 12 + 204 = 1284. Bottom row: 528 + 12 + 312 + 12 + 204
    // + 12 + 204 = 1284. Height: 312 + 12 + 312 = 636.
    const std::vector<juce::Rectangle<int>> expected {
        { 0, 0, 420, 312 },     { 432, 0, 204, 312 },   { 648, 0, 420, 312 },   { 1080, 0, 204, 312 },
        { 0, 324, 528, 312 },   { 540, 324, 312, 312 }, { 864, 324, 204, 312 }, { 1080, 324, 204, 312 },
    };
    EXPECT_EQ (cardBounds(), expected);

    // Both rows reach the page's right edge and the second row its bottom edge.
    EXPECT_EQ (expected[3].getRight(), 1284);
    EXPECT_EQ (expected[7].getRight(), 1284);
    EXPECT_EQ (expected[4].getBottom(), 636);

    EXPECT_EQ (view.getNumChildComponents(), 8);
    for (auto* child : view.getChildren())
        EXPECT_TRUE (child->isVisible());
}

TEST_F (MainPage, ATooSmallPageLeavesTheCardsAndAWiderOneLeavesSpaceOnTheRight)
{
    view.setBounds (0, 0, 1284, 636);
    const auto before = cardBounds();

    // A width of 7 or a height of 5 is too small for the tiling, and 1600 x 700 is larger than it.
    // In each case the cards keep the 1284 x 636 layout, so a wider page keeps the spare width to
    // the right of the cards.
    view.setSize (7, 636);
    EXPECT_EQ (cardBounds(), before);
    view.setSize (1284, 5);
    EXPECT_EQ (cardBounds(), before);

    view.setSize (1600, 700);
    EXPECT_EQ (cardBounds(), before);
}

} // namespace
