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
// One wired knob's part in the matrix. The knob owns it, so the knob reference it holds
// never dangles; the processor outlives every editor.
//
// The ring drag is a gesture on the amount parameter looked up when the drag starts and
// kept until it ends: if automation re-routes the matrix meanwhile, the host must still
// see the gesture end on the parameter where it began. A knob destroyed mid-drag (its
// editor closed) ends the drag before it lets go of this object, and the gesture's own
// destructor would end it too.
class KnobModulationTarget final : public lustav::widgets::ModulationTarget
{
public:
    KnobModulationTarget (lustav::widgets::Knob& k, BrennixAudioProcessor& p, const juce::String& id, int destination)
        : knob (k), processor (p), paramId (id), destIndex (destination)
    {
    }

    bool acceptDroppedSource (int source) override { return assignModulation (processor, source, destIndex); }
    juce::StringArray sourcesToOffer() const override { return knobSourceNames(); }
    void modulateFrom (int source) override { assignModulation (processor, source, destIndex); }
    juce::String describeModulation() const override { return matrix::describeModulation (processor, destIndex); }
    void clearModulation() override { clearModulationForDest (processor, destIndex); }

    float getDepth() const override
    {
        auto* parameter = gesture.isActive() ? gesture.getParameter() : routedAmount();
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
    }

    void beginDepthDrag() override
    {
        gesture.end();
        const auto slot = findRoutingForParam (processor, destIndex);
        if (slot >= 1)
            gesture.begin (processor.getParameterTree(), widgets::slotAmountId (slot));
    }

    void setDepth (float newDepth) override
    {
        if (std::isnan (newDepth))
            return;

        const auto clamped = juce::jlimit (-1.0f, 1.0f, newDepth);

        // Outside a drag (the knob never does this) a write is a gesture of its own.
        if (gesture.isActive())
            gesture.setReal (clamped);
        else if (const auto slot = findRoutingForParam (processor, destIndex); slot >= 1)
            writeParameterReal (processor.getParameterTree(), widgets::slotAmountId (slot), clamped);
    }

    void endDepthDrag() override { gesture.end(); }

    void toggleMidiLearn() override
    {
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
    }

    void revealInMatrix() override { openMatrixFor (knob, destIndex); }

private:
    juce::RangedAudioParameter* routedAmount() const
    {
        return amountParameterForSlot (processor, findRoutingForParam (processor, destIndex));
    }

    lustav::widgets::Knob& knob;
    BrennixAudioProcessor& processor;
    const juce::String paramId;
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
    knob.setModulationTarget (std::make_unique<KnobModulationTarget> (knob, processor, paramId, destIndex));
}
} // namespace brennix::ui::matrix
