#include "editor/gallery/EditorGallery.h"

#include "panels/EnvelopePanels.h"
#include "processor/BrennixAudioProcessor.h"

// The amp envelope card at its main-page size with the default preset's envelope, and
// an envelope editor with a companion at its left as the filter panel holds one.
namespace
{
using namespace brennix::ui::widgets;

EDITOR_GALLERY_EXHIBIT ("amp-envelope", [] (float scale) {
    BrennixAudioProcessor processor;
    AmpEnvelopePanel panel (processor.getParameterTree());
    panel.setSize (312, 312);
    panel.getEnvelopeEditor().getGraphRow().pollParameters();
    return editorgallery::renderComponent (panel, scale);
});

EDITOR_GALLERY_EXHIBIT ("envelope-editor-with-companion", [] (float scale) {
    BrennixAudioProcessor processor;
    auto& tree = processor.getParameterTree();
    AdsrEnvelopeEditor editor (tree, "filterAttack", "filterDecay", "filterSustain", "filterRelease");
    lustav::widgets::Knob companion (lustav::widgets::Knob::smallDial);
    companion.setLabel ("AMT");
    companion.attachToParameter (tree, "filterEnvAmount");
    editor.setCompanionComponent (&companion);
    editor.setSize (340, 234);
    editor.getGraphRow().pollParameters();
    auto image = editorgallery::renderComponent (editor, scale);
    editor.setCompanionComponent (nullptr);
    return image;
});
} // namespace
