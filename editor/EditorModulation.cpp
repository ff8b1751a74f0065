// Modulation rings, the MIDI-learn pulse and the two process-wide hooks of the knob
// registry.
#include "editor/Editor.h"

#include "editor/KnobRegistry.h"

namespace brennix::ui
{
void Editor::refreshModulationRings()
{
    ui::refreshModulationRings (processor);
    refreshMidiLearnLooks (processor);
}

void Editor::installModulationHooks()
{
    installKnobHooks (*this);
}

void Editor::clearModulationHooks()
{
    clearKnobHooks();
}
} // namespace brennix::ui
