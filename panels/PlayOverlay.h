#pragma once

#include "panels/PhraseSequencer.h"
#include "processor/PerformanceEventSink.h"
#include "widgetkit/PerformanceControls.h"
#include "widgetkit/PianoKeyboard.h"
#include "widgetkit/SectionFrame.h"
#include "widgetkit/StepPhraseGrid.h"
#include "widgetkit/Tab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class BrennixAudioProcessor;

namespace brennix::ui::widgets
{
// The performance page over the main page: an on-screen keyboard, bend wheel, mod and
// velocity sliders, a pressure pad and a step phrase grid played by a PhraseSequencer.
// It never touches the engine: every note, bend, wheel, pressure and panic goes through
// an event sink (the processor's editor-event queue). The sequencer ticks on a 30 Hz
// timer that runs for the overlay's whole life, so a phrase keeps playing while the
// page is hidden; the grid edits a copy of the phrase and hands every edit on.
//
// The keys and the sequencer feed one held-note stack in the processor, where a note-off
// ends a note whoever started it; the overlay therefore sends a note-off only when
// neither side still holds that note. And because the queue can fill while nobody
// drains it (no audio device, a stopped host), every note that went in keeps a slot for
// its note-off: events that start or change something are held back first.
class PlayOverlay : public lustav::widgets::SectionFrame,
                    public juce::Timer,
                    private PhraseSequencer::Host
{
public:
    // Milliseconds on a steady clock; the framework's high-resolution counter by default.
    using Clock = PhraseSequencer::Clock;

    explicit PlayOverlay (BrennixAudioProcessor& processor);
    // Tests put their own sink and clock in.
    PlayOverlay (BrennixAudioProcessor& processor, PerformanceEventSink& sink, Clock clock);
    ~PlayOverlay() override;

    std::function<void()> onClose;

    // The kit colour of the captions over the tab rows and of the step count beside the
    // title: the kit's caption colour, which keeps 3:1 on the page in every built-in theme
    // (the disabled-text colour does not in the light ones).
    static constexpr auto captionRole = lustav::widgets::ColourRole::textTertiary;

    // One sequencer step check, as the timer makes it 30 times a second.
    void tick();

    void setPlaying (bool shouldPlay);
    void setLoopLengthBeats (int beats);
    void panic();

    bool isPlaying() const noexcept { return sequencer.isPlaying(); }
    bool isHolding() const noexcept { return hold; }
    int getCurrentStep() const noexcept { return sequencer.getCurrentStep(); }
    int getSequencerNote() const noexcept { return sequencer.getSoundingNote(); }
    int getLoopBeats() const noexcept { return sequencer.getLoopBeats(); }
    bool isKeyHeldByUser (int note) const noexcept override
    {
        return juce::isPositiveAndBelow (note, 128) && heldKeys[(size_t) note];
    }

    // The children, for the owner's tests and screenshots.
    lustav::widgets::StepPhraseGrid& getGrid() noexcept { return grid; }
    lustav::widgets::PianoKeyboard& getKeyboard() noexcept { return keyboard; }
    lustav::widgets::PerformanceWheel& getBendWheel() noexcept { return bendWheel; }
    lustav::widgets::PerformanceSlider& getModSlider() noexcept { return modSlider; }
    lustav::widgets::PerformanceSlider& getVelSlider() noexcept { return velSlider; }
    lustav::widgets::PressurePad& getPressPad() noexcept { return pressPad; }
    lustav::widgets::Tab& getPlayTab() noexcept { return playTab; }
    lustav::widgets::Tab& getHoldTab() noexcept { return holdTab; }
    lustav::widgets::Tab& getEditTab (int mode) noexcept { return *editTabs[(size_t) juce::jlimit (0, 3, mode)]; }
    lustav::widgets::Tab& getLengthTab (int index) noexcept { return lengthTabs[(size_t) juce::jlimit (0, 3, index)]; }
    lustav::widgets::Tab& getClearTab() noexcept { return clearTab; }
    lustav::widgets::Tab& getPanicTab() noexcept { return panicTab; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }

    juce::Rectangle<int> getTransportCaption() const noexcept { return transportCaption; }
    juce::Rectangle<int> getEditCaption() const noexcept { return editCaption; }
    juce::Rectangle<int> getLengthCaption() const noexcept { return lengthCaption; }
    juce::Rectangle<int> getDangerCaption() const noexcept { return dangerCaption; }

    static juce::String bendText (float value);
    static juce::String midiValueText (float value);

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    void timerCallback() override { tick(); }

    void keyNoteOn (int note, float velocity);
    void keyNoteOff (int note);
    void releaseHeldNotes();
    void setEditMode (int mode);
    void resetBendAndPressure();

    int slotsKeptByHost() const override;
    float velocityScale() const override { return velSlider.getValue(); }
    void playheadMoved (int step) override { grid.setPlayheadStep (step); }
    void sequencerNoteChanged (int note, bool sounding) override { keyboard.setKeyHeld (note, sounding); }

    // The queue's slots the overlay keeps free: one per note it started and has not yet
    // ended, and a few for an all-notes-off and the bend and pressure resets.
    enum class Controller { bend = 0, mod = 1, pressure = 2 };
    static constexpr int resetSlots = 3;
    int heldKeyCount() const;
    int owedNoteOffs() const;
    bool hasRoomFor (int events) const;
    void sendController (Controller, float value, bool isReset);
    void flushPendingControllers();

    PerformanceEventSink& sink;
    PhraseSequencer sequencer;

    lustav::widgets::StepPhraseGrid grid;
    lustav::widgets::PianoKeyboard keyboard;
    lustav::widgets::PerformanceWheel bendWheel;
    lustav::widgets::PerformanceSlider modSlider;
    lustav::widgets::PerformanceSlider velSlider;
    lustav::widgets::PressurePad pressPad;
    lustav::widgets::Tab playTab { "PLAY" }, holdTab { "HOLD" };
    lustav::widgets::Tab noteTab { "NOTE" }, tieTab { "TIE" }, accTab { "ACC" }, eraseTab { "ERASE" };
    std::array<lustav::widgets::Tab*, 4> editTabs { &noteTab, &tieTab, &accTab, &eraseTab };
    std::array<lustav::widgets::Tab, 4> lengthTabs { lustav::widgets::Tab { "1" }, lustav::widgets::Tab { "2" },
                                                     lustav::widgets::Tab { "4" }, lustav::widgets::Tab { "8" } };
    lustav::widgets::Tab clearTab { "CLEAR" }, panicTab { "PANIC" };
    static constexpr int titleRowHeight = 44;
    juce::TextButton closeButton;

    juce::Rectangle<int> transportCaption, editCaption, lengthCaption, dangerCaption;

    std::array<bool, 128> heldKeys {};
    bool hold = false;

    // A bend, wheel or pressure value held back while the queue had no room; sent on a
    // later tick so the engine never keeps a stale one. NaN when none waits.
    std::array<float, 3> pendingController;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayOverlay)
};
} // namespace brennix::ui::widgets
