/*
 * Lays out a row of knob components it does not own. setKnobs swaps the children and then lays
 * them out again; resized splits the width into equal columns separated by the gap and places each
 * knob at its size variant's size, cut down to fit its column and the row height, and centred in
 * its column.
 */
#include "widgetkit/KnobRow.h"

#include "widgetkit/Knob.h"

namespace lustav::widgets
{
namespace
{
// The component sizes of the knob's size variants; any other variant is variant 1.
int knobWidthForVariant (int variant) noexcept
{
    return variant == Knob::small ? 44 : 96;
}

int knobHeightForVariant (int variant) noexcept
{
    switch (variant)
    {
        case Knob::small:      return 96;
        case Knob::large:      return 108;
        case Knob::extraLarge: return 132;
        default: return 100;
    }
}
} // namespace

KnobRow::KnobRow (int variant)
    : sizeVariant (variant)
{
}

void KnobRow::setKnobs (const std::vector<juce::Component*>& newKnobs)
{
    // Only the first count slots were filled, so only those can hold children to remove; a knob
    // already deleted reads as null through its SafePointer and is skipped.
    for (int i = 0; i < count; ++i)
        if (auto* knob = knobs[(size_t) i].getComponent())
            removeChildComponent (knob);

    knobs = {};
    count = juce::jmin ((int) newKnobs.size(), maxKnobs);

    for (int i = 0; i < count; ++i)
    {
        knobs[(size_t) i] = newKnobs[(size_t) i];
        if (auto* knob = newKnobs[(size_t) i])
            addAndMakeVisible (knob);
    }

    resized();
}

void KnobRow::setGap (SpacingToken token)
{
    gap = spacingPx (token);
    resized();
}

void KnobRow::resized()
{
    if (count < 1)
        return;

    const auto bounds = getLocalBounds();
    const auto knobW = knobWidthForVariant (sizeVariant);
    const auto knobH = knobHeightForVariant (sizeVariant);
    // Integer division may leave a remainder: 300 px wide with three knobs and a gap of 12 gives
    // (300 - 24) / 3 = 92 per column.
    const auto columnW = juce::jmax (0, (bounds.getWidth() - gap * (count - 1)) / count);

    for (int i = 0; i < count; ++i)
    {
        const auto columnX = bounds.getX() + i * (columnW + gap);
        // The last column runs to the right edge and takes the remainder: at 301 px the columns
        // are 92 wide, the last starts at 208 and is 93 wide.
        const auto thisColumnW = i == count - 1 ? juce::jmax (0, bounds.getRight() - columnX) : columnW;

        if (auto* knob = knobs[(size_t) i].getComponent())
        {
            // A knob is shrunk to its column and to the row height but never grown; the space left
            // over is split evenly on both sides to centre it.
            const auto w = juce::jmin (thisColumnW, knobW);
            const auto h = juce::jmin (bounds.getHeight(), knobH);
            knob->setBounds (columnX + (thisColumnW - w) / 2, bounds.getY() + (bounds.getHeight() - h) / 2, w, h);
        }
    }
}
} // namespace lustav::widgets
