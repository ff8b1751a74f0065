#include "editor/gallery/EditorGallery.h"

#include "panels/PlayOverlay.h"
#include "processor/BrennixAudioProcessor.h"

// The performance page at the editor's size: a short phrase with a tie and an accent,
// the sequencer between steps with its note on the keyboard, HOLD on with a key held,
// and the controls away from rest.
namespace
{
using Step = lustav::widgets::StepPhraseGrid::Step;

juce::Image paintOverlay (float scale)
{
    BrennixAudioProcessor processor;
    double now = 0.0;
    brennix::ui::widgets::PlayOverlay overlay (processor, processor, [&now] { return now; });
    overlay.setSize (1284, 636);

    const Step phrase[] = { { 36, false, true, 0.72f }, { 38, true, false, 0.72f }, {}, { 40, false, false, 0.72f },
                            { 43, false, false, 0.72f }, { 43, true, false, 0.72f }, { 45, false, true, 0.72f }, {},
                            { 48, false, false, 0.72f } };
    for (int i = 0; i < (int) std::size (phrase); ++i)
        overlay.getGrid().setStep (i, phrase[i]);

    overlay.setPlaying (true);
    for (int i = 0; i < 5; ++i, now += 125.0)
        overlay.tick();

    overlay.getHoldTab().setToggleState (true, juce::sendNotification);
    overlay.getKeyboard().pressNote (52, 0.8f);
    overlay.getKeyboard().releaseNote (52);
    overlay.getBendWheel().setValue (0.5f, false);
    overlay.getModSlider().setValue (0.4f, false);
    overlay.getPressPad().setValue (0.3f, false);

    return editorgallery::renderComponent (overlay, scale);
}

EDITOR_GALLERY_EXHIBIT ("panel-play-overlay", paintOverlay);
} // namespace
