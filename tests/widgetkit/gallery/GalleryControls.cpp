/*
 * Registers every kit control with the gallery, in the order the contact sheet shows their rows.
 * The knob entries come from a factory that captures variant, polarity, value and label and builds
 * a fresh knob on each call, and all five knob entries share the knobStates list. The other makers
 * and state lists come from the choice and performance gallery files; an entry given no list gets
 * only the four common states.
 */
#include "gallery/Gallery.h"
#include "gallery/GalleryChoiceControls.h"
#include "gallery/GalleryPerformanceControls.h"

#include "ScriptedModulationTarget.h"
#include "widgetkit/Knob.h"

// One line per control in addKitControls; what the control needs to look real (a
// label, a value, its own states) sits in a small helper above it.
namespace kitgallery
{
namespace
{
using lustav::widgets::Knob;

// Casts the component straight to the control; the knob makers return bare knobs, so there is no
// holder to unwrap, and a failed cast leaves the knob as made.
template <typename Control>
State stateOf (juce::String name, std::function<void (Control&)> apply)
{
    return { std::move (name), [apply] (juce::Component& c) {
                if (auto* control = dynamic_cast<Control*> (&c))
                    apply (*control);
            } };
}

// Runs the message loop for up to ms milliseconds, so timers and posted updates take effect
// between steps.
void pumpMessages (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

std::function<std::unique_ptr<juce::Component>()> knob (int variant, bool bipolar, double value, const char* label)
{
    // Captures by copy, so each call builds an independent knob; label must outlive the maker,
    // which the string literals passed in do.
    return [=] {
        auto k = std::make_unique<Knob> (variant, bipolar, false);
        k->setLabel (label);
        k->setValue (value, juce::dontSendNotification);
        return k;
    };
}

std::vector<State> knobStates()
{
    return {
        stateOf<Knob> ("modulated", [] (Knob& k) {
            k.setHasModulation (true);
            kittest::scriptTarget (k).depth = 0.6f;
            k.setModulationAmount (0.8);
        }),
        stateOf<Knob> ("modulated-negative", [] (Knob& k) {
            k.setHasModulation (true);
            kittest::scriptTarget (k).depth = -0.4f;
            k.setModulationAmount (0.3);
        }),
        stateOf<Knob> ("learning", [] (Knob& k) {
            // Arms learn first; the loop below then waits at most 40 times 25, about one second,
            // for the pulse phase to reach 0.7, and shoots whatever phase it reached if it never
            // does.
            k.setMidiLearnArmed (true);
            // Let the pulse reach its dim part, where it differs most from normal.
            for (int i = 0; i < 40 && k.getPulsePhase() < 0.7f; ++i)
                pumpMessages (25);
        }),
        stateOf<Knob> ("flash", [] (Knob& k) { k.flash(); }),
        stateOf<Knob> ("drop-target", [] (Knob& k) {
            // The drag enters a knob that is already modulatable; its details carry the
            // description "lfo1", no source component and a zero position.
            k.setModulatable (true);
            k.itemDragEnter (juce::DragAndDropTarget::SourceDetails ("lfo1", nullptr, {}));
        }),
    };
}
} // namespace

void addKitControls (Gallery& gallery)
{
    gallery.add ("knob-small", knob (0, false, 0.35, "DCW"), knobStates());
    gallery.add ("knob-medium", knob (1, false, 0.6, "Cutoff"), knobStates());
    gallery.add ("knob-large", knob (2, false, 0.8, "Drive"), knobStates());
    gallery.add ("knob-huge", knob (3, false, 0.5, "Macro"), knobStates());
    gallery.add ("knob-bipolar", knob (2, true, 0.3, "Pan"), knobStates());
    gallery.add ("segmented-control", makeSegmentedControl, segmentedControlStates());
    gallery.add ("segment-field", makeSegmentField);
    gallery.add ("choice-dropdown", makeChoiceDropdown);
    gallery.add ("header-choice", makeHeaderChoice);
    gallery.add ("section-frame", makeSectionFrame);
    gallery.add ("bypassable-panel", makeBypassablePanel, bypassablePanelStates());
    gallery.add ("section-header", makeSectionHeader, sectionHeaderStates());
    gallery.add ("section-title", makeSectionTitle);
    gallery.add ("field-box", makeFieldBox);
    gallery.add ("knob-row", makeKnobRow);
    gallery.add ("tab", makeTab, tabStates());
    gallery.add ("value-chip", makeValueChip, valueChipStates());
    gallery.add ("bipolar-bar", makeBipolarBar, bipolarBarStates());
    gallery.add ("piano-keyboard", makePianoKeyboard, pianoKeyboardStates());
    // Slider, wheel and pad share one state list, which reaches them through a cast to
    // PerformanceControl.
    gallery.add ("performance-slider", makePerformanceSlider, performanceControlStates());
    gallery.add ("performance-wheel", makePerformanceWheel, performanceControlStates());
    gallery.add ("pressure-pad", makePressurePad, performanceControlStates());
    gallery.add ("step-phrase-grid", makeStepPhraseGrid, stepPhraseGridStates());
}
} // namespace kitgallery
