#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/fx/EffectsChain.h"
#include "engine/voice/SynthEngine.h"
#include "processor/HeldNoteStack.h"
#include "processor/PerformanceEventSink.h"
#include "processor/UiEventQueue.h"

#include <array>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

// One instance of the synthesizer: the object a host (or the standalone wrapper)
// creates. It owns the parameter tree, the engine and the effects for its whole life;
// everything else reaches the synthesizer through it.
class BrennixAudioProcessor : public juce::AudioProcessor,
                              public PerformanceEventSink,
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

    // Defined with the editor (editor/Editor.cpp): the processor includes no editor header.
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

    // What matrix slot 0 .. 7 contributed at the engine's last host step, for the
    // modulation rings; read without a lock.
    float getModulationSlotValue (int slot) const noexcept { return engine.getLiveSlotValue (slot); }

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
    // Returns false, changing nothing, when the XML is not a parameter tree.
    bool applyPresetState (const juce::XmlElement& xml);

    void readMacros (const juce::ValueTree& state);
    void writeMacros (juce::ValueTree& state) const;
    Macro getMacro (int index) const;

    // Brings trees written by earlier versions up to the current parameter set.
    void migrateLegacyState (juce::ValueTree& state) const;
    static juce::ValueTree findParamChildById (const juce::ValueTree& state, const juce::String& id);

    // The name is kept to presets::maxPresetNameLength characters, however it arrives.
    juce::String getPresetName() const;
    juce::String getPresetSource() const;
    void setPresetName (const juce::String& name);
    void setPresetInfo (const juce::String& name, const juce::String& source);

    static constexpr const char* initPresetFile = "init_clean.xml";

    std::atomic<bool> presetDirty { false };

    //==============================================================================
    // A sound on trial. A page that plays presets on trial (the browser's audition) first
    // keeps the sound they replace. Until the trial ends, the state reported to a host or
    // to the standalone wrapper (getStateInformation, from any thread) is the kept sound
    // with its name, source and dirty flag: a save during the trial stores what ending it
    // without a load brings back, not the sound being tried. A host's state load ends the
    // trial: the sound it brings is the one to keep. Message thread.

    // Keeps the current sound (parameters, macros, identity, dirty flag), unless one is
    // kept already: the first of several tries is the sound to go back to.
    void keepSoundBeforeTrial();
    bool isSoundKept() const;
    // Puts the kept sound back and ends the trial; false when none was kept.
    bool restoreSoundBeforeTrial();
    // The sound on trial stays (it was loaded): the kept sound is let go.
    void endTrialWithCurrentSound();

    //==============================================================================
    // Bulk changes: many parameters replaced at once, as one restore rather than as
    // edits. A listener that reacts to a single parameter (a unit switch that converts
    // a value) asks this during the change, on the thread making it, and leaves a bulk
    // change alone: the restore sets every value itself.

    // True while the processor replaces its whole state: a host state load, a preset
    // load, the initial preset. Those changes do not mark the preset dirty.
    bool isApplyingWholeState() const noexcept { return suppressDirty.load (std::memory_order_relaxed); }

    // Held by editor code around its own bulk restores (A/B recall, undo, redo, morph).
    // Unlike a whole-state load, the changes still mark the preset dirty. Scopes nest;
    // message thread.
    class ScopedBulkChange
    {
    public:
        explicit ScopedBulkChange (BrennixAudioProcessor& p) noexcept : owner (p) { ++owner.bulkChangeDepth; }
        ~ScopedBulkChange() { --owner.bulkChangeDepth; }

    private:
        BrennixAudioProcessor& owner;
        JUCE_DECLARE_NON_COPYABLE (ScopedBulkChange)
    };

    bool isEditorBulkChangeHeld() const noexcept { return bulkChangeDepth.load (std::memory_order_relaxed) > 0; }

    // Either of the two: a single-parameter reaction should stand aside now.
    bool isBulkChangeInProgress() const noexcept { return isApplyingWholeState() || isEditorBulkChangeHeld(); }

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
    brennix::engine::SynthEngine engine;
    brennix::engine::EffectsChain effects;

    //==============================================================================
    // Editor-event queue and held-note stack
public:
    // Message thread only (the queue's one producer); never block, never allocate.
    // Each returns false when the queue was full and the event was dropped.
    bool pushNoteOn (int note, float velocity) override;
    bool pushNoteOff (int note) override;
    bool pushPitchBend (float value) override;
    bool pushModWheel (float value) override;
    bool pushPressure (float value) override;
    bool pushAllNotesOff() override;

    // Slots still free in the queue, read without ordering (message thread).
    int getFreeEventSlots() const override { return (int) uiEvents.freeSlots(); }

    // While the host bypasses the plug-in, notes and editor events still reach the
    // held-note stack (so no key hangs after the bypass ends) but the voice stays silent.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    // The tempo of the last block and whether the host's play head supplied it. The play
    // head may be read only inside block processing, so the editor reads these instead.
    std::atomic<double> blockTempoBpm { 120.0 };
    std::atomic<bool> hostSuppliesTempo { false };

    const brennix::engine::SynthEngine& getEngine() const noexcept { return engine; }
    brennix::engine::SynthEngine& getEngine() noexcept { return engine; }

    // Sees every call the processor makes on the engine, after the engine; a test may
    // write into the stretch just rendered to stand in for a sounding voice. Only tests
    // set one, while no block is being processed.
    struct EngineObserver
    {
        virtual ~EngineObserver() = default;
        virtual void rendered (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) = 0;
        virtual void noteOn (int note, float velocity, bool legato) = 0;
        virtual void noteOff() = 0;
    };

    void setEngineObserver (EngineObserver* observer) noexcept { engineObserver = observer; }

