/*
 * Creates one synthesizer instance: the parameter tree from the shared layout, the engine that
 * reads that tree, and parallel tables that give each host parameter a layout index, an ID lookup
 * and its raw value. Construction then binds the effects, sets up MIDI learn, attaches the dirty
 * tracker, installs the default macros and loads the initial preset. prepareToPlay readies the
 * engine and the effects and drops any held notes.
 */
#include "processor/BrennixAudioProcessor.h"

#include "processor/ParameterLayout.h"

BrennixAudioProcessor::BrennixAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, &undoManager, "PARAMS", createParameterLayout()),
      engine (parameters)
{
    // A slot is pushed for every host parameter, null when the parameter is not ranged, so
    // parameterList, rawValueList and the ID map all follow getParameters order; only ranged
    // parameters get an ID entry.
    for (auto* p : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged != nullptr)
            parameterIndexById.emplace (ranged->getParameterID(), (int) parameterList.size());
        parameterList.push_back (ranged);
        rawValueList.push_back (ranged != nullptr ? parameters.getRawParameterValue (ranged->getParameterID()) : nullptr);
    }

    tempoFallback = parameters.getRawParameterValue ("lfoSyncBpm");
    legatoValue = parameters.getRawParameterValue ("legato");
    bindFxParameters();
    initialiseMidiLearn();

    for (auto* p : parameterList)
        if (p != nullptr)
            parameters.addParameterListener (p->getParameterID(), &dirtyTracker);

    {
        const juce::ScopedLock sl (macroLock);
        macros = defaultMacros();
    }

    // Loaded after the listeners are in place, so the dirty tracker already sees these changes.
    loadInitPreset();
    startTimerHz (30);
}

BrennixAudioProcessor::~BrennixAudioProcessor()
{
    // Stopped first, so no timer callback runs while listeners are removed or members are
    // destroyed.
    stopTimer();

    for (auto* p : parameterList)
        if (p != nullptr)
            parameters.removeParameterListener (p->getParameterID(), &dirtyTracker);
}

juce::AudioProcessorValueTreeState::ParameterLayout BrennixAudioProcessor::createParameterLayout()
{
    return brennix::params::createParameterLayout();
}

//==============================================================================
void BrennixAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    engine.prepare (sampleRate, samplesPerBlock);
    setLatencySamples (engine.getLatencySamples());
    // A new stream starts with no key held, and currentNote -1 means no note is sounding.
    heldNotes.clear();
    currentNote = -1;
    effects.prepare (sampleRate);
}

bool BrennixAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::stereo() || output == juce::AudioChannelSet::mono();
}

//==============================================================================
int BrennixAudioProcessor::findParameterIndex (const juce::String& id) const
{
    const auto found = parameterIndexById.find (id);
    // Non-ranged parameters have no entry in the map, so their IDs also give -1.
    return found != parameterIndexById.end() ? found->second : -1;
}

juce::RangedAudioParameter* BrennixAudioProcessor::getSynthParameter (int index) const noexcept
{
    // Gives null both for an index outside 0 to size-1 and for the slot of a non-ranged parameter.
    return juce::isPositiveAndBelow (index, (int) parameterList.size()) ? parameterList[(size_t) index] : nullptr;
}

//==============================================================================
void BrennixAudioProcessor::bindFxParameters() { effects.bindParameters (parameters); }
void BrennixAudioProcessor::updateFxParameters() { effects.updateParameters(); }
void BrennixAudioProcessor::processFxChain (juce::AudioBuffer<float>& buffer) { effects.process (buffer); }

//==============================================================================

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrennixAudioProcessor();
}
