#include "editor/BrowseView.h"

#include "uicore/Surfaces.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"
#include "uicore/Formatting.h"
#include "editor/SettingsStore.h"
#include "processor/BrennixAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace brennix::ui::views
{
namespace
{
using Entry = presets::Catalogue::Entry;

void paintText (juce::Graphics& g, TextStyleId style, const juce::String& s, juce::Rectangle<int> area,
                juce::Colour colour, juce::Justification justification)
{
    drawStyledText (g, style, s, area, colour, justification);
}

// The list's geometry, in its own coordinates.
constexpr int rowHeight = 96;
constexpr int rowsTop = 84;           // first row's top with no scroll
constexpr int rowsBottomMargin = 44;  // rows stop this far above the bottom
constexpr int rowLeft = 24;
constexpr int rowWidth = 612;
constexpr int chipLeft = 482;
constexpr int chipWidth = 96;
constexpr int chipTopInRow = 26;
constexpr int chipHeight = 44;
constexpr int badgesLeft = 370;
constexpr int textWidth = badgesLeft - 8 - 92; // name and description, from x 92

// The sidebar's geometry.
constexpr int itemLeft = 24;
constexpr int itemWidth = 156;
constexpr int itemsTop = 84;
constexpr int itemHeight = 44;

const juce::String sortByNameText()   { return juce::String::fromUTF8 ("SORT \xc2\xb7 A\xe2\x86\x92Z"); }
const juce::String sortByOrderText()  { return juce::String::fromUTF8 ("SORT \xc2\xb7 RECENT"); }

// A click on a column gives the keyboard to the page, whose keys move the selection,
// load and close. Left to the framework, the click would focus the column's first
// focusable child, the search box, which keeps the cursor keys for itself.
void focusPage (juce::Component& column)
{
    if (auto* page = column.findParentComponentOfClass<BrowseView>())
        if (page->isShowing())
            page->grabKeyboardFocus();
}

//==============================================================================
struct SidebarCategory
{
    juce::String id;
    juce::String label;
    int count = 0;
    std::vector<const Entry*> entries;
};

std::vector<SidebarCategory> buildSidebarModel (const presets::Catalogue& catalogue)
{
    std::vector<SidebarCategory> items;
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
class Sidebar : public juce::Component
{
public:
    Sidebar()
    {
        setComponentID ("sidebar");
        setMouseClickGrabsKeyboardFocus (false);
    }
    ~Sidebar() override = default;

    std::function<void (int)> onCategorySelected;
    std::vector<SidebarCategory> categories;
    int selected = 0;
    int hovered = -1;

    int itemAt (juce::Point<int> p) const
    {
        if (p.x < itemLeft || p.x >= itemLeft + itemWidth || p.y < itemsTop)
            return -1;
        const auto index = (p.y - itemsTop) / itemHeight;
        return index < (int) categories.size() ? index : -1;
    }

    void mouseMove (const juce::MouseEvent& e) override
    {
        const auto item = itemAt (e.getPosition());
        if (item != hovered)
        {
            hovered = item;
            repaint();
        }
    }

    void mouseExit (const juce::MouseEvent&) override
    {
        if (hovered != -1)
        {
            hovered = -1;
            repaint();
        }
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        focusPage (*this);
        const auto item = itemAt (e.getPosition());
        if (item < 0 || item == selected)
            return;
        selected = item;
        repaint();
        if (onCategorySelected)
            onCategorySelected (item);
    }

    juce::MouseCursor getMouseCursor() override
    {
        return itemAt (getMouseXYRelative()) >= 0 ? juce::MouseCursor::PointingHandCursor
                                                  : juce::MouseCursor::NormalCursor;
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (ThemePalette::bgGround);
        paintText (g, TextStyleId::chipCaption, "CATEGORY", { 24, 35, 156, 22 }, ThemePalette::textTertiary,
                   juce::Justification::centredLeft);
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
            paintText (g, TextStyleId::chipCaption, categories[(size_t) i].label, { 36, top, 112, itemHeight }, label,
                       juce::Justification::centredLeft);
            paintText (g, TextStyleId::numeric, juce::String (categories[(size_t) i].count),
                       { 148, top, 24, itemHeight },
                       i == selected ? ThemePalette::textSecondary : ThemePalette::textTertiary,
                       juce::Justification::centredRight);
        }
    }
};

//==============================================================================
// The search field. A theme change recolours it through its token tags; the two colours
// that carry no tag (the placeholder's and the translucent highlight) follow here.
class SearchBox : public juce::TextEditor
{
public:
    SearchBox() : juce::TextEditor ("search") { followPalette(); }

    void colourChanged() override
    {
        juce::TextEditor::colourChanged();
        followPalette();
    }

    // A one-line field would move its caret on Up and Down; here they move the list's
    // selection (the page handles them), so a search can be typed, walked and loaded
    // without leaving the field.
    bool keyPressed (const juce::KeyPress& key) override
    {
        if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey)
            return false;
        return juce::TextEditor::keyPressed (key);
    }

private:
    void followPalette()
    {
        setTextToShowWhenEmpty (juce::String::fromUTF8 ("search presets\xe2\x80\xa6"), ThemePalette::textTertiary);
        setColour (juce::TextEditor::highlightColourId, ThemePalette::accentPrimary.withAlpha (0.3f));
    }
};

//==============================================================================
class PresetList : public juce::Component
{
public:
    PresetList()
    {
        setComponentID ("list");
        setMouseClickGrabsKeyboardFocus (false);

        searchBox = std::make_unique<SearchBox>();
        searchBox->setComponentID ("search");
        searchBox->setMultiLine (false);
        searchBox->setTitle ("Search presets");
        searchBox->setFont (makeStyledFont (TextStyleId::body));
        // Centred in the box's height rather than hung from a top indent, so the text and
        // the placeholder line up with the SORT chip's caption.
        searchBox->setIndents (12, 0);
        searchBox->setJustification (juce::Justification::centredLeft);
        // Escape and Return belong to the page even while the search is being typed:
        // Escape closes it, Return loads the selected row.
        searchBox->setEscapeAndReturnKeysConsumed (false);
        searchBox->onTextChange = [this]
        {
            if (onSearchChanged)
                onSearchChanged (searchBox->getText());
        };
        applySearchBoxColours();
        addAndMakeVisible (*searchBox);

        sortButton = std::make_unique<BrowserButton> (BrowserButton::chip, sortByNameText());
        sortButton->setComponentID ("sort");
        sortButton->onClick = [this]
        {
            if (onSortClicked)
                onSortClicked();
        };
        addAndMakeVisible (*sortButton);
    }

    ~PresetList() override = default;

    std::function<void (int)> onRowSelected;
    std::function<void (int)> onRowActivated;
    std::function<void (int)> onAuditionToggled;
    std::vector<const Entry*> entries;
    int selection = -1;
    int auditionRow = -1;
    int hoverAudition = -1;
    int hoverRow = -1;
    int scrollOffset = 0;
    float wheelTravel = 0.0f; // a touch pad's travel not yet turned into rows
    static constexpr float smoothTravelPerRow = 0.2f; // about one notch of a wheel
    std::function<void (juce::String)> onSearchChanged;
    std::function<void()> onSortClicked;
    std::unique_ptr<juce::TextEditor> searchBox;
    std::unique_ptr<BrowserButton> sortButton;

    int numRows() const noexcept { return (int) entries.size(); }
    int visibleHeight() const noexcept { return std::max (0, getHeight() - rowsTop - rowsBottomMargin); }

    // A rebuilt list shows its first row, which the rebuild also selects.
    void setRows (std::vector<const Entry*> rows)
    {
        entries = std::move (rows);
        selection = entries.empty() ? -1 : 0;
        auditionRow = -1;
        hoverRow = -1;
        hoverAudition = -1;
        scrollOffset = 0;
        wheelTravel = 0.0f;
        repaint();
    }

    void clampScroll()
    {
        const auto maximum = std::max (0, numRows() * rowHeight - visibleHeight());
        scrollOffset = juce::jlimit (0, maximum, scrollOffset);
    }

    // Moves the selection and scrolls it into view; true when it moved.
    bool moveSelection (int delta)
    {
        if (entries.empty())
            return false;

        const auto target = juce::jlimit (0, numRows() - 1, selection + delta);
        if (target == selection)
            return false;

        selection = target;
        const auto rowTop = target * rowHeight;
        const auto visible = getHeight() - rowsTop - rowsBottomMargin;
        if (rowTop < scrollOffset)
            scrollOffset = rowTop;
        else if (rowTop + rowHeight > scrollOffset + visible)
            scrollOffset = rowTop + rowHeight - visible;
        scrollOffset = std::max (scrollOffset, 0);
        repaint();
        return true;
    }

    int rowTop (int row) const noexcept { return rowsTop + rowHeight * row - scrollOffset; }

    // The wheel scrolls by whole rows and leaves the selection where it is. A notched
    // wheel moves one row per notch whatever delta its system reports; the small deltas
    // of a touch pad add up to a row each.
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        if (wheel.deltaY == 0.0f)
            return;

        int rows = 0;
        if (wheel.isSmooth)
        {
            wheelTravel += wheel.deltaY;
            rows = (int) (wheelTravel / smoothTravelPerRow);
            wheelTravel -= (float) rows * smoothTravelPerRow;
        }
        else
        {
            rows = wheel.deltaY > 0.0f ? 1 : -1;
        }

        if (rows == 0)
            return;

        const auto before = scrollOffset;
        scrollOffset = (scrollOffset / rowHeight - rows) * rowHeight;
        clampScroll();
        if (scrollOffset != before)
        {
            // Other rows now lie under the pointer.
            updateHover (e.getPosition());
            repaint();
        }
    }

    // Rows take clicks only where they are drawn: not in the strip under the search box
    // and not in the bottom margin, where rows scrolled out of sight would lie.
    int rowAt (juce::Point<int> p) const
    {
        if (p.x < rowLeft || p.x >= rowLeft + rowWidth || p.y < rowsTop || p.y >= getHeight() - rowsBottomMargin)
            return -1;
        const auto offset = p.y - rowsTop + scrollOffset;
        if (offset < 0)
            return -1;
        const auto row = offset / rowHeight;
        return row < numRows() ? row : -1;
    }

    static juce::Rectangle<int> chipBounds (int top) { return { chipLeft, top + chipTopInRow, chipWidth, chipHeight }; }

    bool isOnChip (int row, juce::Point<int> p) const { return row >= 0 && chipBounds (rowTop (row)).contains (p); }

    void mouseMove (const juce::MouseEvent& e) override
    {
        if (updateHover (e.getPosition()))
            repaint();
    }

    // The row and audition chip under the pointer; true when either changed.
    bool updateHover (juce::Point<int> p)
    {
        const auto row = rowAt (p);
        const auto onChip = isOnChip (row, p) ? row : -1;
        if (onChip == hoverAudition && row == hoverRow)
            return false;

        hoverAudition = onChip;
        hoverRow = row;
        return true;
    }

    void mouseExit (const juce::MouseEvent&) override
    {
        if (hoverRow != -1 || hoverAudition != -1)
        {
            hoverRow = -1;
            hoverAudition = -1;
            repaint();
        }
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        focusPage (*this);
        const auto p = e.getPosition();
        const auto row = rowAt (p);
        if (row < 0)
            return;

        if (isOnChip (row, p))
        {
            auditionRow = auditionRow == row ? -1 : row;
            repaint();
            if (onAuditionToggled)
                onAuditionToggled (row);
            return;
        }

        if (row != selection)
        {
            selection = row;
            repaint();
            if (onRowSelected)
                onRowSelected (row);
        }
    }

    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        const auto p = e.getPosition();
        const auto row = rowAt (p);
        if (row >= 0 && ! isOnChip (row, p) && onRowActivated)
            onRowActivated (row);
    }

    juce::MouseCursor getMouseCursor() override
    {
        return rowAt (getMouseXYRelative()) >= 0 ? juce::MouseCursor::PointingHandCursor
                                                 : juce::MouseCursor::NormalCursor;
    }

    void resized() override
    {
        searchBox->setBounds (24, 24, 508, 44);
        sortButton->setBounds (540, 24, 96, 44);
        clampScroll();
    }

    void applySearchBoxColours()
    {
        auto& box = *searchBox;
        box.setColour (juce::TextEditor::backgroundColourId, ThemePalette::bgSurface);
        box.setColour (juce::TextEditor::textColourId, ThemePalette::textPrimary);
        box.setColour (juce::TextEditor::outlineColourId, ThemePalette::borderHair);
        box.setColour (juce::TextEditor::focusedOutlineColourId, ThemePalette::accentPrimary);
        box.setColour (juce::TextEditor::highlightedTextColourId, ThemePalette::textPrimary);
        box.setColour (juce::CaretComponent::caretColourId, ThemePalette::accentPrimary);
        tagThemeToken (box, themeProperty::editorBackground, ThemePalette::bgSurface);
        tagThemeToken (box, themeProperty::editorOutline, ThemePalette::borderHair);
        tagThemeToken (box, themeProperty::editorFocus, ThemePalette::accentPrimary);
        tagThemeToken (box, themeProperty::editorText, ThemePalette::textPrimary);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (ThemePalette::bgGround);
        g.setColour (ThemePalette::borderHair);
        g.fillRect (0, 68, getWidth(), 1);

        if (entries.empty())
        {
            paintText (g, TextStyleId::body, "No presets match the search.",
                       { 0, 112, getWidth(), std::max (0, getHeight() - 112) },
                       ThemePalette::textTertiary, juce::Justification::centredTop);
            return;
        }

        // Rows are clipped to the band between the search strip and the bottom margin,
        // where they also take clicks.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (0, rowsTop, getWidth(), std::max (0, getHeight() - rowsTop - rowsBottomMargin));

        for (int row = 0; row < numRows(); ++row)
        {
            const auto top = rowTop (row);
            if (top + rowHeight <= rowsTop)
                continue;
            if (top >= getHeight() - rowsBottomMargin)
                break;
            paintRow (g, row, top);
        }
    }

    void paintRow (juce::Graphics& g, int row, int top)
    {
        const auto& entry = *entries[(size_t) row];
        const juce::Rectangle<int> area { rowLeft, top, rowWidth, rowHeight };

        if (row == selection)
        {
            // The theme's own accent at the lime overlay's strength: the fixed lime tints
            // a light theme's rows off its colours.
            g.setColour (ThemePalette::accentPrimary.withAlpha (ThemePalette::overlayLime.getAlpha()));
            g.fillRect (area);
            g.setColour (ThemePalette::accentSelection);
            g.drawRect (area, 1);
        }
        else if (row == hoverRow)
        {
            g.setColour (ThemePalette::overlayWhite);
            g.fillRect (area);
        }

        paintText (g, TextStyleId::chipCaption, juce::String::formatted ("%02d", row + 1), { 40, top + 33, 44, 22 },
                   ThemePalette::textTertiary, juce::Justification::centredLeft);
        // Name and description stop short of the badges.
        paintText (g, TextStyleId::body, entry.displayName, { 92, top + 18, textWidth, 22 },
                   entry.available ? ThemePalette::textPrimary : ThemePalette::textSecondary,
                   juce::Justification::centredLeft);
        paintText (g, TextStyleId::bodySmall, entry.description, { 92, top + 40, textWidth, 22 },
                   ThemePalette::textTertiary, juce::Justification::centredLeft);

        int x = badgesLeft;
        for (const auto& badge : rowBadges (presetBadges (entry)))
        {
            const auto flag = badge == "FLAG";
            const auto width = flag ? 44 : 50;
            const juce::Rectangle<float> box ((float) x, (float) (top + 33), (float) width, 22.0f);
            g.setColour (flag ? ThemePalette::accentPrimary.withAlpha (0.18f) : ThemePalette::bgSurface2);
            g.fillRoundedRectangle (box, 2.0f);
            g.setColour (flag ? ThemePalette::accentPrimary : ThemePalette::borderHair);
            g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, (float) width - 1.0f, 21.0f, 2.0f, 1.0f);
            paintText (g, TextStyleId::chipCaption, badge, box.toNearestInt(),
                       flag ? ThemePalette::accentPrimary : ThemePalette::textTertiary,
                       juce::Justification::centred);
            x += width + 4;
        }

        const auto chip = chipBounds (top).toFloat();
        juce::Colour fill, outline, label;
        juce::String caption = "AUDITION";
        if (row == auditionRow)
        {
            fill = ThemePalette::accentPrimary.withAlpha (0.18f);
            outline = ThemePalette::accentPrimary;
            label = ThemePalette::accentPrimary;
            caption = "C1 HOLD";
        }
        else if (row == hoverAudition)
        {
            fill = ThemePalette::bgSurface2.brighter (0.1f);
            outline = ThemePalette::accentPrimary.withAlpha (0.4f);
            label = ThemePalette::textPrimary;
        }
        else
        {
            fill = ThemePalette::bgSurface2;
            outline = ThemePalette::borderHair;
            label = ThemePalette::textSecondary;
        }
        g.setColour (fill);
        g.fillRoundedRectangle (chip, 2.0f);
        g.setColour (outline);
        g.drawRoundedRectangle (chip.getX() + 0.5f, chip.getY() + 0.5f, 95.0f, 43.0f, 2.0f, 1.0f);
        paintText (g, TextStyleId::chipCaption, caption, chip.toNearestInt(), label, juce::Justification::centred);
    }
};

