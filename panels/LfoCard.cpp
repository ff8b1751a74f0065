/*
 * Draws and edits the LFO card of the main page. LfoPreviewStrip reads the LFO parameters on its
 * own 30 Hz timer, moves a display phase by the LFO's current speed and strokes two cycles of the
 * chosen shape. A drag on the strip writes rate and depth through two gestures that open on press
 * and close on release. LfoCard builds the title, mode and shape dropdowns, the RATE and DEPTH
 * knobs, the preview and the LFO source chip, then places them at fixed offsets. A posted listener
 * on the sync parameter repaints RATE so that its text follows the mode.
 */
#include "panels/LfoCard.h"

#include "uicore/Formatting.h"
#include "uicore/Layout.h"
#include "uicore/Surfaces.h"
#include "uicore/ThemePalette.h"
#include "engine/dsp/Lfo.h"
#include "processor/ValueTexts.h"
#include "panels/EffectCards.h"
#include "panels/KnobBuilder.h"
#include "processor/BrennixAudioProcessor.h"

#include <cmath>

namespace brennix::ui::widgets
{
namespace
{
constexpr int curvePoints = 256;
// The phase wraps after this many whole cycles, which keeps the float small.
constexpr float wrapCycles = 16.0f;

// The card's places, from its top-left corner.
// The title row: "LFO", then the FREE/SYNC mode box.
constexpr int titleWidth = 74;
constexpr int modeBoxX = 102;
constexpr int modeBoxTop = 12;
constexpr int modeBoxWidth = 82;
constexpr int modeBoxHeight = 22;
// The source chip over the preview's lower left corner, wide enough for the dot, "LFO"
// and the drag grip the chip draws.
constexpr int chipTop = 170;
constexpr int chipWidth = 96;
constexpr int chipHeight = 22;
// RATE and DEPTH, inset from the card's left edge and ending 4 px before the SHAPE box.
constexpr int knobRowX = 12;
constexpr int knobRowWidth = 92;
constexpr int knobRowHeight = 96;
constexpr int knobGap = 6;
// The SHAPE box, narrower in a narrow card and one line high in a short one.
constexpr int shapeBoxWidth = 96;
constexpr int shapeBoxNarrowWidth = 80;
constexpr int shapeBoxHeight = 44;
constexpr int shapeBoxShortHeight = 28;
constexpr int narrowCardWidth = 204;
constexpr int shortCardHeight = 260;

// Clamps the normalised value to 0..1 before converting, so an out-of-range raw value still yields
// a value inside the parameter's range.
float realValue (const juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p.getValue()));
}

// The division the engine plays for a rate knob at normalised position n: the engine's
// own rule, so the card never names another row.
const engine::LfoSyncDivision& divisionAt (float normalised)
{
    // The engine turns the position into a row index; using its table keeps the card's division
    // equal to the one the engine plays.
    return engine::lfoSyncDivisions[(size_t) engine::lfoSyncDivisionIndex (normalised)];
}
} // namespace

//==============================================================================
LfoPreviewStrip::LfoPreviewStrip (juce::AudioProcessorValueTreeState& s) : state (s)
{
    // Any of these may be null when the tree lacks the ID; each later use checks for null first.
    rateParam = state.getParameter ("lfo1Rate");
    depthParam = state.getParameter ("lfo1Depth");
    shapeParam = state.getParameter ("lfo1Shape");
    syncParam = state.getParameter ("lfo1Sync");
    bpmParam = state.getParameter ("lfoSyncBpm");

    setTitle ("LFO preview");
    setDescription ("Drag right for a faster LFO, up for a deeper one.");
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setSize (280, 96);
    // Drives advance(), the 30 in advance() being this rate.
    startTimerHz (30);
}

LfoPreviewStrip::~LfoPreviewStrip()
{
    stopTimer();
}

float LfoPreviewStrip::sampleAndHoldLevel (std::uint32_t n) noexcept
{
    auto x = n;
    // Integer bit mixing of the cycle number, so a given cycle always maps to the same level.
    x = (x ^ (x >> 16)) * 0x7feb352du;
    x = (x ^ (x >> 15)) * 0x846ca68bu;
    x = x ^ (x >> 16);
    // The low 16 bits, 0..65535, map linearly onto -1..+1: 0 gives -1 and 65535 gives +1.
    return (float) (x & 0xffffu) / 32767.5f - 1.0f;
}

float LfoPreviewStrip::shapeValue (int shape, double p) noexcept
{
    // Only the fractional part matters for the periodic shapes; p = 2.25 behaves like 0.25.
    const auto frac = p - std::floor (p);
    switch (shape)
    {
        // Triangle: frac 0 gives +1, 0.25 gives 0, 0.5 gives -1, 0.75 gives 0.
        case 1: return (float) (std::abs (frac - 0.5) * 4.0 - 1.0);
        case 2: return frac < 0.5 ? 1.0f : -1.0f;
        // Sample and hold uses the whole cycle number instead of frac, so the level holds for a
        // whole cycle.
        case 3: return sampleAndHoldLevel ((std::uint32_t) (juce::int64) std::floor (p));
        default: return (float) std::sin (juce::MathConstants<double>::twoPi * p);
    }
}

