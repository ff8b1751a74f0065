/*
 * Builds one oscillator card and the pieces it uses: vector glyphs and tooltips for the ten waves,
 * WaveCell toggle buttons that draw a glyph, and DcwVisualiser, which plots the chosen wave with
 * and without the current DCW depth. OscCard places a title, a modulation badge, the visualiser,
 * ten wave cells in one radio group, the DCW envelope editor, the DCW, LEVEL and MORPH knobs and
 * two pitch chips. Clicking a cell writes the wave parameter; a posted listener brings the cells
 * back in line when the wave changes elsewhere. refreshModulationChip looks up the matrix routings
 * to the level and DCW destinations and shows the stronger one on the badge, re-laying the title
 * when the badge appears or hides.
 */
#include "panels/OscCard.h"

#include "uicore/Formatting.h"
#include "uicore/KnobRegistry.h"
#include "uicore/Layout.h"
#include "uicore/ModulationModel.h"
#include "uicore/ParameterGesture.h"
#include "uicore/Surfaces.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"
#include "engine/voice/PdWave.h"
#include "panels/KnobBuilder.h"
#include "processor/BrennixAudioProcessor.h"

#include <atomic>

namespace brennix::ui::widgets
{
namespace
{
constexpr int waveCount = 10;
// Glyphs are drawn in a 28 × 9 unit box and scaled to each cell when painted.
constexpr float glyphWidth = 28.0f;
constexpr float glyphHeight = 9.0f;

// The card's places, from its top-left corner.
// The title row: the title alone, or a shorter title with the modulation badge beside it.
constexpr int titleWidth = 164;
constexpr int titleWidthBesideBadge = 82;
// The badge is wide enough for the longest text ("NRND-100") and ends a gap before the
// "DCW ENV" caption.
constexpr int badgeGap = 8;
// The badge starts where the shortened title ends, plus the gap.
constexpr int badgeX = layout::cardTitleLeft + titleWidthBesideBadge + badgeGap;
constexpr int badgeTop = 12;
constexpr int badgeWidth = 118;
constexpr int badgeHeight = 22;
// The caption starts one gap after the badge's right edge.
constexpr int envelopeCaptionX = badgeX + badgeWidth + badgeGap;
constexpr int envelopeCaptionWidth = 164;

// Left column: the wave display, two rows of five wave cells under it, then the two
// pitch chips side by side.
constexpr int cellsPerRow = 5;
constexpr int cellWidth = 28;
constexpr int cellHeight = 24;
// Cells are 28 px wide and stepped 36 px apart, leaving 8 px between them.
constexpr int cellPitch = 36;
constexpr int firstCellRowTop = 176;
constexpr int secondCellRowTop = 208;
constexpr int pitchChipTop = 244;
constexpr int pitchChipWidth = 82;
constexpr int pitchChipHeight = 44;
constexpr int fineChipX = 106;

// Right column: the DCW envelope above DCW, LEVEL and MORPH at full dial size with room
// for their captions and values.
constexpr int envelopeX = 232;
constexpr int envelopeWidth = 172;
constexpr int envelopeHeight = 160;
constexpr int knobRowX = 216;
constexpr int knobRowTop = 206;
constexpr int knobRowWidth = 188;
constexpr int knobRowHeight = 90;

// The cards' wave-button radio groups count up from here; the kit's segmented
// controls count from 2000, so the two never meet.
std::atomic<int> waveRadioGroupCounter { 4000 };

// The matrix destinations of an oscillator's DCW and level knobs.
engine::modulation::Destination dcwDestination (int oscIndex)
{
    // Index 1 maps to oscillator 1; any other index maps to oscillator 2.
    return oscIndex != 1 ? engine::modulation::destOsc2Dcw : engine::modulation::destOsc1Dcw;
}

engine::modulation::Destination levelDestination (int oscIndex)
{
    return oscIndex != 1 ? engine::modulation::destOsc2Level : engine::modulation::destOsc1Level;
}

juce::Path sampledGlyph (int wave)
{
    // The glyphs use a resonance ratio of 4: at 16 the resonant waves' ripples would be
    // finer than the 28-unit box can show.
    constexpr int points = 40;
    juce::Path path;
    for (int i = 0; i < points; ++i)
    {
        const auto t = (float) i / (float) (points - 1);
        // y = 4.5 - 4v maps +1 to 0.5 and -1 to 8.5, the same band the hand-drawn glyphs use. The
        // glyph uses a fixed DCW depth of 0.38.
        const juce::Point<float> p { glyphWidth * t, 4.5f - 4.0f * juce::jlimit (-1.0f, 1.0f, engine::pdWaveSample (wave, t, 0.38f, 4.0f)) };
        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    return path;
}

juce::Path polylineGlyph (std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    // The first point opens the path; each later point draws a line to it.
    auto first = true;
    for (const auto& p : points)
    {
        if (first)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
        first = false;
    }
    return path;
}

std::array<juce::Path, waveCount> buildGlyphs()
{
    std::array<juce::Path, waveCount> g;
    // Waves 0..4 and 8 are drawn by hand; 5, 6, 7 and 9 are sampled from the engine's wave
    // function.
    g[0] = polylineGlyph ({ { 0, 0.5f }, { 28, 8.5f }, { 28, 0.5f } });
    g[1] = polylineGlyph ({ { 0, 0.5f }, { 14, 0.5f }, { 14, 8.5f }, { 28, 8.5f } });
    g[2] = polylineGlyph ({ { 0, 8.5f }, { 7, 8.5f }, { 7, 0.5f }, { 14, 0.5f }, { 14, 8.5f }, { 28, 8.5f } });
    g[3] = polylineGlyph ({ { 0, 8.5f }, { 4, 8.5f }, { 4, 0.5f }, { 10, 0.5f }, { 10, 8.5f }, { 18, 8.5f },
                            { 18, 0.5f }, { 24, 0.5f }, { 24, 8.5f }, { 28, 8.5f } });
    g[4].startNewSubPath (0, 8.5f);
    g[4].lineTo (4, 8.5f);
    // Two cubic segments give wave 4 its rounded hump between the flat ends.
    g[4].cubicTo (8, 8.5f, 8, 0.5f, 14, 0.5f);
    g[4].cubicTo (20, 0.5f, 20, 8.5f, 24, 8.5f);
    g[4].lineTo (28, 8.5f);
    g[5] = sampledGlyph (5);
    g[6] = sampledGlyph (6);
    g[7] = sampledGlyph (7);
    g[8] = polylineGlyph ({ { 0, 0.5f }, { 10, 0.5f }, { 10, 8.5f }, { 28, 8.5f } });
    g[9] = sampledGlyph (9);
    return g;
}

} // namespace

const juce::Path& waveGlyph (int waveIndex)
{
    // Built once, on the first call; later calls return references into the same array.
    static const auto glyphs = buildGlyphs();
    // Any index outside 0..9 falls back to glyph 0.
    return glyphs[(size_t) (waveIndex >= 0 && waveIndex < waveCount ? waveIndex : 0)];
}

juce::String waveTooltip (int waveIndex)
{
    // The texts carry UTF-8 bytes, which is why fromUTF8 decodes them below.
    static const char* const tooltips[waveCount] = {
        "Sawtooth \xe2\x80\x94 bright, classic",
        "Square \xe2\x80\x94 hollow, woody",
        "Pulse \xe2\x80\x94 narrow, nasal",
        "Short pulse \xe2\x80\x94 thin, buzzy",
        "Half sine \xe2\x80\x94 soft, dark",
        "Resonant saw \xe2\x80\x94 vocal, formant-y",
        "Resonant triangle \xe2\x80\x94 chimey, glassy",
        "Resonant trapezoid \xe2\x80\x94 hollow formant",
        "Pulse-width modulation \xe2\x80\x94 band-limited rect, duty via PW knob",
        "Resonant pulse \xe2\x80\x94 nasal formant pulse",
    };
    // Out-of-range indices get an empty tooltip.
    if (waveIndex < 0 || waveIndex >= waveCount)
        return {};
    return juce::String::fromUTF8 (tooltips[waveIndex]);
}

//==============================================================================
WaveCell::WaveCell (int index) : juce::Button ({}), waveIndex (index)
{
    // The card puts every cell in one radio group, so toggling one on turns the others off.
    setClickingTogglesState (true);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (waveTooltip (index));
    setTitle (waveTooltip (index));
    setSize (44, 44);
}

juce::Colour WaveCell::glyphColour (bool enabled, bool toggled, bool highlighted)
{
    // Tested in order: disabled wins over toggled, toggled over highlighted.
    return ! enabled    ? ThemePalette::textDisabled
         : toggled      ? onAccentColour()
         : highlighted  ? ThemePalette::textPrimary
                        : ThemePalette::textSecondary;
}

void WaveCell::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto b = getLocalBounds().toFloat();
    const auto toggled = getToggleState();
    const auto enabled = isEnabled();

