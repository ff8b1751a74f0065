/*
 * Tests for the effect cards and the text formatters their knobs use, each test running against a
 * live processor and parameter tree from a rig. A card is built from the tree and the processor.
 * It then reads its enable flag, mode boxes and knobs from the parameters, and it follows later
 * parameter changes only once the message loop is pumped. The tests check the value texts, the
 * captions in row order, dimming while an effect is bypassed, modulation drops on knobs, the pixel
 * layout at several sizes, and that the delay enable chip changes what the processor renders.
 */
#include "panels/DriveCard.h"
#include "panels/EffectCards.h"
#include "panels/KnobWiring.h"
#include "uicore/ModulationModel.h"
#include "panels/VoiceFilterPanel.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/Analysis.h"
#include "support/ComponentTestAids.h"
#include "support/Render.h"
#include "support/ParameterRig.h"
#include "widgetkit/Dimming.h"

#include <gtest/gtest.h>

#include <cmath>

#include <thread>

using namespace brennix::ui::widgets;
using namespace brennix::test;

namespace
{
// One row of the formatter table: a name that is printed when the row fails, the formatter under
// test, its input and the exact text expected.
struct FormatCase
{
    const char* name;
    juce::String (*format) (double);
    double value;
    const char* expected;
};

// The table expects this wrapper to give "25 %" for 0.25, with a space before the percent sign,
// and the next one to give "25%" with none.
juce::String spacedPercent (double v) { return percentText (v, 1); }
juce::String unspacedPercent (double v) { return percentText (v, 0); }

// A parameter rig that pumps 20 rounds of the message loop when it is built, so a card made from
// it reads the tree after queued messages have been handled.
struct CardRig : ParameterRig
{
    CardRig() { pumpMessages (20); }
};
} // namespace

TEST (EffectCardFormatters, EveryValueTextReadsAsTheCardsShowIt)
{
    // The rows sit on the unit switch points. Time switches from ms to s at 100 ms: 99 gives "99
    // ms" and 100 gives "0.10 s". The float just below 100 or 1000 must still read as the higher
    // unit. Percent rounds a half to even: 0.125 is 12.5, which gives "12 %", and 0.375 is 37.5,
    // which gives "38 %". formatCutoff sends 999.6 to "1.0 kHz" because it rounds to 1000, while
    // 999.4 stays "999 Hz".
    const FormatCase cases[] = {
        { "time below 100 ms", EffectFormat::time, 99.0, "99 ms" },
        { "time from 100 ms", EffectFormat::time, 100.0, "0.10 s" },
        { "time in seconds", EffectFormat::time, 1250.0, "1.25 s" },
        { "frequency below 1 kHz", EffectFormat::frequency, 999.4, "999 Hz" },
        { "frequency from 1 kHz", EffectFormat::frequency, 1000.0, "1.0 kHz" },
        { "frequency 1 kHz after a float trip", EffectFormat::frequency, (double) std::nextafter (1000.0f, 0.0f), "1.0 kHz" },
        { "time 100 ms after a float trip", EffectFormat::time, (double) std::nextafter (100.0f, 0.0f), "0.10 s" },
        { "frequency 12.5 kHz", EffectFormat::frequency, 12500.0, "12.5 kHz" },
        { "bits", EffectFormat::bits, 5.5, "5.5 b" },
        { "rate", EffectFormat::rate, 0.5, "0.50 Hz" },
        { "hertz never kHz", EffectFormat::hertz, 2400.0, "2400 Hz" },
        { "milliseconds never seconds", EffectFormat::milliseconds, 150.0, "150 ms" },
        { "small negative dB keeps its minus", EffectFormat::decibels, -0.04, "-0.0 dB" },
        { "zero dB", EffectFormat::decibels, 0.0, "0.0 dB" },
        { "negative dB", EffectFormat::decibels, -3.5, "-3.5 dB" },
        { "positive dB has no plus", EffectFormat::decibels, 6.0, "6.0 dB" },
        { "percent half goes to even below", EffectFormat::percent, 0.125, "12 %" },
        { "percent half goes to even above", EffectFormat::percent, 0.375, "38 %" },
        { "percent", EffectFormat::percent, 0.5, "50 %" },
        { "spaced percent", spacedPercent, 0.25, "25 %" },
        { "unspaced percent", unspacedPercent, 0.25, "25%" },
        { "percent of nothing", spacedPercent, std::numeric_limits<double>::quiet_NaN(), "0 %" },
        { "cutoff that reads 1000 Hz", VoiceFilterPanel::formatCutoff, 999.6, "1.0 kHz" },
        { "cutoff 1 kHz after a float trip", VoiceFilterPanel::formatCutoff, (double) std::nextafter (1000.0f, 0.0f), "1.0 kHz" },
        { "cutoff below 1 kHz", VoiceFilterPanel::formatCutoff, 999.4, "999 Hz" },
        { "cutoff in hertz", VoiceFilterPanel::formatCutoff, 850.0, "850 Hz" },
        { "cutoff 1 kHz", VoiceFilterPanel::formatCutoff, 1000.0, "1.0 kHz" },
        { "cutoff top", VoiceFilterPanel::formatCutoff, 20000.0, "20.0 kHz" },
        { "envelope amount up", VoiceFilterPanel::formatEnvAmount, 12.0, "+12.0 st" },
        { "envelope amount down", VoiceFilterPanel::formatEnvAmount, -6.5, "-6.5 st" },
        { "envelope amount zero", VoiceFilterPanel::formatEnvAmount, 0.0, "0.0 st" },
        { "drive amount", MultibandDriveCard::formatDecibels, 6.5, "6.5 dB" },
    };

    // Every row runs even after a failure, and the streamed name identifies the row that failed.
    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value), juce::String (c.expected)) << c.name;
}

