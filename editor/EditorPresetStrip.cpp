// The header's preset strip: rename, save, save as, load and the user folder.
#include "editor/Editor.h"

namespace brennix::ui
{
// The header has no preset strip yet; the strip's callbacks are assigned here once it
// has one (rename: processor.setPresetName, then refreshPresetDisplay; save and save as:
// saveCurrentPreset; load: loadPresetFromFile; folder: revealUserPresetFolder).
void Editor::wirePresetStrip() {}
} // namespace brennix::ui
