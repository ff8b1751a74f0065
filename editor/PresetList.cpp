/*
 * Lays out and draws the preset browser's middle column and turns mouse input on it into
 * selection, activation and audition reports, while the free functions decide which badges an
 * entry gets, which entries a search keeps and the order by name. The page fills the list through
 * setRows with entry pointers and listens on the on-callbacks. The list keeps only row indices
 * (selection, auditionRow, hoverRow, hoverAudition) and a pixel scrollOffset, and every hit test
 * and paint goes through rowTop. Rows are a fixed 96 pixels tall, so scrolling, hit tests and
 * painting all derive from the same few constants below, and moving one constant moves all three
 * together.
 */
#include "editor/PresetList.h"

#include "editor/BrowseView.h"
#include "uicore/Formatting.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"

#include <algorithm>

namespace brennix::ui::views
{
namespace
{
using Entry = presets::Catalogue::Entry;

// The list's geometry, in its own coordinates.
constexpr int rowHeight = 96;
// With scrollOffset 0, row 0 starts at y 84, just under the search strip that ends at 68.
constexpr int rowsTop = 84;           // first row's top with no scroll
constexpr int rowsBottomMargin = 44;  // rows stop this far above the bottom
constexpr int rowLeft = 24;
// Rows span x 24 to 636, which is also the SORT chip's right edge set in resized.
constexpr int rowWidth = 612;
// The audition chip sits at x 482 to 578 inside each row; rowBadges stops the badges 4 pixels
// before 482.
constexpr int chipLeft = 482;
constexpr int chipWidth = 96;
constexpr int chipTopInRow = 26;
constexpr int chipHeight = 44;
constexpr int badgesLeft = 370;
// 270 pixels: from x 92 to 8 short of the badges at 370.
constexpr int textWidth = badgesLeft - 8 - 92; // name and description, from x 92

// The SORT chip's two captions, chosen by showSortOrder.
const juce::String sortByNameText()   { return juce::String::fromUTF8 ("SORT \xc2\xb7 A\xe2\x86\x92Z"); }
const juce::String sortByOrderText()  { return juce::String::fromUTF8 ("SORT \xc2\xb7 RECENT"); }

// The search field. A theme change recolours it through its token tags; the two colours
// that carry no tag (the placeholder's and the translucent highlight) follow here.
class SearchBox : public juce::TextEditor
{
public:
    // followPalette runs here and again on every colour change, so the untagged colours follow the
    // theme as well.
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
        // Returning false hands the key on to the parent components, where the page reads it.
        if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey)
            return false;
        return juce::TextEditor::keyPressed (key);
    }

private:
    void followPalette()
    {
        // The placeholder is set again together with its colour, because its colour can only be
        // given along with its text.
        setTextToShowWhenEmpty (juce::String::fromUTF8 ("search presets\xe2\x80\xa6"), ThemePalette::textTertiary);
        setColour (juce::TextEditor::highlightColourId, ThemePalette::accentPrimary.withAlpha (0.3f));
    }
};
} // namespace

