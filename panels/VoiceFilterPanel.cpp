#include "panels/VoiceFilterPanel.h"

#include "uicore/Formatting.h"
#include "uicore/Layout.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"
#include "engine/voice/MultiModelFilter.h"
#include "panels/EffectCards.h"
#include "panels/KnobBuilder.h"
#include "processor/BrennixAudioProcessor.h"

#include <cmath>

namespace brennix::ui::widgets
{
namespace
{
constexpr double lowestHz = 20.0, highestHz = 20000.0;
constexpr double bottomDb = -36.0, spanDb = 48.0;
constexpr int labelGap = 6;
const char* const frequencyLabels[] = { "20", "100", "1K", "10K", "20K" };

// The strip's places: the plot inset on every side, a row for the frequency labels
// under it, and each label in a box on that row.
constexpr int plotInset = 8;
constexpr int labelRowHeight = 16;
constexpr int labelBoxWidth = 32;
constexpr int labelBoxHeight = 12;

// The card's places, from its top-left corner.
constexpr int enableChipWidth = 36;
// The model choice keeps 16 px of the header row for the title, and 8 px apart from it;
// it sits 4 px below the row's top.
constexpr int titleMinimumWidth = 16;
constexpr int titleChoiceGap = 8;
constexpr int choiceDrop = 4;
// The knob row: two knobs centred in 204 px, four (the phase model) in 312 px.
constexpr int knobWidth = 44;
constexpr int knobHeight = 96;
constexpr int knobGap = 4;
constexpr int twoKnobSpan = 204;
constexpr int fourKnobSpan = 312;
// The envelope editor, on the plot row, up to its right edge; four knobs reach past its
// left edge, and it then starts a gap after them.
constexpr int envelopeX = 232;
constexpr int envelopeRight = 512;
constexpr int envelopeGap = 8;
constexpr int envelopeHeight = 234;

double frequencyPosition (double hz)
{
    if (! (hz > 0.0))
        return 0.0;
    const auto p = (std::log10 (hz) - std::log10 (lowestHz)) / (std::log10 (highestHz) - std::log10 (lowestHz));
    return juce::jlimit (0.0, 1.0, p);
}

double frequencyAt (double position)
{
    return std::pow (10.0, std::log10 (lowestHz) + position * (std::log10 (highestHz) - std::log10 (lowestHz)));
}
} // namespace

//==============================================================================
FilterResponseStrip::FilterResponseStrip (juce::AudioProcessorValueTreeState& state)
    : apvts (state),
      cutoffParam (state.getParameter ("filterCutoff")),
      resoParam (state.getParameter ("filterReso")),
      modelParam (state.getParameter ("filterModel")),
      listener (state, *this, { "filterCutoff", "filterReso", "filterModel" },
                [this] (const juce::String&, float) { refreshCurves(); })
{
    setOpaque (false);
    setTitle ("Filter response");
    setHelpText ("Drag the handle across for the cutoff and up or down for the resonance.");
    setSize (580, 96);
    startTimerHz (15);
}

FilterResponseStrip::~FilterResponseStrip() = default;

float FilterResponseStrip::xForFrequency (double hz) const
{
    return (float) plot.getX() + (float) plot.getWidth() * (float) frequencyPosition (hz);
}

float FilterResponseStrip::yForDecibels (double db) const
{
    const auto level = std::isfinite (db) ? juce::jlimit (0.0, 1.0, (db - bottomDb) / spanDb) : 0.0;
    return (float) plot.getBottom() - (float) plot.getHeight() * (float) level;
}

juce::Point<float> FilterResponseStrip::cutoffMarkerPosition() const
{
    if (cutoffParam == nullptr || plot.isEmpty())
        return {};
    return { xForFrequency (realOf (cutoffParam)),
             (float) plot.getBottom() - (float) plot.getHeight() * normalisedOf (resoParam) };
}

std::array<juce::Rectangle<int>, 5> FilterResponseStrip::frequencyLabelBoxes() const
{
    constexpr std::array<double, 5> frequencies { 20.0, 100.0, 1000.0, 10000.0, 20000.0 };

    std::array<juce::Rectangle<int>, 5> boxes;
    for (size_t i = 0; i < frequencies.size(); ++i)
    {
        const auto x = juce::roundToInt (xForFrequency (frequencies[i]));
        const auto left = i == 0 ? x : i == frequencies.size() - 1 ? x - labelBoxWidth : x - labelBoxWidth / 2;
        boxes[i] = { left, plot.getBottom(), labelBoxWidth, labelBoxHeight };
    }

    // On a narrow plot the decades crowd the ends: a middle label whose text would run
    // into the text of a neighbour shown is left out, so the two ends always read.
    const auto textSpan = [&boxes] (size_t i)
    {
        const auto w = styledTextWidth (labelStyle, frequencyLabels[i]);
        const auto left = i == 0 ? boxes[i].getX()
                          : i == boxes.size() - 1 ? boxes[i].getRight() - w
                                                  : boxes[i].getCentreX() - w / 2;
        return juce::Range<int> (left - labelGap / 2, left + w + labelGap / 2);
    };
    auto next = textSpan (boxes.size() - 1);
    const auto first = textSpan (0);
    for (size_t i = boxes.size() - 2; i >= 1; --i)
    {
        const auto span = textSpan (i);
        if (span.intersects (next) || span.intersects (first))
            boxes[i] = {};
        else
            next = span;
    }

    const auto handle = juce::Rectangle<float> (handleSize, handleSize).withCentre (cutoffMarkerPosition());
    // A label the handle would cover moves up clear of it.
    for (auto& box : boxes)
        if (! box.isEmpty() && box.toFloat().intersects (handle))
            box.setY ((int) std::floor (handle.getY()) - labelBoxHeight);
    return boxes;
}

void FilterResponseStrip::resized()
{
    auto area = getLocalBounds().reduced (plotInset);
    area.removeFromBottom (juce::jmin (labelRowHeight, area.getHeight()));
    plot = area;
    responsePath.clear();
    // The curve belongs to the plot it was built for: build the new one now rather than
    // showing none until the next check.
    refreshCurves();
}

void FilterResponseStrip::timerCallback()
{
    refreshCurves();
}

bool FilterResponseStrip::refreshCurves()
{
    const std::array<float, 3> now { normalisedOf (cutoffParam), normalisedOf (resoParam), normalisedOf (modelParam) };
    auto moved = false;
    for (size_t i = 0; i < now.size(); ++i)
        moved = moved || std::abs (now[i] - lastValues[i]) >= 0.00001f;

    // An empty plot has no curve to build; only a moved value is worth a repaint there.
    if (! moved && (! responsePath.isEmpty() || plot.isEmpty()))
        return false;

    lastValues = now;
    if (plot.isEmpty())
    {
        repaint();
        return true;
    }

    const auto model = modelParam != nullptr ? juce::roundToInt (realOf (modelParam)) : 0;
    buildResponsePath (responsePath, realOf (cutoffParam), realOf (resoParam), model);
    repaint();
    return true;
}

void FilterResponseStrip::buildResponsePath (juce::Path& path, float cutoffHz, float resonance, int model) const
{
    path.clear();
    if (plot.isEmpty())
        return;

    const auto fc = juce::jmax (cutoffHz, 1.0f);
    path.preallocateSpace (3 * curvePoints + 3);
    for (int i = 0; i < curvePoints; ++i)
    {
        const auto f = frequencyAt ((double) i / (double) (curvePoints - 1));
        const juce::Point<float> p { xForFrequency (f),
                                     yForDecibels (engine::filterDisplayResponseDb (model, (float) f, fc, resonance)) };
        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
}

void FilterResponseStrip::paint (juce::Graphics& g)
{
    paintInsetSurface (g);
    if (plot.isEmpty())
        return;

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (plot);
        const auto left = (float) plot.getX(), right = (float) plot.getRight();
        const auto top = (float) plot.getY(), bottom = (float) plot.getBottom();

        g.setColour (ThemePalette::borderHair.withAlpha (0.14f));
        for (const auto db : { -24.0, -12.0, 0.0, 12.0 })
        {
            const auto y = yForDecibels (db);
            g.drawLine (left, y, right, y, 1.0f);
        }

        for (const auto decade : { 10.0, 100.0, 1000.0, 10000.0 })
            for (int m = 1; m <= 9; ++m)
            {
                const auto f = m * decade;
                if (f < lowestHz || f > highestHz)
                    continue;
                const auto edge = m == 1 || f == lowestHz || f == highestHz;
                const auto alpha = edge ? 0.28f : (m == 2 || m == 5) ? 0.18f : 0.10f;
                const auto x = (float) juce::roundToInt (xForFrequency (f));
                g.setColour (ThemePalette::borderHair.withAlpha (alpha));
                g.drawLine (x, top, x, bottom, 1.0f);
            }
    }

    const auto boxes = frequencyLabelBoxes();
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        if (boxes[i].isEmpty())
            continue;
        const auto justification = i == 0                  ? juce::Justification::centredLeft
                                   : i == boxes.size() - 1 ? juce::Justification::centredRight
                                                           : juce::Justification::centred;
        drawStyledText (g, labelStyle, frequencyLabels[i], boxes[i], ThemePalette::textTertiary, justification);
    }

