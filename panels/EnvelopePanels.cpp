/*
 * Draws ADSR envelopes as a draggable graph, a row of four knobs, or both, bound to attack, decay,
 * sustain and release parameters. An AdsrRow polls its parameters 20 times a second, caches their
 * normalised values and repaints the graph when one moves. Its handles are placed from those
 * values, and dragging a handle writes through change gestures opened on mouse down and closed on
 * mouse up. AdsrEnvelopeEditor stacks two rows on the same parameters, one showing only the graph
 * and one only the knobs, with an optional companion component to the left of the knobs.
 * AmpEnvelopePanel places one editor under a title for the amp envelope.
 */
#include "panels/EnvelopePanels.h"

#include "uicore/Formatting.h"
#include "uicore/Layout.h"
#include "uicore/Surfaces.h"
#include "processor/ValueTexts.h"
#include "uicore/ThemePalette.h"
#include "panels/KnobBuilder.h"

namespace brennix::ui::widgets
{
namespace
{
// What the graph shows before the first poll has read the parameters.
constexpr std::array<float, 4> defaultProportions { 0.1f, 0.1f, 0.7f, 0.2f };
// Distance in px within which a press grabs a handle.
constexpr float handleReach = 12.0f;
// Height of a knob row, which is also what a stacked graph leaves below itself for the knobs.
constexpr int knobRowHeight = 96;
constexpr int gap = 8;

// A row's places. It starts as a graph over a knob row, 280 x 141.
constexpr int rowStartWidth = 280;
constexpr int rowStartHeight = 141;
// The graph and the knob row keep 8 px from the row's edges. A row lower than one
// control (44 px) shows its graph alone, 4 px from its top and bottom.
constexpr int graphInset = 8;
constexpr int shortRowHeight = 44;
constexpr int shortGraphInset = 4;
constexpr float handleDotSize = 8.0f;
// The knobs nearly touch on a row of their own and stand apart under the graph.
constexpr int knobGapAlone = 1;
constexpr int knobGapUnderGraph = 6;

// The editor's companion knob (the filter card's ENV), one knob wide, left of its row.
constexpr int companionWidth = 44;

// The amp envelope card's places, from its top-left corner.
constexpr int ampTitleWidth = 272;
constexpr int ampEditorWidth = 280;
constexpr int ampEditorHeight = 234;
} // namespace

//==============================================================================
AdsrRow::AdsrRow (juce::AudioProcessorValueTreeState& s, const juce::String& attackId, const juce::String& decayId,
                  const juce::String& sustainId, const juce::String& releaseId)
    : state (s),
      ids { attackId, decayId, sustainId, releaseId }
{
    // params may hold null for an unknown id; reads then give 0, and that stage's gestures never
    // open.
    std::vector<juce::Component*> row;

    for (size_t i = 0; i < 4; ++i)
    {
        params[i] = state.getParameter (ids[i]);
        // Knob labels come from the labels member as it stands at construction; setKnobLabels
        // relabels them later.
        knobs[i] = buildKnob ({ labels[i], ids[i] }, state);
        row.push_back (knobs[i].get());
    }

    // The knobs go in a row of small knobs, packed 1 px apart until a graph sits above them.
    knobRow = std::make_unique<lustav::widgets::KnobRow> (lustav::widgets::Knob::small);
    knobRow->setGap (knobGapAlone);
    knobRow->setKnobs (row);
    addAndMakeVisible (*knobRow);

    setTitle ("Envelope");
    setSize (rowStartWidth, rowStartHeight);
    // Polling at 20 Hz is how the graph follows parameter changes; the row registers no parameter
    // listener.
    startTimerHz (20);
}

AdsrRow::~AdsrRow()
{
    // Stops polling before the members are destroyed.
    stopTimer();
}

void AdsrRow::setKnobLabels (const juce::String& a, const juce::String& d, const juce::String& s, const juce::String& r)
{
    labels = { a, d, s, r };
    for (size_t i = 0; i < 4; ++i)
        knobs[i]->setLabel (labels[i]);
    repaint();
}

void AdsrRow::setGraphHeightRange (int a, int b)
{
    // The minimum is the smaller bound but at least 16, and the maximum is at least the minimum:
    // (40, 20) gives 20..20, and (5, 100) gives 16..100.
    graphMinHeight = juce::jmax (juce::jmin (a, b), 16);
    graphMaxHeight = juce::jmax (graphMinHeight, b);
    resized();
    repaint();
}

void AdsrRow::setGraphOnly (bool on)
{
    if (on == graphOnly)
        return;
    graphOnly = on;
    // graphOnly implies showGraph: turning graph-only on shows the graph, and hiding the graph in
    // setShowGraph ends graph-only.
    if (on)
        showGraph = true;
    resized();
    repaint();
}

void AdsrRow::setShowGraph (bool on)
{
    if (on == showGraph)
        return;
    showGraph = on;
    if (! on)
        graphOnly = false;
    resized();
    repaint();
}

int AdsrRow::stackedGraphHeight (float height) const
{
    // Height left for a graph over the knobs and an 8 px gap, inside 8 px top and bottom: a 141 px
    // row leaves 141 - 16 - 104 = 21 px. If that is under the minimum, the minimum is returned;
    // otherwise the result is capped at the maximum.
    const auto fitted = juce::roundToInt (juce::jmax (height - 2.0f * graphInset, 0.0f)) - (knobRowHeight + gap);
    return fitted >= graphMinHeight ? juce::jmin (graphMaxHeight, fitted) : graphMinHeight;
}

juce::Rectangle<float> AdsrRow::getGraphBounds() const
{
    const auto b = getLocalBounds().toFloat();
    const auto x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();

    constexpr auto inset = (float) graphInset, shortInset = (float) shortGraphInset;
    const auto graphWidth = juce::jmax (w - 2.0f * inset, 0.0f);
    // Graph-only fills the row less 8 px all round.
    if (graphOnly)
        return { x + inset, y + inset, graphWidth, juce::jmax (h - 2.0f * inset, 0.0f) };
    // A row under 44 px shows only the graph, inset 4 px top and bottom.
    if (h < (float) shortRowHeight)
        return { x + inset, y + shortInset, graphWidth, juce::jmax (h - 2.0f * shortInset, 0.0f) };
    if (showGraph && graphFits ((int) h))
        return { x + inset, y + inset, graphWidth, (float) stackedGraphHeight (h) };
    // No graph: the empty rectangle means nothing to draw or drag.
    return {};
}

float AdsrRow::normalisedValue (int stage) const
{
    const auto* p = params[(size_t) stage];
    // Normalised 0..1 value; a missing parameter counts as 0.
    return p != nullptr ? p->getValue() : 0.0f;
}

std::array<juce::Point<float>, 4> AdsrRow::getHandlePositions() const
{
    const auto g = getGraphBounds();
    // Without a graph, all four positions are left at the origin.
    if (g.isEmpty())
        return {};

    std::array<float, 4> v {};
    // A negative cached value means the stage has not been polled yet, so its default proportion
    // is used.
    for (size_t i = 0; i < 4; ++i)
        v[i] = lastValues[i] < 0.0f ? defaultProportions[i] : lastValues[i];

    const auto [a, d, s, r] = v;
    // The sustain segment always takes one unit of the width, so with every time at 0
    // the plateau spans the whole graph.
    const auto total = a + d + 1.0f + r;
    const auto gx = g.getX(), gy = g.getY(), gw = g.getWidth(), gh = g.getHeight();

    // With 0.1, 0.1, 0.7 and 0.2 the total is 1.4, and on a 264 px wide graph the handles fall at
    // about 19, 38, 226 and 264 px, with the sustain level 30% down. The fractions sum to 1, so
    // the release handle always ends at the right edge, at the bottom.
    const juce::Point<float> p1 { gx + a / total * gw, gy };
    const juce::Point<float> p2 { p1.x + d / total * gw, gy + (1.0f - s) * gh };
    const juce::Point<float> p3 { p2.x + 1.0f / total * gw, p2.y };
    const juce::Point<float> p4 { p3.x + r / total * gw, gy + gh };
    return { p1, p2, p3, p4 };
}

int AdsrRow::findHandleAt (juce::Point<float> p) const
{
    const auto handles = getHandlePositions();
    // Only handles within 12 px qualify; 0 means none was hit, and otherwise the result is the
    // 1-based handle number.
    auto best = handleReach;
    int target = 0;

    // A later handle wins a tie: at the end of a short release the release and
    // sustain handles sit on top of each other, and the later one is the one users
    // reach for.
    for (size_t i = 0; i < handles.size(); ++i)
    {
        const auto distance = handles[i].getDistanceFrom (p);
        if (distance <= best)
        {
            best = distance;
            target = (int) i + 1;
        }
    }
    return target;
}

std::array<bool, 4> AdsrRow::stagesMovedBy (int handle) const noexcept
{
    // Handle 2 is the decay corner: it moves the decay time horizontally and the sustain level
    // vertically. Handle 3 moves only the level.
    switch (handle)
    {
        case 1: return { true, false, false, false };
        case 2: return { false, true, true, false };
        case 3: return { false, false, true, false };
        case 4: return { false, false, false, true };
        default: return {};
    }
}

void AdsrRow::mouseDown (const juce::MouseEvent& e)
{
    dragTarget = findHandleAt (e.position);
    if (dragTarget == 0)
        return;

    // Values at press time are the base that each drag offset is added to, so offsets do not
    // accumulate over drag events; unpolled stages read straight from the parameter.
    dragStart = e.position;
    for (size_t i = 0; i < 4; ++i)
        dragStartValues[i] = lastValues[i] >= 0.0f ? lastValues[i] : normalisedValue ((int) i);

    const auto moved = stagesMovedBy (dragTarget);
    // Gestures open only for the stages this handle moves that also have a parameter.
    for (size_t i = 0; i < 4; ++i)
        if (moved[i] && params[i] != nullptr)
            gestures[i].begin (state, ids[i]);
}

void AdsrRow::mouseDrag (const juce::MouseEvent& e)
{
    const auto g = getGraphBounds();
    if (dragTarget == 0 || g.isEmpty())
        return;

    // Horizontal travel moves the normalised (logarithmic) time by the fraction of the
    // graph's width, not the segment's length on screen.
    const auto dx = (e.position.x - dragStart.x) / juce::jmax (g.getWidth(), 1.0f);
    // Upward travel is positive, so dragging up raises the sustain.
    const auto dy = (dragStart.y - e.position.y) / juce::jmax (g.getHeight(), 1.0f);
    // A stage without a parameter has no open gesture and is skipped.
    const auto write = [this] (int stage, float value) { gestures[(size_t) stage].setNormalised (juce::jlimit (0.0f, 1.0f, value)); };

    switch (dragTarget)
    {
        case 1: write (attack, dragStartValues[attack] + dx); break;
        case 2:
            write (decay, dragStartValues[decay] + dx);
            write (sustain, dragStartValues[sustain] + dy);
            break;
        case 3: write (sustain, dragStartValues[sustain] + dy); break;
        case 4: write (release, dragStartValues[release] + dx); break;
        default: break;
    }
}

void AdsrRow::mouseUp (const juce::MouseEvent&)
{
    if (dragTarget == 0)
        return;
    // Calls end on all four gestures, then clears the target so that later drags do nothing until
    // a handle is pressed again.
    for (auto& gesture : gestures)
        gesture.end();
    dragTarget = 0;
}

void AdsrRow::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // The inset surface is drawn only when a graph is meant to show; a knob-only row has no
    // background.
    if (graphOnly || showGraph)
        paintSurface (g, bounds, SurfaceKind::inset, SurfaceState::normal);

