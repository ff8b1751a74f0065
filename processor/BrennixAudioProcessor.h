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
    // Preset identity
    struct Macro
    {
        juce::String name;
        juce::String destination;
        float depth = 0.0f;
    };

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

    DirtyTracker dirtyTracker { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrennixAudioProcessor)
};

// The framework's factory function: the VST3 client and the standalone wrapper call it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
