#pragma once

#include "widgetkit/Knob.h"

#include <memory>
#include <string>
#include <vector>

namespace kittest
{
// A modulation target whose answers a test sets and whose calls it writes, one line
// each, into a log the test owns (so the log outlives a knob that takes the target
// with it): "drop N", "from N", "remove", "start", "set", "end", "learn", "reveal".
struct ScriptedModulationTarget : lustav::widgets::ModulationTarget
{
    juce::StringArray sources;
    juce::String header;
    bool acceptsDrops = true;
    bool offersRemove = true, offersDepth = true, offersLearn = true, offersReveal = true;
    float depth = 0.0f;
    std::vector<std::string>* log = nullptr;

    bool acceptDroppedSource (int source) override
    {
        write ("drop " + std::to_string (source));
        return acceptsDrops;
    }
    juce::StringArray sourcesToOffer() const override { return sources; }
    void modulateFrom (int source) override { write ("from " + std::to_string (source)); }
    juce::String describeModulation() const override { return header; }
    bool canClearModulation() const override { return offersRemove; }
    void clearModulation() override { write ("remove"); }
    bool hasDepth() const override { return offersDepth; }
    float getDepth() const override { return depth; }
    void beginDepthDrag() override { write ("start"); }
    void setDepth (float d) override
    {
        depth = d;
        write ("set");
    }
    void endDepthDrag() override { write ("end"); }
    bool canLearnMidi() const override { return offersLearn; }
    void toggleMidiLearn() override { write ("learn"); }
    bool canRevealInMatrix() const override { return offersReveal; }
    void revealInMatrix() override { write ("reveal"); }

    void write (std::string line)
    {
        if (log != nullptr)
            log->push_back (std::move (line));
    }
};

// Gives the knob a scripted target that logs into `log` (if any) and returns it; the
// knob owns it.
inline ScriptedModulationTarget& scriptTarget (lustav::widgets::Knob& knob, std::vector<std::string>* log = nullptr)
{
    auto target = std::make_unique<ScriptedModulationTarget>();
    auto& result = *target;
    result.log = log;
    knob.setModulationTarget (std::move (target));
    return result;
}
} // namespace kittest