    const auto h = getHeight();
    // Matches the cases of getGraphBounds, given that graph-only always comes with showGraph.
    const auto drawsEnvelope = h < shortRowHeight || (showGraph && (graphOnly || graphFits (h)));
    if (! drawsEnvelope)
        return;

    const auto graph = getGraphBounds();
    const auto handles = getHandlePositions();

    juce::Path envelope;
    // Starts at the graph's bottom-left, zero level at time 0, and runs through the four handles
    // to the end of the release.
    envelope.startNewSubPath (graph.getBottomLeft());
    for (const auto& p : handles)
        envelope.lineTo (p);

    g.setColour (ThemePalette::accentPrimary);
    g.strokePath (envelope, juce::PathStrokeType (1.5f));

    g.setColour (ThemePalette::accentModRing);
    for (const auto& p : handles)
        g.fillEllipse (juce::Rectangle<float> (handleDotSize, handleDotSize).withCentre (p));
}

void AdsrRow::resized()
{
    const auto b = getLocalBounds();

    // Graph-only and short rows hide the knobs and give them empty bounds.
    if (graphOnly || b.getHeight() < shortRowHeight)
    {
        knobRow->setVisible (false);
        knobRow->setBounds ({});
        return;
    }

    const auto graphVisible = showGraph && graphFits (b.getHeight());
    knobRow->setVisible (true);

    // The knob area keeps 8 px at the sides. When the graph shows, it also loses the 8 px top and
    // bottom insets, the graph's height and the gap above the knobs, each clamped to what is left.
    juce::Rectangle<int> area { b.getX() + graphInset, b.getY(), juce::jmax (b.getWidth() - 2 * graphInset, 0),
                                juce::jmax (b.getHeight(), 0) };
    if (graphVisible)
    {
        area = area.withTrimmedTop (graphInset).withTrimmedBottom (graphInset);
        area.removeFromTop (juce::jmin (stackedGraphHeight ((float) b.getHeight()), area.getHeight()));
        area.removeFromTop (juce::jmin (gap, area.getHeight()));
    }

    knobRow->setGap (graphVisible ? knobGapUnderGraph : knobGapAlone);
    // The knob row gets at most 96 px from the top of what is left.
    knobRow->setBounds (area.removeFromTop (juce::jmin (area.getHeight(), knobRowHeight)));
}

