#pragma once

#include <juce_core/juce_core.h>

namespace lustav::widgets
{
// What a knob stands for in its owner's modulation system: the knob draws, drags and
// offers; the target routes, reads and writes. Sources are numbered from 1; the knob
// accepts dropped sources 1..7 only.
//
// Removal, the depth ring, MIDI learn and the matrix item are offered only while
// canClearModulation, hasDepth, canLearnMidi and canRevealInMatrix say so (all do by
// default); a knob never calls a part it does not offer.
class ModulationTarget
{
public:
    virtual ~ModulationTarget() = default;

    // A source dropped on the knob; true when it now modulates the knob.
    virtual bool acceptDroppedSource (int source) = 0;

    // The names under "Modulate from", item i standing for source i + 1; none hides the
    // submenu, and with it the modulation part of the menu.
    virtual juce::StringArray sourcesToOffer() const = 0;
    virtual void modulateFrom (int source) = 0;

    // The menu's header for the modulation that reaches the knob; empty when none does.
    virtual juce::String describeModulation() const = 0;
    virtual bool canClearModulation() const { return true; }
    virtual void clearModulation() = 0;

    // The depth shown and dragged on the ring, -1..1. A drag is begin, any number of
    // sets, end; the knob ends a drag it began before it lets go of its target.
    virtual bool hasDepth() const { return true; }
    virtual float getDepth() const = 0;
    virtual void beginDepthDrag() = 0;
    virtual void setDepth (float depth) = 0;
    virtual void endDepthDrag() = 0;

    virtual bool canLearnMidi() const { return true; }
    virtual void toggleMidiLearn() = 0;

    virtual bool canRevealInMatrix() const { return true; }
    virtual void revealInMatrix() = 0;
};
} // namespace lustav::widgets
