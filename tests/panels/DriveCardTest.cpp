/*
 * Tests the drive card and its thumbnail. The thumbnail draws the shaping curve for the current
 * mode, shows a readout that changes colour above 12 dB, and writes the "drive" parameter from a
 * vertical drag or a typed-value field. The card's chip switches the drive mix between 0 and 1.
 * Each test builds a rig, then a 172 × 126 thumbnail or a whole card on the rig's tree. It then
 * reads back the drawn path, pixel snapshots, host gesture events or rendered audio. The field
 * tests cover closing by Return, Escape or focus loss, including while the thumbnail is being
 * destroyed.
 */
#include "uicore/ThemePalette.h"
#include "panels/DriveCard.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/BareProcessor.h"
#include "support/ComponentTestAids.h"
#include "support/HostEventRecorder.h"
#include "support/MouseDriver.h"
#include "support/Render.h"
#include "support/ParameterRig.h"

#include <gtest/gtest.h>

#include <cmath>

using brennix::ui::ThemePalette;
using brennix::ui::widgets::DriveCard;
using brennix::ui::widgets::DriveThumbnail;
using namespace brennix::test;

namespace
{
struct DriveRig : ParameterRig
{
    // Pumps the message loop once the rig is built, before any test reads or writes parameters.
    DriveRig() { pumpMessages (20); }
};

// The size of the thumbnail's slot in the card layout checked further down.
std::unique_ptr<DriveThumbnail> makeThumbnail (juce::AudioProcessorValueTreeState& tree)
{
    auto thumbnail = std::make_unique<DriveThumbnail> (tree);
    thumbnail->setSize (172, 126);
    return thumbnail;
}

// The curve's values (-1 .. 1) at its points, read back from the drawn path.
std::vector<float> curveValues (const DriveThumbnail& thumbnail)
{
    // Inverts the thumbnail's vertical mapping. The inner height leaves 4 px at top and bottom,
    // zero lies at its middle, and ±1 lies 0.45 of the inner height away. At height 126: inner
    // height 118, middle 63, so y = 9.9 reads (63 − 9.9) / 53.1 = 1.
    const auto innerH = (float) thumbnail.getHeight() - 8.0f;
    const auto midY = 4.0f + innerH / 2.0f;
    std::vector<float> values;
    const auto path = thumbnail.buildCurvePath();
    // One value per path element, taken from each element's first point.
    for (juce::Path::Iterator it (path); it.next();)
        values.push_back ((midY - it.y1) / (0.45f * innerH));
    return values;
}

void pressKey (juce::TextEditor& editor, int keyCode)
{
    // Calls the handler directly, so no window, peer or keyboard focus is needed.
    editor.keyPressed (juce::KeyPress (keyCode));
}
} // namespace

TEST (DriveThumbnail, TheCurveOfEachModeAtZeroAndFullDrive)
{
    DriveRig rig;
    auto thumbnail = makeThumbnail (rig.tree);
    // Point i of 96 sits at x = 2i/95 − 1: i = 0 gives −1 and i = 95 gives 1.
    const auto xAt = [] (size_t i) { return 2.0f * (float) i / 95.0f - 1.0f; };

    rig.setReal ("drive", 0.0f);
    rig.setReal ("driveMode", 0.0f);
    // Soft mode at 0 dB must be the identity, so every point equals its x.
    auto soft = curveValues (*thumbnail);
    ASSERT_EQ (soft.size(), 96u);
    for (size_t i = 0; i < soft.size(); ++i)
        EXPECT_NEAR (soft[i], xAt (i), 1.0e-4f) << "soft at 0 dB is the diagonal, point " << i;

    rig.setReal ("driveMode", 2.0f);
    auto fold = curveValues (*thumbnail);
    for (size_t i = 0; i < fold.size(); ++i)
        EXPECT_NEAR (fold[i], std::sin (xAt (i)) * 0.7f, 1.0e-4f) << "fold at 0 dB, point " << i;

    rig.setReal ("driveMode", 1.0f);
    auto diode = curveValues (*thumbnail);
    // The diode curve at 0 dB ends at ±0.806, and its middle sits just below zero.
    EXPECT_NEAR (diode.front(), -0.806f, 0.002f);
    EXPECT_NEAR (diode.back(), 0.806f, 0.002f);
    // 96 points put no point at x = 0: the middle lies between the two central points.
    EXPECT_NEAR ((diode[47] + diode[48]) / 2.0f, -0.007f, 0.002f);

    // Raising the drive to 24 dB pushes the diode ends out to ±0.894.
    rig.setReal ("drive", 24.0f);
    diode = curveValues (*thumbnail);
    EXPECT_NEAR (diode.front(), -0.894f, 0.002f);
    EXPECT_NEAR (diode.back(), 0.894f, 0.002f);
}

