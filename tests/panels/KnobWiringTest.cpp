/*
 * Tests for wiring a knob into the modulation matrix: the registry entry, the ring that shows and
 * drags a routed slot's amount, the context menu that routes a source or arms MIDI learn, and undo
 * grouping. A WiredKnob attaches a knob to its parameter and then wires it to a destination, as
 * the cards do. Ring drags are built from synthetic mouse events at the top of the ring. A
 * HostEventRecorder captures the gesture events on the Amount parameters, and the order of begin,
 * change and end in those events is what most tests check.
 */
#include <gtest/gtest.h>

#include "uicore/KnobRegistry.h"
#include "panels/KnobWiring.h"
#include "uicore/ModulationModel.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/HostEventRecorder.h"
#include "support/ParameterRig.h"

#include <algorithm>
#include <memory>

using brennix::test::HostEventRecorder;
using brennix::test::routeSlot;
using brennix::test::setParameter;
using lustav::widgets::Knob;

namespace
{
// The destination number this file wires filterCutoff to.
constexpr int cutoff = 1;

// Reads the raw value of the mod<slot>Amount parameter.
float amountOf (BrennixAudioProcessor& processor, int slot)
{
    return processor.getParameterTree().getRawParameterValue ("mod" + juce::String (slot) + "Amount")->load();
}

// Builds an event at the given point with its mouse-down at downAt. The left button counts as held
// only while buttonDown is true, and the event is flagged as a drag whenever the two points
// differ.
juce::MouseEvent mouseAt (Knob& knob, juce::Point<float> at, juce::Point<float> downAt, bool buttonDown)
{
    const auto now = juce::Time::getCurrentTime();
    const auto mods = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &knob, &knob, now, downAt, now, 1, at != downAt);
}

// A knob of the filter panel as a card builds it.
struct WiredKnob
{
    // Attaches the knob before wiring it, which is the order a card uses.
    explicit WiredKnob (BrennixAudioProcessor& processor, const char* paramId = "filterCutoff", int dest = cutoff)
    {
        knob->attachToParameter (processor.getParameterTree(), paramId);
        brennix::ui::matrix::wireKnob (*knob, processor, paramId, dest);
    }

    // The top of the modulation ring of a size-1 knob (dial 48, ring 46).
    static constexpr juce::Point<float> ringTop { 48.0f, 1.0f };

    void pressRing() { knob->mouseDown (mouseAt (*knob, ringTop, ringTop, true)); }
    void dragRingBy (float up)
    {
        // A positive value moves the pointer up, because screen y shrinks upward.
        knob->mouseDrag (mouseAt (*knob, ringTop - juce::Point<float> (0.0f, up), ringTop, true));
    }
    void releaseRing (float up)
    {
        knob->mouseUp (mouseAt (*knob, ringTop - juce::Point<float> (0.0f, up), ringTop, false));
    }

    // The knob is held by a pointer, so a test can destroy it in the middle of a drag.
    std::unique_ptr<Knob> knob = std::make_unique<Knob> (1, false, false);
};

// Keeps only the recorded events that name an Amount parameter, in their original order.
std::vector<std::string> amountEvents (const HostEventRecorder& host)
{
    std::vector<std::string> out;
    std::copy_if (host.events.begin(), host.events.end(), std::back_inserter (out),
                  [] (const std::string& e) { return e.find ("Amount") != std::string::npos; });
    return out;
}
} // namespace

TEST (KnobWiring, RingShowsAtOnceWhenTheDestinationIsAlreadyRouted)
{
    // The initial preset routes velocity to amp (destination 3) in slot 1.
    BrennixAudioProcessor processor;
    // Destination 3 is already routed, so the ring must show as soon as the knob is wired, without
    // any further update.
    WiredKnob amp (processor, "outputGain", 3), filter (processor);
    EXPECT_TRUE (amp.knob->getHasModulation());
    EXPECT_FALSE (filter.knob->getHasModulation());
}

TEST (KnobWiring, WiringAgainMovesTheKnobToTheNewDestination)
{
    BrennixAudioProcessor processor;
    Knob knob (1, false, false);
    const auto countOf = [&knob] {
        return std::count_if (brennix::ui::knobRegistry().begin(), brennix::ui::knobRegistry().end(),
                              [&knob] (const auto& e) { return e.knob == &knob; });
    };

    // Wiring the same knob a second time must replace its entry rather than add one, so exactly
    // one entry remains, holding the new destination and parameter.
    brennix::ui::matrix::wireKnob (knob, processor, "filterReso", 14);
    brennix::ui::matrix::wireKnob (knob, processor, "filterEnvAmount", 15);

    ASSERT_EQ (countOf(), 1);
    const auto entry = std::find_if (brennix::ui::knobRegistry().begin(), brennix::ui::knobRegistry().end(),
                                     [&knob] (const auto& e) { return e.knob == &knob; });
    EXPECT_EQ (entry->destination, 15);
    EXPECT_EQ (entry->parameterId, "filterEnvAmount");
}