//==============================================================================
juce::StringArray presetBadges (const presets::Catalogue::Entry& entry)
{
    // Keywords are matched as substrings in table order, so a badge's place follows the first
    // keyword that found it. Several keywords may give one badge: drive and diode both give DIRTY.
    static const std::pair<const char*, const char*> keywords[] = {
        { "reese", "REESE" }, { "sub", "SUB" },        { "clean", "CLEAN" },     { "drive", "DIRTY" },
        { "diode", "DIRTY" }, { "fold", "FOLD" },      { "wide", "WIDE" },       { "stereo", "WIDE" },
        { "glide", "GLIDE" }, { "lfo", "MOVE" },       { "s&h", "STEP" },        { "random", "RAND" },
        { "pluck", "SHORT" }, { "short", "SHORT" },    { "drone", "DRONE" },     { "sustain", "SUSTAIN" },
        { "acid", "ACID" },   { "noise", "NOISE" },
    };

    // The stored XML is searched too, so text anywhere in the preset's XML can raise a badge that
    // the name and description never mention.
    const auto haystack = (entry.displayName + " " + entry.description + " " + entry.xml).toLowerCase();
    juce::StringArray badges;
    for (const auto& [keyword, badge] : keywords)
        if (haystack.contains (keyword))
            badges.addIfNotAlreadyThere (badge);

    // FLAG goes in after the keywords and at the front, so the trim below, which drops from the
    // end, never removes it; a flagship keeps at most three keyword badges.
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
    // Worked: with FLAG first, FLAG fills 370 to 414 and the next badge 418 to 468; a third would
    // end at 522, past the limit of 478, so the loop stops. Without FLAG, two 50-pixel badges end
    // at 420 and 474.
    int x = badgesLeft;
    for (const auto& badge : badges)
    {
        // These widths and the 4-pixel gap must stay in step with paintRow, which draws the badges
        // with the same numbers.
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
    // An empty or all-space query lists every entry.
    const auto query = searchText.trim().toLowerCase();
    return query.isEmpty()
        || entry.displayName.toLowerCase().contains (query)
        || entry.description.toLowerCase().contains (query)
        || presetBadges (entry).joinIntoString (" ").toLowerCase().contains (query);
}

void sortPresetsByName (std::vector<const presets::Catalogue::Entry*>& entries)
{
    // std::sort is not stable, so entries with equal names may come out in either order.
    std::sort (entries.begin(), entries.end(),
               [] (const Entry* a, const Entry* b)
               { return a->displayName.compareNatural (b->displayName, false) < 0; });
}

//==============================================================================
PresetList::PresetList()
{
    setComponentID ("list");
    // Clicks on the list do not take keyboard focus themselves; mouseDown calls focusBrowsePage
    // instead, so the page keeps the keys.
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
    // Each edit reports the field's whole text rather than the change.
    searchBox->onTextChange = [this]
    {
        if (onSearchChanged)
            onSearchChanged (searchBox->getText());
    };
    applySearchBoxColours();
    addAndMakeVisible (*searchBox);

    // The chip starts with the by-name caption; showSortOrder changes it when the page tells it
    // the order.
    sortButton = std::make_unique<BrowserButton> (BrowserButton::chip, sortByNameText());
    sortButton->setComponentID ("sort");
    sortButton->onClick = [this]
    {
        if (onSortClicked)
            onSortClicked();
    };
    addAndMakeVisible (*sortButton);
}

void PresetList::setRows (std::vector<const Entry*> rows)
{
    // The list never deletes the entries it points to, so they must stay alive while it shows
    // them.
    entries = std::move (rows);
    // Row indices of the old list mean nothing for the new one, so the audition, hover, scroll and
    // leftover wheel travel are all reset with it.
    selection = entries.empty() ? -1 : 0;
    auditionRow = -1;
    hoverRow = -1;
    hoverAudition = -1;
    scrollOffset = 0;
    wheelTravel = 0.0f;
    repaint();
}

void PresetList::clampScroll()
{
    // Worked: ten rows at a height of 600 see 472 pixels, so the offset stays within 0 to 960 -
    // 472 = 488; rows that all fit give a maximum of 0.
    const auto maximum = std::max (0, numRows() * rowHeight - visibleHeight());
    scrollOffset = juce::jlimit (0, maximum, scrollOffset);
}

bool PresetList::moveSelection (int delta)
{
    if (entries.empty())
        return false;

    // The target is clamped to the list, so a move past either end stops on the end row, and
    // reports false when the selection is already there.
    const auto target = juce::jlimit (0, numRows() - 1, selection + delta);
    if (target == selection)
        return false;

    selection = target;
    const auto rowTop = target * rowHeight;
    const auto visible = getHeight() - rowsTop - rowsBottomMargin;
    // Scrolls only as far as needed: a row above the view is brought to the top, and one below it
    // to the bottom. Worked: with 472 pixels visible and offset 0, row 5 spans 480 to 576, so the
    // offset becomes 576 - 472 = 104.
    if (rowTop < scrollOffset)
        scrollOffset = rowTop;
    else if (rowTop + rowHeight > scrollOffset + visible)
        scrollOffset = rowTop + rowHeight - visible;
    scrollOffset = std::max (scrollOffset, 0);
    repaint();
    return true;
}

void PresetList::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A horizontal-only scroll has no deltaY and is ignored.
    if (wheel.deltaY == 0.0f)
        return;

    int rows = 0;
    if (wheel.isSmooth)
    {
        wheelTravel += wheel.deltaY;
        // The cast truncates toward zero, so the remainder keeps its sign. Worked: travel 0.45
        // gives 2 rows and leaves 0.05; travel -0.3 gives -1 row and leaves -0.1.
        rows = (int) (wheelTravel / smoothTravelPerRow);
        wheelTravel -= (float) rows * smoothTravelPerRow;
    }
    else
    {
        // A positive deltaY moves the view up, towards the first row.
        rows = wheel.deltaY > 0.0f ? 1 : -1;
    }

    if (rows == 0)
        return;

    const auto before = scrollOffset;
    // The offset is floored to a row boundary and then moved by whole rows, so rows line up with
    // the top of the band unless the clamp stops at the end. Worked: offset 150 with one row up
    // gives (1 - 1) * 96 = 0; one row down gives (1 + 1) * 96 = 192.
    scrollOffset = (scrollOffset / rowHeight - rows) * rowHeight;
    clampScroll();
    if (scrollOffset != before)
    {
        // Other rows now lie under the pointer.
        updateHover (e.getPosition());
        repaint();
    }
}