TEST (EffectCards, EachCardHoldsItsControlsInRowOrderWithTheirTexts)
{
    CardRig rig;
    // The expected title, number of mode boxes and knob captions for one card, in left-to-right
    // order.
    struct Expect
    {
        std::unique_ptr<EffectCard> card;
        const char* title;
        int boxes;
        std::vector<const char*> captions;
    };

    Expect cards[] = {
        { std::make_unique<MultibandDriveCard> (rig.tree, rig.processor), "MULTIBAND DRIVE", 3,
          { "LOW", "MID", "HIGH", "X-LOW", "X-HI", "MIX" } },
        { std::make_unique<ModFxCard> (rig.tree, rig.processor), "MOD FX", 1, { "RATE", "DEPTH", "FDBK", "MIX" } },
        { std::make_unique<PostEqCard> (rig.tree, rig.processor), "POST EQ", 0, { "TILT", "NOTCH", "DEPTH" } },
        { std::make_unique<DelayCard> (rig.tree, rig.processor), "DELAY", 1, { "TIME", "FDBK", "TONE", "MIX" } },
        { std::make_unique<ReverbCard> (rig.tree, rig.processor), "REVERB", 0,
          { "PRE", "BW", "DECAY", "DAMP", "MIX" } },
        { std::make_unique<BitCrushCard> (rig.tree, rig.processor), "BIT CRUSH", 1, { "BITS", "RATE", "JITT", "MIX" } },
    };

    for (auto& c : cards)
    {
        SCOPED_TRACE (c.title);
        EXPECT_EQ (c.card->getTitle().getTitle(), juce::String (c.title)) ;
        // The enable chip has to be bound to its parameter, not just present.
        EXPECT_TRUE (c.card->getEnableButton().isBound());
        EXPECT_EQ (c.card->getNumModeBoxes(), c.boxes);
        for (int i = 0; i < c.boxes; ++i)
            EXPECT_TRUE (c.card->getModeDropdown (i).isAttached());
        // ASSERT stops this card here if the knob count differs, so the caption loop below never
        // indexes past the vector.
        ASSERT_EQ (c.card->getNumKnobs(), (int) c.captions.size());
        for (int i = 0; i < c.card->getNumKnobs(); ++i)
            EXPECT_EQ (c.card->getKnob (i).getLabel(), juce::String (c.captions[(size_t) i]));
    }
}

