/*
 * Tests the voice filter panel and its response strip against a parameter rig's tree and
 * processor. Panel tests check the layout at a fixed 528 by 312, and how switching the filter
 * model shows, hides and reflows the knob row and envelope editor. They also check dimming when
 * the filter is off and the order of tear-down. Strip tests check that the curve is rebuilt only
 * through posted messages and how the lowpass models compare. They cover the drag handle's hit
 * radius, clamping, gesture order and absolute tracking, and where frequency labels are placed,
 * lifted or dropped. Each test builds a fresh rig.
 */
#include "panels/VoiceFilterPanel.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/ComponentTestAids.h"
#include "support/HostEventRecorder.h"
#include "support/MouseDriver.h"
#include "support/ParameterRig.h"
#include "widgetkit/Dimming.h"

#include <gtest/gtest.h>

#include <thread>

using brennix::ui::widgets::FilterResponseStrip;
using brennix::ui::widgets::VoiceFilterPanel;
using namespace brennix::test;

namespace
{
struct FilterRig : ParameterRig
{
    // Pumps at construction so updates posted while the rig was set up are handled before a test
    // starts.
    FilterRig() { pumpMessages (20); }
};

// The y values of a path's points, in order.
std::vector<float> pathYs (const juce::Path& path)
{
    // Collects the y1 of each path element in order; two curves are compared by these lists.
    std::vector<float> ys;
    for (juce::Path::Iterator it (path); it.next();)
        ys.push_back (it.y1);
    return ys;
}

std::unique_ptr<FilterResponseStrip> makeStrip (juce::AudioProcessorValueTreeState& tree)
{
    auto strip = std::make_unique<FilterResponseStrip> (tree);
    // 172 by 126 is the size the panel gives its response strip, as the layout test checks.
    strip->setSize (172, 126);
    return strip;
}
} // namespace

TEST (VoiceFilterPanel, SwitchingToThePhaseModelShowsItsKnobsWithinOneTickAndRecentresTheRow)
{
    FilterRig rig;
    rig.setReal ("filterModel", 0.0f);
    VoiceFilterPanel panel (rig.tree, rig.processor);
    panel.setBounds (0, 0, 528, 312);
    EXPECT_FALSE (panel.getPhaseKnob().isVisible());
    // With model 0 the phase knob is hidden and the row starts at x 56, knobs on a 48-px pitch.
    EXPECT_EQ (panel.getCutoffKnob().getBounds(), juce::Rectangle<int> (56, 216, 44, 96));
    EXPECT_EQ (panel.getResoKnob().getX(), 56 + 48);

    rig.setReal ("filterModel", 3.0f);
    pumpMessages (90);  // longer than one 15 Hz tick
    EXPECT_TRUE (panel.isShowingPhaseModel());
    EXPECT_TRUE (panel.getPhaseKnob().isVisible());
    EXPECT_TRUE (panel.getNotchKnob().isVisible());
    EXPECT_EQ (panel.getPhaseKnob().getLabel(), "PHASE");
    EXPECT_EQ (panel.getNotchKnob().getLabel(), "NOTCH");
    // With two more knobs the row start moves from 56 to 62, and notch lands three pitches right
    // of cutoff, at 62 + 3 × 48 = 206.
    EXPECT_EQ (panel.getCutoffKnob().getX(), 62);
    EXPECT_EQ (panel.getNotchKnob().getX(), 62 + 3 * 48);
    // The envelope makes room: its ENV knob no longer lies on NOTCH.
    const auto env = panel.getLocalArea (&panel.getEnvKnob(), panel.getEnvKnob().getLocalBounds());
    // The env knob is read in panel coordinates since it lives inside the envelope editor; it must
    // clear notch's right edge by 8 px while the editor's right edge stays at 512.
    EXPECT_GE (env.getX(), panel.getNotchKnob().getRight() + 8);
    EXPECT_EQ (panel.getEnvelopeEditor().getRight(), 512);

    rig.setReal ("filterModel", 2.0f);
    // Called directly so the change takes effect without waiting on the timer.
    panel.updateModelControls();
    EXPECT_FALSE (panel.getPhaseKnob().isVisible());
    EXPECT_FALSE (panel.getNotchKnob().isVisible());
    EXPECT_EQ (panel.getCutoffKnob().getX(), 56);
    // Leaving the phase model restores the default row start and the envelope editor's full
    // bounds.
    EXPECT_EQ (panel.getEnvelopeEditor().getBounds(), juce::Rectangle<int> (232, 62, 280, 234));
}