int PresetList::rowAt (juce::Point<int> p) const
{
    if (p.x < rowLeft || p.x >= rowLeft + rowWidth || p.y < rowsTop || p.y >= getHeight() - rowsBottomMargin)
        return -1;
    const auto offset = p.y - rowsTop + scrollOffset;
    if (offset < 0)
        return -1;
    // Worked: with offset 0, y 200 lies 116 into the rows, which is row 1; a point below the last
    // row returns -1.
    const auto row = offset / rowHeight;
    return row < numRows() ? row : -1;
}

void PresetList::mouseMove (const juce::MouseEvent& e)
{
    if (updateHover (e.getPosition()))
        repaint();
}

bool PresetList::updateHover (juce::Point<int> p)
{
    const auto row = rowAt (p);
    // hoverAudition holds the row's index when the pointer is on that row's chip and -1 otherwise,
    // so both fields compare as row indices.
    const auto onChip = isOnChip (row, p) ? row : -1;
    if (onChip == hoverAudition && row == hoverRow)
        return false;

    hoverAudition = onChip;
    hoverRow = row;
    return true;
}

void PresetList::mouseExit (const juce::MouseEvent&)
{
    if (hoverRow != -1 || hoverAudition != -1)
    {
        hoverRow = -1;
        hoverAudition = -1;
        repaint();
    }
}

void PresetList::mouseDown (const juce::MouseEvent& e)
{
    // Focus goes to the page on every press, including presses outside any row.
    focusBrowsePage (*this);
    const auto p = e.getPosition();
    const auto row = rowAt (p);
    if (row < 0)
        return;

    if (isOnChip (row, p))
    {
        // Pressing the auditioned row's chip again turns it off; a chip on another row moves the
        // audition there. The callback is told the row either way, and the selection does not
        // change.
        auditionRow = auditionRow == row ? -1 : row;
        repaint();
        if (onAuditionToggled)
            onAuditionToggled (row);
        return;
    }

    // A press on the row that is already selected sends nothing.
    if (row != selection)
    {
        selection = row;
        repaint();
        if (onRowSelected)
            onRowSelected (row);
    }
}

void PresetList::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const auto row = rowAt (p);
    // The first press of a double click has already selected the row in mouseDown; a double click
    // on the chip does not activate the row.
    if (row >= 0 && ! isOnChip (row, p) && onRowActivated)
        onRowActivated (row);
}

juce::MouseCursor PresetList::getMouseCursor()
{
    // The hand shows over the whole row, chip included, but not over the search strip or the
    // bottom margin.
    return rowAt (getMouseXYRelative()) >= 0 ? juce::MouseCursor::PointingHandCursor
                                             : juce::MouseCursor::NormalCursor;
}

void PresetList::resized()
{
    // The search box ends at 532 and the SORT chip runs from 540 to 636, the rows' right edge.
    searchBox->setBounds (24, 24, 508, 44);
    sortButton->setBounds (540, 24, 96, 44);
    // A new height changes how far the rows can scroll, so the offset is clamped again.
    clampScroll();
}

void PresetList::applySearchBoxColours()
{
    // Each colour is set directly as well as tagged, so the field is right before any theme change
    // reaches it.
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

void PresetList::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::bgGround);
    g.setColour (ThemePalette::borderHair);
    // A hairline at the bottom edge of the search strip.
    g.fillRect (0, 68, getWidth(), 1);

    if (entries.empty())
    {
        // Shown whenever the list holds no rows.
        drawStyledText (g, TextStyleId::body, "No presets match the search.",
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
        // Rows above the band are skipped and the loop stops at the first row below it, so only
        // rows in the band are painted.
        if (top + rowHeight <= rowsTop)
            continue;
        if (top >= getHeight() - rowsBottomMargin)
            break;
        paintRow (g, row, top);
    }
}

