// Modulation rings and the two process-wide hooks of the knob registry.
#include "editor/Editor.h"

namespace brennix::ui
{
// Not built yet. When the knob registry exists: the rings refresh from the engine's live
// slot values; the open-matrix hook calls setActivePanel (Panel::Matrix); the repaint
// hook repaints the editor unless the matrix page shows; the destructor empties both.
void Editor::refreshModulationRings() {}

void Editor::installModulationHooks() {}

void Editor::clearModulationHooks() {}
} // namespace brennix::ui