TEST (VoiceFilterPanel, ItPlacesItsPartsAndBindsItsKnobs)
{
    FilterRig rig;
    VoiceFilterPanel panel (rig.tree, rig.processor);
    panel.setBounds (0, 0, 528, 312);

    EXPECT_EQ (panel.getTitle().getTitle(), "FILTER");
    EXPECT_EQ (panel.getResponseStrip().getBounds(), juce::Rectangle<int> (16, 62, 172, 126));
    EXPECT_EQ (panel.getEnvelopeEditor().getBounds(), juce::Rectangle<int> (232, 62, 280, 234));
    // The env knob is the envelope editor's companion; the tear-down test shows it is also
    // parented in the editor.
    EXPECT_EQ (panel.getEnvelopeEditor().getCompanionComponent(), &panel.getEnvKnob());
    EXPECT_TRUE (panel.getEnableButton().isBound());
    EXPECT_EQ (panel.getEnableButton().getParameterId(), "filterEnabled");
    // The chip sits at the right end of the header row, the model choice left of it.
    EXPECT_EQ (panel.getEnableButton().getBounds(), juce::Rectangle<int> (472, 12, 36, 22));
    EXPECT_LE (panel.getModelChoice().getRight(), panel.getEnableButton().getX() - 4);
    EXPECT_LE (panel.getTitle().getRight(), panel.getModelChoice().getX());

    rig.setReal ("filterEnvAmount", 12.0f);
    rig.setReal ("filterCutoff", 1500.0f);
    pumpMessages (40);
    // Texts are checked after pumping, as the knobs follow the tree through posted updates; 1500
    // Hz shows as 1.5 kHz, and 12 semitones shows with an explicit sign.
    EXPECT_EQ (panel.getEnvKnob().getValueText(), "+12.0 st");
    EXPECT_EQ (panel.getCutoffKnob().getValueText(), "1.5 kHz");
}

TEST (VoiceFilterPanel, SwitchingTheFilterOffDimsThePanel)
{
    FilterRig rig;
    VoiceFilterPanel panel (rig.tree, rig.processor);
    ASSERT_TRUE (panel.isEnabledState());
    // One click turns the enable parameter from on to 0; the pump lets the panel hear of it.
    panel.getEnableButton().triggerClick();
    pumpMessages (50);
    EXPECT_EQ (rig.param ("filterEnabled").getValue(), 0.0f);
    EXPECT_FALSE (panel.isEnabledState());
    // Strip and envelope editor fade by alpha to 0.4, the knob by its dimming value instead.
    EXPECT_FLOAT_EQ (panel.getResponseStrip().getAlpha(), 0.4f);
    EXPECT_FLOAT_EQ (panel.getEnvelopeEditor().getAlpha(), 0.4f);
    EXPECT_FLOAT_EQ (lustav::widgets::dimmingOf (panel.getCutoffKnob()), 0.4f);
}

TEST (VoiceFilterPanel, ThePanelLetsGoOfItsCompanionBeforeTheKnobGoes)
{
    FilterRig rig;
    auto panel = std::make_unique<VoiceFilterPanel> (rig.tree, rig.processor);
    // The SafePointer turns null when the editor is deleted, so the effect of the panel's reset
    // can be observed.
    juce::Component::SafePointer<juce::Component> editor (&panel->getEnvelopeEditor());
    ASSERT_EQ (panel->getEnvKnob().getParentComponent(), editor.getComponent());
    panel.reset();
    // Pumping after the reset runs any pending messages with the panel gone.
    pumpMessages (30);
    EXPECT_EQ (editor.getComponent(), nullptr);
}

TEST (FilterResponseStrip, TheCurveFollowsItsParametersThroughPostedMessages)
{
    FilterRig rig;
    rig.setReal ("filterCutoff", 1000.0f);
    auto strip = makeStrip (rig.tree);
    const auto before = pathYs (strip->getResponsePath());
    // The path holds one element per curve point.
    ASSERT_EQ (before.size(), (size_t) FilterResponseStrip::curvePoints);

    // Writes from a separate thread joined before checking, so only a posted message can carry the
    // change to the strip.
    std::thread host ([&rig] { rig.setReal ("filterCutoff", 200.0f); });
    host.join();
    EXPECT_EQ (pathYs (strip->getResponsePath()), before) << "nothing moves before the loop runs";
    pumpMessages (30);
    EXPECT_NE (pathYs (strip->getResponsePath()), before);
    // After the pump the curve is already current, so a further refresh finds no change and
    // returns false.
    EXPECT_FALSE (strip->refreshCurves()) << "an unchanged input rebuilds nothing";
}