TEST (EffectCards, KnobsShowTheirParametersThroughTheirFormatters)
{
    CardRig rig;
    DelayCard delay (rig.tree, rig.processor);
    ReverbCard reverb (rig.tree, rig.processor);
    struct Case
    {
        EffectCard& card;
        const char* id;
        float real;
        const char* expected;
    };
    // Values are given in real units and converted to the parameter's normalised range before the
    // host is notified.
    for (const auto& c : { Case { delay, "delayTimeMs", 99.0f, "99 ms" }, Case { delay, "delayTimeMs", 1250.0f, "1.25 s" },
                           Case { delay, "delayMix", 0.375f, "38 %" }, Case { reverb, "reverbPredelayMs", 12.0f, "12 ms" } })
    {
        auto& p = rig.param (c.id);
        p.setValueNotifyingHost (p.convertTo0to1 (c.real));
        // Pumping lets the knob's asynchronous update arrive before its text is read.
        pumpMessages (30);
        EXPECT_EQ (c.card.findKnob (c.id)->getValueText(), juce::String (c.expected)) << c.id;
    }
}

TEST (EffectCards, HostBypassDimsTheKnobsAndShowsBypassedAndSwitchingOnRestoresThem)
{
    CardRig rig;
    // The effect is switched on before the card exists, so the card starts in the enabled state.
    rig.param ("reverbEnable").setValueNotifyingHost (1.0f);
    pumpMessages (20);
    ReverbCard card (rig.tree, rig.processor);
    card.setSize (412, 248);
    ASSERT_TRUE (card.isEnabledState());

    // The flag changes through the rig's host-thread path, and the card shows it only after the
    // pump.
    rig.setFromHostThread ("reverbEnable", 0.0f);
    pumpMessages (50);
    EXPECT_FALSE (card.isEnabledState());
    EXPECT_EQ (card.getTitle().getStatusText(), "BYPASSED");
    for (int i = 0; i < card.getNumKnobs(); ++i)
    {
        // Bypass dims the knob by the factor 0.4 but leaves the component alpha at 1, so only the
        // dial is drawn faded.
        EXPECT_FLOAT_EQ (lustav::widgets::dimmingOf (card.getKnob (i)), 0.4f);
        EXPECT_FLOAT_EQ (card.getKnob (i).getAlpha(), 1.0f) << "the dial fades, its texts stay readable";
    }
    EXPECT_FLOAT_EQ (card.getEnableButton().getAlpha(), 1.0f) << "the chip itself stays bright";

    rig.setFromHostThread ("reverbEnable", 1.0f);
    pumpMessages (50);
    // Switching the effect back on clears the status text and returns the dimming to 1.
    EXPECT_TRUE (card.getTitle().getStatusText().isEmpty());
    for (int i = 0; i < card.getNumKnobs(); ++i)
        EXPECT_FLOAT_EQ (lustav::widgets::dimmingOf (card.getKnob (i)), 1.0f);
}

TEST (EffectCards, ACardBuiltWhileItsEffectIsOffStartsDimmed)
{
    CardRig rig;
    // The effect is off before construction, so the dimmed state must come from building the card
    // and not from a change callback.
    rig.param ("crushEnable").setValueNotifyingHost (0.0f);
    pumpMessages (20);
    BitCrushCard card (rig.tree, rig.processor);
    EXPECT_FALSE (card.isEnabledState());
    EXPECT_FLOAT_EQ (lustav::widgets::dimmingOf (card.getModeBox (0)), 0.4f);
    EXPECT_FLOAT_EQ (card.getModeBox (0).getAlpha(), 1.0f) << "the box fades, its caption and value stay readable";
    EXPECT_EQ (card.getTitle().getStatusText(), "BYPASSED");
}

