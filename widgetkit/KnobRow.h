#pragma once

#include "widgetkit/Spacing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace lustav::widgets
{
// Up to eight knobs (not owned) in equal columns, each knob centred in its column at
// its size variant's size, shrunk to fit.
class KnobRow : public juce::Component
{
public:
    static constexpr int maxKnobs = 8;

    explicit KnobRow (int sizeVariant);

    // Entries past the eighth are ignored; a null entry leaves its column empty.
    void setKnobs (const std::vector<juce::Component*>& newKnobs);
    void setGap (SpacingToken token);

    int getNumKnobs() const noexcept { return count; }
    int getGap() const noexcept { return gap; }

    void resized() override;

private:
    int sizeVariant;
    std::array<juce::Component::SafePointer<juce::Component>, maxKnobs> knobs;
    int count = 0;
    int gap = 12;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobRow)
};
} // namespace lustav::widgets