TEST (FilterResponseStrip, AtResonanceZeroTheThreeLowpassModelsDrawTheSameCurve)
{
    FilterRig rig;
    rig.setReal ("filterCutoff", 1000.0f);
    rig.setReal ("filterReso", 0.0f);
    auto strip = makeStrip (rig.tree);

    std::vector<std::vector<float>> curves;
    for (float model : { 0.0f, 1.0f, 2.0f, 3.0f })
    {
        rig.setReal ("filterModel", model);
        // Rebuilt directly after each model change so the four curves are captured without
        // pumping.
        strip->refreshCurves();
        curves.push_back (pathYs (strip->getResponsePath()));
    }
    EXPECT_EQ (curves[0], curves[1]);
    EXPECT_EQ (curves[0], curves[2]);
    EXPECT_NE (curves[0], curves[3]) << "the phase model draws its notches";
}

TEST (FilterResponseStrip, APressBeyondEightPixelsFromTheHandleStartsNoDrag)
{
    FilterRig rig;
    rig.setReal ("filterCutoff", 1000.0f);
    rig.setReal ("filterReso", 0.5f);
    auto strip = makeStrip (rig.tree);
    const auto handle = strip->cutoffMarkerPosition();
    MouseDriver mouse { *strip, {} };
    HostEventRecorder host (rig.processor);

    // 9 px right of the handle's centre lies outside its 8-px hit radius: no drag starts, and the
    // following move and release write nothing.
    mouse.down (handle.x + 9.0f, handle.y);
    EXPECT_FALSE (strip->isDraggingHandle());
    mouse.drag (handle.x + 40.0f, handle.y);
    mouse.up (handle.x + 40.0f, handle.y);
    EXPECT_TRUE (host.events.empty());
    EXPECT_FLOAT_EQ (rig.real ("filterCutoff"), 1000.0f);

    // 7.9 px is inside the radius, so this press grabs the handle and the release lets it go.
    mouse.down (handle.x + 7.9f, handle.y);
    EXPECT_TRUE (strip->isDraggingHandle());
    mouse.up (handle.x + 7.9f, handle.y);
    EXPECT_FALSE (strip->isDraggingHandle());
}

TEST (FilterResponseStrip, DraggingBeyondThePlotClampsCutoffAndResonanceInOneGestureEach)
{
    struct Case
    {
        const char* name;
        float dx, dy;
        float cutoff, reso;
    };

    for (const auto& c : { Case { "down-left", -500.0f, 500.0f, 20.0f, 0.0f },
                           Case { "up-right", 500.0f, -500.0f, 20000.0f, 1.0f } })
    {
        SCOPED_TRACE (c.name);
        FilterRig rig;
        rig.setReal ("filterCutoff", 1000.0f);
        rig.setReal ("filterReso", 0.5f);
        auto strip = makeStrip (rig.tree);
        const auto handle = strip->cutoffMarkerPosition();
        MouseDriver mouse { *strip, {} };
        HostEventRecorder host (rig.processor);

        // Two moves within one press: the halfway move must not open second gestures, and the far
        // one lands well outside the plot so both values clamp.
        mouse.down (handle.x, handle.y);
        mouse.drag (handle.x + c.dx * 0.5f, handle.y + c.dy * 0.5f);
        mouse.drag (handle.x + c.dx, handle.y + c.dy);
        mouse.up (handle.x + c.dx, handle.y + c.dy);

        // The tolerance is relative to the target, e.g. 2 Hz at 20 kHz.
        EXPECT_NEAR (rig.real ("filterCutoff"), c.cutoff, c.cutoff * 1.0e-4f);
        EXPECT_FLOAT_EQ (rig.real ("filterReso"), c.reso);
        ASSERT_GE (host.events.size(), 4u);
        // Both gestures open on the press, cutoff before resonance, and close on release in the
        // same order, with exactly two begins across the whole drag.
        EXPECT_EQ (host.events[0], "begin filterCutoff");
        EXPECT_EQ (host.events[1], "begin filterReso");
        EXPECT_EQ (std::count_if (host.events.begin(), host.events.end(),
                                  [] (const std::string& e) { return e.rfind ("begin", 0) == 0; }), 2);
        EXPECT_EQ (host.events[host.events.size() - 2], "end filterCutoff");
        EXPECT_EQ (host.events.back(), "end filterReso");
    }
}

TEST (FilterResponseStrip, TheHandleFollowsThePointerAbsolutely)
{
    FilterRig rig;
    rig.setReal ("filterCutoff", 1000.0f);
    rig.setReal ("filterReso", 0.5f);
    auto strip = makeStrip (rig.tree);
    const auto plot = strip->getPlot().toFloat();
    const auto handle = strip->cutoffMarkerPosition();
    MouseDriver mouse { *strip, {} };

    mouse.down (handle.x + 3.0f, handle.y + 3.0f);
    // The press was 3 px off the handle's centre, yet the values follow only where the pointer
    // ends: x at two thirds of the width, y a quarter down from the top.
    mouse.drag (plot.getX() + plot.getWidth() * 2.0f / 3.0f, plot.getY() + plot.getHeight() * 0.25f);
    mouse.up (plot.getX() + plot.getWidth() * 2.0f / 3.0f, plot.getY() + plot.getHeight() * 0.25f);
    EXPECT_NEAR (rig.real ("filterCutoff"), 2000.0f, 2.0f);  // two thirds of three decades above 20 Hz
    // Resonance runs linearly from 0 at the bottom to 1 at the top, so a quarter down gives 0.75.
    EXPECT_NEAR (rig.real ("filterReso"), 0.75f, 1.0e-5f);
}