    paintChip (g, b, highlighted, down, toggled, hasKeyboardFocus (false), enabled, SurfaceVariant::waveCell);

    if (enabled)
    {
        // Inset by half a pixel so the 1 px outline falls on pixel centres; the jmax keeps a tiny
        // cell from getting a negative size.
        const juce::Rectangle<float> inner { b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                                             juce::jmax (0.0f, b.getHeight() - 1.0f) };
        juce::Colour outline;
        if (toggled)
        {
            g.setColour (ThemePalette::accentPrimary.withAlpha (highlighted ? 0.96f : 0.88f));
            g.fillRoundedRectangle (inner, 2.0f);
            outline = ThemePalette::accentPrimary;
        }
        else if (highlighted)
        {
            g.setColour (ThemePalette::overlayWhite);
            g.fillRoundedRectangle (inner, 2.0f);
            outline = ThemePalette::controlBorderHover;
        }
        else
        {
            outline = ThemePalette::borderHair;
        }
        g.setColour (outline);
        // A toggled cell is already filled with the accent, so its outline is thinner.
        g.drawRoundedRectangle (inner, 2.0f, toggled ? 0.5f : 1.0f);
    }

    const auto area = b.reduced (2.0f);
    // Uniform scale that fits the 28 × 9 glyph into the area: a 28 × 24 cell gives a 24 × 20 area
    // and s = min(2.22, 0.857) = 0.857.
    const auto s = juce::jmin (area.getHeight() / glyphHeight, area.getWidth() / glyphWidth);
    // Centres the scaled glyph; with s = 0.857 it is 24 × 7.7 and sits about 6 px down in the 20
    // px area.
    const auto transform = juce::AffineTransform::scale (s).translated (area.getX() + (area.getWidth() - glyphWidth * s) / 2.0f,
                                                                         area.getY() + (area.getHeight() - glyphHeight * s) / 2.0f);
    g.setColour (glyphColour (enabled, toggled, highlighted));
    g.strokePath (waveGlyph (waveIndex), juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  transform);
}

//==============================================================================
DcwVisualiser::DcwVisualiser (juce::AudioProcessorValueTreeState& s, int index)
    : state (s),
      oscIndex (index),
      referenceCurve ((size_t) curvePoints, 0.0f),
      currentCurve ((size_t) curvePoints, 0.0f)
{
    const auto prefix = "osc" + juce::String (oscIndex);
    waveParam = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (prefix + "Wave"));
    depthParam = state.getParameter (prefix + "DcwDepth");
    // The visualiser itself can be dragged to change DCW depth.
    setDragParameter (state, prefix + "DcwDepth", 150.0f);

