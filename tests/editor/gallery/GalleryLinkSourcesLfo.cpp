/*
 * Renders the OSC LINK detune bar, the SUB/NOISE strip and the LFO card into gallery images. Each
 * exhibit builds a fresh processor and writes parameters to it before the component is
 * constructed. It then sizes the component to 204 by 312 and paints it. The variant of each
 * component moves the parameters that change what it draws.
 */
#include "editor/gallery/EditorGallery.h"

#include "panels/DetuneBar.h"
#include "panels/LfoCard.h"
#include "panels/SourceUtilityStrip.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/ParameterRig.h"

// OSC LINK, SUB/NOISE and the LFO card at their main-page sizes: as a fresh processor
// shows them, and with the detune in hertz, both sources sounding and the LFO synced.
namespace
{
using namespace brennix::ui::widgets;

using brennix::test::setParameter;
using editorgallery::settle;

// Writes a semitone-style detune and a phase offset, leaving the detune mode as a fresh processor
// has it.
EDITOR_GALLERY_EXHIBIT ("detune-bar", [] (float scale) {
    BrennixAudioProcessor processor;
    setParameter (processor, "osc2Detune", 12.0f);
    setParameter (processor, "osc2PhaseOffset", 90.0f);
    DetuneBar bar (processor.getParameterTree());
    bar.setSize (204, 312);
    return editorgallery::renderComponent (bar, scale);
});

EDITOR_GALLERY_EXHIBIT ("detune-bar-hertz", [] (float scale) {
    BrennixAudioProcessor processor;
    // The hertz variant writes detuneMode together with osc2DetuneHz instead of osc2Detune, and
    // also moves the stereo width.
    setParameter (processor, "detuneMode", 1.0f);
    setParameter (processor, "osc2DetuneHz", -1.5f);
    setParameter (processor, "stereoWidth", 0.6f);
    DetuneBar bar (processor.getParameterTree());
    bar.setSize (204, 312);
    return editorgallery::renderComponent (bar, scale);
});

EDITOR_GALLERY_EXHIBIT ("source-utility-strip", [] (float scale) {
    BrennixAudioProcessor processor;
    SourceUtilityStrip strip (processor);
    strip.setSize (204, 312);
    return editorgallery::renderComponent (strip, scale);
});

EDITOR_GALLERY_EXHIBIT ("source-utility-strip-sounding", [] (float scale) {
    BrennixAudioProcessor processor;
    setParameter (processor, "subMode", 1.0f);
    setParameter (processor, "subWave", 5.0f);
    setParameter (processor, "subLevel", -6.0f);
    setParameter (processor, "noiseLevel", -18.0f);
    setParameter (processor, "noiseColour", 1.0f);
    setParameter (processor, "noiseRouting", 1.0f);
    SourceUtilityStrip strip (processor);
    strip.setSize (204, 312);
    // This is the only exhibit here that runs the message loop before painting, for the default
    // span, so updates queued by construction or the writes can land.
    settle();
    return editorgallery::renderComponent (strip, scale);
});

EDITOR_GALLERY_EXHIBIT ("lfo-card", [] (float scale) {
    BrennixAudioProcessor processor;
    setParameter (processor, "lfo1Depth", 0.6f);
    LfoCard card (processor.getParameterTree(), processor);
    card.setSize (204, 312);
    return editorgallery::renderComponent (card, scale);
});

EDITOR_GALLERY_EXHIBIT ("lfo-card-synced-sample-and-hold", [] (float scale) {
    BrennixAudioProcessor processor;
    setParameter (processor, "lfo1Sync", 1.0f);
    setParameter (processor, "lfo1Shape", 3.0f);
    setParameter (processor, "lfo1Depth", 0.8f);
    LfoCard card (processor.getParameterTree(), processor);
    card.setSize (204, 312);
    // Twenty preview steps move the LFO preview off its starting state before it is painted.
    for (int i = 0; i < 20; ++i)
        card.getPreview().advance();
    return editorgallery::renderComponent (card, scale);
});

EDITOR_GALLERY_EXHIBIT ("lfo-card-faint", [] (float scale) {
    BrennixAudioProcessor processor;
    setParameter (processor, "lfo1Shape", 1.0f);
    // A depth of 0.01 keeps the trace barely visible, the case the exhibit name calls faint.
    setParameter (processor, "lfo1Depth", 0.01f);
    LfoCard card (processor.getParameterTree(), processor);
    card.setSize (204, 312);
    return editorgallery::renderComponent (card, scale);
});
} // namespace