//==============================================================================
class DetailPanel : public juce::Component
{
public:
    explicit DetailPanel (PreviewSearchRoots roots) : previewRoots (std::move (roots))
    {
        setComponentID ("detail");
        setMouseClickGrabsKeyboardFocus (false);

        loadButton = std::make_unique<BrowserButton> (BrowserButton::primary, "LOAD");
        loadButton->setComponentID ("load");
        loadButton->onClick = [this]
        {
            if (onLoadClicked)
                onLoadClicked();
        };
        addAndMakeVisible (*loadButton);

        favouriteButton = std::make_unique<BrowserButton> (BrowserButton::star, "favourite");
        favouriteButton->setComponentID ("favourite");
        favouriteButton->onClick = [this]
        {
            if (onFavouriteClicked)
                onFavouriteClicked();
        };
        addAndMakeVisible (*favouriteButton);
    }

    ~DetailPanel() override = default;

    std::function<void()> onLoadClicked;
    std::function<void()> onFavouriteClicked;
    const Entry* entry = nullptr;
    juce::String categoryName;
    juce::Image previewImage;
    std::unique_ptr<BrowserButton> loadButton;
    std::unique_ptr<BrowserButton> favouriteButton;

    void setPreset (const Entry* newEntry, const juce::String& newCategoryName)
    {
        entry = newEntry;
        categoryName = newCategoryName;
        previewImage = {};

        if (entry != nullptr)
        {
            const auto file = findPreviewFile (entry->previewSrc, previewRoots);
            if (file != juce::File())
                previewImage = juce::ImageFileFormat::loadFrom (file);
        }
        repaint();
    }

