/*
 * Builds each card or panel on a fresh processor whose parameters are set first, then waits for
 * posted changes with settle, sizes the component and paints it through render. render lends the
 * component the editor's look-and-feel only while painting. Two templates share this pattern: one
 * for effect cards switched on or off by their enable parameter, and one for panels given
 * plain-unit settings. The enable-chip sheet places four PanelEnableButtons side by side, one of
 * them disabled and one bound to an id the tree lacks. The drive thumbnail is painted with its
 * value editor open.
 */
#include "editor/gallery/EditorGallery.h"

#include "editor/LookAndFeel.h"

#include "panels/DriveCard.h"
#include "panels/EffectCards.h"
#include "panels/FxSlideOut.h"
#include "panels/PanelEnableButton.h"
#include "panels/VoiceFilterPanel.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/ParameterRig.h"

#include <type_traits>

// The enable chip in its states, the six effect cards (on and bypassed), the filter
// panel in the ladder and phase models, the drive card at a safe and a hot amount, and
// the effects page holding the six cards.
namespace
{
using namespace brennix::ui::widgets;

using brennix::test::setParameter;
using editorgallery::settle;

// Drawn with the editor's look-and-feel, as the editor window shows the cards (their
// drop-downs take their compact layout from it).
juce::Image render (juce::Component& component, float scale)
{
    // The look-and-feel is a local, so it is detached before returning; otherwise the component
    // would keep pointing at a destroyed object.
    brennix::ui::LookAndFeel look;
    component.setLookAndFeel (&look);
    auto image = editorgallery::renderComponent (component, scale);
    component.setLookAndFeel (nullptr);
    return image;
}

EDITOR_GALLERY_EXHIBIT ("enable-chips", [] (float scale) {
    BrennixAudioProcessor processor;
    auto& tree = processor.getParameterTree();
    setParameter (processor, "delayEnable", 1.0f);
    setParameter (processor, "reverbEnable", 0.0f);
    juce::Component sheet;
    sheet.setSize (200, 40);
    PanelEnableButton on (tree, "delayEnable", "Delay enable", "Enable master delay.");
    PanelEnableButton off (tree, "reverbEnable", "Reverb enable", "Enable plate reverb.");
    // Bound to the same switch as the first chip, so only setEnabled (false) sets their looks
    // apart.
    PanelEnableButton disabled (tree, "delayEnable", "Delay enable", "Enable master delay.");
    PanelEnableButton unbound (tree, "noSuchSwitch", "Nothing", "Nothing.");
    disabled.setEnabled (false);
    int x = 8;
    // Chips start 8 px in and sit 48 px apart, 9 px from the top of the 40-px sheet.
    for (auto* chip : { &on, &off, &disabled, &unbound })
    {
        sheet.addAndMakeVisible (chip);
        chip->setTopLeftPosition (x, 9);
        x += 48;
    }
    return render (sheet, scale);
});

template <typename Card>
juce::Image renderEffectCard (float scale, const char* enableId, bool on)
{
    BrennixAudioProcessor processor;
    // The enable value is written and settle runs before the card exists, so the card is built on
    // the final state.
    setParameter (processor, enableId, on ? 1.0f : 0.0f);
    settle();
    Card card (processor.getParameterTree(), processor);
    card.setSize (412, 248);
    return render (card, scale);
}

EDITOR_GALLERY_EXHIBIT ("fx-card-multiband-drive", [] (float s) { return renderEffectCard<MultibandDriveCard> (s, "mbdEnable", true); });
EDITOR_GALLERY_EXHIBIT ("fx-card-mod-fx", [] (float s) { return renderEffectCard<ModFxCard> (s, "modFxEnable", true); });
EDITOR_GALLERY_EXHIBIT ("fx-card-post-eq", [] (float s) { return renderEffectCard<PostEqCard> (s, "postEqEnable", true); });
EDITOR_GALLERY_EXHIBIT ("fx-card-delay", [] (float s) { return renderEffectCard<DelayCard> (s, "delayEnable", true); });
// Reverb is the one card shown bypassed; the other five are switched on.
EDITOR_GALLERY_EXHIBIT ("fx-card-reverb-bypassed", [] (float s) { return renderEffectCard<ReverbCard> (s, "reverbEnable", false); });
EDITOR_GALLERY_EXHIBIT ("fx-card-bit-crush", [] (float s) { return renderEffectCard<BitCrushCard> (s, "crushEnable", true); });

EDITOR_GALLERY_EXHIBIT ("fx-page", [] (float scale) {
    BrennixAudioProcessor processor;
    FxSlideOut page (processor);
    page.setSize (1284, 626);
    return render (page, scale);
});

using Settings = std::initializer_list<std::pair<const char*, float>>;

// A panel of the main page (built on the tree and the processor) at its page size,
// after the settings (id, value in the parameter's units).
template <typename Panel>
juce::Image renderPanel (float scale, int width, int height, Settings settings)
{
    BrennixAudioProcessor processor;
    // Values are in each parameter's own units, for example filterCutoff 1200 or driveMode index
    // 1.
    for (const auto& [id, value] : settings)
        setParameter (processor, id, value);
    settle();
    Panel panel (processor.getParameterTree(), processor);
    panel.setSize (width, height);
    // Only the filter panel has its envelope graph row polled once before painting. The
    // compile-time test keeps that call out of every other panel type.
    if constexpr (std::is_same_v<Panel, VoiceFilterPanel>)
        panel.getEnvelopeEditor().getGraphRow().pollParameters();
    return render (panel, scale);
}

// Both panels share a height of 312; the filter panel is 528 wide and the drive card 204.
juce::Image renderFilterPanel (float scale, Settings settings) { return renderPanel<VoiceFilterPanel> (scale, 528, 312, settings); }
juce::Image renderDriveCard (float scale, Settings settings) { return renderPanel<DriveCard> (scale, 204, 312, settings); }

EDITOR_GALLERY_EXHIBIT ("filter-panel", [] (float scale) {
    return renderFilterPanel (scale, { { "filterCutoff", 1200.0f }, { "filterReso", 0.55f }, { "filterEnvAmount", 12.0f } });
});

EDITOR_GALLERY_EXHIBIT ("filter-panel-phase", [] (float scale) {
    return renderFilterPanel (scale, { { "filterModel", 3.0f }, { "filterCutoff", 800.0f }, { "filterReso", 0.3f } });
});

EDITOR_GALLERY_EXHIBIT ("filter-panel-off-corner-handle", [] (float scale) {
    // Filter switched off with cutoff at 20 and no resonance, the settings this exhibit's name
    // pairs with the corner handle.
    return renderFilterPanel (scale, { { "filterEnabled", 0.0f }, { "filterCutoff", 20.0f }, { "filterReso", 0.0f } });
});

EDITOR_GALLERY_EXHIBIT ("drive-card", [] (float scale) {
    return renderDriveCard (scale, { { "driveMode", 1.0f }, { "drive", 9.5f }, { "driveMix", 0.47f } });
});

EDITOR_GALLERY_EXHIBIT ("drive-card-hot-and-off", [] (float scale) {
    // Full drive of 18 with a mix of 0.
    return renderDriveCard (scale, { { "driveMode", 2.0f }, { "drive", 18.0f }, { "driveMix", 0.0f } });
});

EDITOR_GALLERY_EXHIBIT ("drive-thumbnail-typing", [] (float scale) {
    BrennixAudioProcessor processor;
    setParameter (processor, "drive", 12.1f);
    DriveThumbnail thumbnail (processor.getParameterTree());
    thumbnail.setSize (172, 126);
    // The value editor is opened before rendering, so the picture shows the thumbnail in its
    // typing state.
    thumbnail.showValueEditor();
    return render (thumbnail, scale);
});
} // namespace