    g.setColour (ThemePalette::accentPrimary);
    g.strokePath (responsePath, juce::PathStrokeType (1.5f));

    const auto handle = juce::Rectangle<float> (handleSize, handleSize).withCentre (cutoffMarkerPosition());
    g.setColour (ThemePalette::accentModRing);
    g.fillEllipse (handle);
    g.setColour (ThemePalette::textPrimary);
    g.drawEllipse (handle, 2.0f);
}

void FilterResponseStrip::mouseDown (const juce::MouseEvent& e)
{
    dragging = ! plot.isEmpty() && e.position.getDistanceFrom (cutoffMarkerPosition()) <= grabRadius;
    if (! dragging)
        return;

    if (cutoffParam != nullptr)
        cutoffGesture.begin (apvts, cutoffParam->paramID);
    if (resoParam != nullptr)
        resoGesture.begin (apvts, resoParam->paramID);
}

void FilterResponseStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || plot.isEmpty())
        return;

    // The handle follows the pointer wherever the press began.
    const auto t = juce::jlimit (0.0f, 1.0f, (e.position.x - (float) plot.getX()) / (float) juce::jmax (plot.getWidth(), 1));
    cutoffGesture.setReal ((float) frequencyAt (t));
    resoGesture.setNormalised (juce::jlimit (0.0f, 1.0f, 1.0f - (e.position.y - (float) plot.getY()) / (float) plot.getHeight()));
}

