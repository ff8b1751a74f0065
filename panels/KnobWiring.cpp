#include "panels/KnobWiring.h"

#include "uicore/KnobRegistry.h"
#include "uicore/ParameterGesture.h"
#include "uicore/ModulationModel.h"
#include "processor/BrennixAudioProcessor.h"

#include <cmath>
#include <memory>

namespace brennix::ui::matrix
{
namespace
{
using engine::modulation::numSlots;
using widgets::slotAmountId;
using widgets::slotDestId;
using widgets::slotSourceId;

constexpr int firstKnobSource = engine::modulation::sourceVelocity;
constexpr int lastKnobSource = engine::modulation::sourceDcwEnv2;

void writeAmount (BrennixAudioProcessor& processor, int slot, float amount)
{
    writeParameterReal (processor.getParameterTree(), slotAmountId (slot), amount);
}

// The ring drag's hooks share one of these. The amount parameter is looked up when the
// drag starts and kept until it ends: if automation re-routes the matrix meanwhile, the
// host must still see the gesture end on the parameter where it began. A knob destroyed
// mid-drag (its editor closed) takes this object with its hooks, and the gesture's own
// destructor ends it.
class DepthDrag
{
public:
    DepthDrag (BrennixAudioProcessor& p, int destination) : processor (p), destIndex (destination) {}

    float depth() const
    {
        auto* parameter = gesture.isActive() ? gesture.getParameter() : routedAmount();
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
    }

    void begin()
    {
        gesture.end();
        const auto slot = findRoutingForParam (processor, destIndex);
        if (slot >= 1)
            gesture.begin (processor.getParameterTree(), slotAmountId (slot));
    }

    void set (float newDepth)
    {
        if (std::isnan (newDepth))
            return;

        const auto clamped = juce::jlimit (-1.0f, 1.0f, newDepth);

        // Outside a drag (the knob never does this) a write is a gesture of its own.
        if (gesture.isActive())
            gesture.setReal (clamped);
        else if (const auto slot = findRoutingForParam (processor, destIndex); slot >= 1)
            writeAmount (processor, slot, clamped);
    }

    void end() { gesture.end(); }

private:
    juce::RangedAudioParameter* routedAmount() const
    {
        return amountParameterForSlot (processor, findRoutingForParam (processor, destIndex));
    }

    BrennixAudioProcessor& processor;
    const int destIndex;
    ParameterDragGesture gesture;
};

void registerKnob (lustav::widgets::Knob& knob, int destIndex, const juce::String& paramId)
{
    pruneKnobRegistry();

    auto& registry = knobRegistry();
    for (auto& entry : registry)
    {
        if (entry.knob == &knob)
        {
            entry.destination = destIndex;
            entry.parameterId = paramId;
            return;
        }
    }

    registry.push_back ({ &knob, destIndex, paramId });
}
} // namespace

//==============================================================================
void wireKnob (lustav::widgets::Knob& knob, BrennixAudioProcessor& processor, const juce::String& paramId, int destIndex)
{
    registerKnob (knob, destIndex, paramId);
    knob.setModulatable (true);
    knob.setHasModulation (findRoutingForParam (processor, destIndex) >= 1);

    // The hooks live inside the knob, so the knob reference they hold never dangles; the
    // processor outlives every editor.
    knob.setModulationDropHandler ([&processor, destIndex] (int source) {
        return assignModulation (processor, source, destIndex);
    });

    knob.setModulationSources (knobSourceNames(), [&processor, destIndex] (int source) {
        assignModulation (processor, source, destIndex);
    });

    knob.setModulationMenuHandlers ([&processor, destIndex] { return describeModulation (processor, destIndex); },
                                    [&processor, destIndex] { clearModulationForDest (processor, destIndex); });

    auto drag = std::make_shared<DepthDrag> (processor, destIndex);
    knob.setModulationDepthHandlers ([drag] { return drag->depth(); },
                                     [drag] { drag->begin(); },
                                     [drag] (float depth) { drag->set (depth); },
                                     [drag] { drag->end(); });

    knob.setMidiLearnHandler ([&processor, &knob, paramId] {
        if (processor.isMidiLearnArmed (paramId))
        {
            processor.cancelMidiLearn();
            knob.setMidiLearnArmed (false);
        }
        else
        {
            // An ID the processor does not know disarms it; the knob must not pulse then.
            knob.setMidiLearnArmed (processor.armMidiLearn (paramId) >= 0);
        }
    });

    knob.setRevealInMatrixHandler ([&knob, destIndex] { openMatrixFor (knob, destIndex); });
}

bool assignModulation (BrennixAudioProcessor& processor, int sourceIndex, int destIndex)
{
    return widgets::routeSourceToDestination (processor.getParameterTree(), sourceIndex, destIndex, numSlots);
}

void clearModulationForDest (BrennixAudioProcessor& processor, int destIndex)
{
    auto& tree = processor.getParameterTree();

    for (int slot = 1; slot <= numSlots; ++slot)
    {
        if (widgets::readChoiceIndex (tree, slotDestId (slot)) != destIndex)
            continue;

        setChoiceIndex (processor, slotSourceId (slot), 0);
        writeAmount (processor, slot, 0.0f);
    }
}

juce::String describeModulation (BrennixAudioProcessor& processor, int destIndex)
{
    auto& tree = processor.getParameterTree();

    for (int slot = 1; slot <= numSlots; ++slot)
    {
        const auto dest = widgets::readChoiceIndex (tree, slotDestId (slot));
        const auto source = widgets::readChoiceIndex (tree, slotSourceId (slot));
        if (dest < 0 || dest != destIndex || source < firstKnobSource || source > lastKnobSource)
            continue;

        const auto* raw = tree.getRawParameterValue (slotAmountId (slot));
        const auto amount = raw != nullptr ? raw->load() : 0.0f;
        const auto percent = juce::roundToInt (amount * 100.0f);

        return juce::String::fromUTF8 ("Modulating: ") + knobSourceNames()[source - 1]
               + juce::String::fromUTF8 (" \xc2\xb7 ") + (percent >= 0 ? "+" : "") + juce::String (percent) + " %";
    }

    return {};
}

void setChoiceIndex (BrennixAudioProcessor& processor, const juce::String& parameterId, int index)
{
    widgets::writeChoiceIndex (processor.getParameterTree(), parameterId, index);
}

juce::StringArray knobSourceNames()
{
    return { "Velocity", "Key", "Mod wheel", "Aftertouch", "LFO 1", "DCW env osc 1", "DCW env osc 2" };
}

juce::RangedAudioParameter* amountParameterForSlot (BrennixAudioProcessor& processor, int slot)
{
    if (slot < 1)
        return nullptr;

    return processor.getParameterTree().getParameter (slotAmountId (slot));
}
} // namespace brennix::ui::matrix