void AdsrRow::timerCallback()
{
    auto changed = false;
    for (size_t i = 0; i < 4; ++i)
    {
        const auto v = normalisedValue ((int) i);
        // The tolerance keeps tiny float differences from causing repaints; a negative unread
        // value always differs from a 0..1 reading, so the first poll fills the cache.
        if (std::abs (v - lastValues[i]) > 0.00001f)
        {
            lastValues[i] = v;
            changed = true;
        }
    }

    if (changed)
        repaint (0, 0, getWidth(), graphMaxHeight + graphInset);
}

//==============================================================================
AdsrEnvelopeEditor::AdsrEnvelopeEditor (juce::AudioProcessorValueTreeState& state, const juce::String& attackId,
                                        const juce::String& decayId, const juce::String& sustainId,
                                        const juce::String& releaseId)
{
    // Both rows are bound to the same four parameters; this one shows only the graph and takes the
    // editor's height range.
    graphRow = std::make_unique<AdsrRow> (state, attackId, decayId, sustainId, releaseId);
    graphRow->setGraphOnly (true);
    graphRow->setGraphHeightRange (graphMinHeight, graphMaxHeight);
    addAndMakeVisible (*graphRow);

    // This row shows only the knobs; the graph row above also builds four knobs, which it keeps
    // hidden.
    knobRow = std::make_unique<AdsrRow> (state, attackId, decayId, sustainId, releaseId);
    knobRow->setShowGraph (false);
    knobRow->setKnobLabels ("A", "D", "S", "R");
    addAndMakeVisible (*knobRow);

    setDefaultAdsrFormatters();
}

