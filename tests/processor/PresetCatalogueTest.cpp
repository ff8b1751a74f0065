/*
 * Tests the preset catalogue, which reads a manifest of categories and preset entries and checks
 * each entry against the embedded files; it also tests the embedded preset loader and the embedded
 * resources themselves. LogCapture installs itself as JUCE's current logger for its lifetime, so a
 * test creates it before the Catalogue to collect every message the catalogue logs. The default
 * Catalogue reads the shipped manifest. The two-argument form takes manifest text and a
 * ResourceLookup, which filesNamed builds from a map of resource names, so the fault cases decide
 * exactly which files exist. The last two tests check the generated resource lookup, the typefaces
 * and the icon directly.
 */
#include <gtest/gtest.h>

#include "processor/PresetCatalogue.h"

#include <BinaryData.h>
#include <juce_graphics/juce_graphics.h>

#include <map>

using brennix::presets::Catalogue;

namespace
{
// Collects what the catalogue logs while it is alive.
class LogCapture : public juce::Logger
{
public:
    // Becomes the current logger on construction and leaves no logger installed on destruction, so
    // each capture covers exactly the scope it lives in.
    LogCapture() { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }

    // Keeps each message as one element, so tests can compare the whole array line by line against
    // the expected messages.
    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::StringArray lines;
};

// A stand-in for the embedded files: only the names given exist.
brennix::presets::ResourceLookup filesNamed (std::map<std::string, std::string> files)
{
    // The map sits behind a shared pointer captured by value, so every copy of the returned lookup
    // sees the same map, and the data pointers it hands out stay valid while any copy exists.
    auto shared = std::make_shared<std::map<std::string, std::string>> (std::move (files));
    return [shared] (const char* name, int& size) -> const char*
    {
        // Cleared first, so any miss reports size 0 along with the null pointer, as the embedded
        // lookup is required to do in the test further down.
        size = 0;
        // Checked before the find, because building the std::string key from a null pointer is
        // undefined.
        if (name == nullptr)
            return nullptr;
        auto it = shared->find (name);
        if (it == shared->end())
            return nullptr;
        // The pointer refers into the stored string itself; an entry of '<PARAMS/>' yields size 9.
        size = (int) it->second.size();
        return it->second.data();
    };
}

// The separator used in the catalogue's 'marked unavailable' messages, built from its UTF-8 bytes.
juce::String dash() { return juce::String::fromUTF8 ("\xe2\x80\x94"); }
} // namespace

// The shipped manifest must load without a single log line. The per-category sizes checked in the
// next test, 4 + 3 + 4 + 4 + 4 + 2 + 12 + 10 + 13 + 4 + 8, add up to the 68 entries expected here,
// listed in category order from 'init clean' to 'whoosh transition'.
TEST (PresetCatalogue, EmbeddedManifestListsEveryPresetWithoutComplaint)
{
    LogCapture log;
    const Catalogue catalogue;

    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");
    ASSERT_EQ (catalogue.getCategories().size(), 11u);
    EXPECT_EQ (catalogue.totalPresetCount(), 68);

    const auto all = catalogue.allEntries();
    ASSERT_EQ (all.size(), 68u);
    EXPECT_EQ (all.front()->displayName, "init clean");
    EXPECT_EQ (all.back()->displayName, "whoosh transition");

    int flagships = 0;
    // Every shipped entry points at an embedded file, and none carries a signature or a preview
    // image.
    for (const auto* entry : all)
    {
        EXPECT_TRUE (entry->available) << entry->xml;
        EXPECT_TRUE (entry->signature.empty()) << entry->xml;
        EXPECT_TRUE (entry->previewSrc.isEmpty()) << entry->xml;
        // Descriptions read "character · details" on one line.
        EXPECT_TRUE (entry->description.contains (juce::String::fromUTF8 (" \xc2\xb7 "))) << entry->xml;
        EXPECT_FALSE (entry->description.containsAnyOf ("\r\n")) << entry->xml;
        flagships += entry->flagship ? 1 : 0;
    }
    EXPECT_EQ (flagships, 13);

    // For the shipped data, each category's displayCount equals its real entry count; the
    // faulty-entries test shows that a manifest can set it to something else.
    for (const auto& category : catalogue.getCategories())
        EXPECT_EQ (category.displayCount, (int) category.entries.size()) << category.id;
}

