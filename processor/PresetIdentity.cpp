/*
 * Keeps the processor's preset name and source behind presetLock, loads the embedded init preset,
 * and marks the preset dirty on parameter changes that are not part of a load.
 */
#include "processor/BrennixAudioProcessor.h"

#include "processor/PresetCatalogue.h"
#include "processor/PresetName.h"

juce::String BrennixAudioProcessor::getPresetName() const
{
    const juce::ScopedLock sl (presetLock);
    return presetName;
}

juce::String BrennixAudioProcessor::getPresetSource() const
{
    const juce::ScopedLock sl (presetLock);
    return presetSource;
}

void BrennixAudioProcessor::setPresetName (const juce::String& name)
{
    // The name is cut before taking the lock, so the lock is held only for the move.
    auto bounded = brennix::presets::boundedPresetName (name);
    const juce::ScopedLock sl (presetLock);
    presetName = std::move (bounded);
}

void BrennixAudioProcessor::setPresetInfo (const juce::String& name, const juce::String& source)
{
    {
        auto bounded = brennix::presets::boundedPresetName (name);
        const juce::ScopedLock sl (presetLock);
        presetName = std::move (bounded);
        presetSource = source;
    }
    // Unlike setPresetName, this also marks the preset as unmodified.
    presetDirty = false;
}

void BrennixAudioProcessor::loadInitPreset()
{
    const auto xml = brennix::presets::loadEmbeddedPresetXml (initPresetFile);
    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (tree.isValid())
    {
        // Migration comes first so replaceParameterState sees the current IDs; it suppresses dirty
        // marking while replacing.
        migrateLegacyState (tree);
        replaceParameterState (tree);
        presetDirty = false;
        undoManager.clearUndoHistory();
        readMacros (tree);
    }

    // Used when the manifest lists no entry for the init file; name and source are set even when
    // the file gave no valid tree.
    juce::String name ("init clean");
    const brennix::presets::Catalogue catalogue;
    if (const auto* entry = catalogue.findByXml (initPresetFile))
        name = entry->displayName;

    setPresetInfo (name, juce::String ("factory:") + initPresetFile);
}

void BrennixAudioProcessor::DirtyTracker::parameterChanged (const juce::String&, float)
{
    if (! owner.suppressDirty.load (std::memory_order_relaxed))
        owner.presetDirty.store (true, std::memory_order_relaxed);
}
