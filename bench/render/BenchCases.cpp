/*
 * Turns the preset catalogue into render-benchmark cases, each a display name plus a function that
 * loads that preset's embedded XML into a processor; unavailable entries are skipped.
 */
#include "BenchCases.h"

#include "processor/PresetCatalogue.h"

namespace brennix::bench
{
std::vector<BenchCase> makeBenchCases()
{
    std::vector<BenchCase> cases;
    const brennix::presets::Catalogue catalogue;
    for (const auto* entry : catalogue.allEntries())
    {
        if (! entry->available)
            continue;

        // Copied into locals so the lambda captures them by value and stays usable after the local
        // catalogue is gone.
        const auto xmlName = entry->xml;
        const auto displayName = entry->displayName;
        cases.push_back ({ displayName, [xmlName, displayName] (BrennixAudioProcessor& p)
                           {
                               if (auto xml = brennix::presets::loadEmbeddedPresetXml (xmlName))
                                   p.applyPresetState (*xml);
                               p.setPresetInfo (displayName, "factory:" + xmlName);
                           } });
    }

    if (cases.empty())
        cases.push_back ({ "default patch", [] (BrennixAudioProcessor&) {} });
    return cases;
}

bool casesAreFactoryPresets() { return brennix::presets::Catalogue().totalPresetCount() > 0; }
} // namespace brennix::bench