// Category IDs, display names and entry counts are compared pairwise in shipped order.
TEST (PresetCatalogue, CategoriesAndFileNamesAsShipped)
{
    const Catalogue catalogue;
    const auto& categories = catalogue.getCategories();
    ASSERT_EQ (categories.size(), 11u);

    struct Expected { const char* id; const char* name; size_t count; };
    const Expected expected[] = {
        { "init", "INIT", 4 },
        { "bass-reese", "BASS \xc2\xb7 REESE", 3 },
        { "bass-sub", "BASS \xc2\xb7 SUB", 4 },
        { "bass-mid", "BASS \xc2\xb7 MID", 4 },
        { "bass-motion", "BASS \xc2\xb7 MOTION", 4 },
        { "bass-resonant", "BASS \xc2\xb7 RESONANT", 2 },
        { "leads", "LEADS", 12 },
        { "plucks", "PLUCKS", 10 },
        { "textures", "TEXTURES \xc2\xb7 PADS", 13 },
        { "percussion", "PERCUSSION", 4 },
        { "fx", "FX", 8 },
    };

    for (size_t i = 0; i < categories.size(); ++i)
    {
        EXPECT_EQ (categories[i].id, expected[i].id);
        EXPECT_EQ (categories[i].name, juce::String::fromUTF8 (expected[i].name));
        EXPECT_EQ (categories[i].entries.size(), expected[i].count) << expected[i].id;
    }

    // The five names that do not follow the blanks-to-underscores rule.
    const std::pair<const char*, const char*> exceptions[] = {
        { "low mallet", "mallet_low.xml" },
        { "cosmic bell", "bell_cosmic.xml" },
        { "sustained acid pad", "sustain_acid_pad.xml" },
        { "dissonant minor", "dissonant_minor_pad.xml" },
        { "wind atmosphere", "wind_atmos.xml" },
    };
    for (const auto& [name, file] : exceptions)
    {
        const auto* entry = catalogue.findByXml (file);
        ASSERT_NE (entry, nullptr) << file;
        EXPECT_EQ (entry->displayName, name);
    }

    // Every other entry's file name is its display name with blanks turned into underscores plus
    // '.xml', so 'init clean' becomes 'init_clean.xml'.
    for (const auto* entry : catalogue.allEntries())
    {
        bool isException = false;
        for (const auto& e : exceptions)
            isException = isException || entry->displayName == e.first;
        if (! isException)
        {
            EXPECT_EQ (entry->xml, entry->displayName.replaceCharacter (' ', '_') + ".xml");
        }
    }
}

// Lookup needs the exact file name with its extension and matching case, and the empty name finds
// nothing. reese_classic.xml is also checked to be one of the 13 flagships.
TEST (PresetCatalogue, FindByXmlIsExactAndCaseSensitive)
{
    const Catalogue catalogue;

    const auto* init = catalogue.findByXml ("init_clean.xml");
    ASSERT_NE (init, nullptr);
    EXPECT_EQ (init->displayName, "init clean");
    EXPECT_EQ (catalogue.findByXml ("INIT_CLEAN.XML"), nullptr);
    EXPECT_EQ (catalogue.findByXml ("init_clean"), nullptr);
    EXPECT_EQ (catalogue.findByXml (""), nullptr);

    const auto* reese = catalogue.findByXml ("reese_classic.xml");
    ASSERT_NE (reese, nullptr);
    EXPECT_TRUE (reese->flagship);
}

// The loader takes the file name with its '.xml' extension and returns parsed XML rooted at
// PARAMS. A name without the extension, an empty name or an unknown name gives null.
TEST (PresetCatalogue, LoadsEmbeddedPresetsByFileNameOnly)
{
    const auto reese = brennix::presets::loadEmbeddedPresetXml ("reese_classic.xml");
    ASSERT_NE (reese, nullptr);
    EXPECT_TRUE (reese->hasTagName ("PARAMS"));

    EXPECT_EQ (brennix::presets::loadEmbeddedPresetXml ("reese_classic"), nullptr);
    EXPECT_EQ (brennix::presets::loadEmbeddedPresetXml (""), nullptr);
    EXPECT_EQ (brennix::presets::loadEmbeddedPresetXml ("no_such_preset.xml"), nullptr);
}

