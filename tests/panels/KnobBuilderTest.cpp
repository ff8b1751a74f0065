/*
 * Checks that buildKnob turns a KnobSpec into a knob that shows the spec's caption and tooltip at
 * 44 by 96 px. The knob must write its parameter as exactly one host gesture and take a place in
 * the knob registry exactly when the spec names a modulation destination.
 */
#include "panels/KnobBuilder.h"
#include "uicore/KnobRegistry.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/HostEventRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>

using brennix::test::HostEventRecorder;
using brennix::ui::widgets::buildKnob;
using brennix::ui::widgets::KnobSpec;
using lustav::widgets::Knob;

namespace modulation = brennix::engine::modulation;

namespace
{
// Counts the registry entries that point at this knob, which should be 1 for a wired knob and 0
// otherwise.
int registryEntriesFor (const Knob& knob)
{
    const auto& registry = brennix::ui::knobRegistry();
    return (int) std::count_if (registry.begin(), registry.end(), [&knob] (const auto& entry) {
        return entry.knob == &knob;
    });
}
} // namespace

// A KnobSpec becomes a knob that shows what the KnobSpec says, writes its parameter as one
// host gesture, and is a matrix destination exactly when the KnobSpec names one.
TEST (KnobBuilder, ShowsBindsAndWiresWhatItsKnobSpecSays)
{
    BrennixAudioProcessor processor;
    juce::Component source;
    const juce::DragAndDropTarget::SourceDetails lfo (juce::var ("lfo1"), &source, {});

    struct Case
    {
        KnobSpec spec;
        const char* valueText;
        bool wired;
    };
    // The first row has a custom formatter and a destination. The second has no formatter, so it
    // gets the default "0.50", no destination and the bipolar dial style.
    const Case cases[] = {
        { { "RESO", "filterReso", [] (double v) { return juce::String (v, 1) + " r"; }, modulation::destResonance,
            "Filter resonance." },
          "0.5 r", true },
        { { "TILT", "postEqTilt", {}, modulation::destOff, {}, Knob::smallBipolarDial }, "0.50", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.spec.parameterId);
        auto knob = buildKnob (c.spec, processor.getParameterTree(), processor);
        EXPECT_EQ (knob->getLabel(), c.spec.caption);
        EXPECT_EQ (knob->getTooltip(), c.spec.tooltip);
        EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (44, 96));

        HostEventRecorder host (processor);
        // Pasting "0.5" must arrive as exactly one begin, change and end on the spec's parameter,
        // and it stores 0.5.
        knob->pasteValueFromText ("0.5");
        const auto id = c.spec.parameterId.toStdString();
        EXPECT_EQ (host.events, HostEventRecorder::gesturesOn ({ id }));
        EXPECT_FLOAT_EQ (processor.getParameterTree().getRawParameterValue (c.spec.parameterId)->load(), 0.5f);
        EXPECT_EQ (knob->getValueText(), c.valueText);

        EXPECT_EQ (knob->isInterestedInDragSource (lfo), c.wired);
        EXPECT_EQ (registryEntriesFor (*knob), c.wired ? 1 : 0);
    }
}