    void resized() override
    {
        loadButton->setBounds (24, buttonsTop, 320, 44);
        favouriteButton->setBounds (352, buttonsTop, 44, 44);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (ThemePalette::bgGround);
        if (entry == nullptr)
        {
            paintText (g, TextStyleId::chipCaption, "NO SELECTION", getLocalBounds(), ThemePalette::textTertiary,
                       juce::Justification::centred);
            return;
        }

        if (entry->flagship)
            paintText (g, TextStyleId::chipCaption, juce::String::fromUTF8 ("FLAGSHIP \xc2\xb7 ") + categoryName,
                       { 24, 24, 232, 22 }, ThemePalette::accentPrimary, juce::Justification::centredLeft);
        else
            paintText (g, TextStyleId::chipCaption, categoryName, { 24, 24, 232, 22 }, ThemePalette::textSecondary,
                       juce::Justification::centredLeft);

        g.setColour (ThemePalette::textPrimary);
        layoutDetailTitle (entry->displayName, titleBox).draw (g);

        g.setFont (makeStyledFont (TextStyleId::body));
        g.setColour (ThemePalette::textSecondary);
        g.drawFittedText (entry->description, { 24, 122, 372, 44 }, juce::Justification::topLeft, 2, 1.0f);

        paintInfoChips (g);
        paintBadges (g);
        paintPreview (g);
        paintSignature (g);
    }

private:
    // The lower half of the column, top to bottom, each clear of the one above: the
    // badges end at y 214, then the preview box with its caption and the picture, the
    // signature pairs (three rows of 44 for six pairs), and LOAD with the star.
    static constexpr int previewTop = 224;
    static constexpr int previewHeight = 126;
    static constexpr int signatureTop = 362;
    static constexpr int buttonsTop = 510;
    // The title takes the column's width, as the description below it does.
    inline static const juce::Rectangle<int> titleBox { 24, 62, 372, 44 };

