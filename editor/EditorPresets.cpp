// User preset files: save, save as, load from a file, the user preset folder.
#include "editor/Editor.h"

namespace brennix::ui
{
// Not built yet: each command does nothing, as a cancelled one would.
void Editor::saveCurrentPreset (bool askForName)
{
    juce::ignoreUnused (askForName);
}

void Editor::loadPresetFromFile() {}

void Editor::revealUserPresetFolder() {}
} // namespace brennix::ui
