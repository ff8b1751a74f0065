/*
 * Limits Tab and Shift+Tab to the controls inside whatever component the scope function returns
 * each time it is called. step finds the current control in the scope's tab stops and moves one
 * place, wrapping at both ends; a control not in the list goes to the first or last stop.
 * getAllComponents filters the framework's list down to descendants of that scope.
 */
#include "editor/PageFocus.h"

#include <algorithm>

namespace brennix::ui
{
PageFocusTraverser::PageFocusTraverser (std::function<juce::Component*()> scopeToUse) : scope (std::move (scopeToUse))
{
}

std::vector<juce::Component*> PageFocusTraverser::tabStops()
{
    // The base-class version is called explicitly, so tab stops come straight from the framework's
    // order for the scope.
    return juce::KeyboardFocusTraverser::getAllComponents (scope());
}

juce::Component* PageFocusTraverser::step (juce::Component* current, bool forwards)
{
    const auto stops = tabStops();
    if (stops.empty())
        return nullptr;

    const auto at = std::find (stops.begin(), stops.end(), current);
    // With three stops, a current control outside the list, such as the page itself, goes to the
    // first stop forwards and to the third backwards.
    if (at == stops.end())
        return forwards ? stops.front() : stops.back();

    if (forwards)
        return std::next (at) == stops.end() ? stops.front() : *std::next (at);
    return at == stops.begin() ? stops.back() : *std::prev (at);
}

juce::Component* PageFocusTraverser::getNextComponent (juce::Component* current)
{
    return step (current, true);
}

juce::Component* PageFocusTraverser::getPreviousComponent (juce::Component* current)
{
    return step (current, false);
}

juce::Component* PageFocusTraverser::getDefaultComponent (juce::Component*)
{
    // Returning null gives no default control, so the framework passes focus up to an ancestor
    // instead.
    return nullptr;
}

std::vector<juce::Component*> PageFocusTraverser::getAllComponents (juce::Component* parentComponent)
{
    auto all = juce::KeyboardFocusTraverser::getAllComponents (parentComponent);
    auto* shown = scope();
    // isParentOf holds for descendants at any depth and is false for the scope itself, so the
    // scope never appears in the result.
    all.erase (std::remove_if (all.begin(), all.end(), [shown] (auto* c) { return ! shown->isParentOf (c); }),
               all.end());
    return all;
}
} // namespace brennix::ui
