// The header's preset strip: rename, save, save as, load and the user folder.
#include "editor/Editor.h"

#include "processor/BrennixAudioProcessor.h"

namespace brennix::ui
{
void Editor::wirePresetStrip()
{
    auto& strip = header.presetStrip;

    strip.onRename = [this] (const juce::String& name)
    {
        processor.setPresetName (name);
        refreshPresetDisplay();
    };

    strip.onSave = [this] { saveCurrentPreset (false); };
    strip.onSaveAs = [this] { saveCurrentPreset (true); };
    strip.onLoadFromFile = [this] { loadPresetFromFile(); };
    strip.onRevealUserFolder = [this] { revealUserPresetFolder(); };
}
} // namespace brennix::ui
