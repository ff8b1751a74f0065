// The workflow menu: undo, compare slots, randomise, the matrix and the browser.
#include "editor/Editor.h"

namespace brennix::ui
{
// Not built yet: the header's workflow button opens nothing.
void Editor::showWorkflowMenu() {}
} // namespace brennix::ui
