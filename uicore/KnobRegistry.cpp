/*
 * Keeps a process-wide list of knobs with their destination and parameter ID, plus the two hooks a
 * modulation window installs. Editor timers call refreshModulationRings and refreshMidiLearnLooks
 * with their processor, and each pass only touches knobs inside that processor's editor.
 * flashKnobsFor and the open and repaint helpers start from a component, prefer a ModulationWindow
 * above it and fall back to the hooks. Entries whose knob is gone or whose destination is below 1
 * are pruned before the flash and ring passes.
 */
#include "uicore/KnobRegistry.h"

#include "uicore/ModulationModel.h"
#include "processor/BrennixAudioProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace brennix::ui
{
namespace
{
using engine::modulation::numSlots;

// Destinations past the multiband drive's have no live value on their knobs.
constexpr int numLiveDestinations = engine::modulation::destMbdHigh + 1;
// A summed slot value at or below this in size counts as unmodulated, unless a slot still routes
// to that destination.
constexpr double liveThreshold = 0.001;

// The knob is refreshed only from the processor whose editor holds it: with two
// instances open in one process, each editor's timer must leave the other's knobs alone.
bool belongsTo (const lustav::widgets::Knob& knob, const BrennixAudioProcessor& processor)
{
    // A knob outside any editor never belongs, so neither refresh pass ever touches it.
    auto* editor = knob.findParentComponentOfClass<juce::AudioProcessorEditor>();
    return editor != nullptr && editor->getAudioProcessor() == &processor;
}

} // namespace

//==============================================================================
std::vector<KnobRegistryEntry>& knobRegistry()
{
    // Shared by every editor in the process; entries hold SafePointers, so a destroyed knob leaves
    // a null entry until the next prune.
    static std::vector<KnobRegistryEntry> registry;
    return registry;
}

void pruneKnobRegistry()
{
    auto& registry = knobRegistry();
    registry.erase (std::remove_if (registry.begin(), registry.end(),
                                    [] (const KnobRegistryEntry& entry) {
                                        return entry.knob == nullptr || entry.destination < 1;
                                    }),
                    registry.end());
}

std::function<void (int)>& openMatrixHook()
{
    static std::function<void (int)> hook;
    return hook;
}

std::function<void (int)>& modulationRepaintHook()
{
    static std::function<void (int)> hook;
    return hook;
}

void installKnobHooks (ModulationWindow& window)
{
    // A safe pointer, so that a hook left behind by a destroyed window does nothing.
    const juce::Component::SafePointer<juce::Component> safeWindow (dynamic_cast<juce::Component*> (&window));
    jassert (safeWindow != nullptr);

    // Both hooks ignore the destination they are given.
    openMatrixHook() = [safeWindow] (int) {
        if (auto* w = dynamic_cast<ModulationWindow*> (safeWindow.getComponent()))
            w->showMatrixPage();
    };

    modulationRepaintHook() = [safeWindow] (int) {
        if (auto* w = dynamic_cast<ModulationWindow*> (safeWindow.getComponent()))
            w->repaintUnlessMatrixPage();
    };
}

void clearKnobHooks()
{
    openMatrixHook() = nullptr;
    modulationRepaintHook() = nullptr;
}

void openMatrixFor (juce::Component& origin, int destination)
{
    // An ancestor window is used directly and the hook is only a fallback; with neither, nothing
    // happens.
    if (auto* window = origin.findParentComponentOfClass<ModulationWindow>())
        window->showMatrixPage();
    else if (auto& hook = openMatrixHook())
        hook (destination);
}

void repaintForModulation (juce::Component& origin, int destination)
{
    if (auto* window = origin.findParentComponentOfClass<ModulationWindow>())
        window->repaintUnlessMatrixPage();
    else if (auto& hook = modulationRepaintHook())
        hook (destination);
}

void flashKnobsFor (juce::Component& origin, int destination)
{
    if (destination < 1)
        return;

    pruneKnobRegistry();
    auto* originEditor = origin.findParentComponentOfClass<juce::AudioProcessorEditor>();

    for (auto& entry : knobRegistry())
    {
        auto* knob = entry.knob.getComponent();
        // A knob flashes when its destination matches and it sits in the same editor as origin; an
        // origin outside any editor flashes matching knobs in every editor.
        if (knob != nullptr && entry.destination == destination
            && (originEditor == nullptr || knob->findParentComponentOfClass<juce::AudioProcessorEditor>() == originEditor))
            knob->flash();
    }

    repaintForModulation (origin, destination);
}

//==============================================================================
void refreshModulationRings (BrennixAudioProcessor& processor)
{
    pruneKnobRegistry();

    auto& tree = processor.getParameterTree();
    // Indexed by destination; index 0 is never written.
    std::array<double, numLiveDestinations> live {};
    std::array<widgets::SlotRouting, numSlots + 1> slots {};

    // Slots fill indices 1..numSlots, while the processor numbers its slot values from 0, hence
    // slot - 1. Two slots at 0.6 on one destination sum to 1.2.
    for (int slot = 1; slot <= numSlots; ++slot)
    {
        slots[(size_t) slot] = widgets::readSlotRouting (tree, slot);
        const auto& routing = slots[(size_t) slot];
        if (routing.routes() && juce::isPositiveAndBelow (routing.destination, numLiveDestinations)
            && routing.destination >= 1)
            live[(size_t) routing.destination] += (double) processor.getModulationSlotValue (slot - 1);
    }

    // Routing counts even for destinations past the live range, which get no summed value.
    const auto isRouted = [&slots] (int destination) {
        return std::any_of (slots.begin() + 1, slots.end(), [destination] (const widgets::SlotRouting& routing) {
            return routing.routes() && routing.destination == destination;
        });
    };

    for (auto& entry : knobRegistry())
    {
        auto* knob = entry.knob.getComponent();
        if (knob == nullptr || ! belongsTo (*knob, processor))
            continue;

        const auto destination = (int) entry.destination;
        const auto value = juce::isPositiveAndBelow (destination, numLiveDestinations) ? live[(size_t) destination] : 0.0;
        const auto modulated = std::abs (value) > liveThreshold || isRouted (destination);

        knob->setHasModulation (modulated);
        // Centres the summed value on 0.5 and clamps it: 0 gives 0.5, 0.6 gives 0.8, and 1.2 gives
        // 1.1, clamped to 1.0.
        knob->setModulationAmount (juce::jlimit (0.0, 1.0, 0.5 + 0.5 * value));
    }
}

// Only ever disarms: it stops a pulsing knob once the processor no longer has that parameter
// armed, and it never arms a knob.
void refreshMidiLearnLooks (BrennixAudioProcessor& processor)
{
    for (auto& entry : knobRegistry())
    {
        auto* knob = entry.knob.getComponent();

        // Only a pulsing knob is asked about: the parameter lookup is a search by ID.
        if (knob != nullptr && knob->isMidiLearnArmed() && belongsTo (*knob, processor)
            && ! processor.isMidiLearnArmed (entry.parameterId))
            knob->setMidiLearnArmed (false);
    }
}

//==============================================================================
juce::String shortSourceLabel (juce::String name)
{
    // Matching uses the trimmed upper-case text, so case and outer spaces make no difference.
    const auto text = name.trim().toUpperCase();

    static const std::pair<const char*, const char*> abbreviations[] = {
        { "MOD WHEEL", "MW" },      { "AFTERTOUCH", "AT" },     { "VELOCITY", "VEL" },
        { "DCW ENV OSC 1", "DCW1" }, { "DCW ENV OSC 2", "DCW2" }, { "FILTER ENV", "FENV" },
        { "AMP ENV", "AENV" },      { "NOTE RANDOM", "NRND" },  { "SMOOTH RANDOM", "SRND" },
        { "BEAT PHASE", "BEAT" },
    };

    for (const auto& [full, shortened] : abbreviations)
        if (text == full)
            return shortened;

    // Names without an abbreviation lose their spaces, so " lfo 1 " becomes "LFO1".
    return text.removeCharacters (" ");
}
} // namespace brennix::ui