    setOpaque (false);
    setTitle ("OSC " + juce::String (oscIndex) + " wave");
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setSize (96, 96);
    // Fills both curves before the first paint; lastWave and lastDepth start with whatever values
    // the header gives them.
    recomputeCurves();
    startTimerHz (30);
}

DcwVisualiser::~DcwVisualiser()
{
    stopTimer();
}

bool DcwVisualiser::recomputeCurves()
{
    // With either parameter missing the curves keep their zero fill and the plot shows flat lines.
    if (waveParam == nullptr || depthParam == nullptr)
        return false;

    const auto wave = waveParam->getIndex();
    const auto depth = depthParam->convertFrom0to1 (depthParam->getValue());
    // Same wave and a depth change under 0.005 skips the work, so the timer's calls are cheap when
    // nothing moves.
    if (wave == lastWave && std::abs (depth - lastDepth) < 0.005f)
        return false;

    lastWave = wave;
    lastDepth = depth;
    // Out-of-range choice indices are clamped to the last wave rather than read past the glyph
    // range.
    const auto w = juce::jlimit (0, waveCount - 1, wave);
    for (int i = 0; i < curvePoints; ++i)
    {
        // i / curvePoints stops one step short of 1, so the plot covers exactly one cycle without
        // repeating its start.
        const auto phase = (float) i / (float) curvePoints;
        // The reference curve is the wave at zero depth; the current curve uses the live depth.
        referenceCurve[(size_t) i] = engine::pdWaveSample (w, phase, 0.0f, 16.0f);
        currentCurve[(size_t) i] = engine::pdWaveSample (w, phase, depth, 16.0f);
    }
    ++recomputeCount;
    // An empty rectangle never equals a real plot, so the next paint rebuilds both paths.
    pathPlot = {};
    repaint();
    return true;
}

