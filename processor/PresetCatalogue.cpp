/*
 * Builds the factory preset catalogue from the embedded XML manifest and loads embedded preset
 * files by name. A constructor takes the manifest text and a resource lookup; read parses it,
 * walks each category element and hands every preset element to readEntry, which marks the entry
 * available only when isEmbedded finds its file through the same lookup. Problems are logged one
 * line each and never thrown: read stops at the first fatal one and leaves the catalogue empty.
 * The queries walk categories and entries in manifest order.
 */
#include "processor/PresetCatalogue.h"

#include "processor/PresetName.h"

#include <BinaryData.h>

namespace brennix::presets
{
namespace
{
void log (const juce::String& line)
{
    juce::Logger::writeToLog ("preset manifest: " + line);
}

// Every dot becomes an underscore, so "reese_classic.xml" is looked up as "reese_classic_xml".
juce::String resourceNameFor (const juce::String& fileName)
{
    return fileName.replaceCharacter ('.', '_');
}

// A resource that exists but holds 0 bytes counts as not embedded.
bool isEmbedded (const ResourceLookup& lookup, const juce::String& fileName)
{
    if (fileName.isEmpty() || lookup == nullptr)
        return false;

    int size = 0;
    const auto* data = lookup (resourceNameFor (fileName).toRawUTF8(), size);
    return data != nullptr && size > 0;
}

Catalogue::Entry readEntry (const juce::XmlElement& element, const ResourceLookup& lookup)
{
    Catalogue::Entry entry;
    entry.xml = element.getStringAttribute ("xml");
    entry.displayName = boundedPresetName (element.getStringAttribute ("displayName"));
    entry.flagship = element.getBoolAttribute ("flagship", false);

    // An entry missing an attribute is still kept; an empty xml name fails isEmbedded, so such an
    // entry also ends up unavailable.
    if (entry.xml.isEmpty())
        log ("entry '" + entry.displayName + "' missing xml attribute");
    if (entry.displayName.isEmpty())
        log ("entry with xml='" + entry.xml + "' missing displayName attribute");

    if (auto* description = element.getChildByName ("description"))
        entry.description = description->getAllSubText().trim();

    if (auto* signature = element.getChildByName ("signature"))
    {
        for (auto* pair : signature->getChildWithTagNameIterator ("pair"))
            entry.signature.emplace_back (pair->getStringAttribute ("label"), pair->getStringAttribute ("value"));

        const auto count = (int) entry.signature.size();
        // Only logged: with 4 pairs the entry keeps all 4 and one line is written.
        if (count != 0 && count != 6)
            log ("'" + entry.displayName + "' has " + juce::String (count)
                 + " signature pairs (expected 0 or " + juce::String (6) + ")");
    }

    if (auto* preview = element.getChildByName ("preview"))
        entry.previewSrc = preview->getStringAttribute ("src");

    entry.available = isEmbedded (lookup, entry.xml);
    if (! entry.available)
        log ("referenced xml '" + entry.xml + "' not available " + juce::String::fromUTF8 ("\xe2\x80\x94")
             + " entry '" + entry.displayName + "' marked unavailable");

    return entry;
}
} // namespace

// The size is reset first, so a miss reports 0 on its own terms.
const char* findEmbeddedResource (const char* resourceName, int& sizeInBytes)
{
    sizeInBytes = 0;
    return BinaryData::getNamedResource (resourceName, sizeInBytes);
}

Catalogue::Catalogue()
{
    int size = 0;
    const auto* data = findEmbeddedResource ("manifest_xml", size);
    // The text is read for exactly size bytes, and an absent manifest becomes empty text, which
    // read reports as not embedded.
    const auto text = (data != nullptr && size > 0) ? juce::String::fromUTF8 (data, size) : juce::String();
    read (text, findEmbeddedResource);
}

Catalogue::Catalogue (const juce::String& manifestText, ResourceLookup lookup)
{
    read (manifestText, lookup);
}

void Catalogue::read (const juce::String& manifestText, const ResourceLookup& lookup)
{
    // Test-supplied empty text takes this branch too and leaves no categories.
    if (manifestText.isEmpty())
    {
        log ("manifest_xml not embedded in BinaryData");
        return;
    }

    const auto root = juce::parseXML (manifestText);
    if (root == nullptr)
    {
        log ("failed to parse embedded manifest_xml");
        return;
    }

    if (! root->hasTagName ("presetManifest"))
    {
        log ("root element is '" + root->getTagName() + "', expected 'presetManifest'");
        return;
    }

    // Only direct children tagged "category" are read; categories with duplicate or empty IDs are
    // kept as they come.
    for (auto* element : root->getChildWithTagNameIterator ("category"))
    {
        Category category;
        category.id = element->getStringAttribute ("id");
        category.name = element->getStringAttribute ("name");
        category.displayCount = element->getIntAttribute ("displayCount", 0);

        if (category.id.isEmpty())
            log ("category missing id");
        if (category.name.isEmpty())
            log ("category '" + category.id + "' missing name");

        for (auto* preset : element->getChildWithTagNameIterator ("preset"))
            category.entries.push_back (readEntry (*preset, lookup));

        categories.push_back (std::move (category));
    }
}

// The pointers stay valid while the catalogue lives, since categories changes only during
// construction.
std::vector<const Catalogue::Entry*> Catalogue::allEntries() const
{
    std::vector<const Entry*> result;
    result.reserve ((size_t) totalPresetCount());

    for (const auto& category : categories)
        for (const auto& entry : category.entries)
            result.push_back (&entry);

    return result;
}

// On duplicate names the first in manifest order wins, and unavailable entries are returned too.
const Catalogue::Entry* Catalogue::findByXml (const juce::String& xml) const
{
    for (const auto& category : categories)
        for (const auto& entry : category.entries)
            if (entry.xml == xml)
                return &entry;

    return nullptr;
}

int Catalogue::totalPresetCount() const
{
    int total = 0;
    for (const auto& category : categories)
        total += (int) category.entries.size();
    return total;
}

std::unique_ptr<juce::XmlElement> loadEmbeddedPresetXml (const juce::String& xmlFileName)
{
    return loadEmbeddedPresetXml (xmlFileName, findEmbeddedResource);
}

std::unique_ptr<juce::XmlElement> loadEmbeddedPresetXml (const juce::String& xmlFileName,
                                                         const ResourceLookup& lookup)
{
    // The resource name is formed as in isEmbedded, so an entry marked available can be found
    // here, though its text may still fail to parse and give null.
    if (xmlFileName.isEmpty() || lookup == nullptr)
        return nullptr;

    int size = 0;
    const auto* data = lookup (resourceNameFor (xmlFileName).toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (data, size));
}
} // namespace brennix::presets