double LfoPreviewStrip::cyclesPerSecond() const
{
    // Free mode: the rate's real value, or 1 cycle per second when there is no rate parameter.
    double c = rateParam != nullptr ? realValue (*rateParam) : 1.0;

    // The sync parameter's real value rounds to 1 in SYNC mode.
    if (syncParam != nullptr && juce::roundToInt (realValue (*syncParam)) == 1)
    {
        const auto bpm = bpmParam != nullptr ? (double) realValue (*bpmParam) : 120.0;
        const auto n = rateParam != nullptr ? juce::jlimit (0.0f, 1.0f, rateParam->getValue()) : 0.5f;
        // Synced speed is beats per second divided by the division's length in beats: 120 BPM on a
        // one-beat division gives 2 cycles per second.
        c = bpm / 60.0 / divisionAt (n).beats;
    }

    // A non-finite speed (e.g. a zero-length division) halts the drawing rather than spoiling the
    // phase.
    return std::isfinite (c) ? c : 0.0;
}

void LfoPreviewStrip::advance()
{
    // One timer tick is 1/30 s, so at 2 cycles per second the phase moves about 0.067 cycles per
    // tick.
    displayPhase += (float) (cyclesPerSecond() / 30.0);
    // Subtracting whole cycles leaves sine, triangle and square unchanged.
    if (displayPhase > wrapCycles)
        displayPhase -= wrapCycles;
    repaint();
}

void LfoPreviewStrip::mouseDown (const juce::MouseEvent& e)
{
    // A drag needs both parameters; without them the press is ignored and mouseDrag/mouseUp do
    // nothing, because dragging stays false.
    if (rateParam == nullptr || depthParam == nullptr)
        return;

    dragging = true;
    dragStart = e.getPosition();
    // Drag offsets apply to these press-time values, not to the current ones, so a drag never
    // accumulates.
    dragStartRate = rateParam->getValue();
    dragStartDepth = depthParam->getValue();
    rateGesture.begin (state, rateParam->getParameterID());
    depthGesture.begin (state, depthParam->getParameterID());
}

void LfoPreviewStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const auto dx = (float) (e.getPosition().x - dragStart.x);
    const auto dy = (float) (dragStart.y - e.getPosition().y);
    // 240 px right spans the whole rate range: from 0.5, a 60 px drag gives 0.75. The clamp stops
    // at the ends.
    rateGesture.setNormalised (juce::jlimit (0.0f, 1.0f, dragStartRate + dx / 240.0f));
    // dy is positive when the pointer moves up; 200 px up spans the whole depth range.
    depthGesture.setNormalised (juce::jlimit (0.0f, 1.0f, dragStartDepth + dy / 200.0f));
}

void LfoPreviewStrip::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    // Cleared before the gestures end, so a stray drag event afterwards cannot write.
    dragging = false;
    rateGesture.end();
    depthGesture.end();
}