void FilterResponseStrip::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;
    cutoffGesture.end();
    resoGesture.end();
    dragging = false;
}

//==============================================================================
juce::String VoiceFilterPanel::formatCutoff (double hz) { return valuetext::cutoffFrequency (hz); }

juce::String VoiceFilterPanel::formatEnvAmount (double semitones) { return valuetext::envAmountSemitones (semitones); }

VoiceFilterPanel::VoiceFilterPanel (juce::AudioProcessorValueTreeState& state, BrennixAudioProcessor& processor)
    : BypassablePanel ("FILTER"), apvts (state)
{
    responseStrip = std::make_unique<FilterResponseStrip> (state);
    envelopeEditor = std::make_unique<AdsrEnvelopeEditor> (state, "filterAttack", "filterDecay", "filterSustain",
                                                           "filterRelease");
    for (juce::Component* c : { (juce::Component*) responseStrip.get(), (juce::Component*) envelopeEditor.get() })
    {
        addAndMakeVisible (c);
        addDimmedChild (*c);
    }

    modelChoice = std::make_unique<lustav::widgets::HeaderChoice> (state, "filterModel", "Filter model");
    addAndMakeVisible (*modelChoice);
    addDimmedChild (*modelChoice);

    enableButton = std::make_unique<PanelEnableButton> (state, "filterEnabled", "Filter enabled", "Filter enabled");
    addAndMakeVisible (*enableButton);
    setHeaderAccessory (enableButton.get(), enableChipWidth);
    enableButton->onEnabledChanged = [this] (bool on) { setEnabledState (on); };
    setEnabledState (enableButton->getToggleState());

    using namespace engine::modulation;
    const std::pair<std::unique_ptr<lustav::widgets::Knob>&, KnobSpec> knobs[] = {
        { cutoffKnob, { "CUTOFF", "filterCutoff", formatCutoff, destCutoff } },
        { resoKnob, { "RESO", "filterReso", EffectFormat::percent, destResonance } },
        { phaseKnob, { "PHASE", "phaseMix", EffectFormat::percent, destPhaseMix } },
        { notchKnob, { "NOTCH", "phaseNotch", EffectFormat::percent, destPhaseNotch } },
        { envKnob,
          { "ENV", "filterEnvAmount", formatEnvAmount, destFilterEnv, {}, lustav::widgets::Knob::smallBipolarDial } },
    };
    for (const auto& [knob, spec] : knobs)
    {
        knob = buildKnob (spec, state, processor);

        if (knob == envKnob)
        {
            envelopeEditor->setCompanionComponent (envKnob.get());
        }
        else
        {
            addAndMakeVisible (*knob);
            addDimmedChild (*knob);
        }
    }

    // Tab follows the card's reading order: the title row, then the bottom row from left
    // to right, the filter's own knobs before the envelope with its ENV knob. The
    // framework's order, by each child's top edge, would take the envelope first, whose
    // graph starts above the knobs.
    const std::initializer_list<juce::Component*> readingOrder {
        &getTitle(),      modelChoice.get(), enableButton.get(), responseStrip.get(),   cutoffKnob.get(),
        resoKnob.get(),   phaseKnob.get(),   notchKnob.get(),    envelopeEditor.get(),
    };
    int focusOrder = 0;
    for (auto* c : readingOrder)
        c->setExplicitFocusOrder (++focusOrder);

    startTimerHz (15);
    updateModelControls();
    resized();
}

