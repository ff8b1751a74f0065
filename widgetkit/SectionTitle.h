#pragma once

#include "widgetkit/SectionHeader.h"

namespace lustav::widgets
{
// A card's title: a header in the larger heading style whose action text serves as a
// status ("BYPASSED"). It takes no clicks, so the card under it gets them.
class SectionTitle : public SectionHeader
{
public:
    explicit SectionTitle (const juce::String& title);

    // A status is read, not pressed: the title stays out of the Tab order.
    void setStatusText (const juce::String& text)
    {
        setActionText (text);
        setWantsKeyboardFocus (false);
    }
    const juce::String& getStatusText() const noexcept { return getActionText(); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionTitle)
};
} // namespace lustav::widgets