juce::Path DcwVisualiser::buildCurvePath (juce::Rectangle<float> plot, const std::vector<float>& curve) const
{
    const auto centreY = plot.getY() + plot.getHeight() / 2.0f;
    const auto halfHeight = plot.getHeight() / 2.0f;
    // Values are clamped to ±1 and drawn at 85 % of the half height, keeping peaks off the edges.
    return polyline (plot, (int) curve.size(), [&curve] (int i) { return curve[(size_t) i]; },
                     [=] (float v) { return centreY - juce::jlimit (-1.0f, 1.0f, v) * halfHeight * 0.85f; });
}

void DcwVisualiser::paint (juce::Graphics& g)
{
    paintInsetSurface (g);

    const auto plot = plotBounds (4.0f);
    // A plot under 4 px in either direction draws only the surface.
    if (plot.getWidth() < 4.0f || plot.getHeight() < 4.0f)
        return;

    // The paths change only with the curves or the size, not with every repaint.
    if (plot != pathPlot)
    {
        referencePath = buildCurvePath (plot, referenceCurve);
        currentPath = buildCurvePath (plot, currentCurve);
        pathPlot = plot;
    }

    const auto centreY = plot.getY() + plot.getHeight() / 2.0f;
    g.setColour (ThemePalette::borderHair);
    g.drawLine (plot.getX(), centreY, plot.getRight(), centreY, 1.0f);

    g.setColour (ThemePalette::textTertiary.withAlpha (0.72f));
    g.strokePath (referencePath, juce::PathStrokeType (1.0f));
    g.setColour (ThemePalette::accentPrimary);
    g.strokePath (currentPath, juce::PathStrokeType (1.5f));
}

