#include "editor/gallery/EditorGallery.h"

#include "panels/OscCard.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/ParameterRig.h"

// The oscillator card at its main-page size: as a fresh processor shows it, and with a
// resonant wave, a deep DCW, moved pitch chips and a routing on the badge.
namespace
{
using namespace brennix::ui::widgets;

using brennix::test::setParameter;

EDITOR_GALLERY_EXHIBIT ("osc-card", [] (float scale) {
    BrennixAudioProcessor processor;
    OscCard card (processor, 1);
    card.setSize (420, 312);
    card.getDcwEnvelope().getGraphRow().pollParameters();
    return editorgallery::renderComponent (card, scale);
});

EDITOR_GALLERY_EXHIBIT ("osc-card-modulated", [] (float scale) {
    BrennixAudioProcessor processor;
    setParameter (processor, "osc2Wave", 6.0f);
    setParameter (processor, "osc2DcwDepth", 0.7f);
    setParameter (processor, "osc2Semitone", 7.0f);
    setParameter (processor, "osc2Fine", -12.0f);
    setParameter (processor, "osc2Level", -6.0f);
    setParameter (processor, "mod2Source", 8.0f); // filter env
    setParameter (processor, "mod2Dest", 9.0f);   // osc2 level
    setParameter (processor, "mod2Amount", -0.5f);
    OscCard card (processor, 2);
    card.setSize (420, 312);
    card.syncWaveCells();
    card.getVisualiser().recomputeCurves();
    card.getDcwEnvelope().getGraphRow().pollParameters();
    return editorgallery::renderComponent (card, scale);
});
} // namespace