TEST (FilterResponseStrip, AHandleNearTheBottomLeftCornerLiftsTheFirstLabel)
{
    FilterRig rig;
    rig.setReal ("filterReso", 1.0f);
    rig.setReal ("filterCutoff", 20.0f);
    auto strip = makeStrip (rig.tree);
    // With resonance 1 the handle sits at the top, leaving the labels at rest: the first on the
    // plot's bottom edge at its left, the last right-aligned to the plot.
    const auto resting = strip->frequencyLabelBoxes();
    EXPECT_EQ (resting[0].getY(), strip->getPlot().getBottom());
    EXPECT_EQ (resting[0].getX(), strip->getPlot().getX());
    EXPECT_EQ (resting[4].getRight(), strip->getPlot().getRight());

    // Resonance 0 at 20 Hz puts the handle in the bottom-left corner, so the first label moves up
    // and no other box changes.
    rig.setReal ("filterReso", 0.0f);
    const auto lifted = strip->frequencyLabelBoxes();
    EXPECT_LT (lifted[0].getY(), resting[0].getY());
    for (size_t i = 1; i < lifted.size(); ++i)
        EXPECT_EQ (lifted[i], resting[i]) << i;
}

// At either end of the range with no resonance (the initial sound sits at 20 kHz) the
// handle covers no part of a label.
TEST (FilterResponseStrip, NoLabelLiesUnderTheHandleAtEitherEnd)
{
    for (const auto cutoff : { 20.0f, 20000.0f })
    {
        FilterRig rig;
        rig.setReal ("filterReso", 0.0f);
        rig.setReal ("filterCutoff", cutoff);
        auto strip = makeStrip (rig.tree);
        // The handle's full square, handleSize wide and centred on the marker, is tested against
        // every label box.
        const auto handle = juce::Rectangle<float> (FilterResponseStrip::handleSize, FilterResponseStrip::handleSize)
                                .withCentre (strip->cutoffMarkerPosition());
        for (const auto& box : strip->frequencyLabelBoxes())
            EXPECT_FALSE (box.toFloat().intersects (handle)) << cutoff << " Hz: " << box.toString();
    }
}

TEST (FilterResponseStrip, AStripTooSmallForAPlotPaintsOnlyItsSurfaceAndIgnoresDrags)
{
    FilterRig rig;
    auto strip = std::make_unique<FilterResponseStrip> (rig.tree);
    // 16 by 32 leaves no room for a plot: plot and path are empty, painting must still run, and a
    // press-drag-release writes nothing to the host.
    strip->setSize (16, 32);
    EXPECT_TRUE (strip->getPlot().isEmpty());
    EXPECT_TRUE (strip->getResponsePath().isEmpty());
    snapshot (*strip);
    MouseDriver mouse { *strip, {} };
    HostEventRecorder host (rig.processor);
    mouse.down (0.0f, 0.0f);
    mouse.drag (5.0f, 5.0f);
    mouse.up (5.0f, 5.0f);
    EXPECT_TRUE (host.events.empty());
}

TEST (FilterResponseStrip, OnANarrowPlotAMiddleLabelThatWouldRunIntoItsNeighbourIsLeftOut)
{
    FilterRig rig;
    rig.setReal ("filterReso", 1.0f);
    // Resonance 1 keeps the handle away from the bottom labels, so only spacing decides which
    // boxes are shown.
    auto strip = makeStrip (rig.tree);
    auto boxes = strip->frequencyLabelBoxes();
    EXPECT_FALSE (boxes[0].isEmpty());
    EXPECT_FALSE (boxes[1].isEmpty()) << "100 clears the 20 by its text, not its box";
    EXPECT_FALSE (boxes[2].isEmpty());
    EXPECT_TRUE (boxes[3].isEmpty()) << "10K would run into 20K on the card's 156-px plot";
    EXPECT_FALSE (boxes[4].isEmpty());

    // A wide strip has room for all five labels; each must end at or before the next one begins.
    strip->setSize (580, 96);
    boxes = strip->frequencyLabelBoxes();
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        EXPECT_FALSE (boxes[i].isEmpty()) << i;
        if (i > 0)
        {
            EXPECT_LE (boxes[i - 1].getRight(), boxes[i].getX()) << i;
        }
    }
}