    PreviewSearchRoots previewRoots;

    void paintInfoChips (juce::Graphics& g)
    {
        int x = 24;
        for (const auto& chipText : presetInfoChips (*entry, categoryName))
        {
            const auto upper = chipText.toUpperCase();
            const auto width = std::min (std::max ((upper.length() + 2) * 7, 42), 396 - x);
            if (width <= 0)
                break;

            const juce::Rectangle<float> chip ((float) x, 168.0f, (float) width, 18.0f);
            g.setColour (ThemePalette::bgSurface2);
            g.fillRoundedRectangle (chip, 2.0f);
            g.setColour (ThemePalette::borderHair.withAlpha (0.55f));
            g.drawRoundedRectangle (chip.reduced (0.5f), 2.0f, 1.0f);
            paintText (g, TextStyleId::smallCaption, upper, chip.toNearestInt(), ThemePalette::textTertiary,
                       juce::Justification::centred);

            x += width + 8;
            if (x >= 396)
                break;
        }
    }

    void paintBadges (juce::Graphics& g)
    {
        const juce::Rectangle<int> area { 24, 192, 372, 22 };
        int x = area.getX();
        for (const auto& badge : presetBadges (*entry))
        {
            const auto remaining = area.getRight() - x;
            const auto flag = badge == "FLAG";
            const auto width = std::min (flag ? 44 : 56, remaining);
            if (width <= 0)
                break;

            const juce::Rectangle<float> box ((float) x, (float) area.getY(), (float) width, 22.0f);
            g.setColour (flag ? ThemePalette::accentPrimary.withAlpha (0.18f) : ThemePalette::bgSurface2);
            g.fillRoundedRectangle (box, 2.0f);
            g.setColour (flag ? ThemePalette::accentPrimary : ThemePalette::borderHair);
            g.drawRoundedRectangle (box.reduced (0.5f), 2.0f, 1.0f);
            paintText (g, TextStyleId::chipCaption, badge.toUpperCase(), box.toNearestInt(),
                       flag ? ThemePalette::accentPrimary : ThemePalette::textSecondary,
                       juce::Justification::centred);

            x += width + std::min (4, remaining - width);
        }
    }

