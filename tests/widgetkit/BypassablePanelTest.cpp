/*
 * Checks BypassablePanel's header layout and its bypass behaviour. Tests size the panel and read
 * back the bounds of the title and an optional header accessory, including sizes too small to fit
 * them. Others toggle setEnabledState and watch the alpha of registered children and the title's
 * status text. Accessories and dimmed children are held weakly, so their destruction is also
 * exercised.
 */
#include <gtest/gtest.h>

#include "KitControlTestHost.h"

#include "widgetkit/BypassablePanel.h"

using lustav::widgets::BypassablePanel;

TEST (BypassablePanel, TitleRowWithAndWithoutAccessory)
{
    BypassablePanel panel ("DELAY");
    panel.setSize (300, 60);
    // Without an accessory the title runs from x 20 to 232, leaving 48 px reserved plus a 20 px
    // right margin in a 300 px panel.
    EXPECT_EQ (panel.getTitle().getBounds(), juce::Rectangle<int> (20, 8, 212, 22));
    EXPECT_EQ (panel.getHeaderReservedWidth(), 48);

    juce::Component accessory;
    panel.addAndMakeVisible (accessory);
    // The accessory takes the reserved width plus a 4 px gap: it sits at 244 to 280, the title
    // widens to end at 240, and 36 + 4 = 40 px stay reserved.
    panel.setHeaderAccessory (&accessory, 36);

    EXPECT_EQ (accessory.getBounds(), juce::Rectangle<int> (244, 12, 36, 22));
    EXPECT_EQ (panel.getTitle().getBounds(), juce::Rectangle<int> (20, 8, 220, 22));
    EXPECT_EQ (panel.getHeaderReservedWidth(), 40);
}

TEST (BypassablePanel, TinyPanelsNeverGetNegativeSizes)
{
    BypassablePanel panel ("DELAY");
    juce::Component accessory;
    panel.addAndMakeVisible (accessory);
    panel.setHeaderAccessory (&accessory, 0);
    // Too small for the 20 px margin: widths and heights clamp at zero instead of going negative.
    panel.setSize (30, 5);

    EXPECT_EQ (panel.getTitle().getBounds(), juce::Rectangle<int> (20, 5, 0, 0));
    EXPECT_EQ (accessory.getBounds(), juce::Rectangle<int> (20, 9, 0, 0));
}

TEST (BypassablePanel, BypassDimsChildrenAndShowsStatus)
{
    BypassablePanel panel ("REVERB");
    panel.setSize (300, 120);

    juce::Component knob, other;
    panel.addAndMakeVisible (knob);
    panel.addAndMakeVisible (other);
    // Only children registered with addDimmedChild are dimmed to 0.4; other children keep full
    // alpha.
    panel.addDimmedChild (knob);
    EXPECT_NEAR (knob.getAlpha(), 1.0f, 0.005f);

    panel.setEnabledState (false);
    EXPECT_NEAR (knob.getAlpha(), 0.4f, 0.005f);
    EXPECT_NEAR (other.getAlpha(), 1.0f, 0.005f);
    EXPECT_EQ (panel.getTitle().getStatusText(), "BYPASSED");

    // A second bypass changes nothing (a child its owner set apart keeps its alpha).
    knob.setAlpha (0.6f);
    panel.setEnabledState (false);
    EXPECT_NEAR (knob.getAlpha(), 0.6f, 0.005f);

    // Children added later take the current state; destroyed ones are skipped.
    juce::Component late;
    panel.addDimmedChild (late);
    EXPECT_NEAR (late.getAlpha(), 0.4f, 0.005f);
    {
        juce::Component shortLived;
        // This child is destroyed while still registered; the later enable must skip it rather
        // than touch it.
        panel.addDimmedChild (shortLived);
    }

    panel.setEnabledState (true);
    EXPECT_NEAR (knob.getAlpha(), 1.0f, 0.005f);
    EXPECT_NEAR (late.getAlpha(), 1.0f, 0.005f);
    EXPECT_EQ (panel.getTitle().getStatusText(), "");

    // The status is painted without a chip: the title has no action.
    panel.setEnabledState (false);
    kittest::snapshot (panel);
    // Painting the bypassed state still leaves the title a non-empty action area that reaches its
    // right edge.
    EXPECT_FALSE (panel.getTitle().getActionArea().isEmpty());
    EXPECT_EQ (panel.getTitle().getActionArea().getRight(), panel.getTitle().getWidth());
}

TEST (BypassablePanel, ForgetsADestroyedAccessory)
{
    BypassablePanel panel ("DELAY");
    {
        juce::Component accessory;
        panel.addAndMakeVisible (accessory);
        panel.setHeaderAccessory (&accessory, 36);
    }
    panel.setSize (300, 60);
    // Same title bounds as with no accessory, so the destroyed accessory reserves no width.
    EXPECT_EQ (panel.getTitle().getBounds(), juce::Rectangle<int> (20, 8, 212, 22));
}
