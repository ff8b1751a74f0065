#include "uicore/TypingFocus.h"

#include <algorithm>
#include <vector>

namespace brennix::ui
{
namespace
{
constexpr int checkDelayMs = 20;
constexpr int maxChecks = 25; // half a second

// The live keepers, one per editor. Message thread only.
std::vector<TypingFocusKeeper*>& liveKeepers()
{
    static std::vector<TypingFocusKeeper*> keepers;
    return keepers;
}

juce::TextEditor* typableFieldAt (juce::Component* clicked)
{
    if (clicked == nullptr)
        return nullptr;

    auto* field = dynamic_cast<juce::TextEditor*> (clicked);
    if (field == nullptr)
        field = clicked->findParentComponentOfClass<juce::TextEditor>();

    if (field != nullptr && field->isEnabled() && field->getWantsKeyboardFocus() && ! field->isReadOnly())
        return field;
    return nullptr;
}
} // namespace

TypingFocusKeeper::TypingFocusKeeper (juce::Component& editorToWatch)
    : editor (editorToWatch)
{
    editor.addMouseListener (this, true);
    editor.addKeyListener (this);
    liveKeepers().push_back (this);
}

TypingFocusKeeper::~TypingFocusKeeper()
{
    stopKeeping();
    auto& keepers = liveKeepers();
    keepers.erase (std::remove (keepers.begin(), keepers.end(), this), keepers.end());
    editor.removeKeyListener (this);
    editor.removeMouseListener (this);
}

TypingFocusKeeper* TypingFocusKeeper::forComponent (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        for (auto* keeper : liveKeepers())
            if (&keeper->editor == c)
                return keeper;
    return nullptr;
}

void TypingFocusKeeper::keepTyping (juce::Component& fieldToKeep)
{
    stopKeeping();

    field = &fieldToKeep;
    fieldToKeep.addComponentListener (this);
    watchWindow (editor.isParentOf (&fieldToKeep) ? nullptr : fieldToKeep.getTopLevelComponent());
    // Asked for inside a press (or a double-click's second press), this is that press's
    // time: the keeper sees the press only after the component that opened the field.
    openingPress = juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime();
    checksLeft = maxChecks;
    startTimer (checkDelayMs);

    fieldToKeep.grabKeyboardFocus();
}

void TypingFocusKeeper::stopKeeping()
{
    stopTimer();
    checksLeft = 0;

    if (field != nullptr)
        field->removeComponentListener (this);
    field = nullptr;
    watchWindow (nullptr);
}

void TypingFocusKeeper::watchWindow (juce::Component* window)
{
    if (fieldWindow != nullptr)
    {
        fieldWindow->removeKeyListener (this);
        fieldWindow->removeMouseListener (this);
    }

    fieldWindow = window;

    if (window != nullptr)
    {
        window->addMouseListener (this, true);
        window->addKeyListener (this);
    }
}

void TypingFocusKeeper::timerCallback()
{
    if (field == nullptr || ! field->isShowing())
    {
        stopKeeping();
        return;
    }

    --checksLeft;

    if (! field->hasKeyboardFocus (false))
    {
        // While nothing has the keyboard focus, the framework still counts the window as
        // one that lost the input focus, even when the window system has given it back:
        // the window's focus-in event may be waiting. When it comes, the framework hands
        // the keyboard focus to what had it before, or to the window's root, and a field
        // that took the focus in the meantime loses it and closes. So until then only the
        // window asks for the input focus; the last check grabs regardless.
        if (juce::Component::getCurrentlyFocusedComponent() == nullptr && checksLeft > 0)
        {
            if (auto* peer = field->getPeer())
                peer->grabFocus();
        }
        else
        {
            field->grabKeyboardFocus();
        }
    }

    if (checksLeft <= 0)
        stopKeeping();
}

void TypingFocusKeeper::mouseDown (const juce::MouseEvent& e)
{
    if (auto* clicked = typableFieldAt (e.originalComponent))
    {
        keepTyping (*clicked);
        return;
    }

    if (isTimerRunning() && e.eventTime != openingPress)
        stopKeeping();
}

bool TypingFocusKeeper::keyPressed (const juce::KeyPress&, juce::Component*)
{
    stopKeeping();
    return false;
}

void TypingFocusKeeper::componentVisibilityChanged (juce::Component&)
{
    if (field != nullptr && ! field->isShowing())
        stopKeeping();
}

void TypingFocusKeeper::componentParentHierarchyChanged (juce::Component&)
{
    if (field != nullptr && ! field->isShowing())
        stopKeeping();
}

void TypingFocusKeeper::componentBeingDeleted (juce::Component&)
{
    stopKeeping();
}

void grabTypingFocus (juce::Component& field)
{
    if (auto* keeper = TypingFocusKeeper::forComponent (field))
        keeper->keepTyping (field);
    else
        field.grabKeyboardFocus();
}
} // namespace brennix::ui
