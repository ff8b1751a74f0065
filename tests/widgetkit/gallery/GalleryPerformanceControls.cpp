/*
 * Builds the keyboard, slider, wheel, pressure pad and step phrase grid bare, each set to a value
 * so it looks in use, and provides their extra states. The local stateOf casts the component
 * straight to the target type and does nothing if the cast fails. A single
 * performanceControlStates list serves slider, wheel and pad through PerformanceControl.
 */
#include "gallery/GalleryPerformanceControls.h"

#include "widgetkit/PerformanceControls.h"
#include "widgetkit/PianoKeyboard.h"
#include "widgetkit/StepPhraseGrid.h"

namespace kitgallery
{
namespace
{
using namespace lustav::widgets;

template <typename Control>
State stateOf (juce::String name, std::function<void (Control&)> apply)
{
    return { std::move (name), [apply] (juce::Component& c) {
                if (auto* control = dynamic_cast<Control*> (&c))
                    apply (*control);
            } };
}
} // namespace

std::unique_ptr<juce::Component> makePianoKeyboard()
{
    auto keys = std::make_unique<PianoKeyboard>();
    keys->setKeyHighlighted (43, true);
    return keys;
}

std::vector<State> pianoKeyboardStates()
{
    return {
        stateOf<PianoKeyboard> ("held", [] (PianoKeyboard& k) { k.setKeyHeld (40, true); k.setKeyHeld (49, true); }),
        stateOf<PianoKeyboard> ("glowing", [] (PianoKeyboard& k) { k.setKeyHeld (41, true); k.setKeyHeld (41, false); }),
        stateOf<PianoKeyboard> ("scale", [] (PianoKeyboard& k) { k.setScale (0, 0xab5); }),
    };
}

std::unique_ptr<juce::Component> makePerformanceSlider()
{
    auto c = std::make_unique<PerformanceSlider>();
    c->setValue (0.7f, false);
    return c;
}

std::unique_ptr<juce::Component> makePerformanceWheel()
{
    auto c = std::make_unique<PerformanceWheel>();
    c->setValue (0.35f, false);
    return c;
}

std::unique_ptr<juce::Component> makePressurePad()
{
    auto c = std::make_unique<PressurePad>();
    c->setValue (0.45f, false);
    return c;
}

std::vector<State> performanceControlStates()
{
    return {
        stateOf<PerformanceControl> ("negative", [] (PerformanceControl& c) { c.setValue (-0.6f, false); }),
        stateOf<PerformanceControl> ("full", [] (PerformanceControl& c) { c.setValue (1.0f, false); }),
    };
}

std::unique_ptr<juce::Component> makeStepPhraseGrid()
{
    auto grid = std::make_unique<StepPhraseGrid>();
    // Sixteen entries, one per step, set into the grid in order.
    const int phrase[] = { 36, 36, -1, 43, 48, 48, 46, -1, 41, 43, -1, 39, 36, -1, 43, 41 };
    for (int i = 0; i < 16; ++i)
        grid->setStep (i, { phrase[i], i == 1 || i == 5, i % 4 == 0, 0.4f + 0.04f * (float) i });
    grid->setPlayheadStep (4);
    return grid;
}

std::vector<State> stepPhraseGridStates()
{
    return {
        stateOf<StepPhraseGrid> ("scale", [] (StepPhraseGrid& g) { g.setScale (0, 0xab5); }),
        stateOf<StepPhraseGrid> ("erase-mode", [] (StepPhraseGrid& g) { g.setEditMode (StepPhraseGrid::erase); }),
    };
}
} // namespace kitgallery