VoiceFilterPanel::~VoiceFilterPanel()
{
    stopTimer();
    // The envelope editor outlives the knob it holds as its companion: let go of it
    // before the knob goes.
    envelopeEditor->setCompanionComponent (nullptr);
}

void VoiceFilterPanel::updateModelControls()
{
    auto* model = apvts.getParameter ("filterModel");
    const auto phaseModel = model != nullptr && model->convertFrom0to1 (model->getValue()) >= 2.5f;

    phaseKnob->setVisible (phaseModel);
    notchKnob->setVisible (phaseModel);
    if (phaseModel != phaseModelShown)
    {
        phaseModelShown = phaseModel;
        resized();
    }
}

void VoiceFilterPanel::resized()
{
    BypassablePanel::resized();
    if (modelChoice == nullptr || envKnob == nullptr)
        return;

    const auto bounds = getLocalBounds();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    // The header row: the model choice at the right end of what the chip leaves, the
    // title in the rest.
    const auto top = juce::jmin (h, layout::cardTitleTop);
    const juce::Rectangle<int> row (x + layout::cardTitleLeft, y + top, juce::jmax (w - 2 * layout::cardTitleLeft, 0),
                                    juce::jlimit (0, layout::cardTitleHeight, h - top));
    auto available = juce::jmax (0, row.getWidth() - getHeaderReservedWidth());
    const auto choiceW = juce::jmin (available, juce::jmin (modelChoice->getIdealWidth(),
                                                            juce::jmax (available - titleMinimumWidth, 0)));
    modelChoice->setBounds (row.getX() + available - choiceW, row.getY() + choiceDrop, choiceW, row.getHeight());
    available -= choiceW;
    available -= juce::jmin (titleChoiceGap, available);
    getTitle().setBounds (row.getX(), row.getY(), available, row.getHeight());

    constexpr int rowTop = layout::cardControlRowTop;
    const auto spanW = phaseModelShown ? fourKnobSpan : twoKnobSpan;
    const auto count = phaseModelShown ? 4 : 2;
    const auto rowW = count * knobWidth + (count - 1) * knobGap;
    auto knobX = x + (spanW - rowW) / 2;
    for (auto* knob : { cutoffKnob.get(), resoKnob.get(), phaseKnob.get(), notchKnob.get() })
    {
        if (! knob->isVisible())
            continue;
        knob->setBounds (knobX, y + rowTop, knobWidth, knobHeight);
        knobX += knobWidth + knobGap;
    }

    responseStrip->setBounds (layout::visualiserSlot (x, y));

    // Four knobs reach x + 250, past the envelope's ENV knob at x + 232: the envelope
    // then starts a gap after the row instead (its right edge stays), so no knob lies
    // on another.
    const auto envelopeLeft = juce::jmax (x + envelopeX, x + (spanW + rowW) / 2 + envelopeGap);
    const auto envelopeWidth = juce::jmax (0, x + envelopeRight - envelopeLeft);
    envelopeEditor->setBounds (envelopeLeft, y + layout::cardPlotTop, envelopeWidth, envelopeHeight);
}
} // namespace brennix::ui::widgets
