/*
 * Renders the header, the preset strips and the status footer into gallery images. Each exhibit
 * builds its own processor and component, so no state carries over between renders. The lit
 * variants drive the components through parameter writes, setters and synthetic mouse events. They
 * then run the message loop briefly so queued updates reach the component before it is painted.
 * mouseAt and dragMacro supply the synthetic events, and the registrations at the end pass a rest
 * or lit flag to each painter.
 */
#include "editor/gallery/EditorGallery.h"

#include "editor/Header.h"
#include "editor/PresetNavStrip.h"
#include "editor/StatusFooter.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/ParameterRig.h"

// The header bar, the preset strip and the status footer, at rest and in their lit
// states (sync, legato, warnings, open pages, macros moved, renaming).
namespace
{
using brennix::ui::Header;
using brennix::ui::widgets::PresetNavStrip;
using brennix::ui::widgets::StatusFooter;

using brennix::test::setParameter;
using editorgallery::settle;

// Builds a single-click event with full pressure, no tilt or rotation, and the same component as
// source and target. Handlers can then be called directly, with no window or real mouse.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods, juce::Point<float> downAt)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, downAt, now, 1, false);
}

// Sets a footer macro knob as a drag to that position does.
void dragMacro (StatusFooter& footer, int slot, float value)
{
    // The press lands on the knob's left edge, and the drag ends value times the knob width along
    // it at the same height. For value 0.5 on a 40 px knob the pointer moves 20 px right. The
    // release carries no buttons, as a real mouse-up does.
    const auto knob = footer.getMacroKnobBounds (slot).toFloat();
    const juce::Point<float> down (knob.getX(), knob.getCentreY());
    const juce::Point<float> to (knob.getX() + value * knob.getWidth(), knob.getCentreY());
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    footer.mouseDown (mouseAt (footer, down, left, down));
    footer.mouseDrag (mouseAt (footer, to, left, down));
    footer.mouseUp (mouseAt (footer, to, {}, down));
}

juce::Image renderHeader (float scale, bool lit)
{
    BrennixAudioProcessor processor;
    auto& state = processor.getParameterTree();
    Header header (processor);
    header.setSize (1284, 82);
    header.setPresetName (lit ? "A very long preset name that runs out of room" : "Glass Reese");
    header.setPresetPosition (lit ? 123 : 7, lit ? 150 : 68);

    // The lit case writes the parameters behind the header's readouts, including legato, LFO sync
    // and its tempo, glide and output gain.
    if (lit)
    {
        setParameter (state, "octave", 3.0f);
        setParameter (state, "glideTime", 0.0125f);
        setParameter (state, "legato", 1.0f);
        setParameter (state, "lfo1Sync", 1.0f);
        setParameter (state, "lfoSyncBpm", 99.5f);
        setParameter (state, "outputGain", -59.6f);
    }

    // The 60 ms of message loop lets any updates queued by the parameter writes arrive before the
    // sync display is refreshed and painted.
    settle (60);
    header.refreshSyncDisplay();
    header.setOutputLevel (lit ? -0.5f : -9.0f);
    return editorgallery::renderComponent (header, scale);
}

juce::Image renderStrips (float scale)
{
    constexpr int rowHeight = 82;
    PresetNavStrip plain, longName, renaming;

    plain.setPresetName ("Init Clean");
    plain.setPresetPosition (1, 68);
    longName.setPresetName ("A very long preset name that runs out of room *");
    longName.setPresetPosition (68, 68);
    renaming.setPresetName ("Glass Reese");
    renaming.setPresetPosition (7, 68);

    juce::Component sheet;
    sheet.setSize (420, 3 * rowHeight);
    int y = 0;
    // The three strips are stacked 82 px apart on one sheet of 420 by 246, so a single image holds
    // all of them.
    for (auto* strip : { &plain, &longName, &renaming })
    {
        strip->setBounds (0, y, 420, rowHeight);
        sheet.addAndMakeVisible (strip);
        y += rowHeight;
    }

    const juce::Point<float> name (60.0f, 40.0f);
    // A press at (60, 40) in the third strip's own coordinates, followed by 60 ms of message loop
    // so whatever the press queues is drawn.
    renaming.mouseDown (mouseAt (renaming, name, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), name));
    settle (60);
    return editorgallery::renderComponent (sheet, scale);
}

juce::Image renderFooter (float scale, bool lit)
{
    BrennixAudioProcessor processor;
    StatusFooter footer (processor.getParameterTree());
    footer.setSize (1284, 60);
    footer.setVoiceText (lit ? "LEG / GLIDE 13 ms" : "RETRIG / GLIDE 0 ms");

    if (lit)
    {
        footer.setMatrixActive (true);
        footer.setDirty (true);
        footer.setCpuLoad (72.4f);
        footer.setSampleRate (48000.0);
        // Toggled without notification, so no button listener runs and only the drawn state
        // changes.
        footer.macrosButton.setToggleState (true, juce::dontSendNotification);
        // Slots 0 to 3 are dragged to 0.25, 0.5, 0.75 and 1.0 of their knob width.
        for (int slot = 0; slot < 4; ++slot)
            dragMacro (footer, slot, 0.25f * (float) (slot + 1));
    }
    else
    {
        footer.setCpuLoad (3.4f);
        footer.setSampleRate (44100.0);
    }

    return editorgallery::renderComponent (footer, scale);
}
} // namespace

// Each part with a lit state is registered twice, and the flag chooses which setup runs.
EDITOR_GALLERY_EXHIBIT ("header", [] (float scale) { return renderHeader (scale, false); });
EDITOR_GALLERY_EXHIBIT ("header-lit", [] (float scale) { return renderHeader (scale, true); });
EDITOR_GALLERY_EXHIBIT ("preset-strip", [] (float scale) { return renderStrips (scale); });
EDITOR_GALLERY_EXHIBIT ("footer", [] (float scale) { return renderFooter (scale, false); });
EDITOR_GALLERY_EXHIBIT ("footer-lit", [] (float scale) { return renderFooter (scale, true); });