    void paintPreview (juce::Graphics& g)
    {
        paintSurface (g, { 24.0f, (float) previewTop, 372.0f, (float) previewHeight }, SurfaceKind::inset,
                      SurfaceState::normal);
        paintText (g, TextStyleId::chipCaption, "SIGNAL PREVIEW", { 36, previewTop + 8, 200, 22 },
                   ThemePalette::textTertiary, juce::Justification::centredLeft);
        paintText (g, TextStyleId::chipCaption, "C1 / 85 VEL", { 300, previewTop + 8, 84, 22 },
                   ThemePalette::textTertiary, juce::Justification::centredRight);

        const juce::Rectangle<int> picture { 36, previewTop + 30, 348, 88 };
        if (previewImage.isValid())
            g.drawImageWithin (previewImage, picture.getX(), picture.getY(), picture.getWidth(), picture.getHeight(),
                               juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        else
            paintText (g, TextStyleId::chipCaption, "NO PREVIEW", picture, ThemePalette::textTertiary,
                       juce::Justification::centred);
    }

    void paintSignature (juce::Graphics& g)
    {
        const auto n = (int) entry->signature.size();
        if (n == 0)
            return;

        const auto pairRowHeight = std::max (96 / std::max ((n + 1) / 2, 1), 44);
        for (int i = 0; i < n; ++i)
        {
            const auto x = 24 + 186 * (i % 2);
            const auto y = signatureTop + (i / 2) * pairRowHeight;
            const auto& [label, value] = entry->signature[(size_t) i];
            paintText (g, TextStyleId::chipCaption, label.toUpperCase(), { x, y, 186, 22 }, ThemePalette::textTertiary,
                       juce::Justification::topLeft);
            paintText (g, TextStyleId::numeric, value, { x, y + 22, 186, std::max (pairRowHeight - 22, 0) },
                       ThemePalette::textPrimary, juce::Justification::topLeft);
        }
    }
};
} // namespace

//==============================================================================
BrowserButton::BrowserButton (int k, const juce::String& caption) : juce::Button (caption), kind (k)
{
    setButtonText (caption);
    setClickingTogglesState (kind == star);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (kind == star ? juce::String ("Favourite preset") : caption);
}

BrowserButton::~BrowserButton() = default;

void BrowserButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto enabled = isEnabled();
    const auto focused = hasKeyboardFocus (false);

    if (kind == primary)
    {
        auto fill = ThemePalette::accentPrimary;
        if (down)
            fill = fill.darker (0.15f);
        else if (highlighted)
            fill = fill.brighter (0.05f);
        g.setColour (fill);
        g.fillRoundedRectangle (bounds, 2.0f);
        g.setColour (focused ? ThemePalette::borderFocus : ThemePalette::accentPrimary);
        g.drawRoundedRectangle (bounds.reduced (0.5f), 2.0f, focused ? 2.0f : 1.5f);
        paintText (g, TextStyleId::emphasis, getButtonText(), getLocalBounds(),
                   enabled ? onAccentColour() : ThemePalette::textDisabled,
                   juce::Justification::centred);
        return;
    }

    const auto toggled = kind == star && getToggleState();
    paintChip (g, bounds, highlighted, down, toggled, focused, enabled, SurfaceVariant::commandButton);

    if (kind == chip)
    {
        const auto colour = ! enabled    ? ThemePalette::textDisabled
                            : highlighted ? ThemePalette::textPrimary
                                          : ThemePalette::textSecondary;
        paintText (g, TextStyleId::chipCaption, getButtonText(), getLocalBounds(), colour,
                   juce::Justification::centred);
        return;
    }

    juce::Path starPath;
    const auto centre = bounds.getCentre();
    for (int k = 0; k < 10; ++k)
    {
        const auto angle = (0.2f * (float) k - 0.5f) * juce::MathConstants<float>::pi;
        const auto radius = k % 2 == 0 ? 10.0f : 4.0f;
        const juce::Point<float> point { centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle) };
        if (k == 0)
            starPath.startNewSubPath (point);
        else
            starPath.lineTo (point);
    }
    starPath.closeSubPath();

    auto colour = toggled       ? ThemePalette::accentPrimary
                  : highlighted ? ThemePalette::textPrimary
                                : ThemePalette::textSecondary;
    if (! enabled)
        colour = ThemePalette::textDisabled;
    g.setColour (colour);
    if (toggled)
        g.fillPath (starPath);
    else
        g.strokePath (starPath, juce::PathStrokeType (1.0f));
}

//==============================================================================
PreviewSearchRoots PreviewSearchRoots::ofThisProcess()
{
    // For the plug-in the "executable" is its own library file, found by the address of
    // the framework's code in it.
    return { juce::File::getCurrentWorkingDirectory(),
             juce::File::getSpecialLocation (juce::File::currentExecutableFile) };
}

juce::File findPreviewFile (const juce::String& previewSource, const PreviewSearchRoots& roots)
{
    if (previewSource.isEmpty())
        return {};

    const auto search = [&previewSource] (juce::File dir, int steps) -> juce::File
    {
        for (int i = 0; i < steps; ++i)
        {
            if (dir == juce::File() || ! dir.exists())
                break;
            const auto candidate = dir.getChildFile ("presets/previews").getChildFile (previewSource);
            if (candidate.existsAsFile())
                return candidate;
            dir = dir.getParentDirectory();
        }
        return {};
    };

    if (auto found = search (roots.workingDirectory, 6); found != juce::File())
        return found;
    return search (roots.moduleFile, 8);
}

juce::StringArray presetBadges (const presets::Catalogue::Entry& entry)
{
    static const std::pair<const char*, const char*> keywords[] = {
        { "reese", "REESE" }, { "sub", "SUB" },        { "clean", "CLEAN" },     { "drive", "DIRTY" },
        { "diode", "DIRTY" }, { "fold", "FOLD" },      { "wide", "WIDE" },       { "stereo", "WIDE" },
        { "glide", "GLIDE" }, { "lfo", "MOVE" },       { "s&h", "STEP" },        { "random", "RAND" },
        { "pluck", "SHORT" }, { "short", "SHORT" },    { "drone", "DRONE" },     { "sustain", "SUSTAIN" },
        { "acid", "ACID" },   { "noise", "NOISE" },
    };

    const auto haystack = (entry.displayName + " " + entry.description + " " + entry.xml).toLowerCase();
    juce::StringArray badges;
    for (const auto& [keyword, badge] : keywords)
        if (haystack.contains (keyword))
            badges.addIfNotAlreadyThere (badge);

    if (entry.flagship)
        badges.insert (0, "FLAG");
    while (badges.size() > 4)
        badges.remove (badges.size() - 1);
    return badges;
}

juce::StringArray rowBadges (const juce::StringArray& badges)
{
    // Badges run from beside the description and take only what fits before the
    // audition chip: at most two.
    juce::StringArray shown;
    int x = badgesLeft;
    for (const auto& badge : badges)
    {
        const auto width = badge == "FLAG" ? 44 : 50;
        if (x + width > chipLeft - 4)
            break;
        shown.add (badge);
        x += width + 4;
    }
    return shown;
}

bool presetMatchesSearch (const presets::Catalogue::Entry& entry, const juce::String& searchText)
{
    const auto query = searchText.trim().toLowerCase();
    return query.isEmpty()
        || entry.displayName.toLowerCase().contains (query)
        || entry.description.toLowerCase().contains (query)
        || presetBadges (entry).joinIntoString (" ").toLowerCase().contains (query);
}

void sortPresetsByName (std::vector<const presets::Catalogue::Entry*>& entries)
{
    std::sort (entries.begin(), entries.end(),
               [] (const Entry* a, const Entry* b)
               { return a->displayName.compareNatural (b->displayName, false) < 0; });
}

