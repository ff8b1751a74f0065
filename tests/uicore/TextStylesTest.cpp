/*
 * Tests the text-style table and the fonts built from it, the cached typeface slots, styled
 * drawing and measuring, and the header check that guards creating typefaces from embedded font
 * bytes. Styled fonts are built from a style record plus the typeface in that record's slot. When
 * no typeface is supplied, fontForStyleRecord falls back to a family name and style string. The
 * header check is run on the embedded Inter and JetBrains Mono files and on edited copies of them,
 * and isLoadableTypefaceData must agree with createCheckedTypeface on every case.
 */
#include <gtest/gtest.h>

#include "uicore/TextStyles.h"
#include "support/ComponentTestAids.h"
#include "widgetkit/Compat.h"

#include <BinaryData.h>

#include <string>

namespace
{
using namespace brennix::ui;
using brennix::test::hasInk;
using brennix::test::samePixels;

TEST (TextStyles, StyledFontsTable)
{
    struct Case
    {
        TextStyleId id;
        const char* family;
        float height;
        float kerning;
    };
    // Ids outside the table (-1 and 10) yield the body style: Inter at 14 with no extra kerning.
    // The emphasis factor is 0.5 / 13, about 0.0385.
    const Case cases[] = {
        { TextStyleId::productWord, "Inter", 20.0f, 0.0f },
        { TextStyleId::dialogTitle, "Inter", 18.0f, 0.0f },
        { TextStyleId::emphasis, "Inter", 13.0f, 0.5f / 13.0f },
        { TextStyleId::body, "Inter", 14.0f, 0.0f },
        { TextStyleId::bodySmall, "Inter", 11.0f, 0.0f },
        { TextStyleId::numeric, "Inter", 12.0f, 0.0f },
        { TextStyleId::chipCaption, "JetBrains Mono", 11.0f, 0.1f },
        { TextStyleId::smallCaption, "JetBrains Mono", 11.0f, 0.1f },
        { TextStyleId::sourceChipLabel, "JetBrains Mono", 10.0f, 0.12f },
        { TextStyleId::display, "JetBrains Mono", 28.0f, 0.0f },
        { static_cast<TextStyleId> (-1), "Inter", 14.0f, 0.0f },
        { static_cast<TextStyleId> (10), "Inter", 14.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto id = static_cast<int> (c.id);
        const auto font = makeStyledFont (c.id);
        ASSERT_NE (font.getTypefacePtr(), nullptr) << id;
        EXPECT_EQ (font.getTypefacePtr()->getName(), c.family) << id;
        EXPECT_FLOAT_EQ (font.getHeight(), c.height) << id;
        EXPECT_NEAR (font.getExtraKerningFactor(), c.kerning, 1.0e-6f) << id;
    }
}

TEST (TextStyles, EmbeddedFontTakesTrackingAsKerning)
{
    // Slot 5 holds the JetBrains Mono typeface, according to the family table below.
    const auto wide = typefaceForWeight (5);
    const auto tracked = makeEmbeddedFont (wide, 9.0f, 1.08f);
    EXPECT_EQ (tracked.getTypefacePtr().get(), wide.get());
    EXPECT_FLOAT_EQ (tracked.getHeight(), 9.0f);
    // The kerning factor is tracking divided by height: 1.08 / 9 = 0.12. Zero tracking gives 0,
    // and a zero height also gives 0 rather than dividing by zero.
    EXPECT_NEAR (tracked.getExtraKerningFactor(), 0.12f, 1.0e-6f);
    EXPECT_FLOAT_EQ (makeEmbeddedFont (wide, 12.0f, 0.0f).getExtraKerningFactor(), 0.0f);
    EXPECT_FLOAT_EQ (makeEmbeddedFont (wide, 0.0f, 1.0f).getExtraKerningFactor(), 0.0f);
}

TEST (TextStyles, RecordsOutsideTheTableAreStyleThree)
{
    for (const auto id : { -1, 10, 1000, 3 })
    {
        const auto& record = textStyleRecord (static_cast<TextStyleId> (id));
        // Comparing addresses shows that -1, 10, 1000 and 3 all return the very record used for
        // body, not a copy of it.
        EXPECT_EQ (&record, &textStyleRecord (TextStyleId::body)) << id;
        EXPECT_EQ (record.typefaceSlot, 0);
        EXPECT_FLOAT_EQ (record.height, 14.0f);
    }
}

TEST (TextStyles, EachSlotIsCreatedOnceWithItsWeight)
{
    const char* const families[] = { "Inter", "Inter", "Inter", "Inter", "JetBrains Mono", "JetBrains Mono" };
    // Fetching the same slot twice must return the same typeface object, so each slot is created
    // only once.
    for (int slot = 0; slot < numTypefaceSlots; ++slot)
    {
        const auto typeface = typefaceForWeight (slot);
        ASSERT_NE (typeface, nullptr) << slot;
        EXPECT_EQ (typeface.get(), typefaceForWeight (slot).get()) << slot;
        EXPECT_EQ (typeface->getName(), families[slot]) << slot;
    }
    EXPECT_TRUE (typefaceForWeight (1)->getStyle().containsIgnoreCase ("italic"));
    EXPECT_NE (typefaceForWeight (0).get(), typefaceForWeight (2).get());
    // Slots outside the valid range return null instead of a typeface.
    EXPECT_EQ (typefaceForWeight (-1), nullptr);
    EXPECT_EQ (typefaceForWeight (6), nullptr);
}

TEST (TextStyles, MissingTypefaceFallsBackToTheFamilyAndStyle)
{
    // With no typeface, the font is described by family and style name: productWord maps to "Semi
    // Bold" and bodySmall to "Regular".
    const auto semibold = fontForStyleRecord (textStyleRecord (TextStyleId::productWord), nullptr);
    EXPECT_EQ (semibold.getTypefaceName(), "Inter");
    EXPECT_EQ (semibold.getTypefaceStyle(), "Semi Bold");
    EXPECT_FLOAT_EQ (semibold.getHeight(), 20.0f);

    const auto regular = fontForStyleRecord (textStyleRecord (TextStyleId::bodySmall), nullptr);
    EXPECT_EQ (regular.getTypefaceName(), "Inter");
    EXPECT_EQ (regular.getTypefaceStyle(), "Regular");
    EXPECT_FLOAT_EQ (regular.getExtraKerningFactor(), 0.0f);

    const auto embedded = fontForStyleRecord (textStyleRecord (TextStyleId::chipCaption), typefaceForWeight (5));
    EXPECT_EQ (embedded.getTypefacePtr().get(), typefaceForWeight (5).get());
    // When a typeface is passed in, the font has no extra kerning, unlike the 0.1 that
    // makeStyledFont gives the same style.
    EXPECT_FLOAT_EQ (embedded.getExtraKerningFactor(), 0.0f);
}

juce::Image paint (const std::function<void (juce::Graphics&)>& painter)
{
    // A transparent image, so hasInk can tell any drawn text from the background.
    juce::Image image (juce::Image::ARGB, 200, 30, true);
    juce::Graphics g (image);
    painter (g);
    return image;
}

TEST (TextStyles, DrawStyledTextUpperCasesOnlyCapsStyles)
{
    const juce::Rectangle<int> area (0, 0, 200, 30);
    const auto draw = [&] (TextStyleId id, const char* text) {
        return paint ([&] (juce::Graphics& g) {
            drawStyledText (g, id, text, area, juce::Colours::white, juce::Justification::centredLeft);
        });
    };
    const auto plain = [&] (TextStyleId id, const char* text) {
        return paint ([&] (juce::Graphics& g) {
            g.setFont (makeStyledFont (id));
            g.setColour (juce::Colours::white);
            g.drawText (text, area, juce::Justification::centredLeft, true);
        });
    };

    EXPECT_TRUE (hasInk (draw (TextStyleId::emphasis, "osc 1")));
    // Emphasis text must match plain text drawn already upper-cased and differ from the lower-case
    // version; body text must do the opposite.
    EXPECT_TRUE (samePixels (draw (TextStyleId::emphasis, "osc 1"), plain (TextStyleId::emphasis, "OSC 1")));
    EXPECT_FALSE (samePixels (draw (TextStyleId::emphasis, "osc 1"), plain (TextStyleId::emphasis, "osc 1")));
    EXPECT_TRUE (samePixels (draw (TextStyleId::body, "osc 1"), plain (TextStyleId::body, "osc 1")));
    EXPECT_FALSE (samePixels (draw (TextStyleId::body, "osc 1"), plain (TextStyleId::body, "OSC 1")));
}

TEST (TextStyles, MeasuredWidthCountsCapsAndTracking)
{
    const auto caps = juce::String ("OSC 1");
    // The width is measured on the upper-cased text with the style's own font, tracking included.
    EXPECT_EQ (styledTextWidth (TextStyleId::chipCaption, "osc 1"),
               lustav::widgets::getStringWidthInt (makeStyledFont (TextStyleId::chipCaption), caps));
    // The tracking is added after every character, the last one too.
    auto untracked = makeStyledFont (TextStyleId::chipCaption);
    untracked.setExtraKerningFactor (0.0f);
    // "OSC 1" is five characters including the space, so at least one pixel each accounts for the
    // + 5.
    EXPECT_GE (styledTextWidth (TextStyleId::chipCaption, "osc 1"),
               lustav::widgets::getStringWidthInt (untracked, caps) + 5);
    EXPECT_EQ (styledTextWidth (TextStyleId::body, ""), 0);
}

// The typeface header check, on byte strings: only the real font files pass.
std::string embedded (const char* data, int size) { return std::string (data, (size_t) size); }

// Writes numBytes bytes, most significant first: 0x00020000 over four bytes becomes 00 02 00 00.
void putBigEndian (std::string& bytes, size_t at, juce::uint32 value, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
        bytes[at + (size_t) i] = (char) ((value >> (8 * (numBytes - 1 - i))) & 0xff);
}

// The position of a table's record in the directory of a real file.
size_t recordOf (const std::string& bytes, const char* tableTag)
{
    // The table count is the big-endian 16-bit value at bytes 4 and 5. Table records start at byte
    // 12 and are 16 bytes each, with the tag first. A tag that is not found returns 0, the file's
    // version field.
    const auto numTables = ((unsigned char) bytes[4] << 8) | (unsigned char) bytes[5];
    for (int i = 0; i < numTables; ++i)
        if (bytes.compare (12 + 16 * (size_t) i, 4, tableTag) == 0)
            return 12 + 16 * (size_t) i;
    return 0;
}

TEST (TypefaceHeaderCheck, OnlyRealFontFilesPass)
{
    const auto otf = embedded (BinaryData::InterRegular_otf, BinaryData::InterRegular_otfSize);
    const auto ttf = embedded (BinaryData::JetBrainsMonoRegular_ttf, BinaryData::JetBrainsMonoRegular_ttfSize);

    auto edited = [] (std::string bytes, const std::function<void (std::string&)>& edit) {
        edit (bytes);
        return bytes;
    };

    struct Case
    {
        const char* name;
        std::string bytes;
        bool passes;
    };
    // Within a record, offset +8 is the table's offset and +12 its length. The edits therefore
    // point glyf's length far past the end of the file and move cmap's offset into the header. The
    // 0x00010000 tag over the CFF-outline Inter file fails, while "true" over the TrueType file
    // passes.
    const Case cases[] = {
        { "empty", std::string(), false },
        { "truncated header", otf.substr (0, 11), false },
        { "header only", otf.substr (0, 12), false },
        { "truncated directory", otf.substr (0, 100), false },
        { "truncated tables", ttf.substr (0, ttf.size() / 2), false },
        { "zeros", std::string (4096, '\0'), false },
        { "text", std::string ("OTTO is not a font, just a word at the start of some text"), false },
        { "wrong tag wOFF", edited (otf, [] (auto& b) { b.replace (0, 4, "wOFF"); }), false },
        { "collection tag ttcf", edited (ttf, [] (auto& b) { b.replace (0, 4, "ttcf"); }), false },
        { "version 2.0", edited (ttf, [] (auto& b) { putBigEndian (b, 0, 0x00020000, 4); }), false },
        { "no tables", edited (otf, [] (auto& b) { putBigEndian (b, 4, 0, 2); }), false },
        { "too many tables", edited (otf, [] (auto& b) { putBigEndian (b, 4, 0xffff, 2); }), false },
        { "table beyond the end", edited (ttf, [&] (auto& b) { putBigEndian (b, recordOf (ttf, "glyf") + 12, 0x7fffffff, 4); }), false },
        { "table inside the directory", edited (otf, [&] (auto& b) { putBigEndian (b, recordOf (otf, "cmap") + 8, 4, 4); }), false },
        { "no character map", edited (otf, [&] (auto& b) { b.replace (recordOf (otf, "cmap"), 4, "cmaq"); }), false },
        { "unprintable tag", edited (ttf, [&] (auto& b) { b[recordOf (ttf, "post")] = '\x01'; }), false },
        { "TrueType tag on CFF outlines", edited (otf, [] (auto& b) { putBigEndian (b, 0, 0x00010000, 4); }), false },
        { "Inter Regular", otf, true },
        { "Inter Italic", embedded (BinaryData::InterItalic_otf, BinaryData::InterItalic_otfSize), true },
        { "Inter SemiBold", embedded (BinaryData::InterSemiBold_otf, BinaryData::InterSemiBold_otfSize), true },
        { "Inter ExtraBold", embedded (BinaryData::InterExtraBold_otf, BinaryData::InterExtraBold_otfSize), true },
        { "JetBrains Mono Regular", ttf, true },
        { "JetBrains Mono ExtraBold", embedded (BinaryData::JetBrainsMonoExtraBold_ttf, BinaryData::JetBrainsMonoExtraBold_ttfSize), true },
        { "true tag", edited (ttf, [] (auto& b) { b.replace (0, 4, "true"); }), true },
    };

    for (const auto& c : cases)
    {
        // Both calls must give the same verdict: a typeface is created exactly when the header
        // check passes.
        EXPECT_EQ (isLoadableTypefaceData (c.bytes.data(), c.bytes.size()), c.passes) << c.name;
        const auto typeface = createCheckedTypeface (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (typeface != nullptr, c.passes) << c.name;
        if (typeface != nullptr)
        {
            EXPECT_TRUE (typeface->getName().isNotEmpty()) << c.name;
        }
    }

    EXPECT_FALSE (isLoadableTypefaceData (nullptr, 0));
    // Null data is refused even when a non-zero size is claimed.
    EXPECT_FALSE (isLoadableTypefaceData (nullptr, 4096));
    EXPECT_EQ (createCheckedTypeface (nullptr, 4096), nullptr);
}

TEST (TypefaceHeaderCheck, BrokenTablesBehindASoundDirectoryDoNotCrash)
{
    // A directory that passes the header check over a zeroed, shortened font header
    // table: whatever the font engine makes of it, nothing crashes and a typeface that
    // comes out has a name.
    auto bytes = embedded (BinaryData::JetBrainsMonoRegular_ttf, BinaryData::JetBrainsMonoRegular_ttfSize);
    const auto head = recordOf (bytes, "head");
    // Reads the head table's offset big-endian from bytes 8 to 11 of its record.
    const auto offset = ((juce::uint32) (unsigned char) bytes[head + 8] << 24) | ((juce::uint32) (unsigned char) bytes[head + 9] << 16)
                        | ((juce::uint32) (unsigned char) bytes[head + 10] << 8) | (juce::uint32) (unsigned char) bytes[head + 11];
    // Zeroes 54 bytes at that offset, then cuts the recorded length to 4. The offset is unchanged
    // and the new length stays within the file.
    std::fill (bytes.begin() + offset, bytes.begin() + offset + 54, '\0');
    putBigEndian (bytes, head + 12, 4, 4);

    EXPECT_TRUE (isLoadableTypefaceData (bytes.data(), bytes.size()));
    const auto typeface = createCheckedTypeface (bytes.data(), bytes.size());
    if (typeface != nullptr)
    {
        EXPECT_TRUE (typeface->getName().isNotEmpty());
    }
}
} // namespace
