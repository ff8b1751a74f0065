#include "BenchCases.h"

#include <utility>

#if __has_include("processor/PresetCatalogue.h")
    #include "processor/PresetCatalogue.h"
    #define BRENNIX_BENCH_HAS_CATALOGUE 1
#else
    #define BRENNIX_BENCH_HAS_CATALOGUE 0
#endif

namespace brennix::bench
{
namespace
{
// Sets parameters in their own units (dB, Hz, item index...), as a host's
// automation would.
void set (BrennixAudioProcessor& processor, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, value] : values)
        if (auto* parameter = processor.getParameterTree().getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void oscillatorsFull (BrennixAudioProcessor& p)
{
    set (p, { { "osc1Wave", 5.0f }, { "osc2Wave", 8.0f }, { "osc2Level", 0.0f }, { "syncOsc2", 1.0f },
              { "oscDrift", 0.5f }, { "subLevel", -6.0f }, { "noiseLevel", -24.0f }, { "noiseColour", 1.0f } });
}

void driveAndFilter (BrennixAudioProcessor& p, int filterModel)
{
    set (p, { { "filterEnabled", 1.0f }, { "filterModel", (float) filterModel }, { "filterReso", 0.7f },
              { "drive", 12.0f }, { "driveMode", 1.0f }, { "feedbackAmount", 0.3f } });
}

void effectsOn (BrennixAudioProcessor& p)
{
    set (p, { { "mbdEnable", 1.0f }, { "mbdLowAmount", 6.0f }, { "mbdMidAmount", 9.0f }, { "mbdHighAmount", 3.0f },
              { "modFxEnable", 1.0f }, { "modFxMode", 0.0f }, { "postEqEnable", 1.0f },
              { "delayEnable", 1.0f }, { "reverbEnable", 1.0f }, { "crushEnable", 1.0f } });
}
} // namespace

std::vector<BenchCase> makeBenchCases()
{
#if BRENNIX_BENCH_HAS_CATALOGUE
    std::vector<BenchCase> cases;
    const brennix::presets::Catalogue catalogue;
    for (const auto* entry : catalogue.allEntries())
    {
        if (! entry->available)
            continue;

        const auto xmlName = entry->xml;
        const auto displayName = entry->displayName;
        cases.push_back ({ displayName, [xmlName, displayName] (BrennixAudioProcessor& p)
                           {
                               // The editor's way of loading a factory preset.
                               if (auto xml = brennix::presets::loadEmbeddedPresetXml (xmlName))
                                   p.applyPresetState (*xml);
                               p.setPresetInfo (displayName, "factory:" + xmlName);
                           } });
    }
    if (! cases.empty())
        return cases;
#endif

    return {
        { "default patch", [] (BrennixAudioProcessor&) {} },
        { "both oscillators, sync, sub, noise", [] (auto& p) { oscillatorsFull (p); } },
        { "ladder filter, diode drive, feedback", [] (auto& p) { oscillatorsFull (p); driveAndFilter (p, 0); } },
        { "diode filter, diode drive, feedback", [] (auto& p) { oscillatorsFull (p); driveAndFilter (p, 1); } },
        { "state filter, diode drive, feedback", [] (auto& p) { oscillatorsFull (p); driveAndFilter (p, 2); } },
        { "phase filter, diode drive, feedback", [] (auto& p) { oscillatorsFull (p); driveAndFilter (p, 3); } },
        { "every stage and effect on", [] (auto& p) { oscillatorsFull (p); driveAndFilter (p, 0); effectsOn (p); } },
        { "flanger, delay, reverb", [] (auto& p) { set (p, { { "modFxEnable", 1.0f }, { "modFxMode", 1.0f },
                                                            { "delayEnable", 1.0f }, { "reverbEnable", 1.0f } }); } },
    };
}

bool casesAreFactoryPresets()
{
#if BRENNIX_BENCH_HAS_CATALOGUE
    return brennix::presets::Catalogue().totalPresetCount() > 0;
#else
    return false;
#endif
}
} // namespace brennix::bench