TEST (DriveThumbnail, TheReadoutTurnsToTheWarningColourAboveTwelveDecibels)
{
    struct Case
    {
        float db;
        juce::Colour expected, other;
        const char* text;
    };
    // The boundary case: exactly 12.0 stays in the primary text colour, and 12.1 turns to the
    // warning colour. Each case also requires no pixel near the other colour.
    for (const auto& c : { Case { 12.0f, ThemePalette::textPrimary, ThemePalette::semanticWarn, "12.0 dB" },
                           Case { 12.1f, ThemePalette::semanticWarn, ThemePalette::textPrimary, "12.1 dB" } })
    {
        SCOPED_TRACE (c.text);
        DriveRig rig;
        rig.setReal ("drive", c.db);
        auto thumbnail = makeThumbnail (rig.tree);
        EXPECT_EQ (thumbnail->readoutText(), c.text);
        const auto image = snapshot (*thumbnail);
        // Pixels within 30 of each colour are counted inside the readout box, inset by 2 px.
        const auto box = thumbnail->readoutBounds().toNearestInt().reduced (2);
        EXPECT_GT (pixelsNear (image, box, c.expected, 30), 5);
        EXPECT_EQ (pixelsNear (image, box, c.other, 30), 0);
    }
}

TEST (DriveThumbnail, TheReadoutNeverTakesMoreThanFiftySixPercentOfTheInnerWidth)
{
    DriveRig rig;
    rig.setReal ("drive", 6.5f);
    // Down to width 8, where the inner width is 0 and so is the bound. At 172 the bound is 0.56 ×
    // 164 = 91.84. Each width is also painted.
    for (int w : { 172, 80, 30, 8 })
    {
        auto thumbnail = makeThumbnail (rig.tree);
        thumbnail->setSize (w, 68);
        EXPECT_LE (thumbnail->readoutBounds().getWidth(), 0.56f * (float) (w - 8) + 1.0e-4f) << w;
        snapshot (*thumbnail);
    }
}

TEST (DriveThumbnail, DraggingAHundredPixelsUpFromMidRangeReachesTheTopInOneGesture)
{
    DriveRig rig;
    rig.setReal ("drive", 12.0f);
    auto thumbnail = makeThumbnail (rig.tree);
    MouseDriver mouse { *thumbnail, {} };
    HostEventRecorder host (rig.processor);

    // Starting at 12 dB, 50 px up gives 18 dB, so 100 px spans 12 dB and reaches the 24 dB top.
    mouse.down (80.0f, 100.0f);
    mouse.drag (80.0f, 50.0f);
    EXPECT_NEAR (rig.real ("drive"), 18.0f, 1.0e-3f);
    mouse.drag (80.0f, 0.0f);
    // Dragging past the top edge clamps at 24 dB rather than going further.
    mouse.drag (80.0f, -20.0f);
    mouse.up (80.0f, -20.0f);
    EXPECT_FLOAT_EQ (rig.real ("drive"), 24.0f);
    EXPECT_EQ (host.events.front(), "begin drive");
    EXPECT_EQ (host.events.back(), "end drive");
    // The whole drag, overshoot included, is a single gesture.
    EXPECT_EQ (std::count (host.events.begin(), host.events.end(), "begin drive"), 1);
}

TEST (DriveThumbnail, TypedValuesCommitClampedAndEscapeLeavesTheValue)
{
    struct Case
    {
        const char* name;
        const char* typed;
        int key;
        float expected;
    };
    // 30 clamps to 24, and −3 clamps to 0. Letters read as 0, a leading number followed by text
    // keeps the number, and Escape leaves the 6 set before.
    for (const auto& c : { Case { "above the range", "30", juce::KeyPress::returnKey, 24.0f },
                           Case { "letters", "loud", juce::KeyPress::returnKey, 0.0f },
                           Case { "a number then text", "7.5 dB", juce::KeyPress::returnKey, 7.5f },
                           Case { "below the range", "-3", juce::KeyPress::returnKey, 0.0f },
                           Case { "escape", "20", juce::KeyPress::escapeKey, 6.0f } })
    {
        SCOPED_TRACE (c.name);
        DriveRig rig;
        rig.setReal ("drive", 6.0f);
        auto thumbnail = makeThumbnail (rig.tree);
        thumbnail->showValueEditor();
        auto* editor = thumbnail->getValueEditor();
        ASSERT_NE (editor, nullptr);
        // The field opens holding the current value with one decimal.
        EXPECT_EQ (editor->getText(), "6.0");
        editor->setText (c.typed, false);

        pressKey (*editor, c.key);
        pumpMessages (50);
        EXPECT_NEAR (rig.real ("drive"), c.expected, 1.0e-4f);
        EXPECT_EQ (thumbnail->getValueEditor(), nullptr);
        // Closing removes the field as a child, not just hides it.
        EXPECT_EQ (thumbnail->getNumChildComponents(), 0);
    }
}