AdsrEnvelopeEditor::~AdsrEnvelopeEditor()
{
    // The companion is only referenced here, so it is detached rather than deleted.
    if (auto* c = companion.getComponent())
        removeChildComponent (c);
}

void AdsrEnvelopeEditor::setKnobLabels (const juce::String& a, const juce::String& d, const juce::String& s,
                                        const juce::String& r)
{
    knobRow->setKnobLabels (a, d, s, r);
}

void AdsrEnvelopeEditor::setCompanionComponent (juce::Component* component)
{
    // Setting the same component again does nothing.
    if (component == companion.getComponent())
        return;

    if (auto* old = companion.getComponent())
        removeChildComponent (old);

    companion = component;
    if (component != nullptr)
        addAndMakeVisible (component);
    resized();
}

void AdsrEnvelopeEditor::setGraphHeightRange (int a, int b)
{
    // The editor keeps its own range, clamped to at least 0, and passes the raw bounds to the
    // graph row, which applies its own limits.
    graphMinHeight = juce::jmax (0, a);
    graphMaxHeight = juce::jmax (graphMinHeight, b);
    graphRow->setGraphHeightRange (a, b);
    resized();
}

juce::String AdsrEnvelopeEditor::formatEnvelopeTime (double seconds) { return valuetext::envelopeTime (seconds); }