juce::GlyphArrangement layoutDetailTitle (const juce::String& title, juce::Rectangle<int> box)
{
    constexpr auto titleStyle = TextStyleId::display;
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (makeStyledFont (titleStyle), styledText (titleStyle, title), (float) box.getX(),
                          (float) box.getY(), (float) box.getWidth(), (float) box.getHeight(),
                          juce::Justification::centredLeft, 2, 1.0f);
    return glyphs;
}

juce::StringArray presetInfoChips (const presets::Catalogue::Entry& entry, const juce::String& categoryName)
{
    juce::StringArray chips;
    chips.add (categoryName);
    for (const auto& pair : entry.signature)
    {
        if (chips.size() >= 4)
            break;
        if (pair.second.isNotEmpty())
            chips.add (pair.second);
    }
    return chips;
}

//==============================================================================
struct BrowseView::Impl : public juce::Component
{
    Impl (BrowseView& o, BrennixAudioProcessor& p, const presets::Catalogue& c, Services s)
        : owner (o), processor (p), catalogue (c), favourites (s.settings), presetFiles (std::move (s.presetFiles))
    {
        setComponentID ("body");
        setMouseClickGrabsKeyboardFocus (false);
        sidebar = std::make_unique<Sidebar>();
        list = std::make_unique<PresetList>();
        detail = std::make_unique<DetailPanel> (std::move (s.previewRoots));
        addAndMakeVisible (*sidebar);
        addAndMakeVisible (*list);
        addAndMakeVisible (*detail);

        sidebar->categories = buildSidebarModel (catalogue);
        for (int i = 0; i < (int) sidebar->categories.size(); ++i)
            if (sidebar->categories[(size_t) i].id == "reese-jungle-dnb")
            {
                sidebar->selected = i;
                break;
            }

        sidebar->onCategorySelected = [this] (int item)
        {
            sidebar->selected = item;
            rebuildList();
        };
        list->onRowSelected = [this] (int row)
        {
            list->selection = row;
            refreshDetail();
        };
        list->onRowActivated = [this] (int row) { loadRow (row); };
        list->onAuditionToggled = [this] (int row) { audition (row); };
        list->onSearchChanged = [this] (juce::String text)
        {
            searchText = text;
            rebuildList();
        };
        list->onSortClicked = [this] { toggleSort(); };
        detail->onLoadClicked = [this]
        {
            if (list->selection >= 0)
                loadRow (list->selection);
        };
        detail->onFavouriteClicked = [this] { toggleFavourite(); };

        list->sortButton->setButtonText (sortByNameText());
        list->sortButton->repaint();

        rebuildList();
    }

    void paint (juce::Graphics& g) override { g.fillAll (ThemePalette::bgGround); }

    void resized() override
    {
        const auto b = getLocalBounds();
        sidebar->setBounds (b.getX(), b.getY(), 204, b.getHeight());
        list->setBounds (b.getX() + 204, b.getY(), 660, b.getHeight());
        detail->setBounds (b.getX() + 864, b.getY(), 420, b.getHeight());
    }

    void rebuildList()
    {
        std::vector<const Entry*> rows;
        const auto& item = sidebar->categories[(size_t) juce::jlimit (0, (int) sidebar->categories.size() - 1,
                                                                      sidebar->selected)];
        for (const auto* entry : item.entries)
            if (entry != nullptr && presetMatchesSearch (*entry, searchText))
                rows.push_back (entry);

        if (sortAlphabetical)
            sortPresetsByName (rows);

        list->setRows (std::move (rows));
        refreshDetail();
    }

    void toggleSort()
    {
        sortAlphabetical = ! sortAlphabetical;
        list->sortButton->setButtonText (sortAlphabetical ? sortByNameText() : sortByOrderText());
        list->sortButton->repaint();
        rebuildList();
    }

    void refreshDetail()
    {
        const auto row = list->selection;
        if (row < 0 || row >= list->numRows())
        {
            selectedEntry = nullptr;
            detail->setPreset (nullptr, {});
            return;
        }

        selectedEntry = list->entries[(size_t) row];
        detail->setPreset (selectedEntry, categoryNameOf (selectedEntry));
        detail->favouriteButton->setToggleState (isFavourite (*selectedEntry), juce::dontSendNotification);
    }

    juce::String categoryNameOf (const Entry* entry) const
    {
        for (const auto& category : catalogue.getCategories())
            for (const auto& candidate : category.entries)
                if (&candidate == entry)
                    return category.name;
        return {};
    }

    void moveSelection (int delta)
    {
        if (list->moveSelection (delta))
            refreshDetail();
    }

    bool loadEntry (const Entry& entry)
    {
        const auto xml = presets::loadEmbeddedPresetXml (entry.xml, presetFiles);
        return xml != nullptr && processor.applyPresetState (*xml);
    }

    void loadRow (int row)
    {
        if (row < 0 || row >= list->numRows() || ! list->entries[(size_t) row]->available)
            return;

        const auto xmlName = list->entries[(size_t) row]->xml;
        const auto applied = loadEntry (*list->entries[(size_t) row]);
        list->auditionRow = -1;
        list->repaint();

        // The loaded preset stays. A load that failed leaves the last audition playing,
        // so closing the page then puts the sound from before the auditions back.
        if (applied)
            beforeAudition.reset();

        // A preset that did not load must not be reported: the header would show its name
        // as clean over the sound that is still playing.
        if (applied && owner.onPresetLoaded)
            owner.onPresetLoaded (xmlName);
        if (owner.onClose)
            owner.onClose();
    }

