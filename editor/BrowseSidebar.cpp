/*
 * Builds the category column's model and draws and drives the column. buildSidebarModel turns the
 * catalogue into items, which the view keeps in categories. itemAt maps a point to an item index
 * through the fixed geometry below. Mouse moves and exits set hovered, clicks set selected and
 * report it through onCategorySelected, and paint reads both to choose each item's colours.
 */
#include "editor/BrowseSidebar.h"

#include "editor/BrowseView.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"

namespace brennix::ui::views
{
namespace
{
// The sidebar's geometry.
constexpr int itemLeft = 24;
constexpr int itemWidth = 156;
constexpr int itemsTop = 84;
constexpr int itemHeight = 44;
} // namespace

std::vector<SidebarCategory> buildSidebarModel (const presets::Catalogue& catalogue)
{
    std::vector<SidebarCategory> items;
    // ALL is always item 0, so the catalogue's category n becomes item n + 1.
    items.push_back ({ "__all__", "ALL", catalogue.totalPresetCount(), catalogue.allEntries() });

    for (const auto& category : catalogue.getCategories())
    {
        SidebarCategory item { category.id, category.name, (int) category.entries.size(), {} };
        for (const auto& entry : category.entries)
            item.entries.push_back (&entry);
        items.push_back (std::move (item));
    }
    return items;
}

//==============================================================================
BrowseSidebar::BrowseSidebar()
{
    setComponentID ("sidebar");
    setMouseClickGrabsKeyboardFocus (false);
}

int BrowseSidebar::itemAt (juce::Point<int> p) const
{
    // Points left or right of the column, or above the first item, hit nothing.
    if (p.x < itemLeft || p.x >= itemLeft + itemWidth || p.y < itemsTop)
        return -1;
    // Integer division picks the row: y = 182 gives (182 - 84) / 44 = 2, the third item.
    const auto index = (p.y - itemsTop) / itemHeight;
    // Points below the last item hit nothing.
    return index < (int) categories.size() ? index : -1;
}

void BrowseSidebar::mouseMove (const juce::MouseEvent& e)
{
    const auto item = itemAt (e.getPosition());
    if (item != hovered)
    {
        hovered = item;
        repaint();
    }
}

void BrowseSidebar::mouseExit (const juce::MouseEvent&)
{
    if (hovered != -1)
    {
        hovered = -1;
        repaint();
    }
}

void BrowseSidebar::mouseDown (const juce::MouseEvent& e)
{
    // The page takes the keyboard on every click, even one that misses an item or repeats the
    // selection.
    focusBrowsePage (*this);
    const auto item = itemAt (e.getPosition());
    // A click on the selected item changes nothing and calls no callback.
    if (item < 0 || item == selected)
        return;
    selected = item;
    repaint();
    if (onCategorySelected)
        onCategorySelected (item);
}

juce::MouseCursor BrowseSidebar::getMouseCursor()
{
    return itemAt (getMouseXYRelative()) >= 0 ? juce::MouseCursor::PointingHandCursor
                                              : juce::MouseCursor::NormalCursor;
}

void BrowseSidebar::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::bgGround);
    drawStyledText (g, TextStyleId::chipCaption, "CATEGORY", { 24, 35, 156, 22 }, ThemePalette::textTertiary, juce::Justification::centredLeft);
    g.setColour (ThemePalette::borderHair);
    g.fillRect (0, 68, getWidth(), 1);

    for (int i = 0; i < (int) categories.size(); ++i)
    {
        const auto top = itemsTop + itemHeight * i;
        const juce::Rectangle<int> item { itemLeft, top, itemWidth, itemHeight };
        auto label = ThemePalette::textSecondary;

        if (i == selected)
        {
            g.setColour (ThemePalette::bgSurface);
            g.fillRect (item);
            g.setColour (ThemePalette::accentSelection);
            // A 4-pixel accent bar marks the selected item's left edge.
            g.fillRect (itemLeft, top, 4, itemHeight);
            label = ThemePalette::textPrimary;
        }
        else if (i == hovered)
        {
            g.setColour (ThemePalette::overlayWhite);
            g.fillRect (item);
            label = ThemePalette::textPrimary;
        }

        // The label takes the room up to the count, which sits at the item's right
        // edge, so that names such as "BASS · RESONANT" show whole.
        drawStyledText (g, TextStyleId::chipCaption, categories[(size_t) i].label, { 36, top, 112, itemHeight }, label,
                        juce::Justification::centredLeft);
        // The count's box runs from 148 to 172, where the label's box ends, and stays inside the
        // item's right edge at 180.
        drawStyledText (g, TextStyleId::numeric, juce::String (categories[(size_t) i].count), { 148, top, 24, itemHeight },
                        i == selected ? ThemePalette::textSecondary : ThemePalette::textTertiary,
                        juce::Justification::centredRight);
    }
}
} // namespace brennix::ui::views
