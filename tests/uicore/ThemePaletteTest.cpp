/*
 * Checks the built-in themes against a transcribed design table and against the palette's fixed
 * entries, token names and widget-kit roles. Each test works on the process-wide ThemePalette
 * entries, so the Palette fixture's TearDown puts the default theme back and re-syncs the kit
 * after every test. Entries are reached three ways: by index through entry(), by dotted name
 * through entryNamed(), and by token through paletteColourForToken(). The helper snapshotPalette
 * compares the whole palette before and after a call. syncKitPalette must run after a theme is
 * applied before the kit's roles reflect it.
 */
#include <gtest/gtest.h>

#include "uicore/ThemePalette.h"
#include "widgetkit/Theme.h"

namespace
{
using namespace brennix::ui;
using lustav::widgets::ColourRole;

// The built-in themes as the design tables give them, one row per palette entry with the
// value of each of the 18 themes in list order.
struct EntryRow
{
    // Dotted palette name, looked up with ThemePalette::entryNamed and also used as the failure
    // label.
    const char* name;
    // Eighteen space-separated six-digit RGB hex values; column t belongs to themeIds[t], and
    // opaque() adds the alpha.
    const char* perTheme;
};

// Thirty-two rows, one per theme-written entry; any entry without a row here is not checked for
// per-theme values.
const EntryRow transcription[] = {
        { "bg.ground", "0B0B0A 130018 101800 0E0030 161616 1A0807 001619 1A1100 070C1F 180408 081A08 0A1428 1A1815 12082A 10161A E5DAC0 ECEEF2 FCE9E0" },
        { "bg.surface", "131617 1F0028 1A2700 18004A 202020 2A1110 002429 261900 101933 26060C 122A12 132238 252320 1E1042 192026 EFE5C9 F5F6F9 FEF1ED" },
        { "bg.surface2", "1C2122 2A0035 253600 250070 2D2D2D 3D1B19 00343C 382500 1A2A52 380A12 1F3D1B 1F3354 3D3A30 2D1B5C 252D34 DDD2B5 DDE2EA F5D6CC" },
        { "bg.panel", "070808 0A0010 080C00 070018 0D0D0D 0F0504 000E10 0D0800 03060F 0D0205 040D04 05091A 100E0B 080018 070A0D FAF6EA FCFDFF FFFCFB" },
        { "border.hair", "556266 7E5E88 6E7C2E 6E5AB0 6E6E6E 8A4A40 3F8895 7A551E 4A6395 9B3D4D 4D7E45 6E89B0 9C9072 7C68C8 6F8088 8A7A55 8898B0 B07898" },
        { "border.focus", "D7FF37 D7FF37 D7FF37 D7FF37 D7FF37 D7FF37 D7FF37 D7FF37 D7FF37 D7FF37 D7FF37 D7FF37 D7FF37 D7FF37 D7FF37 5F8000 0058C9 C8156F" },
        { "text.primary", "F2F4E8 EEE4F2 EEF2E2 E8E4F2 EEEEEE F2E8E6 E6F2F0 F2EDE0 E6EDF4 F2E8E8 E8F2E6 E8F1FB F5EFDD F6E8FF E8F0F2 1F1B14 0E1828 2B1340" },
        { "text.secondary", "C5CDD3 C8B8D0 C8D0AE BDB5D8 C5C5C5 D3BBB6 B0CECC D3C7A5 B5C0D8 D8B5B5 BED5B5 B8C7DE D2C8AE C8B5E2 B5C2C8 4D442A 2D405A 5A2D7F" },
        { "text.tertiary", "97A4AD 988CA5 98A57E 8C85AB 979797 A28B83 7E9F9D A59070 8294B0 A88282 88A582 8497B5 9F947A 9685B5 8898A0 7D6F4F 5C6E88 8055A8" },
        { "text.disabled", "586264 605068 5E6840 554F70 5E5E5E 685550 4F6E6C 6B5840 505C70 6B5050 506850 4F5C76 645A48 60547A 556068 B5A789 95A2B5 B89DCC" },
        { "accent.primary", "C8F500 BF6BFF C8F500 9B6FFF FF6AC1 FF8A5C 5EE7C2 FFC857 4F8FFF E54A5C A8FF60 4FB5FF FFAA3A FF7BAA 4DE57A A65A00 0073B5 D62A8A" },
        { "accent.primaryText", "EDFF77 E3C5FF EDFF77 CFB5FF FFB5DE FFC5A8 B0FFEB FFE19E B5D0FF FFA8B0 D5FFA0 A7D8FF FFD58A FFB8D4 A0F4B8 4D2200 003D6E 5C0F3A" },
        { "accent.hero", "D7FF37 D89AFF D7FF37 B98CFF FF8FCD FFA77A 92F4D2 FFD685 97BBFF FF7A8A C0FF80 FFD24A FF6534 7DE3FF E63125 C42E1F E6A500 1FA0CC" },
        { "accent.selection", "1A2700 281245 2A3D00 1E0F4A 401029 44170D 082E26 3A2700 0A1F44 2D050A 1A3505 062046 3D2A0A 3D0828 0A2D1A FFE9B5 B8DCF5 FFD8E8" },
        { "accent.modRing", "55B9FF 55B9FF 55B9FF 55B9FF 55B9FF 55B9FF 55B9FF 55B9FF 55B9FF 55B9FF 55B9FF 55B9FF 55B9FF 55B9FF 55B9FF 1E5C99 1B5C9A 1A85B0" },
        { "accent.ember", "FF7A1A FF7A1A FF7A1A FF7A1A FF7A1A FF7A1A FF7A1A FF7A1A FF7A1A FF7A1A FF7A1A FF7A1A FF7A1A FF7A1A FF7A1A C24A00 B85100 C24A1A" },
        { "accent.live", "FF3C77 FF3C77 FF3C77 FF3C77 FF3C77 FF3C77 FF3C77 FF3C77 FF3C77 FF3C77 FF3C77 FF3C77 FF3C77 FF3C77 FF3C77 B0156D A4156D B0156D" },
        { "semantic.warn", "FFB23E FFB23E FFB23E FFB23E FFB23E FFB23E FFB23E FFB23E FFB23E FFB23E FFB23E FFB23E FFB23E FFB23E FFB23E 8C6A00 B07000 B57000" },
        { "semantic.error", "FF5E6C FF5E6C FF5E6C FF5E6C FF5E6C FF5E6C FF5E6C FF5E6C FF5E6C FF5E6C FF5E6C FF5E6C FF5E6C FF5E6C FF5E6C B5151E C71B25 B81525" },
        { "source.velocity", "F2F4E8 F2F4E8 F2F4E8 F2F4E8 F2F4E8 F2F4E8 F2F4E8 F2F4E8 F2F4E8 F2F4E8 F2F4E8 F2F4E8 F2F4E8 F2F4E8 F2F4E8 2A1F0E 1A2438 1F1338" },
        { "source.key", "A8B2BE A8B2BE A8B2BE A8B2BE A8B2BE A8B2BE A8B2BE A8B2BE A8B2BE A8B2BE A8B2BE A8B2BE A8B2BE A8B2BE A8B2BE 6B5F47 5C6B85 6F5588" },
        { "source.modwheel", "39D4FF 39D4FF 39D4FF 39D4FF 39D4FF 39D4FF 39D4FF 39D4FF 39D4FF 39D4FF 39D4FF 39D4FF 39D4FF 39D4FF 39D4FF 006B8C 006A92 006D8E" },
        { "source.aftertouch", "FF6AC1 FF6AC1 FF6AC1 FF6AC1 FF6AC1 FF6AC1 FF6AC1 FF6AC1 FF6AC1 FF6AC1 FF6AC1 FF6AC1 FF6AC1 FF6AC1 FF6AC1 9B1A6B B12873 B0156D" },
        { "source.lfo1", "C8F500 C8F500 C8F500 C8F500 C8F500 C8F500 C8F500 C8F500 C8F500 C8F500 C8F500 C8F500 C8F500 C8F500 C8F500 6B7300 4F7000 6E7800" },
        { "source.dcw1", "7AB8FF 7AB8FF 7AB8FF 7AB8FF 7AB8FF 7AB8FF 7AB8FF 7AB8FF 7AB8FF 7AB8FF 7AB8FF 7AB8FF 7AB8FF 7AB8FF 7AB8FF 1B4F8A 143F7A 1B4FA0" },
        { "source.dcw2", "B98CFF B98CFF B98CFF B98CFF B98CFF B98CFF B98CFF B98CFF B98CFF B98CFF B98CFF B98CFF B98CFF B98CFF B98CFF 5F2B9C 4C1F92 5A1B9F" },
        { "control.fill", "1C2122 2A0035 253600 250070 2D2D2D 3D1B19 00343C 382500 1A2A52 380A12 1F3D1B 1F3354 3D3A30 2D1B5C 252D34 DDD2B5 DDE2EA F5D6CC" },
        { "control.fillActive", "263032 3D004D 344800 320099 3D3D3D 4F2520 00444E 4A3300 243669 4F0E18 2A4F22 2A446E 4F4B3F 3F2980 303A43 ECDDB0 EAEFF5 FFE5DC" },
        { "control.border", "7A898E 988CA5 98A57E 8C85AB 979797 A28B83 7E9F9D A59070 8294B0 A88282 88A582 8FA3C0 B0A485 9E85D6 8898A0 8A7A55 8898B0 B07898" },
        { "control.borderHover", "C8F500 BF6BFF C8F500 9B6FFF FF6AC1 FF8A5C 5EE7C2 FFC857 4F8FFF E54A5C A8FF60 4FB5FF FFAA3A FF7BAA 4DE57A A65A00 0073B5 D62A8A" },
        { "control.text", "F2F4E8 EEE4F2 EEF2E2 E8E4F2 EEEEEE F2E8E6 E6F2F0 F2EDE0 E6EDF4 F2E8E8 E8F2E6 E8F1FB F5EFDD F6E8FF E8F0F2 1F1B14 0E1828 2B1340" },
        { "control.value", "C8F500 BF6BFF C8F500 9B6FFF FF6AC1 FF8A5C 5EE7C2 FFC857 4F8FFF E54A5C A8FF60 FF7A1A FFAA3A FF7BAA 4DE57A A65A00 0073B5 D62A8A" },
};

// Order matters: it must match both the table's columns and builtinThemes(), which the first test
// checks index by index.
const char* const themeIds[] = { "dark", "velvetReactor", "limeAfterimage", "dataOrchid", "bunkerBloom",
                                 "terracottaPulse", "halogenMint", "saffronStatic", "cobaltCathedral",
                                 "oxbloodTape", "forestCassette", "saveIcon", "ferrowEra", "vaporPlinth",
                                 "dcwWindow", "ferrowEraDay", "saveIconSticker", "vaporDaydream" };

// Parallel to themeIds; each name is compared with the displayName of the built-in theme at the
// same index.
const char* const displayNames[] = { "Dark", "Velvet Reactor", "Lime Afterimage", "Data Orchid", "Bunker Bloom",
                                     "Terracotta Pulse", "Halogen Mint", "Saffron Static", "Cobalt Cathedral",
                                     "Oxblood Tape", "Forest Cassette", "Save Icon", "Ferrow Era", "Vapor Plinth",
                                     "DCW Window", "Ferrow Era Day", "Save Icon Sticker", "Vapor Daydream" };

// Points at one static palette colour that no theme may write, together with the ARGB value it
// must keep and a name for failure messages.
struct FixedEntry
{
    juce::Colour* entry;
    juce::uint32 argb;
    const char* name;
};

// These are checked after every theme is applied and looked up by pointer in the load-value test,
// so a wrong pointer here fails both tests.
const FixedEntry fixedEntries[] = {
    { &ThemePalette::overlayWhite, 0x12FFFFFF, "overlayWhite" },
    { &ThemePalette::overlayLime, 0x1FC7F500, "overlayLime" },
    { &ThemePalette::overlayBlack, 0x3D000000, "overlayBlack" },
    { &ThemePalette::overlayBlackStrong, 0x66000000, "overlayBlackStrong" },
    { &ThemePalette::gridCyan, 0xFF32E6FF, "gridCyan" },
    { &ThemePalette::gridMagenta, 0xFFFF499A, "gridMagenta" },
    { &ThemePalette::gridAmber, 0xFFFFD24A, "gridAmber" },
    { &ThemePalette::gridLabel, 0xFFF2F4E8, "gridLabel" },
};

// Parses the six hex digits and forces full alpha, e.g. "130018" gives 0xFF130018, the value the
// id test expects for velvetReactor's bg.ground.
juce::Colour opaque (const juce::String& hex) { return juce::Colour (0xff000000u | (juce::uint32) hex.getHexValue32()); }

// Every test leaves the palette and the kit in the default theme.
struct Palette : ::testing::Test
{
    // Tests change global palette state, so restoring the default theme and re-syncing the kit
    // keeps later tests independent of run order.
    void TearDown() override
    {
        applyBuiltinTheme (defaultBuiltinTheme());
        syncKitPalette();
    }
};

// Captures every entry in index order, so two snapshots compare equal only if no entry changed.
std::vector<juce::uint32> snapshotPalette()
{
    std::vector<juce::uint32> argb;
    for (int i = 0; i < ThemePalette::numEntries; ++i)
        argb.push_back (ThemePalette::entry (i)->getARGB());
    return argb;
}

TEST_F (Palette, EveryBuiltinThemeWritesItsThirtyTwoEntriesAndNoFixedOne)
{
    // Stops the test early if the theme count differs, before the loop indexes themeIds past its
    // end.
    ASSERT_EQ (builtinThemes().size(), std::size (themeIds));
    for (int t = 0; t < numBuiltinThemes; ++t)
    {
        EXPECT_STREQ (builtinThemes()[(size_t) t].id, themeIds[t]);
        EXPECT_STREQ (builtinThemes()[(size_t) t].displayName, displayNames[t]);

        // Start from colours no theme has, so an entry a theme forgets shows.
        for (int i = 0; i < ThemePalette::numEntries; ++i)
            *ThemePalette::entry (i) = juce::Colour (0x01020304);
        // The sentinel loop also overwrote the fixed entries, which are part of the indexed range.
        // Restoring them here lets the check after the theme is applied show that the theme left
        // them alone.
        for (const auto& f : fixedEntries)
            *f.entry = juce::Colour (f.argb);

        // ASSERT, because checking entries after a failed apply would only repeat the same failure
        // 32 times.
        ASSERT_TRUE (applyBuiltinThemeById (themeIds[t])) << themeIds[t];

        for (const auto& row : transcription)
        {
            // An empty quote-character argument means the split is on spaces alone.
            const auto expected = juce::StringArray::fromTokens (row.perTheme, " ", "");
            // A row with a missing or extra column fails here rather than reading expected[t] out
            // of step.
            ASSERT_EQ (expected.size(), numBuiltinThemes) << row.name;
            const auto* entry = ThemePalette::entryNamed (row.name);
            // A null entry means the palette has no entry with that name, so the comparison below
            // would dereference nothing.
            ASSERT_NE (entry, nullptr) << row.name;
            EXPECT_EQ (entry->getARGB(), opaque (expected[t]).getARGB()) << themeIds[t] << " " << row.name;
        }
        for (const auto& f : fixedEntries)
            EXPECT_EQ (f.entry->getARGB(), f.argb) << themeIds[t] << " " << f.name;
    }
}

TEST_F (Palette, LoadValuesAreDarkExceptTwoControlColours)
{
    // Index 35 is control.fillActive and 36 is control.border in the token map below. Their load
    // values, 0xFF2C3132 and 0xFF556266, differ from dark's 263032 and 7A898E.
    EXPECT_EQ (ThemePalette::loadValue (35).getARGB(), 0xFF2C3132u);
    EXPECT_EQ (ThemePalette::loadValue (36).getARGB(), 0xFF556266u);
    for (const auto& f : fixedEntries)
    {
        int index = 0;
        // Finds each fixed entry's index by pointer identity, so its load value can be read by
        // index.
        while (ThemePalette::entry (index) != f.entry)
            ++index;
        EXPECT_EQ (ThemePalette::loadValue (index).getARGB(), f.argb) << f.name;
    }

    // After dark is applied, every other entry equals its load value, so exactly two entries
    // differ.
    applyBuiltinThemeById ("dark");
    int differing = 0;
    for (int i = 0; i < ThemePalette::numEntries; ++i)
        if (ThemePalette::entry (i)->getARGB() != ThemePalette::loadValue (i).getARGB())
        {
            ++differing;
            EXPECT_TRUE (i == 35 || i == 36) << ThemePalette::entryName (i);
        }
    EXPECT_EQ (differing, 2);
}

TEST_F (Palette, IdsCompareExactlyAndUntitledMeansVelvetReactor)
{
    ASSERT_TRUE (applyBuiltinThemeById ("ferrowEra"));
    const auto before = snapshotPalette();
    // Ids match only exactly: a different case, trailing space, empty id or display name is
    // refused, and a refused id leaves the palette unchanged.
    for (const auto* refused : { "Dark", "", "dark ", "custom", "VelvetReactor", "Untitled" })
    {
        EXPECT_FALSE (applyBuiltinThemeById (refused)) << refused;
        EXPECT_EQ (snapshotPalette(), before) << refused;
    }

    ASSERT_TRUE (applyBuiltinThemeById ("velvetReactor"));
    const auto velvet = snapshotPalette();
    // Applying dark first makes the comparison show that "untitled" actually rewrote the palette
    // rather than leaving it as it was.
    ASSERT_TRUE (applyBuiltinThemeById ("dark"));
    EXPECT_TRUE (applyBuiltinThemeById ("untitled"));
    EXPECT_EQ (snapshotPalette(), velvet);
    // 0xFF130018 is the velvetReactor column of bg.ground.
    EXPECT_EQ (ThemePalette::bgGround.getARGB(), 0xFF130018u);
}

TEST_F (Palette, TokenLookup)
{
    applyBuiltinThemeById ("dcwWindow");
    const auto red = juce::Colours::red;

    EXPECT_EQ (paletteColourForToken ("accent.modRing", red), ThemePalette::accentModRing);
    // "transparent" is handled specially and gives ARGB 0, not the fallback.
    EXPECT_EQ (paletteColourForToken ("transparent", red).getARGB(), 0u);
    // Source and fixed entries have palette names, but they are not tokens, so the fallback comes
    // back. Case and whitespace also have to match exactly.
    for (const auto* notToken : { "source.lfo1", "source.velocity", "overlayWhite", "gridCyan", "gridLabel",
                                  "Text.primary", "", "text.primary ", "accent" })
        EXPECT_EQ (paletteColourForToken (notToken, red), red) << notToken;

    // Each of the 25 tokens finds its own entry: give every entry a distinct colour.
    for (int i = 0; i < ThemePalette::numEntries; ++i)
        *ThemePalette::entry (i) = juce::Colour ((juce::uint32) (0xFF000000u + (juce::uint32) i));
    const char* const tokens[] = { "bg.ground", "bg.surface", "bg.surface2", "bg.panel", "border.hair",
                                   "border.focus", "text.primary", "text.secondary", "text.tertiary",
                                   "text.disabled", "accent.primary", "accent.primaryText", "accent.hero",
                                   "accent.selection", "accent.modRing", "accent.ember", "accent.live",
                                   "semantic.warn", "semantic.error", "control.fill", "control.fillActive",
                                   "control.border", "control.borderHover", "control.text", "control.value" };
    // Palette indices of the tokens in the same order. Indices 17 to 20 and 23 to 33 are not
    // reachable by any token.
    const int entries[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 21, 22, 34, 35, 36, 37, 38, 39 };
    EXPECT_EQ (paletteTokens().size(), 25);
    for (size_t k = 0; k < std::size (tokens); ++k)
    {
        // With entry i set to 0xFF000000 + i, a token that hits the wrong entry shows the wrong
        // low byte, e.g. semantic.warn must give 0xFF000015 (index 21).
        EXPECT_EQ (paletteColourForToken (tokens[k], red).getARGB(), 0xFF000000u + (juce::uint32) entries[k]) << tokens[k];
        EXPECT_TRUE (paletteTokens().contains (tokens[k])) << tokens[k];
    }
    // The loop above overwrote the fixed entries and no theme writes them, so they have to be
    // reset by hand. TearDown alone would leave them wrong for later tests.
    applyBuiltinTheme (defaultBuiltinTheme());
    for (const auto& f : fixedEntries)
        *f.entry = juce::Colour (f.argb);
}

TEST_F (Palette, KitRolesFollowThePalette)
{
    ASSERT_TRUE (applyBuiltinThemeById ("ferrowEraDay"));
    syncKitPalette();

    const auto& kit = lustav::widgets::getDefaultTheme();
    EXPECT_EQ (ThemePalette::bgGround.getARGB(), 0xFFE5DAC0u);
    EXPECT_EQ (kit.getColour (ColourRole::bgGround).getARGB(), 0xFFE5DAC0u);
    // accentSecondary and accentModRing both take accent.modRing's ferrowEraDay value 1E5C99.
    EXPECT_EQ (kit.getColour (ColourRole::accentSecondary).getARGB(), 0xFF1E5C99u);
    EXPECT_EQ (kit.getColour (ColourRole::accentModRing).getARGB(), 0xFF1E5C99u);
    for (const auto& f : fixedEntries)
        EXPECT_EQ (f.entry->getARGB(), f.argb) << f.name;

    // All 18 roles, in role order, from the Ferrow Era Day columns.
    const juce::uint32 roles[] = { 0xE5DAC0, 0xEFE5C9, 0xFAF6EA, 0xDDD2B5, 0x8A7A55, 0x5F8000, 0x1F1B14, 0x7D6F4F, 0xB5A789,
                                   0xA65A00, 0x4D2200, 0x1E5C99, 0xFFE9B5, 0x1E5C99, 0xC24A00, 0xB0156D, 0x8C6A00, 0xB5151E };
    for (int r = 0; r < lustav::widgets::numColourRoles; ++r)
        EXPECT_EQ (kit.getColour (static_cast<ColourRole> (r)).getARGB(), 0xFF000000u | roles[r]) << "role " << r;
}
} // namespace
