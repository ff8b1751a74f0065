#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/EffectsChain.h"
#include "engine/SynthEngine.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// One instance of the synthesizer: the object a host (or the standalone wrapper)
// creates. It owns the parameter tree, the engine and the effects for its whole life;
// everything else reaches the synthesizer through it.
class BrennixAudioProcessor : public juce::AudioProcessor,
                              private juce::Timer
{
public:
    BrennixAudioProcessor();
    ~BrennixAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================
    const juce::String getName() const override { return "Brennix"; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Parameters
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }

    // Index of the parameter with exactly this ID in layout order, -1 when none.
    int findParameterIndex (const juce::String& id) const;
    int getNumSynthParameters() const noexcept { return (int) parameterList.size(); }
    juce::RangedAudioParameter* getSynthParameter (int index) const noexcept;

    //==============================================================================
    // Read-outs for the editor, written by the audio thread once per block.
    std::atomic<float> cpuLoadPercent { 0.0f };
    std::atomic<float> peakDb { -120.0f };

    //==============================================================================
    // State and preset identity
    struct Macro
    {
        juce::String name;
        juce::String destination;
        float depth = 0.0f;
    };

    // The state as a user preset file stores it (the parameter tree's state with the macros).
    std::unique_ptr<juce::XmlElement> getStateXml();
    // Loads a preset: parameters and macros; keeps MIDI learn, identity and the sounding note.
    void applyPresetState (const juce::XmlElement& xml);

    void readMacros (const juce::ValueTree& state);
    void writeMacros (juce::ValueTree& state) const;
    Macro getMacro (int index) const;

    // Brings trees written by earlier versions up to the current parameter set.
    void migrateLegacyState (juce::ValueTree& state) const;
    static juce::ValueTree findParamChildById (const juce::ValueTree& state, const juce::String& id);

    juce::String getPresetName() const;
    juce::String getPresetSource() const;
    void setPresetName (const juce::String& name);
    void setPresetInfo (const juce::String& name, const juce::String& source);

    static constexpr const char* initPresetFile = "init_clean.xml";

    std::atomic<bool> presetDirty { false };

private:
    void timerCallback() override;

    void bindFxParameters();
    void updateFxParameters();
    void processFxChain (juce::AudioBuffer<float>& buffer);

    class DirtyTracker : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit DirtyTracker (BrennixAudioProcessor& o) : owner (o) {}
        void parameterChanged (const juce::String& parameterID, float newValue) override;

    private:
        BrennixAudioProcessor& owner;
    };

    //==============================================================================
    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState parameters;
    SynthEngine engine;
    EffectsChain effects;

    //==============================================================================
    // Editor-event queue and held-note stack

    //==============================================================================
    std::vector<juce::RangedAudioParameter*> parameterList;
    std::vector<std::atomic<float>*> rawValueList;
    std::atomic<float>* tempoFallback = nullptr;

    //==============================================================================
    // MIDI learn
public:
    // The bindings as a "MIDILEARN" child of a state tree: the writer replaces any such
    // child and appends one only when a controller is bound; the reader replaces the
    // whole map (no "MIDILEARN" child clears every binding). Message thread.
    void writeMidiLearnState (juce::ValueTree& state) const;
    void readMidiLearnState (const juce::ValueTree& state);

private:
    std::array<std::atomic<int>, 128> learnMap;

    //==============================================================================
    // State and preset identity
    juce::CriticalSection presetLock;
    juce::String presetName;
    juce::String presetSource;
    int activeView = 0;

    juce::CriticalSection macroLock;
    std::array<Macro, 4> macros;

    std::atomic<bool> suppressDirty { false };
    std::atomic<bool> resetPending { false };

    void loadInitPreset();
    // Replaces every parameter from a migrated tree without marking the preset dirty.
    void replaceParameterState (const juce::ValueTree& tree);
    static std::array<Macro, 4> defaultMacros();

    DirtyTracker dirtyTracker { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrennixAudioProcessor)
};

// The framework's factory function: the VST3 client and the standalone wrapper call it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
