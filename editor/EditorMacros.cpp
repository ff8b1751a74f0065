// The footer's macro knobs and the time texts of the footer.
#include "editor/Editor.h"

#include "editor/Formatting.h"

namespace brennix::ui
{
// Not built yet: the macro knobs move nothing.
void Editor::applyMacroGesture (int slot, float value, widgets::StatusFooter::MacroGesture gesture)
{
    juce::ignoreUnused (slot, value, gesture);
}

juce::String Editor::formatFooterGlideTime (float seconds) const
{
    return formatGlideTime (seconds);
}
} // namespace brennix::ui
