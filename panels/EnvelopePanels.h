#pragma once

#include "uicore/ParameterGesture.h"
#include "widgetkit/Knob.h"
#include "widgetkit/KnobRow.h"
#include "widgetkit/SectionFrame.h"
#include "widgetkit/SectionTitle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace brennix::ui::widgets
{
// Four envelope parameters (attack, decay, sustain, release) shown as a graph with
// four draggable handles, as a row of four knobs, or both. The graph follows the
// parameters by polling them 20 times a second: four reads per tick and a repaint of
// the graph strip only when a value moved.
class AdsrRow : public juce::Component,
                private juce::Timer
{
public:
    AdsrRow (juce::AudioProcessorValueTreeState& state, const juce::String& attackId, const juce::String& decayId,
             const juce::String& sustainId, const juce::String& releaseId);
    ~AdsrRow() override;

    void setKnobLabels (const juce::String& a, const juce::String& d, const juce::String& s, const juce::String& r);
    void setGraphHeightRange (int a, int b);
    void setGraphOnly (bool on);
    void setShowGraph (bool on);

    bool isGraphOnly() const noexcept { return graphOnly; }
    bool isShowingGraph() const noexcept { return showGraph; }
    int getGraphMinHeight() const noexcept { return graphMinHeight; }
    int getGraphMaxHeight() const noexcept { return graphMaxHeight; }

    // Knob 0..3 in the order A, D, S, R.
    lustav::widgets::Knob& getKnob (int index) const { return *knobs[(size_t) index]; }
    lustav::widgets::KnobRow& getKnobRow() const noexcept { return *knobRow; }

    // The plot area of the graph; empty when the row shows no graph.
    juce::Rectangle<float> getGraphBounds() const;
    // The four handles (attack peak, decay end, sustain end, release end) for the
    // values last polled.
    std::array<juce::Point<float>, 4> getHandlePositions() const;
    // Which handle a press at p takes: 1..4, or 0 for none.
    int findHandleAt (juce::Point<float> p) const;
    int getDragTarget() const noexcept { return dragTarget; }

    // One polling tick, as the timer runs it.
    void pollParameters() { timerCallback(); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    enum Stage { attack, decay, sustain, release };

    void timerCallback() override;
    bool graphFits (int height) const noexcept { return height >= graphMinHeight + 120; }
    int stackedGraphHeight (float height) const;
    float normalisedValue (int stage) const;
    // The envelope's stages a drag on the handle moves.
    std::array<bool, 4> stagesMovedBy (int handle) const noexcept;

    juce::AudioProcessorValueTreeState& state;
    std::array<juce::String, 4> ids;
    std::array<juce::RangedAudioParameter*, 4> params {};
    std::array<std::unique_ptr<lustav::widgets::Knob>, 4> knobs;
    std::unique_ptr<lustav::widgets::KnobRow> knobRow;
    std::array<juce::String, 4> labels { "ATTACK", "DECAY", "SUSTAIN", "RELEASE" };
    std::array<float, 4> lastValues { -1.0f, -1.0f, -1.0f, -1.0f };
    bool showGraph = true;
    bool graphOnly = false;
    int graphMinHeight = 48;
    int graphMaxHeight = 72;
    int dragTarget = 0;
    juce::Point<float> dragStart;
    std::array<float, 4> dragStartValues {};
    std::array<ParameterDragGesture, 4> gestures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdsrRow)
};

// The one control for every envelope of the synthesizer: a graph-only row over a
// knob-only row on the same four parameters, with an optional companion component at
// the left of the knobs.
class AdsrEnvelopeEditor : public juce::Component
{
public:
    AdsrEnvelopeEditor (juce::AudioProcessorValueTreeState& state, const juce::String& attackId,
                        const juce::String& decayId, const juce::String& sustainId, const juce::String& releaseId);
    ~AdsrEnvelopeEditor() override;

    void setKnobLabels (const juce::String& a, const juce::String& d, const juce::String& s, const juce::String& r);

    // The companion is not owned. Its owner keeps it alive and clears it here before
    // destroying it; the editor holds it by a safe pointer, so a companion destroyed
    // first is forgotten rather than touched.
    void setCompanionComponent (juce::Component* component);
    juce::Component* getCompanionComponent() const noexcept { return companion.getComponent(); }

    void setGraphHeightRange (int a, int b);
    void setDefaultAdsrFormatters();

    AdsrRow& getGraphRow() const noexcept { return *graphRow; }
    AdsrRow& getKnobRow() const noexcept { return *knobRow; }

    void resized() override;

    // The knob texts: times below a second in whole milliseconds ("250ms"), from a
    // second on in seconds with one decimal ("1.5s"); sustain in whole percent ("70 %").
    static juce::String formatEnvelopeTime (double seconds);
    static juce::String formatSustainPercent (double level);

private:
    std::unique_ptr<AdsrRow> graphRow;
    std::unique_ptr<AdsrRow> knobRow;
    juce::Component::SafePointer<juce::Component> companion;
    int companionGap = 8;
    int graphMinHeight = 44;
    int graphMaxHeight = 204;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdsrEnvelopeEditor)
};

// The main page's "AMP ENV" card.
class AmpEnvelopePanel : public lustav::widgets::SectionFrame
{
public:
    explicit AmpEnvelopePanel (juce::AudioProcessorValueTreeState& state);
    ~AmpEnvelopePanel() override;

    AdsrEnvelopeEditor& getEnvelopeEditor() const noexcept { return *editor; }
    lustav::widgets::SectionTitle& getTitle() const noexcept { return *title; }

    void resized() override;

private:
    std::unique_ptr<lustav::widgets::SectionTitle> title;
    std::unique_ptr<AdsrEnvelopeEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpEnvelopePanel)
};
} // namespace brennix::ui::widgets
