#include "uicore/TypingFocus.h"

namespace brennix::ui
{
namespace
{
constexpr int checkDelayMs = 20;
constexpr int maxChecks = 25;  // half a second

// Clicks and keys that reached an editor: each may move the focus on purpose. Message
// thread only.
juce::uint32 userActions = 0;

void keepFocus (juce::Component::SafePointer<juce::Component> field, juce::uint32 actionsAtRequest, int checksLeft)
{
    juce::Timer::callAfterDelay (checkDelayMs, [field, actionsAtRequest, checksLeft]
    {
        if (field == nullptr || ! field->isShowing() || userActions != actionsAtRequest)
            return;

        if (! field->hasKeyboardFocus (false))
            field->grabKeyboardFocus();

        if (checksLeft > 1)
            keepFocus (field, actionsAtRequest, checksLeft - 1);
    });
}
} // namespace

void grabTypingFocus (juce::Component& field)
{
    field.grabKeyboardFocus();
    keepFocus (&field, userActions, maxChecks);
}

void TypingFocusKeeper::mouseDown (const juce::MouseEvent& e)
{
    ++userActions;

    auto* field = dynamic_cast<juce::TextEditor*> (e.originalComponent);

    if (field != nullptr && field->isEnabled() && field->getWantsKeyboardFocus() && ! field->isReadOnly())
        grabTypingFocus (*field);
}

bool TypingFocusKeeper::keyPressed (const juce::KeyPress&, juce::Component*)
{
    ++userActions;
    return false;
}
} // namespace brennix::ui