juce::String AdsrEnvelopeEditor::formatSustainPercent (double level) { return valuetext::sustainPercent (level); }

void AdsrEnvelopeEditor::setDefaultAdsrFormatters()
{
    // Knobs 0, 1 and 3 are times, and knob 2 is the sustain level.
    knobRow->getKnob (0).setValueFormatter (formatEnvelopeTime);
    knobRow->getKnob (1).setValueFormatter (formatEnvelopeTime);
    knobRow->getKnob (2).setValueFormatter (formatSustainPercent);
    knobRow->getKnob (3).setValueFormatter (formatEnvelopeTime);
}

void AdsrEnvelopeEditor::resized()
{
    auto rest = getLocalBounds();
    const auto w = rest.getWidth(), h = rest.getHeight();
    if (w <= 0 || h <= 0)
        return;

    // Room for the graph above a knob row of up to 96 px and an 8 px gap: a 234 px editor leaves
    // 130 px. The graph takes that room capped at its maximum, or its minimum when less room is
    // left, and never more than the editor's height.
    const auto room = juce::jmax (h - juce::jmin (h, knobRowHeight) - gap, 0);
    auto graphH = graphMinHeight;
    if (room >= graphMinHeight)
        graphH = juce::jmin (room, graphMaxHeight);
    graphH = juce::jmin (graphH, h);

    graphRow->setBounds (rest.removeFromTop (graphH));
    // The gap is taken only when the graph row has height and space remains below it.
    if (graphH >= 1 && ! rest.isEmpty())
        rest.removeFromTop (juce::jmin (gap, rest.getHeight()));

    if (auto* c = companion.getComponent())
    {
        // The companion is up to 96 px tall and 44 px wide, centred vertically at the left of what
        // is left; the knobs take the rest after companionGap.
        const auto ch = juce::jmin (rest.getHeight(), knobRowHeight);
        c->setBounds (rest.getX(), rest.getY() + (rest.getHeight() - ch) / 2, juce::jmin (rest.getWidth(), companionWidth),
                      ch);
        rest.removeFromLeft (juce::jmin (companionWidth, rest.getWidth()));
        rest.removeFromLeft (juce::jmin (companionGap, rest.getWidth()));
    }

    knobRow->setBounds (rest);
}

//==============================================================================
AmpEnvelopePanel::AmpEnvelopePanel (juce::AudioProcessorValueTreeState& state)
{
    title = std::make_unique<lustav::widgets::SectionTitle> ("AMP ENV");
    addAndMakeVisible (*title);

    editor = std::make_unique<AdsrEnvelopeEditor> (state, "ampAttack", "ampDecay", "ampSustain", "ampRelease");
    editor->setKnobLabels ("A", "D", "S", "R");
    addAndMakeVisible (*editor);
}

AmpEnvelopePanel::~AmpEnvelopePanel() = default;

void AmpEnvelopePanel::resized()
{
    // The title runs across the top, and the editor sits at the card's content-left and plot-top
    // offsets, 280 x 234.
    title->setBounds (layout::cardTitleRow (0, 0, ampTitleWidth));
    editor->setBounds (layout::cardContentLeft, layout::cardPlotTop, ampEditorWidth, ampEditorHeight);
}
} // namespace brennix::ui::widgets