// Each case builds a catalogue from manifest text over a lookup holding only a_xml and b_xml, then
// compares the exact log lines in order and the surviving category and entry counts. Faults at
// manifest level leave an empty catalogue. A category missing its id or name, or an entry missing
// an attribute or with neither 0 nor 6 signature pairs, is logged and still kept. The manifest's
// 'a.xml' is served by the lookup's 'a_xml', since no case reports it as missing.
TEST (PresetCatalogue, FaultyManifestsAreReportedAndKeptShort)
{
    const auto preset = std::string ("<PARAMS/>");
    const auto files = filesNamed ({ { "a_xml", preset }, { "b_xml", preset } });

    struct Case
    {
        const char* name;
        juce::String manifest;
        juce::StringArray expectedLog;
        size_t categories;
        int entries;
    };

    const juce::String header ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // An entry without xml logs twice: once for the missing attribute, and again when its empty
    // file name is looked up and the entry is marked unavailable. In 'file not embedded', both
    // entries stay listed but only 'c' is marked unavailable.
    const Case cases[] = {
        { "missing manifest", {},
          { "preset manifest: manifest_xml not embedded in BinaryData" }, 0, 0 },
        { "unparsable manifest", header + "<presetManifest><category",
          { "preset manifest: failed to parse embedded manifest_xml" }, 0, 0 },
        { "wrong root", header + "<presets><category id=\"x\" name=\"X\"/></presets>",
          { "preset manifest: root element is 'presets', expected 'presetManifest'" }, 0, 0 },
        { "category without id",
          header + "<presetManifest><category name=\"X\"><preset xml=\"a.xml\" displayName=\"a\"/></category></presetManifest>",
          { "preset manifest: category missing id" }, 1, 1 },
        { "category without name",
          header + "<presetManifest><category id=\"x\"><preset xml=\"a.xml\" displayName=\"a\"/></category></presetManifest>",
          { "preset manifest: category 'x' missing name" }, 1, 1 },
        { "entry without xml",
          header + "<presetManifest><category id=\"x\" name=\"X\"><preset displayName=\"lost\"/></category></presetManifest>",
          { "preset manifest: entry 'lost' missing xml attribute",
            "preset manifest: referenced xml '' not available " + dash() + " entry 'lost' marked unavailable" }, 1, 1 },
        { "entry without display name",
          header + "<presetManifest><category id=\"x\" name=\"X\"><preset xml=\"a.xml\"/></category></presetManifest>",
          { "preset manifest: entry with xml='a.xml' missing displayName attribute" }, 1, 1 },
        { "five signature pairs",
          header + "<presetManifest><category id=\"x\" name=\"X\"><preset xml=\"a.xml\" displayName=\"a\"><signature>"
                   "<pair label=\"1\" value=\"1\"/><pair label=\"2\" value=\"2\"/><pair label=\"3\" value=\"3\"/>"
                   "<pair label=\"4\" value=\"4\"/><pair label=\"5\" value=\"5\"/></signature></preset></category></presetManifest>",
          { "preset manifest: 'a' has 5 signature pairs (expected 0 or 6)" }, 1, 1 },
        { "file not embedded",
          header + "<presetManifest><category id=\"x\" name=\"X\"><preset xml=\"a.xml\" displayName=\"a\"/>"
                   "<preset xml=\"c.xml\" displayName=\"c\"/></category></presetManifest>",
          { "preset manifest: referenced xml 'c.xml' not available " + dash() + " entry 'c' marked unavailable" }, 1, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh capture for each case keeps the logs of different cases apart; it is destroyed
        // at the end of the iteration.
        LogCapture log;
        const Catalogue catalogue (c.manifest, files);
        EXPECT_EQ (log.lines, c.expectedLog) << log.lines.joinIntoString ("\n");
        EXPECT_EQ (catalogue.getCategories().size(), c.categories);
        EXPECT_EQ (catalogue.totalPresetCount(), c.entries);
    }
}

// An entry keeps whatever it parsed even when part of it is faulty. Here the manifest's
// displayCount of 7 stands although only 2 entries exist. The description loses its surrounding
// blanks and newlines, and a five-pair signature is kept whole rather than dropped. Elements other
// than category and preset are skipped, leaving one category with two entries.
TEST (PresetCatalogue, FaultyEntriesKeepWhatTheyHave)
{
    const auto files = filesNamed ({ { "a_xml", "<PARAMS/>" }, { "empty_xml", "" } });
    LogCapture log;
    const Catalogue catalogue (juce::String::fromUTF8 (
        "<presetManifest><category id=\"x\" name=\"X\" displayCount=\"7\">"
        "<preset xml=\"a.xml\" displayName=\"a\" flagship=\"true\"><description>\n  bright \xc2\xb7 test  \n</description>"
        "<signature><pair label=\"1\" value=\"one\"/><pair label=\"2\" value=\"2\"/><pair label=\"3\" value=\"3\"/>"
        "<pair label=\"4\" value=\"4\"/><pair label=\"5\" value=\"5\"/></signature><preview src=\"a.png\"/></preset>"
        "<preset xml=\"empty.xml\" displayName=\"empty\"/>"
        "<other xml=\"b.xml\" displayName=\"ignored\"/>"
        "</category><notACategory/></presetManifest>"),
        files);

    ASSERT_EQ (catalogue.getCategories().size(), 1u);
    const auto& category = catalogue.getCategories()[0];
    EXPECT_EQ (category.displayCount, 7);
    ASSERT_EQ (category.entries.size(), 2u);

    const auto& a = category.entries[0];
    EXPECT_TRUE (a.available);
    EXPECT_TRUE (a.flagship);
    EXPECT_EQ (a.description, juce::String::fromUTF8 ("bright \xc2\xb7 test"));
    ASSERT_EQ (a.signature.size(), 5u) << "a short signature stays whole";
    EXPECT_EQ (a.signature[0].second, "one");
    EXPECT_EQ (a.previewSrc, "a.png");

    const auto& empty = category.entries[1];
    EXPECT_FALSE (empty.available) << "an embedded file of size 0 is not available";
    EXPECT_EQ (catalogue.findByXml ("empty.xml"), &empty) << "unavailable entries are found too";
    EXPECT_EQ (log.lines.size(), 2);
}

TEST (EmbeddedFiles, LookupHashesAndMatchRule)
{
    // The generated lookup hashes names as 31 h + signed byte; check the hashes it must use.
    const auto hash = [] (const char* name)
    {
        // The arithmetic is 32-bit unsigned, so it wraps modulo 2^32, and the signed char cast
        // makes bytes from 0x80 up add a sign-extended negative value. For 'ab' the hash is 31 *
        // 97 + 98 = 3105.
        juce::uint32 h = 0;
        for (auto* p = name; *p != 0; ++p)
            h = 31u * h + (juce::uint32) (juce::int32) (signed char) *p;
        return h;
    };
    EXPECT_EQ (hash ("manifest_xml"), 2252701191u);
    EXPECT_EQ (hash ("init_clean_xml"), 454014130u);

    // Starts at -1 so the size check shows that the lookup wrote it.
    int size = -1;
    const auto* manifest = BinaryData::getNamedResource ("manifest_xml", size);
    ASSERT_NE (manifest, nullptr);
    EXPECT_GT (size, 0);
    EXPECT_TRUE (juce::String::fromUTF8 (manifest, size).startsWith ("<?xml"));

    // Null, empty, dotted and upper-case names must all miss, because names only match exactly as
    // generated. size is set to 123 each time to prove that a miss resets it to 0.
    for (const char* bad : { (const char*) nullptr, "", "manifest.xml", "MANIFEST_XML" })
    {
        size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (bad, size), nullptr) << (bad != nullptr ? bad : "null");
        EXPECT_EQ (size, 0) << (bad != nullptr ? bad : "null");
    }

    size = 0;
    EXPECT_NE (BinaryData::getNamedResource ("init_clean_xml", size), nullptr);
    EXPECT_GT (size, 0);
}

