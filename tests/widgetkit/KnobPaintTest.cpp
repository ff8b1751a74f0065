/*
 * Paints Knob into an image over the theme's ground colour and samples pixels at a given radius
 * and angle from the dial centre. The samples check where the value arc and the modulation ring
 * are lit. at measures angles clockwise from the top, and isAccent tests for the accent colour
 * with channel thresholds.
 */
#include <gtest/gtest.h>

#include "ScriptedModulationTarget.h"
#include "widgetkit/Knob.h"
#include "widgetkit/Theme.h"

using lustav::widgets::ColourRole;
using lustav::widgets::Knob;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

juce::Image paintKnob (Knob& knob)
{
    // A transparent image, so any area the fill and the knob leave unpainted stays at alpha 0.
    juce::Image image (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (lustav::widgets::getDefaultTheme().getColour (ColourRole::bgGround));
    knob.paintEntireComponent (g, true);
    return image;
}

// Variant 3 at full size: dial 80 px centred at (48, 40); track radius 35, ring radius 39.
constexpr juce::Point<float> centre { 48.0f, 40.0f };

juce::Colour at (const juce::Image& image, float radius, float angle)
{
    // Subtracting a quarter turn, with y pointing down, puts angle 0 at the top and turns
    // clockwise. For example, radius 35 at 2.4π gives about (81.3, 29.2), which floors to pixel
    // (81, 29).
    const auto p = centre + juce::Point<float> (std::cos (angle - 0.5f * pi), std::sin (angle - 0.5f * pi)) * radius;
    return image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y));
}

bool isAccent (juce::Colour c)
{
    // #C8F500: strong green, no blue.
    return c.getGreen() > 200 && c.getRed() > 150 && c.getBlue() < 40;
}
} // namespace

TEST (KnobPaint, UnipolarArcRunsFromTheStartBipolarArcFromTheTop)
{
    struct Case { const char* name; bool bipolar; double value; bool leftLit; bool rightLit; };
    // 1.6π samples just left of the top and 2.4π just right of it. A bipolar arc grows from the
    // top, so at the centre value neither side is lit.
    const Case cases[] = {
        { "unipolar at max", false, 1.0, true, true },
        { "unipolar at min", false, 0.0, false, false },
        { "bipolar at max", true, 1.0, false, true },
        { "bipolar at min", true, 0.0, true, false },
        { "bipolar at centre", true, 0.5, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Knob knob (3, c.bipolar, false);
        knob.setValue (c.value);
        const auto image = paintKnob (knob);
        EXPECT_EQ (isAccent (at (image, 35.0f, 1.6f * pi)), c.leftLit);
        EXPECT_EQ (isAccent (at (image, 35.0f, 2.4f * pi)), c.rightLit);
    }
}

TEST (KnobPaint, DepthArcNeedsATargetDepthButTheLiveDotDoesNot)
{
    // Samples the blue channel at the ring radius of 39.
    const auto ringBlue = [] (const juce::Image& image, float angle) { return at (image, 39.0f, angle).getBlue(); };

    Knob withGetter (3, false, true);
    kittest::scriptTarget (withGetter).depth = 1.0f;
    const auto arc = paintKnob (withGetter);
    // Depth +1 runs from the top clockwise to the end: right half only.
    EXPECT_GT (ringBlue (arc, 2.4f * pi), ringBlue (arc, 1.6f * pi) + 20);

    Knob withoutGetter (3, false, true);
    // With no scripted target, a modulation amount draws no depth arc, so the two sides must match
    // exactly.
    withoutGetter.setModulationAmount (0.5);
    const auto plain = paintKnob (withoutGetter);
    EXPECT_EQ (ringBlue (plain, 2.4f * pi), ringBlue (plain, 1.6f * pi));
    // The live dot at the top of the ring, amount 0.5.
    EXPECT_GT (ringBlue (plain, 2.0f * pi), ringBlue (plain, 1.6f * pi) + 20);
}

TEST (KnobPaint, ScalesTheDialToANarrowComponent)
{
    Knob knob (3, false, false);
    knob.setValue (1.0);
    knob.setSize (40, 132);
    // Unlike paintKnob, nothing fills the background, so any stray paint below the dial would show
    // as alpha.
    juce::Image image (juce::Image::ARGB, 40, 132, true);
    {
        juce::Graphics g (image);
        knob.paintEntireComponent (g, true);
    }
    // Dial 40 px: scale 0.5, track radius 17.5 around (20, 20); nothing below the dial
    // but the two text bands.
    const juce::Point<float> c (20.0f, 20.0f);
    // The angle goes straight into cos and sin, so 0.9π lands lower left: about (3.4, 25.4), which
    // rounds to pixel (3, 25) on the scaled track.
    const auto p = c + juce::Point<float> (std::cos (0.9f * pi), std::sin (0.9f * pi)) * 17.5f;
    EXPECT_TRUE (isAccent (image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y))));
    // Rows 41 to 43, just below the 40 px dial, must be fully transparent across the whole width.
    for (int y = 41; y < 44; ++y)
        for (int x = 0; x < 40; ++x)
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}
