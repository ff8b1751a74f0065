#pragma once

#include "widgetkit/FieldBox.h"
#include "widgetkit/SegmentedControl.h"

namespace lustav::widgets
{
// A field box holding a segmented control under its caption.
class SegmentField : public FieldBox
{
public:
    SegmentField (const juce::String& captionText, SegmentedControl& control)
        : FieldBox (captionText)
    {
        setContent (&control);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentField)
};
} // namespace lustav::widgets