TEST (KnobWiring, MenuOffersTheSevenKnobSourcesAndRoutesTheChosenOne)
{
    BrennixAudioProcessor processor;
    WiredKnob filter (processor);

    EXPECT_EQ (brennix::ui::matrix::knobSourceNames(),
               juce::StringArray ({ "Velocity", "Key", "Mod wheel", "Aftertouch", "LFO 1", "DCW env osc 1",
                                    "DCW env osc 2" }));

    // "Modulate from" > "Aftertouch" (source 4): slot 1 holds velocity to amp, so slot 2.
    filter.knob->handleContextMenuResult (Knob::menuFirstModulationSource + 3);
    EXPECT_EQ (brennix::ui::matrix::describeModulation (processor, cutoff),
               juce::String::fromUTF8 ("Modulating: Aftertouch \xc2\xb7 +35 %"));
    EXPECT_EQ (brennix::ui::findRoutingForParam (processor, cutoff), 2);

    // Removing the modulation frees the slot, so no routing is found and the description is empty.
    filter.knob->handleContextMenuResult (Knob::menuRemoveModulation);
    EXPECT_EQ (brennix::ui::findRoutingForParam (processor, cutoff), 0);
    EXPECT_TRUE (brennix::ui::matrix::describeModulation (processor, cutoff).isEmpty());
}

TEST (KnobWiring, RingDragIsOneGestureOnTheRoutedSlotsAmount)
{
    BrennixAudioProcessor processor;
    routeSlot (processor, 2, 5, cutoff, 0.3f);
    WiredKnob filter (processor);
    HostEventRecorder host (processor);

    // The ring drag works out to 0.01 per pixel moved up: 0.3 + 20 × 0.01 = 0.5. Each drag event
    // gives one change between a single begin and a single end.
    filter.pressRing();
    ASSERT_TRUE (filter.knob->isRingDragging());
    filter.dragRingBy (10.0f);
    filter.dragRingBy (20.0f);
    filter.releaseRing (20.0f);

    EXPECT_NEAR (amountOf (processor, 2), 0.5f, 1.0e-4);
    EXPECT_EQ (amountEvents (host), (std::vector<std::string> { "begin mod2Amount", "change mod2Amount",
                                                                 "change mod2Amount", "end mod2Amount" }));
}

TEST (KnobWiring, RingDragKeepsItsParameterWhenTheRoutingChangesMidDrag)
{
    BrennixAudioProcessor processor;
    routeSlot (processor, 2, 5, cutoff, 0.3f);
    routeSlot (processor, 5, 1, cutoff, 0.6f);
    WiredKnob filter (processor);
    HostEventRecorder host (processor);

    // The slot is fixed at press time. After slot 2 stops routing, the drag still writes
    // mod2Amount, 0.3 + 10 × 0.01 = 0.4, and slot 5 keeps its 0.6.
    filter.pressRing();
    // Automation switches slot 2's source off: slot 5 now routes to the destination.
    setParameter (processor, "mod2Source", 0.0f);
    ASSERT_EQ (brennix::ui::findRoutingForParam (processor, cutoff), 5);
    filter.dragRingBy (10.0f);
    filter.releaseRing (10.0f);

    EXPECT_EQ (amountEvents (host),
               (std::vector<std::string> { "begin mod2Amount", "change mod2Amount", "end mod2Amount" }));
    EXPECT_NEAR (amountOf (processor, 2), 0.4f, 1.0e-4);
    EXPECT_NEAR (amountOf (processor, 5), 0.6f, 1.0e-6);
}

TEST (KnobWiring, KnobDestroyedMidDragEndsItsGesture)
{
    BrennixAudioProcessor processor;
    routeSlot (processor, 3, 5, cutoff, 0.3f);
    WiredKnob filter (processor);
    HostEventRecorder host (processor);

    filter.pressRing();
    filter.dragRingBy (10.0f);
    // Destroying the knob in the middle of a drag must close the open gesture with an end.
    filter.knob.reset();

    EXPECT_EQ (amountEvents (host),
               (std::vector<std::string> { "begin mod3Amount", "change mod3Amount", "end mod3Amount" }));
}

