/*
 * Checks where KnobRow and FieldBox place their children. layoutCases runs both containers through
 * one table of expected bounds, built by helpers that set up each container, size it and read back
 * the child rectangles. The other tests cover replacing children, kit Knobs at their variant size,
 * knobs destroyed before the row and a SegmentField wrapping a SegmentedControl.
 */
#include <gtest/gtest.h>

#include "widgetkit/FieldBox.h"
#include "widgetkit/Knob.h"
#include "widgetkit/KnobRow.h"
#include "widgetkit/SegmentField.h"

#include "KitControlTestHost.h"

#include <array>
#include <vector>

using namespace lustav::widgets;

namespace
{
using Rect = juce::Rectangle<int>;

// One table for the two containers that place children by a fixed rule.
struct LayoutCase
{
    const char* name;
    // Lays out the case into eight scratch components and returns the bounds it reads back, in the
    // order expected lists them.
    std::function<std::vector<Rect> (std::array<juce::Component, 8>&)> layOut;
    std::vector<Rect> expected;
};

// Builds a row of count entries, with nullptr at each index in nullAt. A gapToken of -1 keeps the
// row's default gap. The helper returns bounds for at most eight entries, with an empty rectangle
// where the entry was null.
std::vector<Rect> knobRow (std::array<juce::Component, 8>& knobs, int variant, int count, int width, int height,
                           int gapToken = -1, std::vector<int> nullAt = {})
{
    KnobRow row (variant);
    std::vector<juce::Component*> list;
    for (int i = 0; i < count; ++i)
        list.push_back (std::find (nullAt.begin(), nullAt.end(), i) != nullAt.end() ? nullptr : &knobs[(size_t) i]);
    row.setKnobs (list);
    if (gapToken >= 0)
        row.setGap (gapToken);
    row.setSize (width, height);

    std::vector<Rect> result;
    for (int i = 0; i < juce::jmin (count, 8); ++i)
        result.push_back (list[(size_t) i] != nullptr ? knobs[(size_t) i].getBounds() : Rect());
    return result;
}

// Returns two rectangles, the caption's and the content's, so cases compare both.
std::vector<Rect> fieldBox (std::array<juce::Component, 8>& controls, int width, int height, bool compact)
{
    FieldBox box ("RATE");
    box.setContent (&controls[0]);
    box.setCompact (compact);
    box.setSize (width, height);
    return { box.getCaptionBounds(), controls[0].getBounds() };
}

const LayoutCase layoutCases[] = {
    { "three variant-1 knobs in 300 px, gap 12",
      [] (auto& k) { return knobRow (k, 1, 3, 300, 120); },
      { { 0, 10, 92, 100 }, { 104, 10, 92, 100 }, { 208, 10, 92, 100 } } },
    { "two variant-0 knobs centred in wide columns",
      [] (auto& k) { return knobRow (k, 0, 2, 200, 96, 1); },
      { { 27, 0, 44, 96 }, { 129, 0, 44, 96 } } },
    { "last column takes the remainder",
      [] (auto& k) { return knobRow (k, 3, 3, 305, 80, 0); },
      { { 2, 0, 96, 80 }, { 103, 0, 96, 80 }, { 205, 0, 96, 80 } } },
    { "nine knobs keep the first eight, null leaves a gap",
      [] (auto& k) { return knobRow (k, 7, 9, 800, 100, 0, { 1 }); },
      { { 2, 0, 96, 100 }, {}, { 202, 0, 96, 100 }, { 302, 0, 96, 100 }, { 402, 0, 96, 100 }, { 502, 0, 96, 100 },
        { 602, 0, 96, 100 }, { 702, 0, 96, 100 } } },
    { "knobs in a row too narrow for the gaps",
      [] (auto& k) { return knobRow (k, 1, 3, 10, 100); },
      { { 0, 0, 0, 100 }, { 12, 0, 0, 100 }, { 24, 0, 0, 100 } } },
    { "field box 200 x 100, normal", [] (auto& c) { return fieldBox (c, 200, 100, false); },
      { { 0, 30, 200, 22 }, { 12, 52, 176, 44 } } },
    { "field box 200 x 40, normal", [] (auto& c) { return fieldBox (c, 200, 40, false); },
      { { 0, 30, 200, 10 }, { 12, 40, 176, 0 } } },
    { "field box 200 x 100, compact", [] (auto& c) { return fieldBox (c, 200, 100, true); },
      { { 0, 0, 200, 22 }, { 0, 22, 200, 44 } } },
    { "field box 10 x 10, compact", [] (auto& c) { return fieldBox (c, 10, 10, true); },
      { { 0, 0, 10, 10 }, { 0, 10, 10, 0 } } },
};
} // namespace