private:
    void processMidiBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);
    void applyMidiMessage (const juce::uint8* data, int numBytes);
    float recoverFromNonFiniteOutput (juce::AudioBuffer<float>& buffer) noexcept;
    void applyUiEvent (const UiEvent& event);
    void handleNoteOn (int note, float velocity);
    void handleNoteOff (int note);
    void releaseAllNotes();
    void setPitchWheel (int value14Bit);
    void updateMeters (int length, float peak, juce::int64 startTicks);

    void engineNoteOn (int note, float velocity, bool legato);
    void engineNoteOff();
    void engineRender (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    UiEventQueue uiEvents;
    HeldNoteStack heldNotes;
    int currentNote = -1;
    std::atomic<float>* legatoValue = nullptr;
    bool voiceMuted = false; // true while bypassed: notes change the stack only
    EngineObserver* engineObserver = nullptr;

    //==============================================================================
    std::vector<juce::RangedAudioParameter*> parameterList;
    std::vector<std::atomic<float>*> rawValueList;
    // Layout index by parameter ID: a state names its parameters by ID, often many times.
    std::unordered_map<juce::String, int> parameterIndexById;
    std::atomic<float>* tempoFallback = nullptr;

    //==============================================================================
    // MIDI learn
public:
    // Message thread. Arming an ID that names no parameter disarms and returns -1.
    int armMidiLearn (const juce::String& paramId);
    void cancelMidiLearn();
    bool isMidiLearnArmed (const juce::String& paramId) const;

    // Parameter index bound to a controller number, -1 when none.
    int getMidiLearnBinding (int controller) const noexcept;

    // The bindings as a "MIDILEARN" child of a state tree: the writer replaces any such
    // child and appends one only when a controller is bound; the reader replaces the
    // whole map (no "MIDILEARN" child clears every binding). Message thread.
    void writeMidiLearnState (juce::ValueTree& state) const;
    void readMidiLearnState (const juce::ValueTree& state);

private:
    // The readers behind readMidiLearnState and readMacros, on a state's "MIDILEARN" or
    // "MACROS" element (null when it has none).
    void readMidiLearnOf (const juce::XmlElement* learn);
    void readMacrosOf (const juce::XmlElement* macros);

    std::array<std::atomic<int>, 128> learnMap;

    void initialiseMidiLearn();
    void learnController (int controller, int value) noexcept;
    void publishLearnedValue (size_t index);

    std::atomic<int> learnTarget { -1 };
    std::unique_ptr<std::atomic<float>[]> pendingValues;
    std::unique_ptr<std::atomic<std::uint8_t>[]> pendingFlags;
    size_t pendingCount = 0;

    //==============================================================================
    // State and preset identity
    juce::CriticalSection presetLock;
    juce::String presetName;
    juce::String presetSource;
    int activeView = 0;

    juce::CriticalSection macroLock;
    std::array<Macro, 4> macros;

    std::atomic<bool> suppressDirty { false };
    std::atomic<int> bulkChangeDepth { 0 };
    std::atomic<bool> resetPending { false };

    // The sound kept during a trial; guarded by keptSoundLock, held only to copy or swap it.
    struct KeptSound
    {
        juce::ValueTree state; // the parameter tree's state with the macros
        juce::String name, source;
        bool dirty = false;
    };

    juce::CriticalSection keptSoundLock;
    std::unique_ptr<KeptSound> keptSound;

    void loadInitPreset();
    // Replaces every parameter from a migrated tree without marking the preset dirty.
    void replaceParameterState (const juce::ValueTree& tree);

    // A state or preset XML as it loads, read in one pass over its children: `kept` is
    // the tree to apply and keep (each parameter once, its value a number; the other
    // children while their text stays small); the first "MACROS", "MIDILEARN" and
    // "UISTATE" children are left in the XML for the readers, which take only what they
    // use (valid while the XML lives).
    struct LoadedState
    {
        juce::ValueTree kept;
        const juce::XmlElement* macros = nullptr;
        const juce::XmlElement* learn = nullptr;
        const juce::XmlElement* uiState = nullptr;
    };
    LoadedState loadedStateOf (const juce::XmlElement& xml) const;

    static std::array<Macro, 4> defaultMacros();

    DirtyTracker dirtyTracker { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrennixAudioProcessor)
};