PresetList::RowColours PresetList::rowColours (bool selected, bool hovered)
{
    // As the row paints them: the selected row's tint, else the hover overlay, on the
    // list's ground; the badge's tint over that.
    auto ground = ThemePalette::bgGround;
    // These blends mirror paintRow's fills, so readableOn is given the opaque colour that the text
    // actually lands on; 4.5 is passed for the description and 3.0 for the FLAG text.
    if (selected)
        ground = ground.overlaidWith (ThemePalette::accentPrimary.withAlpha (ThemePalette::overlayLime.getAlpha()));
    else if (hovered)
        ground = ground.overlaidWith (ThemePalette::overlayWhite);

    const auto flagGround = ground.overlaidWith (ThemePalette::accentPrimary.withAlpha (0.18f));
    return { ground, readableOn (ThemePalette::textTertiary, ground, 4.5), flagGround,
             readableOn (ThemePalette::accentPrimary, flagGround, 3.0) };
}

void PresetList::paintRow (juce::Graphics& g, int row, int top)
{
    // row must be in range; paint's loop passes only indices below numRows.
    const auto& entry = *entries[(size_t) row];
    const juce::Rectangle<int> area { rowLeft, top, rowWidth, rowHeight };
    const auto colours = rowColours (row == selection, row == hoverRow);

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

    // A two-digit row number counted from 1: row 0 shows 01 and row 11 shows 12.
    drawStyledText (g, TextStyleId::chipCaption, juce::String::formatted ("%02d", row + 1), { 40, top + 33, 44, 22 },
                    ThemePalette::textTertiary, juce::Justification::centredLeft);
    // Name and description stop short of the badges.
    drawStyledText (g, TextStyleId::body, entry.displayName, { 92, top + 18, textWidth, 22 },
                    entry.available ? ThemePalette::textPrimary : ThemePalette::textSecondary,
                    juce::Justification::centredLeft);
    drawStyledText (g, TextStyleId::bodySmall, entry.description, { 92, top + 40, textWidth, 22 },
                    colours.description, juce::Justification::centredLeft);

    int x = badgesLeft;
    // Badges are worked out again on every paint of every visible row.
    for (const auto& badge : rowBadges (presetBadges (entry)))
    {
        const auto flag = badge == "FLAG";
        const auto width = flag ? 44 : 50;
        const juce::Rectangle<float> box ((float) x, (float) (top + 33), (float) width, 22.0f);
        g.setColour (flag ? ThemePalette::accentPrimary.withAlpha (0.18f) : ThemePalette::bgSurface2);
        g.fillRoundedRectangle (box, 2.0f);
        g.setColour (flag ? ThemePalette::accentPrimary : ThemePalette::borderHair);
        // The outline is inset half a pixel and drawn one pixel smaller, so the 1-pixel stroke
        // lies inside the fill.
        g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, (float) width - 1.0f, 21.0f, 2.0f, 1.0f);
        drawStyledText (g, TextStyleId::chipCaption, badge, box.toNearestInt(),
                        flag ? colours.flag : ThemePalette::textTertiary, juce::Justification::centred);
        x += width + 4;
    }

    const auto chip = chipBounds (top).toFloat();
    juce::Colour fill, outline, label;
    juce::String caption = "AUDITION";
    // The audition state outranks hover and shows C1 HOLD; its label is checked against the tint
    // laid over the row's own ground.
    if (row == auditionRow)
    {
        fill = ThemePalette::accentPrimary.withAlpha (0.18f);
        outline = ThemePalette::accentPrimary;
        label = readableOn (ThemePalette::accentPrimary, colours.ground.overlaidWith (fill), 3.0);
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
    // 95 and 43 are chipWidth and chipHeight less one, written as numbers, so they do not follow
    // those constants if the constants change.
    g.drawRoundedRectangle (chip.getX() + 0.5f, chip.getY() + 0.5f, 95.0f, 43.0f, 2.0f, 1.0f);
    drawStyledText (g, TextStyleId::chipCaption, caption, chip.toNearestInt(), label, juce::Justification::centred);
}

int PresetList::visibleHeight() const noexcept { return std::max (0, getHeight() - rowsTop - rowsBottomMargin); }
// Row tops are in the list's coordinates: row 2 with offset 100 starts at 84 + 192 - 100 = 176.
int PresetList::rowTop (int row) const noexcept { return rowsTop + rowHeight * row - scrollOffset; }
juce::Rectangle<int> PresetList::chipBounds (int top) { return { chipLeft, top + chipTopInRow, chipWidth, chipHeight }; }
// The row < 0 guard lets callers pass rowAt's result straight in.
bool PresetList::isOnChip (int row, juce::Point<int> p) const { return row >= 0 && chipBounds (rowTop (row)).contains (p); }

void PresetList::showSortOrder (bool alphabetical)
{
    // Only the caption changes; the page sorts the rows.
    sortButton->setButtonText (alphabetical ? sortByNameText() : sortByOrderText());
    sortButton->repaint();
}
} // namespace brennix::ui::views