void LfoPreviewStrip::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    paintSurface (g, b, SurfaceKind::inset, SurfaceState::normal);

    const auto px = b.getX() + 8.0f, py = b.getY() + 8.0f;
    // The plot is inset 8 px on each side; a strip narrower than 16 px draws only its surface.
    const auto pw = juce::jmax (0.0f, b.getWidth() - 16.0f), ph = juce::jmax (0.0f, b.getHeight() - 16.0f);
    if (pw <= 0.0f)
        return;

    const auto shape = shapeParam != nullptr ? juce::roundToInt (realValue (*shapeParam)) : 0;
    const auto depth = depthParam != nullptr ? depthParam->getValue() : 0.5f;
    // A near-zero depth would give a flat line, so the shape is still drawn at a fixed amplitude,
    // in a faint colour.
    const auto faint = depth < 0.02f;
    const auto amplitude = faint ? 0.22f : depth;
    const auto cy = py + ph / 2.0f;

    g.setColour (ThemePalette::borderHair.withAlpha (0.18f));
    g.drawLine (px, cy, px + pw, cy, 1.0f);

    juce::Path curve;
    for (int k = 0; k < curvePoints; ++k)
    {
        const auto t = (float) k / (float) (curvePoints - 1);
        // t runs 0..1 across the width and p covers two cycles starting at the current phase, so
        // the curve scrolls as the phase grows.
        const auto p = 2.0 * t + (double) displayPhase;
        // Peak displacement is amplitude × 0.4 of the plot height, so full depth fills 80 % of it.
        // Up is minus because screen y grows downward.
        const juce::Point<float> point (px + pw * t, cy - amplitude * shapeValue (shape, p) * 0.4f * ph);
        if (k == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    if (faint)
    {
        g.setColour (ThemePalette::textSecondary.withAlpha (0.34f));
        g.strokePath (curve, juce::PathStrokeType (1.0f));
    }
    else
    {
        g.setColour (SourceChip::colourForSource ("lfo1"));
        g.strokePath (curve, juce::PathStrokeType (1.5f));
    }
}

//==============================================================================
LfoCard::LfoCard (juce::AudioProcessorValueTreeState& s, BrennixAudioProcessor& processor) : state (&s)
{
    title = std::make_unique<lustav::widgets::SectionTitle> ("LFO");
    addAndMakeVisible (*title);

    // The chip takes the state so that it can route LFO 1 when it is dropped.
    sourceChip = std::make_unique<SourceChip> ("lfo1", "LFO");
    sourceChip->setValueTreeState (state);

    // The chip lies over the preview's lower left corner, so it goes in after it.
    preview = std::make_unique<LfoPreviewStrip> (*state);
    // Added before the chip: later children paint above earlier ones, so the chip stays visible
    // over the preview.
    addAndMakeVisible (*preview);
    addAndMakeVisible (*sourceChip);

    const auto makeDropdown = [this] (const juce::String& id, const juce::String& caption)
    {
        // Without the parameter the dropdown is built with its caption alone, unbound.
        auto dropdown = state->getParameter (id) != nullptr
                            ? std::make_unique<lustav::widgets::ChoiceDropdown> (*state, id, caption)
                            : std::make_unique<lustav::widgets::ChoiceDropdown> (caption);
        dropdown->setJustification (juce::Justification::centredLeft);
        return dropdown;
    };

    shapeDropdown = makeDropdown ("lfo1Shape", "LFO shape");
    shapeBox = std::make_unique<lustav::widgets::FieldBox> ("SHAPE");
    shapeBox->setCompact (true);
    shapeBox->setContent (shapeDropdown.get());
    addAndMakeVisible (*shapeBox);

    modeDropdown = makeDropdown ("lfo1Sync", "LFO mode");
    addAndMakeVisible (*modeDropdown);

    // The formatter captures this because it reads the mode each time it formats.
    rateKnob = buildKnob ({ "RATE", "lfo1Rate", [this] (double v) { return formatRate (v); },
                            engine::modulation::destLfo1Rate,
                            "LFO speed: hertz when free, a note division when synced." },
                          *state, processor);
    // The RATE text reads the mode as it paints: a FREE/SYNC switch changes the text
    // without moving the knob.
    syncListener = std::make_unique<PostedParameterListener> (
        *state, *this, juce::StringArray { "lfo1Sync" },
        [this] (const juce::String&, float) { rateKnob->repaint(); });

    depthKnob = buildKnob ({ "DEPTH", "lfo1Depth", [] (double v) { return percentText (v, 1); },
                             engine::modulation::destLfo1Depth, "How far the LFO moves what it modulates." },
                           *state, processor);

    knobRow = std::make_unique<lustav::widgets::KnobRow> (lustav::widgets::Knob::small);
    knobRow->setGap (knobGap);
    knobRow->setKnobs ({ rateKnob.get(), depthKnob.get() });
    addAndMakeVisible (*knobRow);
}

LfoCard::~LfoCard() = default;

juce::String LfoCard::formatRate (double v) const
{
    auto* sync = dynamic_cast<juce::AudioParameterChoice*> (state->getParameter ("lfo1Sync"));
    auto* rate = state->getParameter ("lfo1Rate");

    // SYNC is choice index 1; the rate parameter is needed to turn v back into a knob position.
    const bool synced = sync != nullptr && sync->getIndex() == 1 && rate != nullptr;
    // In sync the division comes from the knob's normalised position, the same input divisionAt
    // uses.
    return valuetext::lfoRate (v, synced, synced ? rate->convertTo0to1 ((float) v) : 0.0f);
}

void LfoCard::resized()
{
    const auto b = getLocalBounds();
    const auto x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();

    title->setBounds (layout::cardTitleRow (x, y, titleWidth));
    modeDropdown->setBounds (x + modeBoxX, y + modeBoxTop, modeBoxWidth, modeBoxHeight);
    preview->setBounds (layout::visualiserSlot (x, y));
    sourceChip->setBounds (x + layout::cardContentLeft, y + chipTop, chipWidth, chipHeight);
    const auto controlsTop = y + layout::cardControlRowTop;
    knobRow->setBounds (x + knobRowX, controlsTop, knobRowWidth, knobRowHeight);
    shapeBox->setBounds (x + layout::columnX (1), controlsTop, w <= narrowCardWidth ? shapeBoxNarrowWidth : shapeBoxWidth,
                         h <= shortCardHeight ? shapeBoxShortHeight : shapeBoxHeight);
}
} // namespace brennix::ui::widgets