//==============================================================================
OscCard::OscCard (BrennixAudioProcessor& p, int index)
    : processor (p),
      apvts (p.getParameterTree()),
      oscIndex (index),
      prefix ("osc" + juce::String (index))
{
    const auto osc = juce::String (oscIndex);

    title = std::make_unique<lustav::widgets::SectionTitle> ("OSC " + osc);
    addAndMakeVisible (*title);

    badge = std::make_unique<SourceChip> ("off", juce::String());
    badge->setDraggable (false);
    badge->setEmpty (true);
    // Added hidden; refreshModulationChip shows it once a routing targets this oscillator.
    addChildComponent (*badge);

    visualiser = std::make_unique<DcwVisualiser> (apvts, oscIndex);
    addAndMakeVisible (*visualiser);

    radioGroupId = ++waveRadioGroupCounter;
    for (int i = 0; i < waveCount; ++i)
    {
        auto& cell = waveCells[(size_t) i];
        cell = std::make_unique<WaveCell> (i);
        cell->setRadioGroupId (radioGroupId, juce::sendNotification);
        cell->setClickingTogglesState (true);
        // Clicks go through selectWave, which writes the parameter; the cells' look then follows
        // through syncWaveCells.
        cell->onClick = [this, i] { selectWave (i); };
        addAndMakeVisible (*cell);
    }

    dcwEnvelope = std::make_unique<AdsrEnvelopeEditor> (apvts, prefix + "DcwAttack", prefix + "DcwDecay",
                                                        prefix + "DcwSustain", prefix + "DcwRelease");
    dcwEnvelope->setGraphHeightRange (44, 56);
    dcwEnvelope->setKnobLabels ("A", "D", "S", "R");
    addAndMakeVisible (*dcwEnvelope);

    dcwKnob = buildKnob ({ "DCW", prefix + "DcwDepth", formatDcwPercent, dcwDestination (oscIndex),
                           "Phase distortion amount for this oscillator." },
                         apvts, processor);
    levelKnob = buildKnob ({ "LEVEL", prefix + "Level", formatLevelDecibels, levelDestination (oscIndex),
                             "Oscillator level into the main filter." },
                           apvts, processor);
    // LEVEL snaps to the middle of its travel.
    levelKnob->setCentreSnap (true, 0.5);
    // MORPH is bound to one parameter shared by both oscillator cards.
    morphKnob = buildKnob ({ "MORPH", "pdMorphAmount", formatMorphPercent, engine::modulation::destPdMorph,
                             "Morphs both PD oscillators toward the next wave shape." },
                           apvts, processor);

    // Variant-0 dials in the wider columns of a variant-1 row, so that captions and
    // values such as "−60.0 dB" are not cut to the dial's width.
    knobRow = std::make_unique<lustav::widgets::KnobRow> (lustav::widgets::Knob::medium);
    knobRow->setKnobs ({ dcwKnob.get(), levelKnob.get(), morphKnob.get() });
    addAndMakeVisible (*knobRow);

    semitoneChip = std::make_unique<lustav::widgets::ValueChip> (apvts, prefix + "Semitone", "SEMI");
    semitoneChip->setValueFormatter (formatSemitones);
    semitoneChip->setTooltip ("OSC " + osc + " coarse pitch in semitones.");
    semitoneChip->setShowStepperArrows (false);
    addAndMakeVisible (*semitoneChip);

    fineChip = std::make_unique<lustav::widgets::ValueChip> (apvts, prefix + "Fine", "FINE");
    fineChip->setValueFormatter (formatFineCents);
    fineChip->setTooltip ("OSC " + osc + " fine pitch in cents.");
    fineChip->setShowStepperArrows (false);
    addAndMakeVisible (*fineChip);

    // Host automation may change the wave on the audio thread; the cells follow in the
    // message the listener posts.
    waveListener = std::make_unique<PostedParameterListener> (apvts, *this, juce::StringArray { prefix + "Wave" },
                                                              [this] (const juce::String&, float) { syncWaveCells(); });

    // Sets the cells and badge to the current state before the first paint.
    syncWaveCells();
    refreshModulationChip();
    startTimerHz (15);
}

OscCard::~OscCard()
{
    stopTimer();
    // The listener's callback touches the wave cells, so it is released first, ahead of the other
    // members.
    waveListener.reset();
}

OscCard::Modulation OscCard::findModulationFor (int destination) const
{
    // A slot of 0 or less means no routing reaches this destination; the empty result has no
    // source name and zero amount.
    const auto slot = findRoutingForParam (processor, destination);
    if (slot <= 0)
        return {};

    const auto n = juce::String (slot);
    auto* source = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter ("mod" + n + "Source"));
    auto* amount = apvts.getParameter ("mod" + n + "Amount");
    // Source index 0 counts as no modulation, as does a slot whose parameters are missing.
    if (source == nullptr || amount == nullptr || source->getIndex() <= 0)
        return {};

    // The amount is the parameter's real value, with its sign kept.
    return { source->getCurrentChoiceName(), amount->convertFrom0to1 (amount->getValue()), source->getIndex() };
}

