#pragma once

#include "uicore/PostedParameterListener.h"
#include "panels/EnvelopePanels.h"
#include "panels/SourceChip.h"
#include "panels/Visualiser.h"
#include "widgetkit/Knob.h"
#include "widgetkit/KnobRow.h"
#include "widgetkit/SectionFrame.h"
#include "widgetkit/SectionTitle.h"
#include "widgetkit/ValueChip.h"

#include <array>
#include <memory>
#include <vector>

class BrennixAudioProcessor;

namespace brennix::ui::widgets
{
// The cached glyph of a wave (0..9; any other index gives the saw's), in a 28 x 9
// design box. Built once per process, on the first request.
const juce::Path& waveGlyph (int waveIndex);

// The wave's tooltip; empty outside 0..9.
juce::String waveTooltip (int waveIndex);

// One wave button: a chip with the wave's glyph.
class WaveCell : public juce::Button
{
public:
    explicit WaveCell (int waveIndex);

    int getWaveIndex() const noexcept { return waveIndex; }

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    // The glyph's colour; a selected cell is filled with accent.primary.
    static juce::Colour glyphColour (bool enabled, bool toggled, bool highlighted);

private:
    int waveIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCell)
};

// The oscillator's wave at DCW 0 and at its current DCW depth; dragging it up or
// down moves the depth (150 px for the whole range).
class DcwVisualiser : public Visualiser,
                      private juce::Timer
{
public:
    static constexpr int curvePoints = 128;

    DcwVisualiser (juce::AudioProcessorValueTreeState& state, int oscIndex);
    ~DcwVisualiser() override;

    // One 30 Hz tick: recomputes the curves when the wave changed or the depth moved by
    // 0.005 or more. Returns whether it recomputed.
    bool recomputeCurves();
    juce::Path buildCurvePath (juce::Rectangle<float> plot, const std::vector<float>& curve) const;

    const std::vector<float>& getReferenceCurve() const noexcept { return referenceCurve; }
    const std::vector<float>& getCurrentCurve() const noexcept { return currentCurve; }
    int getRecomputeCount() const noexcept { return recomputeCount; }

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override { recomputeCurves(); }

    juce::AudioProcessorValueTreeState& state;
    int oscIndex;
    juce::AudioParameterChoice* waveParam = nullptr;
    juce::RangedAudioParameter* depthParam = nullptr;
    int lastWave = -1;
    float lastDepth = -1.0f;
    std::vector<float> referenceCurve;
    std::vector<float> currentCurve;
    juce::Path referencePath, currentPath;
    juce::Rectangle<float> pathPlot;
    int recomputeCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DcwVisualiser)
};

// One phase-distortion oscillator's card: ten wave buttons, the wave display, the DCW
// envelope, the DCW, LEVEL and MORPH knobs, the pitch chips and a badge naming the
// strongest modulation of the oscillator's level or DCW.
class OscCard : public lustav::widgets::SectionFrame,
                private juce::Timer
{
public:
    OscCard (BrennixAudioProcessor& processor, int oscIndex);
    ~OscCard() override;

    struct Modulation
    {
        juce::String sourceName;
        float amount = 0.0f;
        int sourceIndex = 0;
    };

    // The first slot routing a source to the destination, with its source's choice
    // text, its amount and its matrix source index; an empty name when none.
    Modulation findModulationFor (int destination) const;
    void refreshModulationChip();
    void syncWaveCells();
    void selectWave (int waveIndex);

    static juce::String formatDcwPercent (double v);
    static juce::String formatMorphPercent (double v);
    static juce::String formatLevelDecibels (double v);
    static juce::String formatSemitones (double v);
    static juce::String formatFineCents (double v);

    int getOscIndex() const noexcept { return oscIndex; }
    int getRadioGroupId() const noexcept { return radioGroupId; }
    DcwVisualiser& getVisualiser() const noexcept { return *visualiser; }
    lustav::widgets::SectionTitle& getTitle() const noexcept { return *title; }
    SourceChip& getBadge() const noexcept { return *badge; }
    WaveCell& getWaveCell (int index) const { return *waveCells[(size_t) index]; }
    AdsrEnvelopeEditor& getDcwEnvelope() const noexcept { return *dcwEnvelope; }
    lustav::widgets::Knob& getDcwKnob() const noexcept { return *dcwKnob; }
    lustav::widgets::Knob& getLevelKnob() const noexcept { return *levelKnob; }
    lustav::widgets::Knob& getMorphKnob() const noexcept { return *morphKnob; }
    lustav::widgets::KnobRow& getKnobRow() const noexcept { return *knobRow; }
    lustav::widgets::ValueChip& getSemitoneChip() const noexcept { return *semitoneChip; }
    lustav::widgets::ValueChip& getFineChip() const noexcept { return *fineChip; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override { refreshModulationChip(); }

    BrennixAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& apvts;
    int oscIndex;
    juce::String prefix;
    std::unique_ptr<DcwVisualiser> visualiser;
    std::unique_ptr<lustav::widgets::SectionTitle> title;
    std::unique_ptr<SourceChip> badge;
    juce::String lastBadgeSourceId;
    juce::String lastBadgeText;
    std::array<std::unique_ptr<WaveCell>, 10> waveCells;
    int radioGroupId = 0;
    std::unique_ptr<PostedParameterListener> waveListener;
    std::unique_ptr<AdsrEnvelopeEditor> dcwEnvelope;
    std::unique_ptr<lustav::widgets::Knob> dcwKnob, levelKnob, morphKnob;
    std::unique_ptr<lustav::widgets::KnobRow> knobRow;
    std::unique_ptr<lustav::widgets::ValueChip> semitoneChip, fineChip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscCard)
};
} // namespace brennix::ui::widgets
