#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The factory presets as the embedded manifest lists them: categories in manifest
// order, each with its entries. A missing or damaged manifest never stops anything;
// the catalogue stays short and says why in one-line log messages.
namespace brennix::presets
{
// Finds an embedded file by resource name; null and size 0 when there is none.
using ResourceLookup = std::function<const char* (const char* resourceName, int& sizeInBytes)>;

class Catalogue
{
public:
    struct Entry
    {
        juce::String xml;
        juce::String displayName;
        bool flagship = false;
        juce::String description;
        std::vector<std::pair<juce::String, juce::String>> signature;
        juce::String previewSrc;
        bool available = false;
    };

    struct Category
    {
        juce::String id;
        juce::String name;
        int displayCount = 0;
        std::vector<Entry> entries;
    };

    // Reads the manifest embedded in the deliverable.
    Catalogue();

    // Reads the given manifest text (empty means "not embedded") and checks each entry's
    // file through the lookup; lets tests feed manifests of their own.
    Catalogue (const juce::String& manifestText, ResourceLookup lookup);

    const std::vector<Category>& getCategories() const noexcept { return categories; }

    std::vector<const Entry*> allEntries() const;
    const Entry* findByXml (const juce::String& xml) const;
    int totalPresetCount() const;

private:
    void read (const juce::String& manifestText, const ResourceLookup& lookup);

    std::vector<Category> categories;
};

// The embedded preset file of this name ("reese_classic.xml"), parsed; null when the
// name is empty, the file is not embedded or does not parse.
std::unique_ptr<juce::XmlElement> loadEmbeddedPresetXml (const juce::String& xmlFileName);

// The same through another lookup, for catalogues built on files of their own.
std::unique_ptr<juce::XmlElement> loadEmbeddedPresetXml (const juce::String& xmlFileName,
                                                         const ResourceLookup& lookup);

// The embedded-file lookup of the deliverable.
const char* findEmbeddedResource (const char* resourceName, int& sizeInBytes);
} // namespace brennix::presets
