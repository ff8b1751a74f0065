/*
 * Shows the selected catalogue entry: a category or flagship line, a title of up to two lines, the
 * description, info chips, badges, a preview image found on disk, and the signature pairs.
 * setPreset stores a pointer to the entry and loads its preview; setSaveProblem sets a message
 * shown whatever is selected. The Load and star buttons only forward to the onLoadClicked and
 * onFavouriteClicked callbacks. The free functions find the preview file, lay out the title and
 * choose the chips for paint.
 */
#include "editor/PresetDetail.h"

#include "editor/PresetList.h"
#include "uicore/Surfaces.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"

#include <algorithm>

namespace brennix::ui::views
{
namespace
{
using Entry = presets::Catalogue::Entry;
} // namespace

PreviewSearchRoots PreviewSearchRoots::ofThisProcess()
{
    // For the plug-in the "executable" is its own library file, found by the address of
    // the framework's code in it.
    return { juce::File::getCurrentWorkingDirectory(),
             juce::File::getSpecialLocation (juce::File::currentExecutableFile) };
}

juce::File findPreviewFile (const juce::String& previewSource, const PreviewSearchRoots& roots)
{
    // An empty source yields an empty File, which callers treat as not found.
    if (previewSource.isEmpty())
        return {};

    // Climbs up to steps levels, checking presets/previews/<source> at each; it stops early on an
    // empty or missing directory.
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

juce::GlyphArrangement layoutDetailTitle (const juce::String& title, juce::Rectangle<int> box)
{
    constexpr auto titleStyle = TextStyleId::display;
    juce::GlyphArrangement glyphs;
    // Up to two lines, never squashed horizontally, with the text transformed by styledText for
    // the display style before fitting.
    glyphs.addFittedText (makeStyledFont (titleStyle), styledText (titleStyle, title), (float) box.getX(),
                          (float) box.getY(), (float) box.getWidth(), (float) box.getHeight(),
                          juce::Justification::centredLeft, 2, 1.0f);
    return glyphs;
}

juce::StringArray presetInfoChips (const presets::Catalogue::Entry& entry, const juce::String& categoryName)
{
    juce::StringArray chips;
    // The category is always the first chip, even when empty.
    chips.add (categoryName);
    for (const auto& pair : entry.signature)
    {
        // At most four chips: the category plus the first three non-empty signature values. With
        // values "a", "", "b", "c", "d" the chips are the category, a, b and c.
        if (chips.size() >= 4)
            break;
        if (pair.second.isNotEmpty())
            chips.add (pair.second);
    }
    return chips;
}

//==============================================================================
PresetDetailPanel::PresetDetailPanel (PreviewSearchRoots roots)
    : previewRoots (std::move (roots))
{
    setComponentID ("detail");
    // Clicks on the panel's background do not take the keyboard focus.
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

void PresetDetailPanel::setPreset (const Entry* newEntry, const juce::String& newCategoryName)
{
    entry = newEntry;
    categoryName = newCategoryName;
    // The old image is cleared first, so a missing file or a failed load leaves no preview rather
    // than the previous one.
    previewImage = {};

    // The entry is not copied: paint reads through this pointer, so it must stay valid until the
    // next setPreset.
    if (entry != nullptr)
    {
        const auto file = findPreviewFile (entry->previewSrc, previewRoots);
        if (file != juce::File())
            previewImage = juce::ImageFileFormat::loadFrom (file);
    }
    repaint();
}

juce::String PresetDetailPanel::unsavedMessage (const juce::String& reason)
{
    return "Favourite not saved: " + reason;
}

void PresetDetailPanel::setSaveProblem (const juce::String& reason)
{
    // An unchanged reason causes no repaint; an empty reason hides the message, since paint draws
    // it only when non-empty.
    if (reason == saveProblem)
        return;

    saveProblem = reason;
    // Only the message's box is repainted.
    repaint (saveProblemBox);
}

void PresetDetailPanel::resized()
{
    // The Load button spans 24 to 344 and the star 352 to 396, leaving an 8-px gap; 396 is the
    // right edge the chips and badges keep to.
    loadButton->setBounds (24, buttonsTop, 320, 44);
    favouriteButton->setBounds (352, buttonsTop, 44, 44);
}

void PresetDetailPanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::bgGround);
    // The star belongs to no one entry's details: its message shows whatever is selected.
    if (saveProblem.isNotEmpty())
        drawStyledText (g, TextStyleId::bodySmall, unsavedMessage (saveProblem), saveProblemBox,
                        ThemePalette::semanticError, juce::Justification::centredLeft);

    // With no entry only the placeholder text (and any save message) is drawn; the painters below
    // dereference entry and need it non-null.
    if (entry == nullptr)
    {
        drawStyledText (g, TextStyleId::chipCaption, "NO SELECTION", getLocalBounds(), ThemePalette::textTertiary,
                        juce::Justification::centred);
        return;
    }

    if (entry->flagship)
        drawStyledText (g, TextStyleId::chipCaption, juce::String::fromUTF8 ("FLAGSHIP \xc2\xb7 ") + categoryName,
                        { 24, 24, 232, 22 }, ThemePalette::accentPrimary, juce::Justification::centredLeft);
    else
        drawStyledText (g, TextStyleId::chipCaption, categoryName, { 24, 24, 232, 22 }, ThemePalette::textSecondary,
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

void PresetDetailPanel::paintInfoChips (juce::Graphics& g)
{
    int x = 24;
    for (const auto& chipText : presetInfoChips (*entry, categoryName))
    {
        const auto upper = chipText.toUpperCase();
        // Width is 7 px per character plus two characters of padding, at least 42 and capped at
        // the room left before 396. "PAD" gives 35, raised to 42; "WARM STRINGS" gives 98.
        const auto width = std::min (std::max ((upper.length() + 2) * 7, 42), 396 - x);
        if (width <= 0)
            break;

        const juce::Rectangle<float> chip ((float) x, 168.0f, (float) width, 18.0f);
        g.setColour (ThemePalette::bgSurface2);
        g.fillRoundedRectangle (chip, 2.0f);
        g.setColour (ThemePalette::borderHair.withAlpha (0.55f));
        g.drawRoundedRectangle (chip.reduced (0.5f), 2.0f, 1.0f);
        drawStyledText (g, TextStyleId::smallCaption, upper, chip.toNearestInt(), ThemePalette::textTertiary,
                        juce::Justification::centred);

        x += width + 8;
        // A chip that reaches x 396 ends the row, and later chips are dropped.
        if (x >= 396)
            break;
    }
}

juce::Colour PresetDetailPanel::flagBadgeText()
{
    // The flag badge's text is the accent colour made readable, at a 3.0 contrast target, on the
    // same ground paintBadges fills the flag badge with: the accent at 0.18 alpha over bgGround.
    return readableOn (ThemePalette::accentPrimary,
                       ThemePalette::bgGround.overlaidWith (ThemePalette::accentPrimary.withAlpha (0.18f)), 3.0);
}

void PresetDetailPanel::paintBadges (juce::Graphics& g)
{
    const juce::Rectangle<int> area { 24, 192, 372, 22 };
    int x = area.getX();
    for (const auto& badge : presetBadges (*entry))
    {
        const auto remaining = area.getRight() - x;
        const auto flag = badge == "FLAG";
        // The "FLAG" badge is 44 px, others 56, each cut to the room left in the 372-px area.
        const auto width = std::min (flag ? 44 : 56, remaining);
        if (width <= 0)
            break;

        const juce::Rectangle<float> box ((float) x, (float) area.getY(), (float) width, 22.0f);
        g.setColour (flag ? ThemePalette::accentPrimary.withAlpha (0.18f) : ThemePalette::bgSurface2);
        g.fillRoundedRectangle (box, 2.0f);
        g.setColour (flag ? ThemePalette::accentPrimary : ThemePalette::borderHair);
        g.drawRoundedRectangle (box.reduced (0.5f), 2.0f, 1.0f);
        drawStyledText (g, TextStyleId::chipCaption, badge.toUpperCase(), box.toNearestInt(),
                        flag ? flagBadgeText() : ThemePalette::textSecondary, juce::Justification::centred);

        // The gap is 4 px, or less when the badge used up almost all the room; once nothing is
        // left the next badge gets width 0 and the loop stops.
        x += width + std::min (4, remaining - width);
    }
}

void PresetDetailPanel::paintPreview (juce::Graphics& g)
{
    paintSurface (g, { 24.0f, (float) previewTop, 372.0f, (float) previewHeight }, SurfaceKind::inset,
                  SurfaceState::normal);
    drawStyledText (g, TextStyleId::chipCaption, "SIGNAL PREVIEW", { 36, previewTop + 8, 200, 22 },
                    ThemePalette::textTertiary, juce::Justification::centredLeft);
    drawStyledText (g, TextStyleId::chipCaption, "C1 / 85 VEL", { 300, previewTop + 8, 84, 22 },
                    ThemePalette::textTertiary, juce::Justification::centredRight);

    const juce::Rectangle<int> picture { 36, previewTop + 30, 348, 88 };
    // A loaded image is centred in the 348×88 picture area and only ever shrunk to fit.
    if (previewImage.isValid())
        g.drawImageWithin (previewImage, picture.getX(), picture.getY(), picture.getWidth(), picture.getHeight(),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    else
        drawStyledText (g, TextStyleId::chipCaption, "NO PREVIEW", picture, ThemePalette::textTertiary,
                        juce::Justification::centred);
}

void PresetDetailPanel::paintSignature (juce::Graphics& g)
{
    const auto n = (int) entry->signature.size();
    if (n == 0)
        return;

    // Pairs fill two 186-px columns, one row per two pairs; rows share 96 px but are never under
    // 44. One pair gives a 96-px row, four pairs 48-px rows, and six pairs 96/3=32, raised to 44.
    const auto pairRowHeight = std::max (96 / std::max ((n + 1) / 2, 1), 44);
    for (int i = 0; i < n; ++i)
    {
        const auto x = 24 + 186 * (i % 2);
        const auto y = signatureTop + (i / 2) * pairRowHeight;
        const auto& [label, value] = entry->signature[(size_t) i];
        drawStyledText (g, TextStyleId::chipCaption, label.toUpperCase(), { x, y, 186, 22 }, ThemePalette::textTertiary,
                        juce::Justification::topLeft);
        // The value box takes the row below its 22-px label, and its height stays non-negative.
        drawStyledText (g, TextStyleId::numeric, value, { x, y + 22, 186, std::max (pairRowHeight - 22, 0) },
                        ThemePalette::textPrimary, juce::Justification::topLeft);
    }
}
} // namespace brennix::ui::views
