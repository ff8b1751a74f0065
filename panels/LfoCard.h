#pragma once

#include "uicore/ParameterGesture.h"
#include "uicore/PostedParameterListener.h"
#include "panels/SourceChip.h"
#include "panels/Visualiser.h"
#include "widgetkit/ChoiceDropdown.h"
#include "widgetkit/FieldBox.h"
#include "widgetkit/Knob.h"
#include "widgetkit/KnobRow.h"
#include "widgetkit/SectionFrame.h"
#include "widgetkit/SectionTitle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>

class BrennixAudioProcessor;

namespace brennix::ui::widgets
{
// Two cycles of the LFO as it is set now, scrolling at the LFO's own speed (free, or
// locked to "lfoSyncBpm"). A drag edits rate (right: faster) and depth (up: deeper)
// together, each as one gesture from press to release.
class LfoPreviewStrip : public Visualiser,
                        private juce::Timer
{
public:
    explicit LfoPreviewStrip (juce::AudioProcessorValueTreeState& state);
    ~LfoPreviewStrip() override;

    // The level of whole cycle n of the sample-and-hold shape, -1 .. +1, the same on
    // every call.
    static float sampleAndHoldLevel (std::uint32_t n) noexcept;
    // The shape's value at cycle position p (shape 0 sine, 1 triangle, 2 square,
    // 3 sample and hold; any other shape draws as sine).
    static float shapeValue (int shape, double p) noexcept;

    // Cycles per second the drawing advances at now.
    double cyclesPerSecond() const;
    // One 30 Hz tick: advances the phase and repaints.
    void advance();
    float getDisplayPhase() const noexcept { return displayPhase; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override { advance(); }

    juce::AudioProcessorValueTreeState& state;
    juce::RangedAudioParameter* rateParam = nullptr;
    juce::RangedAudioParameter* depthParam = nullptr;
    juce::RangedAudioParameter* shapeParam = nullptr;
    juce::RangedAudioParameter* syncParam = nullptr;
    juce::RangedAudioParameter* bpmParam = nullptr;
    float displayPhase = 0.0f;
    bool dragging = false;
    juce::Point<int> dragStart;
    float dragStartRate = 0.0f, dragStartDepth = 0.0f;
    ParameterDragGesture rateGesture, depthGesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPreviewStrip)
};

// The main page's LFO card: shape and mode, RATE and DEPTH (both modulation
// destinations), the preview and a chip that routes LFO 1 wherever it is dropped.
class LfoCard : public lustav::widgets::SectionFrame
{
public:
    LfoCard (juce::AudioProcessorValueTreeState& state, BrennixAudioProcessor& processor);
    ~LfoCard() override;

    // The RATE text for the rate's real value v: the division's label while synced
    // ("1/16"), else "0.25 Hz" / "12.5 Hz".
    juce::String formatRate (double v) const;

    SourceChip& getSourceChip() noexcept { return *sourceChip; }
    LfoPreviewStrip& getPreview() noexcept { return *preview; }
    lustav::widgets::Knob& getRateKnob() noexcept { return *rateKnob; }
    lustav::widgets::Knob& getDepthKnob() noexcept { return *depthKnob; }
    lustav::widgets::FieldBox& getShapeBox() noexcept { return *shapeBox; }
    lustav::widgets::ChoiceDropdown& getModeDropdown() noexcept { return *modeDropdown; }
    lustav::widgets::KnobRow& getKnobRow() noexcept { return *knobRow; }

    void resized() override;

private:
    juce::AudioProcessorValueTreeState* state;
    std::unique_ptr<lustav::widgets::SectionTitle> title;
    std::unique_ptr<SourceChip> sourceChip;
    std::unique_ptr<LfoPreviewStrip> preview;
    std::unique_ptr<lustav::widgets::ChoiceDropdown> shapeDropdown, modeDropdown;
    std::unique_ptr<lustav::widgets::FieldBox> shapeBox;
    std::unique_ptr<lustav::widgets::Knob> rateKnob, depthKnob;
    std::unique_ptr<lustav::widgets::KnobRow> knobRow;
    std::unique_ptr<PostedParameterListener> syncListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoCard)
};
} // namespace brennix::ui::widgets
