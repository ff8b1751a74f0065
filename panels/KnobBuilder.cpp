/*
 * Turns a KnobSpec into a configured knob. Both public overloads go through one helper that takes
 * the processor as a pointer, so the overload without a processor can pass null and skip the
 * matrix wiring.
 */
#include "panels/KnobBuilder.h"

#include "panels/KnobWiring.h"

namespace brennix::ui::widgets
{
namespace
{
std::unique_ptr<lustav::widgets::Knob> build (const KnobSpec& spec, juce::AudioProcessorValueTreeState& state,
                                              BrennixAudioProcessor* processor)
{
    auto knob = std::make_unique<lustav::widgets::Knob> (spec.variant);
    knob->setLabel (spec.caption);
    // With no formatter, the knob keeps its default value text.
    if (spec.formatter)
        knob->setValueFormatter (spec.formatter);
    knob->setTooltip (spec.tooltip);
    knob->attachToParameter (state, spec.parameterId);

    // Wiring needs both a real destination and a processor; a null processor skips it even when
    // the spec names a destination.
    if (spec.destination != engine::modulation::destOff && processor != nullptr)
        matrix::wireKnob (*knob, *processor, spec.parameterId, spec.destination);

    return knob;
}
} // namespace

std::unique_ptr<lustav::widgets::Knob> buildKnob (const KnobSpec& spec, juce::AudioProcessorValueTreeState& state,
                                                  BrennixAudioProcessor& processor)
{
    return build (spec, state, &processor);
}

std::unique_ptr<lustav::widgets::Knob> buildKnob (const KnobSpec& spec, juce::AudioProcessorValueTreeState& state)
{
    // Catches a spec that names a destination in debug builds; in release builds the null
    // processor still leaves the knob unwired.
    jassert (spec.destination == engine::modulation::destOff);
    return build (spec, state, nullptr);
}
} // namespace brennix::ui::widgets
