/*
 * Defines the editor's text styles and loads their embedded typefaces. A style record names a
 * typeface slot, a fallback family and style, a height, a tracking and whether text is
 * upper-cased. makeStyledFont joins the slot's cached typeface, or the fallback, with the
 * tracking, and drawStyledText and styledTextWidth apply the same casing, so drawn and measured
 * text agree. Typeface bytes from the binary resources must pass a structural check of the file
 * header and table directory, then a trial open in FreeType, before the framework sees them. Each
 * slot's typeface is created at most once per process.
 */
#include "uicore/TextStyles.h"

#include "widgetkit/Compat.h"

#include <BinaryData.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstring>

namespace brennix::ui
{
namespace
{
// In TextStyleId order.
const TextStyle styles[] = {
    { 2, "Inter", "Semi Bold", 20.0f, 0.0f, false },              // productWord
    { 3, "Inter", "Bold", 18.0f, 0.0f, false },                   // dialogTitle
    { 2, "Inter", "Medium", 13.0f, 0.5f, true },                  // emphasis
    { 0, "Inter", "Regular", 14.0f, 0.0f, false },                // body
    { 0, "Inter", "Regular", 11.0f, 0.0f, false },                // bodySmall
    // Values are set in the sans cut: the wide cut's dotted zero closes up into an eight
    // at the 75 % display scale.
    { 2, "Inter", "Semi Bold", 12.0f, 0.0f, false },              // numeric
    // The caption sizes give capitals of at least 6 px at the 100 % display scale.
    { 5, "JetBrains Mono", "Medium", 11.0f, 1.1f, true },         // chipCaption
    { 5, "JetBrains Mono", "Medium", 11.0f, 1.1f, true },         // smallCaption
    { 5, "JetBrains Mono", "Medium", 10.0f, 1.2f, true },         // sourceChipLabel
    // The wide bold cut, falling back to the sans family.
    { 5, "Inter", "Bold", 28.0f, 0.0f, false },                   // display
};
static_assert (std::size (styles) == numTextStyles, "one record per TextStyleId");

constexpr auto defaultStyle = TextStyleId::body;

struct EmbeddedFile
{
    const char* data;
    int size;
};

// Slots outside 0..5 give null data, which the check rejects, so such a slot's typeface stays
// null.
EmbeddedFile embeddedFile (int slot)
{
    switch (slot)
    {
        case 0: return { BinaryData::InterRegular_otf, BinaryData::InterRegular_otfSize };
        case 1: return { BinaryData::InterItalic_otf, BinaryData::InterItalic_otfSize };
        case 2: return { BinaryData::InterSemiBold_otf, BinaryData::InterSemiBold_otfSize };
        case 3: return { BinaryData::InterExtraBold_otf, BinaryData::InterExtraBold_otfSize };
        case 4: return { BinaryData::JetBrainsMonoRegular_ttf, BinaryData::JetBrainsMonoRegular_ttfSize };
        case 5: return { BinaryData::JetBrainsMonoExtraBold_ttf, BinaryData::JetBrainsMonoExtraBold_ttfSize };
        default: return { nullptr, 0 };
    }
}

// Each slot is created once, on first request, and kept for the process; a failed
// creation leaves the slot empty for good.
template <int slot>
juce::Typeface::Ptr cachedTypeface()
{
    // A function-local static per template instantiation: the language initialises it once, even
    // with concurrent first calls, and a null result is kept like any other.
    static const juce::Typeface::Ptr typeface = [] {
        const auto file = embeddedFile (slot);
        // The size is clamped at 0 before the cast, so a negative size cannot become a huge
        // unsigned value.
        return createCheckedTypeface (file.data, (size_t) juce::jmax (0, file.size));
    }();
    return typeface;
}

std::uint32_t readBigEndian32 (const unsigned char* p) noexcept
{
    // Font files store integers most significant byte first: the bytes 00 01 00 00 read as
    // 0x00010000.
    return ((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | (std::uint32_t) p[3];
}

std::uint16_t readBigEndian16 (const unsigned char* p) noexcept
{
    return (std::uint16_t) (((unsigned) p[0] << 8) | (unsigned) p[1]);
}

// Opens the bytes with the font engine the framework uses, as the framework will. The
// framework dereferences the face without checking it, and picks the first character
// map when no Unicode one exists, so a face that fails to open or has no character map
// would crash it.
bool fontEngineOpens (const void* data, size_t size)
{
    // Each call makes its own font engine instance and releases it before returning, so checks
    // share nothing.
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    const bool opened = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0;
    // The face must also have a character map and a non-empty family name, which the framework
    // reads from it unchecked.
    const bool usable = opened && face != nullptr && face->num_charmaps > 0 && face->charmaps != nullptr
                        && face->family_name != nullptr && *face->family_name != 0;
    if (opened)
        FT_Done_Face (face);
    FT_Done_FreeType (library);
    return usable;
}

// Packs four characters the way readBigEndian32 packs four bytes, so tag values compare directly
// with tags read from the file.
constexpr std::uint32_t tag (const char (&t)[5]) noexcept
{
    return ((std::uint32_t) (unsigned char) t[0] << 24) | ((std::uint32_t) (unsigned char) t[1] << 16)
           | ((std::uint32_t) (unsigned char) t[2] << 8) | (std::uint32_t) (unsigned char) t[3];
}
} // namespace

const TextStyle& textStyleRecord (TextStyleId id)
{
    const auto index = static_cast<int> (id);
    // Out-of-range ids map to body instead of indexing past the table.
    return styles[index >= 0 && index < numTextStyles ? index : static_cast<int> (defaultStyle)];
}

bool isLoadableTypefaceData (const void* data, size_t size) noexcept
{
    // The header is 12 bytes, with the table count at offset 4. Each directory record is 16 bytes:
    // tag, checksum, offset, length.
    constexpr size_t headerSize = 12, recordSize = 16;
    constexpr unsigned maxTables = 256;

    if (data == nullptr || size < headerSize)
        return false;

    const auto* bytes = static_cast<const unsigned char*> (data);
    const auto version = readBigEndian32 (bytes);
    const bool isCff = version == tag ("OTTO");
    if (! (isCff || version == 0x00010000u || version == tag ("true")))
        return false;

    const auto numTables = readBigEndian16 (bytes + 4);
    // The whole directory must fit: 10 tables need at least 12 + 16 × 10 = 172 bytes. Zero tables,
    // or more than 256, are refused.
    if (numTables == 0 || numTables > maxTables || size < headerSize + recordSize * numTables)
        return false;

    const std::uint32_t required[] = { tag ("cmap"), tag ("head"), tag ("hhea"), tag ("hmtx"), tag ("maxp"), tag ("name") };
    unsigned found = 0;
    bool hasOutlines = false, hasGlyf = false, hasLoca = false;

    for (unsigned i = 0; i < numTables; ++i)
    {
        const auto* record = bytes + headerSize + recordSize * i;
        const auto tableTag = readBigEndian32 (record);
        // Widened to 64 bits so offset + length cannot wrap past the size check.
        const auto offset = (std::uint64_t) readBigEndian32 (record + 8);
        const auto length = (std::uint64_t) readBigEndian32 (record + 12);

        for (int c = 0; c < 4; ++c)
            if (record[c] < 0x20 || record[c] > 0x7e)
                return false;

        // Each table must start after the directory and end within the data.
        if (offset < headerSize + recordSize * numTables || offset + length > size)
            return false;

        // One bit per required table, so a duplicate table sets the same bit again and counts
        // once.
        for (size_t r = 0; r < std::size (required); ++r)
            if (tableTag == required[r])
                found |= 1u << r;

        hasOutlines = hasOutlines || tableTag == tag ("CFF ") || tableTag == tag ("CFF2");
        hasGlyf = hasGlyf || tableTag == tag ("glyf");
        hasLoca = hasLoca || tableTag == tag ("loca");
    }

    const bool outlinesPresent = isCff ? hasOutlines : (hasGlyf && hasLoca);
    // All six bits must be set (mask 63). The outlines must match the file's flavour: CFF or CFF2
    // for "OTTO", glyf and loca otherwise.
    return found == (1u << std::size (required)) - 1 && outlinesPresent;
}

juce::Typeface::Ptr createCheckedTypeface (const void* data, size_t size)
{
    // The cheap structural check runs first; the trial open then catches faces the engine itself
    // refuses.
    if (! isLoadableTypefaceData (data, size) || ! fontEngineOpens (data, size))
        return nullptr;

    auto typeface = juce::Typeface::createSystemTypefaceFor (data, size);
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;

    return typeface;
}

juce::Typeface::Ptr typefaceForWeight (int slot)
{
    switch (slot)
    {
        case 0: return cachedTypeface<0>();
        case 1: return cachedTypeface<1>();
        case 2: return cachedTypeface<2>();
        case 3: return cachedTypeface<3>();
        case 4: return cachedTypeface<4>();
        case 5: return cachedTypeface<5>();
        default: return nullptr;
    }
}

juce::Font fontForStyleRecord (const TextStyle& style, juce::Typeface::Ptr typeface)
{
    // Tracking is left at 0 here; makeStyledFont adds it.
    if (typeface != nullptr)
        return makeEmbeddedFont (typeface, style.height, 0.0f);

    const auto fallbackStyle = juce::String (style.fallbackStyle);
    // "Regular" is asked for as the plain style rather than by style name.
    if (fallbackStyle == "Regular")
        return juce::Font (juce::String (style.fallbackFamily), style.height, juce::Font::plain);

    return juce::Font (juce::String (style.fallbackFamily), fallbackStyle, style.height);
}

juce::Font makeEmbeddedFont (juce::Typeface::Ptr typeface, float height, float tracking)
{
    juce::Font font (typeface);
    font.setHeight (height);
    // Tracking is stored as a fraction of the height: 1.1 px at height 11 gives a factor of 0.1. A
    // zero height skips it, avoiding a division by zero.
    if (tracking != 0.0f && height > 0.0f)
        font.setExtraKerningFactor (tracking / height);
    return font;
}

juce::Font makeStyledFont (TextStyleId id)
{
    const auto& style = textStyleRecord (id);
    auto font = fontForStyleRecord (style, typefaceForWeight (style.typefaceSlot));
    // Applied to the fallback font too, so spacing holds whichever font is used: sourceChipLabel
    // gets 1.2 / 10 = 0.12.
    if (style.tracking != 0.0f && style.height > 0.0f)
        font.setExtraKerningFactor (style.tracking / style.height);
    return font;
}

juce::String styledText (TextStyleId id, const juce::String& text)
{
    return textStyleRecord (id).upperCase ? text.toUpperCase() : text;
}

int styledTextWidth (TextStyleId id, const juce::String& text)
{
    // Uses the same font and casing as drawStyledText, so the width matches what is drawn.
    return lustav::widgets::getStringWidthInt (makeStyledFont (id), styledText (id, text));
}

void drawStyledText (juce::Graphics& g, TextStyleId id, const juce::String& text, juce::Rectangle<int> area,
                     juce::Colour colour, juce::Justification justification)
{
    g.setFont (makeStyledFont (id));
    g.setColour (colour);
    // The final argument asks the framework for an ellipsis when the text is too wide.
    g.drawText (styledText (id, text), area, justification, true);
}

void drawStyledText (juce::Graphics& g, TextStyleId id, const char* utf8Text, juce::Rectangle<int> area,
                     juce::Colour colour, juce::Justification justification)
{
    // A null pointer draws as empty text.
    drawStyledText (g, id, juce::String::fromUTF8 (utf8Text != nullptr ? utf8Text : ""), area, colour, justification);
}
} // namespace brennix::ui
