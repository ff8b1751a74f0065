#pragma once

#include "uicore/ParameterGesture.h"
#include "uicore/PostedParameterListener.h"
#include "uicore/TextStyles.h"
#include "panels/EnvelopePanels.h"
#include "panels/PanelEnableButton.h"
#include "panels/Visualiser.h"
#include "widgetkit/BypassablePanel.h"
#include "widgetkit/ChoiceDropdown.h"
#include "widgetkit/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class BrennixAudioProcessor;

namespace brennix::ui::widgets
{
// The filter's magnitude response at the current model, cutoff and resonance, drawn
// from the model's analytic picture over 20 Hz .. 20 kHz and -36 .. +12 dB, with a
// handle that drags the cutoff (across) and the resonance (up and down) as one gesture
// each from press to release. The curve is rebuilt only when one of its three inputs
// moves: on each posted parameter change and on a 15 Hz check.
class FilterResponseStrip : public Visualiser,
                            private juce::Timer
{
public:
    static constexpr int curvePoints = 96;
    static constexpr float handleSize = 12.0f;
    static constexpr float grabRadius = 8.0f;
    // The frequency labels' text style: the values' sans cut, whose 0 stays apart from 8
    // at the 75 % display scale (the captions' dotted 0 closes up into one).
    static constexpr TextStyleId labelStyle = TextStyleId::numeric;

    explicit FilterResponseStrip (juce::AudioProcessorValueTreeState& state);
    ~FilterResponseStrip() override;

    // Rebuilds the curve when an input moved (or there is none yet); true when it did.
    bool refreshCurves();

    const juce::Rectangle<int>& getPlot() const noexcept { return plot; }
    const juce::Path& getResponsePath() const noexcept { return responsePath; }
    // The handle's centre: the cutoff across, the resonance up; (0, 0) without a cutoff
    // parameter or plot.
    juce::Point<float> cutoffMarkerPosition() const;
    bool isDraggingHandle() const noexcept { return dragging; }

    // The boxes of the labels 20, 100, 1K, 10K and 20K, a box under the handle lifted
    // by 12 px so the handle never hides it; an empty box for a middle label left out
    // because it would run into its neighbour.
    std::array<juce::Rectangle<int>, 5> frequencyLabelBoxes() const;

    // The axes: x of a frequency and y of a level in dB, both clamped to the plot.
    float xForFrequency (double hz) const;
    float yForDecibels (double db) const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void timerCallback() override;
    void buildResponsePath (juce::Path& path, float cutoffHz, float resonance, int model) const;
    float normalisedOf (const juce::RangedAudioParameter* p) const { return p != nullptr ? p->getValue() : 0.0f; }
    float realOf (const juce::RangedAudioParameter* p) const
    {
        return p != nullptr ? p->convertFrom0to1 (p->getValue()) : 0.0f;
    }

    juce::AudioProcessorValueTreeState& apvts;
    juce::RangedAudioParameter* cutoffParam;
    juce::RangedAudioParameter* resoParam;
    juce::RangedAudioParameter* modelParam;
    std::array<float, 3> lastValues { -1.0f, -1.0f, -1.0f };
    juce::Path responsePath;
    bool dragging = false;
    juce::Rectangle<int> plot;
    // Open from press to release; each closes itself if the strip goes mid-drag.
    ParameterDragGesture cutoffGesture, resoGesture;
    PostedParameterListener listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterResponseStrip)
};

// The voice filter's card: on/off, model, cutoff and resonance knobs (and the phase
// model's mix and notch knobs while that model is chosen), the response strip and the
// filter envelope with its amount knob beside it.
class VoiceFilterPanel : public lustav::widgets::BypassablePanel,
                         private juce::Timer
{
public:
    // The processor serves only the modulation wiring of the knobs.
    VoiceFilterPanel (juce::AudioProcessorValueTreeState& state, BrennixAudioProcessor& processor);
    ~VoiceFilterPanel() override;

    // "850 Hz" below 1 kHz, else "1.5 kHz".
    static juce::String formatCutoff (double hz);
    // The envelope amount in semitones: "+12.0 st", "-6.5 st", "0.0 st".
    static juce::String formatEnvAmount (double semitones);

    // Shows the phase model's two knobs exactly while that model is chosen, and lays the
    // knob row out again when that changes.
    void updateModelControls();
    bool isShowingPhaseModel() const noexcept { return phaseModelShown; }

    FilterResponseStrip& getResponseStrip() const noexcept { return *responseStrip; }
    AdsrEnvelopeEditor& getEnvelopeEditor() const noexcept { return *envelopeEditor; }
    lustav::widgets::HeaderChoice& getModelChoice() const noexcept { return *modelChoice; }
    PanelEnableButton& getEnableButton() const noexcept { return *enableButton; }
    lustav::widgets::Knob& getCutoffKnob() const noexcept { return *cutoffKnob; }
    lustav::widgets::Knob& getResoKnob() const noexcept { return *resoKnob; }
    lustav::widgets::Knob& getPhaseKnob() const noexcept { return *phaseKnob; }
    lustav::widgets::Knob& getNotchKnob() const noexcept { return *notchKnob; }
    lustav::widgets::Knob& getEnvKnob() const noexcept { return *envKnob; }

    void resized() override;

private:
    void timerCallback() override { updateModelControls(); }

    juce::AudioProcessorValueTreeState& apvts;
    std::unique_ptr<FilterResponseStrip> responseStrip;
    std::unique_ptr<AdsrEnvelopeEditor> envelopeEditor;
    std::unique_ptr<lustav::widgets::HeaderChoice> modelChoice;
    std::unique_ptr<PanelEnableButton> enableButton;
    std::unique_ptr<lustav::widgets::Knob> cutoffKnob, resoKnob, phaseKnob, notchKnob, envKnob;
    bool phaseModelShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceFilterPanel)
};
} // namespace brennix::ui::widgets