TEST (EffectCards, DroppingTheLfoOnTheModFxRateRoutesItToDestination32)
{
    CardRig rig;
    ModFxCard card (rig.tree, rig.processor);
    auto& rate = *card.findKnob ("modFxRate");
    juce::Component source;
    // A drag description whose payload is "lfo1", which is what the knob checks before it accepts
    // a drop.
    const juce::DragAndDropTarget::SourceDetails lfo (juce::var ("lfo1"), &source, {});
    ASSERT_TRUE (rate.isInterestedInDragSource (lfo));
    rate.itemDropped (lfo);

    // The initial preset routes velocity to amp in slot 1, so the drop takes slot 2.
    EXPECT_EQ (readChoiceIndex (rig.tree, "mod2Source"), 5);
    EXPECT_EQ (readChoiceIndex (rig.tree, "mod2Dest"), 32);
}

// Each knob accepts the LFO drop exactly when its spec names a destination above 0. The three
// named checks below pin one unwired knob and two wired ones.
TEST (EffectCards, OnlyTheKnobsTheTableWiresAcceptDrops)
{
    CardRig rig;
    juce::Component source;
    const juce::DragAndDropTarget::SourceDetails lfo (juce::var ("lfo1"), &source, {});
    MultibandDriveCard mbd (rig.tree, rig.processor);
    ModFxCard modFx (rig.tree, rig.processor);
    PostEqCard eq (rig.tree, rig.processor);
    ReverbCard reverb (rig.tree, rig.processor);
    DelayCard delay (rig.tree, rig.processor);
    BitCrushCard crush (rig.tree, rig.processor);

    // The casts give the initializer list a single element type.
    for (EffectCard* card : { (EffectCard*) &mbd, (EffectCard*) &modFx, (EffectCard*) &eq, (EffectCard*) &reverb,
                              (EffectCard*) &delay, (EffectCard*) &crush })
        for (size_t i = 0; i < card->getSpec().knobs.size(); ++i)
        {
            const auto& spec = card->getSpec().knobs[i];
            EXPECT_EQ (card->getKnob ((int) i).isInterestedInDragSource (lfo), spec.destination > 0) << spec.parameterId;
        }

    EXPECT_FALSE (reverb.findKnob ("reverbDecay")->isInterestedInDragSource (lfo));
    EXPECT_TRUE (eq.findKnob ("postEqNotchHz")->isInterestedInDragSource (lfo));
    EXPECT_TRUE (mbd.findKnob ("mbdHighAmount")->isInterestedInDragSource (lfo));
}

