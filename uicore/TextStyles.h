#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>

namespace brennix::ui
{
// One of the editor's ten text styles. Editor components get fonts only through
// makeStyledFont and draw text only through drawStyledText (or measure it with
// styledTextWidth), so the upper-case rule and the letter spacing hold everywhere.
struct TextStyle
{
    int typefaceSlot;            // 0..5, see typefaceForWeight
    const char* fallbackFamily;  // asked of the system when the embedded typeface is missing
    const char* fallbackStyle;   // "Regular" means no explicit style
    float height;                // font height in the framework's units
    float tracking;              // letter spacing in px
    bool upperCase;
};

// The ten styles, named for what each draws. The values index the style table; any value
// outside it draws as body.
enum class TextStyleId : int
{
    productWord = 0,  // the product word in the header
    dialogTitle,      // alert-window titles
    emphasis,         // the preset name, page titles, footer status values (caps)
    body,             // body text, menus, text-editor text
    bodySmall,        // small body text, settings labels
    numeric,          // numeric values in chips, combo boxes, the tempo
    chipCaption,      // chip-button captions (caps)
    smallCaption,     // small captions of the header, the footer and the position counter (caps)
    sourceChipLabel,  // the source chip's label: the chip-caption values, kerned by the chip
    display,          // large display text of the preset browser
};

constexpr int numTextStyles = static_cast<int> (TextStyleId::display) + 1;

// Typeface slots: 0 sans book, 1 sans italic, 2 sans semibold, 3 sans bold (the sans cuts
// hold no "✕"), 4 wide book, 5 wide bold.
constexpr int numTypefaceSlots = 6;

// The record of a style; a value outside the ten gives the body record.
const TextStyle& textStyleRecord (TextStyleId id);

// The cached embedded typeface of a slot; nullptr for a slot outside 0..5 or a typeface
// that could not be created. Creation is tried once per slot and process.
juce::Typeface::Ptr typefaceForWeight (int slot);

// A font on the typeface at the record's height, or the record's fallback family and
// style when the typeface is null. No tracking, no upper case.
juce::Font fontForStyleRecord (const TextStyle& style, juce::Typeface::Ptr typeface);

// The framework version here has no font options: an embedded typeface at a height with
// letter spacing as an extra kerning factor (tracking / height), which the framework adds
// after every character, the last one included. Never call setTypefaceName,
// setTypefaceStyle, setBold or setItalic on the result: each drops the typeface.
juce::Font makeEmbeddedFont (juce::Typeface::Ptr typeface, float height, float tracking);

// The font of a style: fontForStyleRecord with the slot's typeface, plus its tracking.
juce::Font makeStyledFont (TextStyleId id);

// The text as the style shows it (upper-cased when the style says so).
juce::String styledText (TextStyleId id, const juce::String& text);

// The width in whole pixels that drawStyledText gives the text in the style, upper case
// and tracking included.
int styledTextWidth (TextStyleId id, const juce::String& text);

// One line of text in the style, with an ellipsis when it does not fit.
void drawStyledText (juce::Graphics& g, TextStyleId id, const char* utf8Text, juce::Rectangle<int> area,
                     juce::Colour colour, juce::Justification justification);
void drawStyledText (juce::Graphics& g, TextStyleId id, const juce::String& text, juce::Rectangle<int> area,
                     juce::Colour colour, juce::Justification justification);

// Whether bytes look like an OpenType or TrueType file the font engine can open: a
// header tag of "OTTO", 0x00010000 or "true" and a table directory that lies within the
// data and names the tables every face needs. The framework's loader crashes on bytes
// its font engine refuses, so nothing reaches it unchecked.
bool isLoadableTypefaceData (const void* data, size_t size) noexcept;

// A typeface from font file bytes, or nullptr when the bytes fail the check above, the
// font engine cannot open them or finds no character map, or the typeface comes out
// without a name.
juce::Typeface::Ptr createCheckedTypeface (const void* data, size_t size);
} // namespace brennix::ui
