#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgetkit/Knob.h"

#include <functional>
#include <vector>

class BrennixAudioProcessor;

// The process-wide list of knobs that are modulation destinations, and the two hooks
// through which code without a reference to an editor asks one to open its matrix page
// or repaint. Shared by every editor of the process; message thread only.
namespace brennix::ui
{
// The window that holds the knobs (the editor implements it): the registry opens its
// matrix page and repaints it through this, without knowing the window's own class.
class ModulationWindow
{
public:
    virtual ~ModulationWindow() = default;

    virtual void showMatrixPage() = 0;
    // Repaints the window unless it shows the matrix page, which follows the routing on
    // its own.
    virtual void repaintUnlessMatrixPage() = 0;
};

struct KnobRegistryEntry
{
    // Reads as null once the knob is gone; the entry never keeps a knob alive.
    juce::Component::SafePointer<lustav::widgets::Knob> knob;
    juce::int32 destination = 0;
    // The parameter the knob is bound to, so that its MIDI-learn look can follow the
    // processor.
    juce::String parameterId;
};

// In registration order; a knob has at most one entry (wireKnob keeps it so).
std::vector<KnobRegistryEntry>& knobRegistry();

// Drops the entries whose knob is gone or whose destination is below 1.
void pruneKnobRegistry();

// Each editor installs its handler when built and empties both when destroyed, so they
// serve the editor built last. Prefer openMatrixFor / repaintForModulation, which reach
// the editor that holds the component asking.
std::function<void (int)>& openMatrixHook();
std::function<void (int)>& modulationRepaintHook();

// The editor's constructor installs its handlers in both hooks (replacing any earlier
// ones); its destructor empties both. The window must be a component.
void installKnobHooks (ModulationWindow& window);
void clearKnobHooks();

// Opens the matrix page of the editor that contains `origin`; outside any editor, the
// hook's editor (when there is one).
void openMatrixFor (juce::Component& origin, int destination);
// Repaints the editor that contains `origin` unless it shows the matrix page; outside
// any editor, through the hook.
void repaintForModulation (juce::Component& origin, int destination);

// The matrix page's hover link: flashes every registered knob of the destination that
// sits in the same editor as `origin` (every one, when `origin` is in no editor), then
// repaintForModulation. A destination below 1 does nothing.
void flashKnobsFor (juce::Component& origin, int destination);

// The editor's 20 Hz tick: every registered knob inside an editor of this processor gets
// its modulated flag and the live position of its destination's modulation (0.5 = none).
// Setters that repaint only on change keep an idle editor from repainting.
void refreshModulationRings (BrennixAudioProcessor& processor);

// The editor's 20 Hz tick: a knob of this processor's editor that still pulses for MIDI
// learn stops once the processor no longer learns its parameter (a controller arrived,
// or another knob armed learning).
void refreshMidiLearnLooks (BrennixAudioProcessor& processor);

// A source name for tight spaces: "Mod wheel" gives "MW", "LFO 1" gives "LFO1".
juce::String shortSourceLabel (juce::String name);
} // namespace brennix::ui