TEST (KnobWiring, DepthEditsTheFirstRoutingSlotAndClampsToPlusMinusOne)
{
    // Slot 1 routes a source the header never names (filter env); the ring still edits it.
    BrennixAudioProcessor processor;
    routeSlot (processor, 1, 9, cutoff, 0.2f);
    routeSlot (processor, 2, 5, cutoff, 0.4f);
    WiredKnob filter (processor);

    // The description names slot 2, LFO 1 at 0.4, while the ring edits slot 1.
    EXPECT_EQ (brennix::ui::matrix::describeModulation (processor, cutoff),
               juce::String::fromUTF8 ("Modulating: LFO 1 \xc2\xb7 +40 %"));

    struct Step { float drag; float expected; };
    // 300 px up would give 0.2 + 3 = 3.2, which clamps to 1. Then 500 px down from 1 would give
    // -4, which clamps to -1. Slot 2 stays at 0.4 throughout.
    for (const auto& step : { Step { 300.0f, 1.0f }, Step { -500.0f, -1.0f } })
    {
        filter.pressRing();
        filter.dragRingBy (step.drag);
        filter.releaseRing (step.drag);
        EXPECT_FLOAT_EQ (amountOf (processor, 1), step.expected);
        EXPECT_FLOAT_EQ (amountOf (processor, 2), 0.4f);
    }
}

TEST (KnobWiring, MidiLearnItemArmsAndCancelsForTheKnobsParameter)
{
    BrennixAudioProcessor processor;
    WiredKnob filter (processor);

    // The same menu item toggles learn. The second use cancels it in both the processor and the
    // knob and stops the knob's pulse.
    filter.knob->handleContextMenuResult (Knob::menuToggleMidiLearn);
    EXPECT_TRUE (processor.isMidiLearnArmed ("filterCutoff"));
    EXPECT_TRUE (filter.knob->isMidiLearnArmed());

    filter.knob->handleContextMenuResult (Knob::menuToggleMidiLearn);
    EXPECT_FALSE (processor.isMidiLearnArmed ("filterCutoff"));
    EXPECT_FALSE (filter.knob->isMidiLearnArmed());
    EXPECT_FALSE (filter.knob->isAnimating());
}

TEST (KnobWiring, MidiLearnForAnUnknownParameterDoesNotPulse)
{
    BrennixAudioProcessor processor;
    Knob knob (1, false, false);
    // With an unknown parameter the learn item arms nothing and starts no pulse.
    brennix::ui::matrix::wireKnob (knob, processor, "noSuchParameter", cutoff);

    knob.handleContextMenuResult (Knob::menuToggleMidiLearn);
    EXPECT_FALSE (knob.isMidiLearnArmed());
    EXPECT_FALSE (knob.isAnimating());
}

TEST (KnobWiring, AmountParameterForSlotCoversSlotsOneToEight)
{
    BrennixAudioProcessor processor;
    // The loop runs from -1 to 9, so 0 and both neighbours of the 1 to 8 range must give nullptr.
    for (int slot = -1; slot <= 9; ++slot)
    {
        auto* parameter = brennix::ui::matrix::amountParameterForSlot (processor, slot);
        if (slot >= 1 && slot <= 8)
            EXPECT_EQ (parameter, processor.getParameterTree().getParameter ("mod" + juce::String (slot) + "Amount"));
        else
            EXPECT_EQ (parameter, nullptr) << slot;
    }
}

TEST (KnobWiring, RingDragIsOneUndoStepApartFromTheEditBefore)
{
    BrennixAudioProcessor processor;
    routeSlot (processor, 2, 5, cutoff, 0.3f);
    WiredKnob filter (processor);
    auto& tree = processor.getParameterTree();
    tree.copyState();
    processor.getUndoManager().clearUndoHistory();

    // The resonance edit gets its own transaction, and the copyState after it makes the tree
    // record that edit.
    processor.getUndoManager().beginNewTransaction();
    setParameter (processor, "filterReso", 0.6f);
    tree.copyState();  // the tree records the edit when it flushes

    filter.pressRing();
    // The state is flushed after every drag step, yet one undo must reverse the whole ring drag,
    // taking the amount back to 0.3 and leaving resonance at 0.6.
    for (float up : { 5.0f, 10.0f, 15.0f, 20.0f })
    {
        filter.dragRingBy (up);
        tree.copyState();
    }
    filter.releaseRing (20.0f);
    ASSERT_NEAR (amountOf (processor, 2), 0.5f, 1.0e-4);

    ASSERT_TRUE (processor.getUndoManager().undo());
    EXPECT_NEAR (amountOf (processor, 2), 0.3f, 1.0e-6);
    EXPECT_NEAR (tree.getRawParameterValue ("filterReso")->load(), 0.6f, 1.0e-6);
}
