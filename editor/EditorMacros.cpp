// The footer's macro knobs and the time texts of the footer.
#include "editor/Editor.h"

#include "editor/FooterMacros.h"

namespace brennix::ui
{
void Editor::applyMacroGesture (int slot, float value, widgets::StatusFooter::MacroGesture gesture)
{
    macroGestures.apply (processor.getParameterTree(), slot, value, gesture);
}

juce::String Editor::formatFooterGlideTime (float seconds) const
{
    return brennix::ui::formatFooterGlideTime (seconds);
}
} // namespace brennix::ui