    void audition (int row)
    {
        if (row < 0 || row >= list->numRows() || ! list->entries[(size_t) row]->available)
            return;

        // The first audition of a visit keeps the sound it replaces, with its identity and
        // dirty flag: the page puts them back when it closes without a load.
        if (beforeAudition == nullptr)
            beforeAudition = std::make_unique<SoundBeforeAudition> (processor);

        // The identity stays with the preset loaded last, so the sound now differs from it:
        // marked dirty, the header shows that and a save asks before replacing that preset.
        if (loadEntry (*list->entries[(size_t) row]))
            processor.presetDirty = true;
    }

    // The page closes (or goes) without a load: an audition must not outlive it.
    void endVisit()
    {
        if (list->auditionRow >= 0)
        {
            list->auditionRow = -1;
            list->repaint();
        }

        if (const auto before = std::move (beforeAudition))
            before->restore (processor);
    }

    // The whole sound as a preset load replaces it (parameters and macros), with the
    // preset identity and the dirty flag. Restoring it is one more whole-state load: MIDI
    // learn and the sounding note stay, the undo history starts afresh.
    struct SoundBeforeAudition
    {
        explicit SoundBeforeAudition (BrennixAudioProcessor& p)
            : state (p.getStateXml()), name (p.getPresetName()), source (p.getPresetSource()),
              dirty (p.presetDirty.load())
        {
        }

        void restore (BrennixAudioProcessor& p) const
        {
            if (state == nullptr || ! p.applyPresetState (*state))
                return;
            p.setPresetInfo (name, source);
            p.presetDirty = dirty;
        }

        std::unique_ptr<juce::XmlElement> state;
        juce::String name, source;
        bool dirty = false;
    };

    bool isFavourite (const Entry& entry) const
    {
        return favourites != nullptr && favourites->getBool (favouriteKey (entry.xml), false);
    }

    void toggleFavourite()
    {
        if (selectedEntry == nullptr)
            return;

        const auto flag = ! isFavourite (*selectedEntry);
        if (favourites != nullptr)
        {
            favourites->setBool (favouriteKey (selectedEntry->xml), flag);
        }
        detail->favouriteButton->setToggleState (flag, juce::dontSendNotification);
    }

    BrowseView& owner;
    BrennixAudioProcessor& processor;
    const presets::Catalogue& catalogue;
    std::unique_ptr<Sidebar> sidebar;
    std::unique_ptr<PresetList> list;
    std::unique_ptr<DetailPanel> detail;
    juce::String searchText;
    bool sortAlphabetical = true;
    const Entry* selectedEntry = nullptr;
    SettingsStore* favourites = nullptr;
    presets::ResourceLookup presetFiles;
    std::unique_ptr<SoundBeforeAudition> beforeAudition;
};

//==============================================================================
BrowseView::BrowseView (BrennixAudioProcessor& processor, const presets::Catalogue& catalogue)
    : BrowseView (processor, catalogue, Services {})
{
}

BrowseView::BrowseView (BrennixAudioProcessor& processor, const presets::Catalogue& catalogue, Services services)
{
    setComponentID ("browser");
    setWantsKeyboardFocus (true);
    impl = std::make_unique<Impl> (*this, processor, catalogue, std::move (services));
    addAndMakeVisible (*impl);
}

BrowseView::~BrowseView()
{
    // A host may close the editor during an audition.
    impl->endVisit();
}

void BrowseView::visibilityChanged()
{
    if (! isVisible())
        impl->endVisit();
}

void BrowseView::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::bgGround);
}

void BrowseView::resized()
{
    impl->setBounds (getLocalBounds());
}

bool BrowseView::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (! onClose)
            return false;
        onClose();
        return true;
    }
    if (key == juce::KeyPress::upKey)
    {
        impl->moveSelection (-1);
        return true;
    }
    if (key == juce::KeyPress::downKey)
    {
        impl->moveSelection (1);
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        if (impl->list->selection >= 0)
            impl->loadRow (impl->list->selection);
        return true;
    }
    return false;
}

int BrowseView::getNumRows() const { return impl->list->numRows(); }

const presets::Catalogue::Entry* BrowseView::getRowEntry (int row) const
{
    return juce::isPositiveAndBelow (row, getNumRows()) ? impl->list->entries[(size_t) row] : nullptr;
}

int BrowseView::getSelectedRow() const { return impl->list->selection; }
int BrowseView::getAuditionRow() const { return impl->list->auditionRow; }
int BrowseView::getScrollOffset() const { return impl->list->scrollOffset; }
int BrowseView::getSelectedCategory() const { return impl->sidebar->selected; }
const presets::Catalogue::Entry* BrowseView::getDetailEntry() const { return impl->detail->entry; }
juce::String BrowseView::getDetailCategoryName() const { return impl->detail->categoryName; }
bool BrowseView::hasPreviewImage() const { return impl->detail->previewImage.isValid(); }
bool BrowseView::isFavouriteShown() const { return impl->detail->favouriteButton->getToggleState(); }

juce::String BrowseView::favouriteKey (const juce::String& xmlFileName) { return "fav_" + xmlFileName; }
} // namespace brennix::ui::views