TEST (DriveThumbnail, ACommitIsOneGesture)
{
    DriveRig rig;
    auto thumbnail = makeThumbnail (rig.tree);
    thumbnail->showValueEditor();
    thumbnail->getValueEditor()->setText ("9", false);
    HostEventRecorder host (rig.processor);
    pressKey (*thumbnail->getValueEditor(), juce::KeyPress::returnKey);
    pumpMessages (50);
    // The commit produces the recorder's gesture sequence for "drive" alone.
    EXPECT_EQ (host.events, HostEventRecorder::gesturesOn ({ "drive" }));
}

TEST (DriveThumbnail, ReturnEscapeAndFocusLossEachCloseTheFieldSafely)
{
    // Each way of closing runs inside the field's own callback; the field must outlive it.
    for (int way = 0; way < 3; ++way)
    {
        SCOPED_TRACE (way);
        DriveRig rig;
        rig.setReal ("drive", 3.0f);
        auto thumbnail = makeThumbnail (rig.tree);
        thumbnail->showValueEditor();
        auto* editor = thumbnail->getValueEditor();
        editor->setText ("11", false);
        if (way == 0)
            pressKey (*editor, juce::KeyPress::returnKey);
        else if (way == 1)
            pressKey (*editor, juce::KeyPress::escapeKey);
        else
            editor->focusLost (juce::Component::focusChangedByMouseClick);
        pumpMessages (50);
        EXPECT_EQ (thumbnail->getValueEditor(), nullptr);
        // Escape keeps the 3; Return and focus loss both commit the typed 11.
        EXPECT_NEAR (rig.real ("drive"), way == 1 ? 3.0f : 11.0f, 1.0e-4f);
    }
}

TEST (DriveThumbnail, AThumbnailDestroyedWithItsFieldOpenOrClosingIsClean)
{
    DriveRig rig;
    {
        auto thumbnail = makeThumbnail (rig.tree);
        // Destroyed with the field still open.
        thumbnail->showValueEditor();
    }
    {
        auto thumbnail = makeThumbnail (rig.tree);
        thumbnail->showValueEditor();
        pressKey (*thumbnail->getValueEditor(), juce::KeyPress::returnKey);
        thumbnail.reset();  // the posted Return finds no thumbnail
        pumpMessages (50);
    }
    {
        auto thumbnail = makeThumbnail (rig.tree);
        thumbnail->showValueEditor();
        thumbnail->getValueEditor()->setText ("5", false);
        pressKey (*thumbnail->getValueEditor(), juce::KeyPress::returnKey);
        pumpMessages (50);
        // Destroyed only after the Return has been handled, so the committed 5 must remain.
        thumbnail.reset();
        pumpMessages (50);
        EXPECT_NEAR (rig.real ("drive"), 5.0f, 1.0e-4f);
    }
}

TEST (DriveThumbnail, WithoutADriveParameterNothingDragsOrTypes)
{
    // A tree without "drive": the thumbnail of a processor-less tree.
    juce::UndoManager undo;
    // A processor whose tree has no "drive" parameter.
    struct Empty : kittest::BareProcessor
    {
        const juce::String getName() const override { return {}; }
    } processor;
    juce::AudioProcessorValueTreeState tree (processor, &undo, "P",
                                             { std::make_unique<juce::AudioParameterFloat> ("other", "other", 0.0f, 1.0f, 0.5f) });
    auto thumbnail = makeThumbnail (tree);
    // With no parameter, the readout shows 0 dB, the field refuses to open and a press starts no
    // drag.
    EXPECT_EQ (thumbnail->readoutText(), "0.0 dB");
    thumbnail->showValueEditor();
    EXPECT_EQ (thumbnail->getValueEditor(), nullptr);
    MouseDriver mouse { *thumbnail, {} };
    mouse.down (10.0f, 50.0f);
    EXPECT_FALSE (thumbnail->isDragging());
    mouse.up (10.0f, 50.0f);
    snapshot (*thumbnail);
}