TEST (EmbeddedFiles, TypefacesAndIcon)
{
    // A typeface loaded from memory has no glyph fallback, so each cut must hold the
    // characters the editor draws with it: the sans cuts the dots, dashes, minus, arrow,
    // ellipsis and degree sign; the wide cuts also the cross and infinity.
    const auto sansText = juce::String::fromUTF8 ("A\xc2\xb7\xe2\x80\x94\xe2\x88\x92\xe2\x86\x92\xe2\x80\xa6\xc2\xb0");
    const auto wideText = sansText + juce::String::fromUTF8 ("\xe2\x9c\x95\xe2\x88\x9e");

    struct File { const char* data; int size; bool postScript; };
    const File fonts[] = {
        { BinaryData::InterRegular_otf, BinaryData::InterRegular_otfSize, true },
        { BinaryData::InterItalic_otf, BinaryData::InterItalic_otfSize, true },
        { BinaryData::InterSemiBold_otf, BinaryData::InterSemiBold_otfSize, true },
        { BinaryData::InterExtraBold_otf, BinaryData::InterExtraBold_otfSize, true },
        { BinaryData::JetBrainsMonoRegular_ttf, BinaryData::JetBrainsMonoRegular_ttfSize, false },
        { BinaryData::JetBrainsMonoExtraBold_ttf, BinaryData::JetBrainsMonoExtraBold_ttfSize, false },
    };
    for (const auto& f : fonts)
    {
        // A floor of 100000 bytes catches an empty or cut-short resource before its header is
        // read.
        ASSERT_GT (f.size, 100000);
        // The first four bytes tag the outline format: CFF-based OpenType files start with 'OTTO',
        // and TrueType files start with the big-endian version 0x00010000.
        const auto tag = juce::String (f.data, 4);
        if (f.postScript)
            EXPECT_EQ (tag, "OTTO");
        else
            EXPECT_EQ (juce::ByteOrder::bigEndianInt (f.data), 0x00010000u);

        auto typeface = juce::Typeface::createSystemTypefaceFor (f.data, (size_t) f.size);
        ASSERT_NE (typeface, nullptr);
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        const auto text = f.postScript ? sansText : wideText;
        typeface->getGlyphPositions (text, glyphs, offsets);
        // One glyph per character keeps glyphs[i] aligned with text[i] for the failure messages
        // below.
        ASSERT_EQ (glyphs.size(), text.length());
        // A character the file lacks draws the file's ".notdef" box; find that box through a
        // CJK character, which neither family covers.
        juce::Array<int> missing;
        typeface->getGlyphPositions (juce::String::charToString ((juce::juce_wchar) 0x4e2d), missing, offsets);
        ASSERT_EQ (missing.size(), 1);
        juce::Path box;
        // The outline of this box is what any character the file lacks would reproduce, so it
        // serves as the reference for the comparison below.
        typeface->getOutlineForGlyph (missing[0], box);

        for (int i = 0; i < glyphs.size(); ++i)
        {
            juce::Path outline;
            typeface->getOutlineForGlyph (glyphs[i], outline);
            // A covered character must draw a non-empty outline that differs from the fallback
            // box.
            EXPECT_FALSE (outline.isEmpty()) << "missing U+" << juce::String::toHexString ((int) text[i]);
            EXPECT_NE (outline.toString(), box.toString()) << "missing U+" << juce::String::toHexString ((int) text[i]);
        }
    }

    const auto icon = juce::ImageFileFormat::loadFrom (BinaryData::icon_1024_png, (size_t) BinaryData::icon_1024_pngSize);
    ASSERT_TRUE (icon.isValid());
    EXPECT_EQ (icon.getWidth(), 1024);
    EXPECT_EQ (icon.getHeight(), 1024);
    EXPECT_TRUE (icon.hasAlphaChannel());
    // Sampling both a corner and an inner point shows that the alpha channel actually varies,
    // rather than being present but fully opaque.
    EXPECT_EQ (icon.getPixelAt (0, 0).getAlpha(), 0) << "the corners are transparent";
    EXPECT_EQ (icon.getPixelAt (512, 100).getAlpha(), 255);
}