// At 336 by 248 the inner width is 336 - 2 × 16 = 304. Six 44 px knobs with five 8 px gaps fill
// it: 6 × 44 + 5 × 8 = 304.
TEST (EffectCards, TheMultibandCardPlacesSixKnobsUnderItsThreeBandModeBoxes)
{
    CardRig rig;
    MultibandDriveCard card (rig.tree, rig.processor);
    card.setSize (336, 248);

    // The knob x positions step by 44 + 8 = 52, starting at the 16 px inset.
    const int xs[] = { 16, 68, 120, 172, 224, 276 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (card.getKnob (i).getBounds(), juce::Rectangle<int> (xs[i], 136, 44, 96)) << i;

    // The boxes share the width in band order, wide enough for FOLLOW.
    const char* captions[] = { "LOW MODE", "MID MODE", "HIGH MODE" };
    for (int i = 0; i < 3; ++i)
    {
        // The boxes are 96 wide with an 8 px gap, so they step by 104, and 3 × 96 + 2 × 8 = 304
        // fills the inner width.
        EXPECT_EQ (card.getModeBox (i).getBounds(), juce::Rectangle<int> (16 + i * 104, 54, 96, 66)) << i;
        EXPECT_EQ (card.getModeBox (i).getCaption(), captions[i]) << i;
    }
}

// The inner width at 412 is 380. Four knobs take 4 × 44 + 3 × 8 = 200, so the delay row starts at
// 16 + 90 = 106. The knob row sits at y 136, that is 16 px below the mode box, which ends at 54 +
// 66 = 120.
TEST (EffectCards, LayoutsCentreTheirRowsAndShareOutTheHeight)
{
    CardRig rig;
    DelayCard delay (rig.tree, rig.processor);
    PostEqCard eq (rig.tree, rig.processor);
    ReverbCard reverb (rig.tree, rig.processor);

    delay.setSize (412, 248);
    EXPECT_EQ (delay.getModeBox (0).getBounds(), juce::Rectangle<int> (16, 54, 380, 66));
    EXPECT_EQ (delay.getKnob (0).getBounds(), juce::Rectangle<int> (16 + (380 - 200) / 2, 136, 44, 96));
    EXPECT_EQ (delay.getKnob (3).getRight(), 16 + (380 - 200) / 2 + 200);

    // The master row of the effects page is 218 high: the row is centred on the 66 px
    // left under the mode box.
    delay.setSize (412, 218);
    EXPECT_EQ (delay.getModeBox (0).getBounds().getHeight(), 66);
    // At height 218 the space under the box is 66, and (66 - 96) / 2 = -15, so the knob starts at
    // y 121 and reaches above the row's space.
    EXPECT_EQ (delay.getKnob (0).getY(), 136 + (66 - 96) / 2);

    eq.setSize (412, 248);
    // With no mode box the knobs move up to y 54. Three knobs take 148 px and five take 252 px,
    // each row centred in the 380 px.
    EXPECT_EQ (eq.getKnob (0).getBounds(), juce::Rectangle<int> (16 + (380 - 148) / 2, 54, 44, 96));
    reverb.setSize (412, 248);
    EXPECT_EQ (reverb.getKnob (4).getRight(), 16 + (380 - 252) / 2 + 252);

    // Too narrow for the whole row: knobs take what is left, the last ones nothing.
    reverb.setSize (32 + 100, 248);
    // An inner width of 100 holds knob 0 (44), a gap (8) and knob 1 (44), which leaves 4 px. Knob
    // 2 starts at 112 + 4 = 116 with no width left.
    EXPECT_EQ (reverb.getKnob (0).getBounds(), juce::Rectangle<int> (16, 54, 44, 96));
    EXPECT_EQ (reverb.getKnob (1).getBounds(), juce::Rectangle<int> (68, 54, 44, 96));
    EXPECT_EQ (reverb.getKnob (2).getX(), 116) << "the last gap takes only the 4 px left";
    EXPECT_EQ (reverb.getKnob (2).getWidth(), 0);
    EXPECT_EQ (reverb.getKnob (4).getWidth(), 0);

    // No room at all never breaks the layout.
    reverb.setSize (0, 0);
    delay.setSize (10, 10);
}

TEST (EffectCards, TheDelayChipSwitchesTheEchoesHeardAfterANote)
{
    CardRig rig;
    rig.param ("delayEnable").setValueNotifyingHost (0.0f);
    pumpMessages (20);
    DelayCard card (rig.tree, rig.processor);

    RenderSpec spec;
    spec.numSamples = 48000;
    // A note held for only the first 4800 samples of a 48000-sample render, so the second half can
    // sound only through echoes.
    spec.midi = heldNote (57, 0.9f, 0, 4800);
    // Well after the note's release: only echoes can sound there.
    const auto tailLevel = [&]
    {
        const auto out = render (rig.processor, spec);
        return rms (channel (out, 0, 24000, 24000));
    };

    const auto dry = tailLevel();
    // The click on the chip has to write the parameter, and the ASSERT confirms this before the
    // second render.
    card.getEnableButton().triggerClick();
    pumpMessages (50);
    ASSERT_EQ (rig.param ("delayEnable").getValue(), 1.0f);
    const auto echoing = tailLevel();
    // The two thresholds sit a factor of ten apart, so silence and echoes cannot be confused.
    EXPECT_LT (dry, 1.0e-4f);
    EXPECT_GT (echoing, 1.0e-3f);
}