//==============================================================================
TEST (DriveCard, ItShowsTheThumbnailModeAndAmountAndKeepsMixAndFeedbackHidden)
{
    DriveRig rig;
    DriveCard card (rig.tree, rig.processor);
    card.setBounds (0, 0, 204, 312);
    EXPECT_EQ (card.getTitle().getTitle(), "DRIVE");
    // At 204 × 312 the thumbnail takes the 172 × 126 slot below the title row.
    EXPECT_EQ (card.getThumbnail().getBounds(), juce::Rectangle<int> (16, 62, 172, 126));
    EXPECT_EQ (card.getModeBox().getBounds(), juce::Rectangle<int> (16, 216, 64, 66));
    EXPECT_EQ (card.getAmountKnob().getBounds(), juce::Rectangle<int> (134, 216, 44, 96));
    EXPECT_EQ (card.getEnableButton().getBounds(), juce::Rectangle<int> (148, 12, 36, 22));
    EXPECT_TRUE (card.getModeDropdown().isAttached());
    EXPECT_FALSE (card.getMixKnob().isVisible());
    EXPECT_FALSE (card.getFeedbackKnob().isVisible());
    EXPECT_EQ (card.getAmountKnob().getLabel(), "AMOUNT");

    rig.setReal ("drive", 6.5f);
    pumpMessages (30);
    // The amount knob picks up parameter writes only after messages are pumped.
    EXPECT_EQ (card.getAmountKnob().getValueText(), "6.5 dB");
}

TEST (DriveCard, TheChipReadsTheMixAndItsClickSilencesTheDrive)
{
    DriveRig rig;
    rig.setReal ("driveMix", 0.47f);
    rig.setReal ("drive", 18.0f);
    pumpMessages (30);
    DriveCard card (rig.tree, rig.processor);
    // Any audible mix counts as on; 0.47 is not required to be 1.
    ASSERT_TRUE (card.getEnableButton().getToggleState()) << "a mix of 0.47 sounds, so the chip reads ON";
    ASSERT_TRUE (card.isEnabledState());

    RenderSpec spec;
    spec.numSamples = 24000;
    spec.midi = heldNote (45, 0.9f, 0, -1);
    // A held note rendered with the drive on. Rendering it twice measures how much the voice
    // drifts between renders on its own.
    const auto driven = render (rig.processor, spec);
    const auto drivenAgain = render (rig.processor, spec);

    HostEventRecorder host (rig.processor);
    // One click writes driveMix to 0 as a single gesture. It also sets the title to "BYPASSED" and
    // dims the thumbnail to 0.4 alpha.
    card.getEnableButton().triggerClick();
    pumpMessages (50);
    EXPECT_EQ (host.events, HostEventRecorder::gesturesOn ({ "driveMix" }));
    EXPECT_EQ (rig.real ("driveMix"), 0.0f);
    EXPECT_FALSE (card.getEnableButton().getToggleState());
    EXPECT_FALSE (card.isEnabledState());
    EXPECT_EQ (card.getTitle().getStatusText(), "BYPASSED");
    EXPECT_FLOAT_EQ (card.getThumbnail().getAlpha(), 0.4f);

    const auto dry = render (rig.processor, spec);
    const auto difference = [&] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        double sum = 0.0;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                sum += std::pow ((double) a.getSample (ch, i) - (double) b.getSample (ch, i), 2.0);
        // RMS difference over every channel and sample.
        return std::sqrt (sum / (a.getNumChannels() * a.getNumSamples()));
    };
    // The driven render's level against silence, which guards the comparisons below against a
    // silent render.
    const auto level = difference (driven, juce::AudioBuffer<float> (2, driven.getNumSamples()));
    ASSERT_GT (level, 0.001);
    // The voice drifts a little from one render to the next; switching the drive off
    // changes far more than that.
    const auto drift = difference (driven, drivenAgain);
    EXPECT_GT (difference (driven, dry), 5.0 * drift) << "switching the drive off changes the sound";
    EXPECT_GT (difference (driven, dry), level * 0.1);

    card.getEnableButton().triggerClick();
    pumpMessages (50);
    // Switching back on writes a mix of 1, not the earlier 0.47.
    EXPECT_EQ (rig.real ("driveMix"), 1.0f);
    EXPECT_TRUE (card.isEnabledState());
}

TEST (DriveCard, APresetHoldingOnlyTheOldDriveSwitchOffLoadsWithTheChipOff)
{
    DriveRig rig;
    rig.setReal ("driveMix", 0.8f);
    pumpMessages (30);
    DriveCard card (rig.tree, rig.processor);
    ASSERT_TRUE (card.getEnableButton().getToggleState());

    // A preset with only a "driveEnabled" entry set to 0. The test expects the load to set
    // driveMix to 0 and the chip to read off.
    juce::XmlElement preset ("PARAMS");
    auto* old = preset.createNewChildElement ("PARAM");
    old->setAttribute ("id", "driveEnabled");
    old->setAttribute ("value", 0.0);
    ASSERT_TRUE (rig.processor.applyPresetState (preset));
    pumpMessages (80);

    EXPECT_EQ (rig.real ("driveMix"), 0.0f);
    EXPECT_FALSE (card.getEnableButton().getToggleState());
    EXPECT_FALSE (card.isEnabledState());
}
