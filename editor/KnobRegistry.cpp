/*
 * Keeps one process-wide list of knobs, each tied to a modulation destination and a parameter ID,
 * and updates their modulation rings, flashes and MIDI-learn looks from a processor's matrix
 * slots. Each slot is read from the parameter tree as two choice indices. A knob inside an Editor
 * reaches that editor directly; a component outside one goes through two static hooks, which
 * installKnobHooks sets and clearKnobHooks empties. Entries whose knob is gone or whose
 * destination is below 1 are pruned before each flash and ring refresh.
 */
#include "editor/KnobRegistry.h"

#include "editor/Editor.h"
#include "panels/ModulationSources.h"
#include "processor/BrennixAudioProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace brennix::ui
{
namespace
{
using widgets::numMatrixSlots;

// Destinations past 31 have no live value on their knobs.
constexpr int numLiveDestinations = 32;
// A summed live value at or below this magnitude counts as no movement; the knob may still be
// marked as modulated when a slot routes to it.
constexpr double liveThreshold = 0.001;

struct SlotRouting
{
    int source = -1;
    int destination = -1;

    // Source 0 never routes, even with a valid destination. The -1 defaults mean an empty
    // SlotRouting routes nothing.
    bool routes() const noexcept { return source > 0 && destination >= 0; }
};

// A slot counts only when both its source and its destination are choice parameters.
SlotRouting readSlot (juce::AudioProcessorValueTreeState& tree, int slot)
{
    const auto destination = widgets::readChoiceIndex (tree, widgets::slotDestId (slot));
    const auto source = widgets::readChoiceIndex (tree, widgets::slotSourceId (slot));
    // When either index is negative, the default {-1, -1} is returned, which does not route.
    if (destination < 0 || source < 0)
        return {};

    return { source, destination };
}

// The knob is refreshed only from the processor whose editor holds it: with two
// instances open in one process, each editor's timer must leave the other's knobs alone.
bool belongsTo (const lustav::widgets::Knob& knob, const BrennixAudioProcessor& processor)
{
    auto* editor = knob.findParentComponentOfClass<juce::AudioProcessorEditor>();
    return editor != nullptr && editor->getAudioProcessor() == &processor;
}

void showMatrixPage (Editor& editor)
{
    editor.setActivePanel (Editor::Panel::Matrix);
}

void repaintUnlessMatrix (Editor& editor)
{
    if (editor.getActivePanel() != Editor::Panel::Matrix)
        editor.repaint();
}
} // namespace

//==============================================================================
std::vector<KnobRegistryEntry>& knobRegistry()
{
    // A function-local static, built on first use and shared by every editor in the process.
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

void installKnobHooks (Editor& editor)
{
    // The hooks can outlive the editor until clearKnobHooks runs; once the editor is deleted, the
    // SafePointer turns each call into a no-op.
    const juce::Component::SafePointer<Editor> safeEditor (&editor);

    // The destination argument is ignored; this hook always shows the matrix page.
    openMatrixHook() = [safeEditor] (int) {
        if (auto* e = safeEditor.getComponent())
            showMatrixPage (*e);
    };

    modulationRepaintHook() = [safeEditor] (int) {
        if (auto* e = safeEditor.getComponent())
            repaintUnlessMatrix (*e);
    };
}

void clearKnobHooks()
{
    openMatrixHook() = nullptr;
    modulationRepaintHook() = nullptr;
}

void openMatrixFor (juce::Component& origin, int destination)
{
    // The origin's own Editor wins; the hook is used only when the origin sits in no Editor.
    if (auto* editor = origin.findParentComponentOfClass<Editor>())
        showMatrixPage (*editor);
    else if (auto& hook = openMatrixHook())
        hook (destination);
}

void repaintForModulation (juce::Component& origin, int destination)
{
    if (auto* editor = origin.findParentComponentOfClass<Editor>())
        repaintUnlessMatrix (*editor);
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
        // When the origin has no editor, every live knob for this destination flashes, whatever
        // editor holds it.
        if (knob != nullptr && entry.destination == destination
            && (originEditor == nullptr || knob->findParentComponentOfClass<juce::AudioProcessorEditor>() == originEditor))
            knob->flash();
    }

    repaintForModulation (origin, destination);
}

//==============================================================================
int findRoutingForParam (BrennixAudioProcessor& processor, int destination)
{
    auto& tree = processor.getParameterTree();

    // Slots are numbered from 1. The first routing slot is returned, or 0 when there is none.
    for (int slot = 1; slot <= numMatrixSlots; ++slot)
    {
        const auto routing = readSlot (tree, slot);
        if (routing.routes() && routing.destination == destination)
            return slot;
    }

    return 0;
}

void refreshModulationRings (BrennixAudioProcessor& processor)
{
    pruneKnobRegistry();

    auto& tree = processor.getParameterTree();
    std::array<double, numLiveDestinations> live {};
    // Indexed by slot number, so index 0 stays unused and the any_of below skips it.
    std::array<SlotRouting, numMatrixSlots + 1> slots {};

    for (int slot = 1; slot <= numMatrixSlots; ++slot)
    {
        slots[(size_t) slot] = readSlot (tree, slot);
        const auto& routing = slots[(size_t) slot];
        // Only destinations 1 to 31 gather live values. The processor's slot values are indexed
        // from 0, hence slot - 1.
        if (routing.routes() && juce::isPositiveAndBelow (routing.destination, numLiveDestinations)
            && routing.destination >= 1)
            live[(size_t) routing.destination] += (double) processor.getModulationSlotValue (slot - 1);
    }

    const auto isRouted = [&slots] (int destination) {
        return std::any_of (slots.begin() + 1, slots.end(), [destination] (const SlotRouting& routing) {
            return routing.routes() && routing.destination == destination;
        });
    };

    for (auto& entry : knobRegistry())
    {
        auto* knob = entry.knob.getComponent();
        if (knob == nullptr || ! belongsTo (*knob, processor))
            continue;

        const auto destination = (int) entry.destination;
        // Several slots on one destination add up. For example, 0.3 and 0.4 give 0.7, and the
        // amount becomes 0.5 + 0.35 = 0.85. A sum of -1.2 gives -0.1, which is clamped to 0. No
        // value gives the centre, 0.5.
        const auto value = juce::isPositiveAndBelow (destination, numLiveDestinations) ? live[(size_t) destination] : 0.0;
        // A destination past 31 always has a value of 0, so its knob shows modulation only while a
        // slot routes to it.
        const auto modulated = std::abs (value) > liveThreshold || isRouted (destination);

        knob->setHasModulation (modulated);
        knob->setModulationAmount (juce::jlimit (0.0, 1.0, 0.5 + 0.5 * value));
    }
}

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
    // Both the table lookup and the fallback work on the trimmed, upper-cased name.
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

    // Any name not in the table keeps its letters without spaces; for example, " lfo 1" becomes
    // "LFO1".
    return text.removeCharacters (" ");
}
} // namespace brennix::ui