void OscCard::refreshModulationChip()
{
    const auto levelHit = findModulationFor (levelDestination (oscIndex));
    const auto dcwHit = findModulationFor (dcwDestination (oscIndex));

    const Modulation* chosen = nullptr;
    // Level wins ties in absolute amount; with level at 0.3 and DCW at -0.5, DCW is chosen.
    if (std::abs (levelHit.amount) >= std::abs (dcwHit.amount) && levelHit.sourceName.isNotEmpty())
        chosen = &levelHit;
    else if (dcwHit.sourceName.isNotEmpty())
        chosen = &dcwHit;

    if (chosen == nullptr)
    {
        // resized() runs only when visibility flips, because the title width depends on the badge.
        if (badge->isVisible())
        {
            badge->setVisible (false);
            resized();
        }
        // Clearing the cache makes the next shown badge always call setSource.
        lastBadgeSourceId.clear();
        lastBadgeText.clear();
        return;
    }

    // The source's own id, as the matrix row names it: the badge's dot takes its colour.
    const auto id = modSourceIds[juce::jmin (chosen->sourceIndex, modSourceIds.size() - 1)];
    const auto percent = juce::roundToInt (chosen->amount * 100.0f);
    // An amount of -0.5 gives "-50" after the short source label, 0.25 gives "+25", and zero shows
    // as "+0".
    const auto text = shortSourceLabel (chosen->sourceName) + (percent >= 0 ? "+" : "") + juce::String (percent);

    // The badge is updated only when its ID or text actually changes.
    if (id != lastBadgeSourceId || text != lastBadgeText)
    {
        badge->setSource (id, text, false);
        lastBadgeSourceId = id;
        lastBadgeText = text;
    }

    if (! badge->isVisible())
    {
        badge->setVisible (true);
        resized();
    }
}

void OscCard::syncWaveCells()
{
    auto* wave = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter (prefix + "Wave"));
    const auto current = wave != nullptr ? wave->getIndex() : 0;
    for (int i = 0; i < waveCount; ++i)
        waveCells[(size_t) i]->setToggleState (i == current, juce::dontSendNotification);
}

void OscCard::selectWave (int waveIndex)
{
    auto* wave = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter (prefix + "Wave"));
    // Clicking the wave already chosen writes nothing.
    if (wave == nullptr || wave->getIndex() == waveIndex)
        return;
    writeParameter (apvts, *wave, wave->convertTo0to1 ((float) waveIndex));
}

juce::String OscCard::formatDcwPercent (double v) { return valuetext::wholePercent (v); }

// MORPH shares DCW's whole-percent text.
juce::String OscCard::formatMorphPercent (double v) { return formatDcwPercent (v); }

juce::String OscCard::formatLevelDecibels (double v) { return valuetext::levelDecibels (v); }

juce::String OscCard::formatSemitones (double v) { return valuetext::semitoneSteps (v); }

juce::String OscCard::formatFineCents (double v) { return valuetext::fineCents (v); }

void OscCard::paint (juce::Graphics& g)
{
    SectionFrame::paint (g);
    // The envelope caption sits on the title row, after the badge's slot.
    drawStyledText (g, TextStyleId::smallCaption, "DCW ENV",
                    { envelopeCaptionX, layout::cardTitleTop, envelopeCaptionWidth, layout::cardTitleHeight }, ThemePalette::textSecondary,
                    juce::Justification::centredLeft);
}

void OscCard::resized()
{
    const auto b = getLocalBounds();
    const auto x = b.getX(), y = b.getY();

    if (badge->isVisible())
    {
        // With the badge shown, the title shrinks to 82 px to leave room for it.
        title->setBounds (layout::cardTitleRow (x, y, titleWidthBesideBadge));
        badge->setBounds (x + badgeX, y + badgeTop, badgeWidth, badgeHeight);
    }
    else
    {
        title->setBounds (layout::cardTitleRow (x, y, titleWidth));
    }

    visualiser->setBounds (layout::visualiserSlot (x, y, layout::cardContentTop));

    for (int i = 0; i < waveCount; ++i)
        if (auto& cell = waveCells[(size_t) i])
            cell->setBounds (x + layout::cardContentLeft + (i % cellsPerRow) * cellPitch,
                             y + (i < cellsPerRow ? firstCellRowTop : secondCellRowTop), cellWidth, cellHeight);

    semitoneChip->setBounds (x + layout::cardContentLeft, y + pitchChipTop, pitchChipWidth, pitchChipHeight);
    fineChip->setBounds (x + fineChipX, y + pitchChipTop, pitchChipWidth, pitchChipHeight);

    dcwEnvelope->setBounds (x + envelopeX, y + layout::cardContentTop, envelopeWidth, envelopeHeight);
    knobRow->setBounds (x + knobRowX, y + knobRowTop, knobRowWidth, knobRowHeight);
}
} // namespace brennix::ui::widgets
