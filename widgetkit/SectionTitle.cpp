/*
 * Sets up a card title in the heading2 style that lets every mouse click pass to what lies
 * beneath.
 */
#include "widgetkit/SectionTitle.h"

namespace lustav::widgets
{
SectionTitle::SectionTitle (const juce::String& title)
{
    setHeadingStyle (TextStyle::heading2);
    setHeading (title);
    setInterceptsMouseClicks (false, false);
}
} // namespace lustav::widgets