TEST (FieldBoxKnobRowLayout, PlacesChildrenByTheRule)
{
    for (const auto& c : layoutCases)
    {
        SCOPED_TRACE (c.name);
        std::array<juce::Component, 8> children;
        const auto actual = c.layOut (children);
        ASSERT_EQ (actual.size(), c.expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_EQ (actual[i], c.expected[i]) << "child " << i;
    }
}

TEST (KnobRow, ReplacingKnobsRemovesTheOldOnes)
{
    std::array<juce::Component, 3> knobs;
    KnobRow row (1);
    row.setKnobs ({ &knobs[0], &knobs[1] });
    EXPECT_EQ (knobs[0].getParentComponent(), &row);

    // A new list detaches the knobs it no longer holds and shows the ones it adds.
    row.setKnobs ({ &knobs[2] });
    EXPECT_EQ (knobs[0].getParentComponent(), nullptr);
    EXPECT_EQ (knobs[1].getParentComponent(), nullptr);
    EXPECT_EQ (knobs[2].getParentComponent(), &row);
    EXPECT_TRUE (knobs[2].isVisible());
    EXPECT_EQ (row.getNumKnobs(), 1);
}

TEST (KnobRow, PlacesKitKnobsAtTheirVariantSize)
{
    Knob a (1, false, false), b (1, false, false), c (1, true, false);
    KnobRow row (1);
    row.setKnobs ({ &a, &b, &c });
    row.setSize (300, 120);

    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (0, 10, 92, 100));
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (104, 10, 92, 100));
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (208, 10, 92, 100));

    // The panels' spacing: token 1 is 4 px.
    row.setGap (1);
    EXPECT_EQ (row.getGap(), 4);
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (101, 10, 96, 100));
}

TEST (KnobRow, KnobDestroyedBeforeTheRowIsSkipped)
{
    Knob kept (0, false, false);
    KnobRow row (0);
    {
        Knob gone (0, false, false);
        // The destroyed knob keeps its column: with the default 12 px gap, columns are (200 - 12)
        // / 2 = 94, so kept sits at 106 + 25 = 131.
        row.setKnobs ({ &gone, &kept });
    }
    row.setSize (200, 96);
    EXPECT_EQ (kept.getBounds(), juce::Rectangle<int> (131, 0, 44, 96));
    // An empty list detaches the surviving knob and must not touch the destroyed one.
    row.setKnobs ({});
    EXPECT_EQ (kept.getParentComponent(), nullptr);
}

TEST (FieldBox, ReplacingContentRemovesTheOldChild)
{
    juce::Component first, second;
    FieldBox box ("MODE");
    box.setContent (&first);
    // Setting new content detaches the old child and adds and shows the new one.
    box.setContent (&second);
    EXPECT_EQ (first.getParentComponent(), nullptr);
    EXPECT_EQ (second.getParentComponent(), &box);
    EXPECT_TRUE (second.isVisible());
}

TEST (SegmentField, HoldsItsSegmentedControl)
{
    kittest::ParameterHost host;
    SegmentedControl control (host.choice ("slope"), { "12", "24" });
    SegmentField field ("SLOPE", control);
    field.setSize (200, 100);

    EXPECT_EQ (field.getContent(), &control);
    // The control gets the same content bounds as a normal FieldBox of 200 x 100.
    EXPECT_EQ (control.getBounds(), juce::Rectangle<int> (12, 52, 176, 44));
    EXPECT_EQ (field.getCaption(), "SLOPE");
}
