#include "processor/BrennixAudioProcessor.h"

// Only the message thread changes the kept sound, so it reads it without the lock; the
// lock keeps a host's save on another thread from seeing it half replaced.

void BrennixAudioProcessor::keepSoundBeforeTrial()
{
    if (keptSound != nullptr)
        return;

    auto kept = std::make_unique<KeptSound>();
    kept->state = parameters.copyState();
    writeMacros (kept->state);
    kept->name = getPresetName();
    kept->source = getPresetSource();
    kept->dirty = presetDirty.load();

    const juce::ScopedLock sl (keptSoundLock);
    keptSound = std::move (kept);
}

bool BrennixAudioProcessor::isSoundKept() const
{
    return keptSound != nullptr;
}

bool BrennixAudioProcessor::restoreSoundBeforeTrial()
{
    if (keptSound == nullptr)
        return false;

    // Applied before the kept sound is let go, so a save in between reports it either way.
    if (const auto xml = keptSound->state.createXml(); xml != nullptr && applyPresetState (*xml))
    {
        setPresetInfo (keptSound->name, keptSound->source);
        presetDirty = keptSound->dirty;
    }

    endTrialWithCurrentSound();
    return true;
}

void BrennixAudioProcessor::endTrialWithCurrentSound()
{
    std::unique_ptr<KeptSound> gone;
    const juce::ScopedLock sl (keptSoundLock);
    gone = std::move (keptSound);
}
