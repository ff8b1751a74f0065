/*
 * Builds six effect cards from one data-driven class. Each card's spec lists its enable parameter,
 * its mode drop-downs and its knobs. The constructor turns these into an ON/OFF header chip,
 * caption boxes holding the drop-downs, and a knob row, all registered to dim with the card.
 * Layout walks down the card, taking the header, mode-box and gap heights from whatever height is
 * left, then centres the knob row in the rest. The subclasses only pass their spec, and the knob
 * vector keeps spec order so that a knob is found by its parameter id through its index.
 */
#include "panels/EffectCards.h"

#include "uicore/Formatting.h"
#include "processor/BrennixAudioProcessor.h"

#include <cmath>

namespace brennix::ui::widgets
{
//==============================================================================
EffectCard::EffectCard (juce::AudioProcessorValueTreeState& state, BrennixAudioProcessor& processor,
                        EffectCardSpec cardSpec)
    : BypassablePanel (cardSpec.title),
      spec (std::move (cardSpec)),
      enableButton (state, spec.enableParameterId, spec.enableTitle, spec.enableHelpText)
{
    // spec is declared before enableButton, so it is moved in first and the chip can read its ids
    // from it. The chip sits in the header, 36 px wide.
    addAndMakeVisible (enableButton);
    setHeaderAccessory (&enableButton, 36);
    // Chip changes set the card's enabled look; the next line matches it to the parameter's value
    // at build time.
    enableButton.onEnabledChanged = [this] (bool on) { setEnabledState (on); };
    setEnabledState (enableButton.getToggleState());

    // Each choice gives one drop-down inside one caption box. The two vectors stay index-aligned,
    // and the box holds a pointer to a drop-down the card owns.
    for (const auto& choice : spec.choices)
    {
        auto dropdown = std::make_unique<lustav::widgets::ChoiceDropdown> (state, choice.parameterId, choice.caption);
        dropdown->setJustification (juce::Justification::centredLeft);
        dropdown->setCompactStyle (true);

        auto box = std::make_unique<lustav::widgets::FieldBox> (choice.boxCaption);
        box->setCompact (true);
        box->setContent (dropdown.get());
        addAndMakeVisible (*box);
        addDimmedChild (*box);

        modeDropdowns.push_back (std::move (dropdown));
        modeBoxes.push_back (std::move (box));
    }

    // Knobs keep spec order, which findKnob and getKnob rely on.
    for (const auto& k : spec.knobs)
        knobs.push_back (buildKnob (k, state, processor));

    for (auto& knob : knobs)
    {
        addAndMakeVisible (*knob);
        addDimmedChild (*knob);
    }

    resized();
}

lustav::widgets::Knob* EffectCard::findKnob (const juce::String& parameterId) const
{
    // Searches spec.knobs by index; if an id appears twice, the first match wins.
    for (size_t i = 0; i < knobs.size(); ++i)
        if (parameterId == spec.knobs[i].parameterId)
            return knobs[i].get();
    return nullptr;
}

void EffectCard::resized()
{
    BypassablePanel::resized();
    // Nothing is laid out until the knobs exist; a spec without knobs leaves the card's children
    // unplaced.
    if (knobs.empty())
        return;

    constexpr int inset = 16, headerHeight = 38, modeBoxHeight = 66, gapBelowModes = 16;

    const auto area = getLocalBounds().reduced (inset);
    auto y = area.getY();
    auto left = area.getHeight();
    // take consumes up to amount from the height left, never going below 0, and returns what it
    // took. With 190 px left, take (66) moves y down 66 and leaves 124; with 30 px left it takes
    // only 30.
    const auto take = [&] (int amount)
    {
        const auto taken = juce::jmin (amount, left);
        y += taken;
        left -= taken;
        return taken;
    };

    // Skips 38 px at the top of the content area for the header row.
    take (headerHeight);

    switch (spec.layout)
    {
        case EffectCardSpec::Layout::modeBoxAbove:
        {
            const auto top = y;
            const auto height = take (modeBoxHeight);
            // Every box gets the same full-width rectangle; each card using this layout has one
            // choice.
            for (auto& box : modeBoxes)
                box->setBounds (area.getX(), top, area.getWidth(), height);
            take (gapBelowModes);
            break;
        }
        case EffectCardSpec::Layout::bandModeBoxes:
        {
            // The band boxes share the card's width in band order, each captioned with
            // its band: a box as narrow as its knob cuts FOLLOW, DIODE and FOLD.
            const auto top = y;
            const auto height = take (modeBoxHeight);
            const auto count = (int) modeBoxes.size();
            // The boxes split the width less the gaps between them: a 300 px area with 3 boxes
            // gives (300 - 16) / 3 = 94 px each, at x offsets 0, 102 and 204. jmax (1, count)
            // keeps the division off 0.
            const auto boxWidth = juce::jmax (0, (area.getWidth() - (count - 1) * knobGap) / juce::jmax (1, count));
            for (int i = 0; i < count; ++i)
                modeBoxes[(size_t) i]->setBounds (area.getX() + i * (boxWidth + knobGap), top, boxWidth, height);
            take (gapBelowModes);
            break;
        }
        // The knob row starts right below the header.
        case EffectCardSpec::Layout::knobsOnly:
            break;
    }

    layoutKnobRow (area, y, left);
}

void EffectCard::layoutKnobRow (juce::Rectangle<int> area, int top, int heightLeft)
{
    const auto count = (int) knobs.size();
    // Natural row width: 6 knobs need 6 * 44 + 5 * 8 = 304 px.
    const auto fullWidth = count * knobWidth + juce::jmax (0, count - 1) * knobGap;
    const auto rowWidth = juce::jmin (area.getWidth(), fullWidth);
    // Centres the row; when the row is cut to the area's width, the offset is 0.
    auto x = area.getX() + (area.getWidth() - rowWidth) / 2;
    // A row taller than the room left is centred on it and overlaps the edges.
    const auto y = heightLeft < knobHeight ? top + (heightLeft - knobHeight) / 2 : top;

    auto rowLeft = rowWidth;
    for (auto& knob : knobs)
    {
        // Each knob takes up to 44 px of what is left of the row, then a gap of up to 8 px. On a
        // 280 px row of six knobs, the first five take 52 px each and the last gets the remaining
        // 20 px.
        const auto w = juce::jmin (knobWidth, rowLeft);
        knob->setBounds (x, y, w, knobHeight);
        x += w;
        rowLeft -= w;
        const auto gap = juce::jmin (knobGap, rowLeft);
        x += gap;
        rowLeft -= gap;
    }
}

//==============================================================================
using Layout = EffectCardSpec::Layout;
using namespace engine::modulation;

EffectCardSpec MultibandDriveCard::makeSpec()
{
    // The three mode boxes run low, mid, high, matching the LOW, MID and HIGH knobs; only the
    // three band amounts name modulation destinations.
    return { "MULTIBAND DRIVE", "mbdEnable", "Multiband drive enable", "Enable multiband drive.",
             { { "mbdLowMode", "Multiband low mode", "LOW MODE" },
               { "mbdMidMode", "Multiband mid mode", "MID MODE" },
               { "mbdHighMode", "Multiband high mode", "HIGH MODE" } },
             { { "LOW", "mbdLowAmount", EffectFormat::decibels, destMbdLow },
               { "MID", "mbdMidAmount", EffectFormat::decibels, destMbdMid },
               { "HIGH", "mbdHighAmount", EffectFormat::decibels, destMbdHigh },
               { "X-LOW", "mbdLowCross", EffectFormat::hertz },
               { "X-HI", "mbdHighCross", EffectFormat::hertz },
               { "MIX", "mbdMix", EffectFormat::percent } },
             Layout::bandModeBoxes };
}

EffectCardSpec ModFxCard::makeSpec()
{
    return { "MOD FX", "modFxEnable", "Mod FX enable", "Enable mod FX.",
             { { "modFxMode", "Mod FX mode", "MODE" } },
             { { "RATE", "modFxRate", EffectFormat::rate, destModFxRate },
               { "DEPTH", "modFxDepth", EffectFormat::percent, destModFxDepth },
               { "FDBK", "modFxFeedback", EffectFormat::percent },
               { "MIX", "modFxMix", EffectFormat::percent } },
             Layout::modeBoxAbove };
}

EffectCardSpec PostEqCard::makeSpec()
{
    return { "POST EQ", "postEqEnable", "Post EQ enable", "Enable post EQ.",
             {},
             { { "TILT", "postEqTilt", EffectFormat::decibels, destOff, {}, lustav::widgets::Knob::smallBipolarDial },
               { "NOTCH", "postEqNotchHz", EffectFormat::hertz, destEqNotchHz },
               { "DEPTH", "postEqNotchDepth", EffectFormat::percent } },
             Layout::knobsOnly };
}

EffectCardSpec DelayCard::makeSpec()
{
    return { "DELAY", "delayEnable", "Delay enable", "Enable master delay.",
             { { "delayPingPong", "Delay mode", "MODE" } },
             { { "TIME", "delayTimeMs", EffectFormat::time },
               { "FDBK", "delayFeedback", EffectFormat::percent },
               { "TONE", "delayTone", EffectFormat::frequency },
               { "MIX", "delayMix", EffectFormat::percent } },
             Layout::modeBoxAbove };
}

EffectCardSpec ReverbCard::makeSpec()
{
    return { "REVERB", "reverbEnable", "Reverb enable", "Enable plate reverb.",
             {},
             { { "PRE", "reverbPredelayMs", EffectFormat::milliseconds },
               { "BW", "reverbBandwidth", EffectFormat::percent },
               { "DECAY", "reverbDecay", EffectFormat::percent },
               { "DAMP", "reverbDamping", EffectFormat::percent },
               { "MIX", "reverbMix", EffectFormat::percent } },
             Layout::knobsOnly };
}

EffectCardSpec BitCrushCard::makeSpec()
{
    return { "BIT CRUSH", "crushEnable", "Bit crush enable", "Enable bit crusher.",
             { { "crushDither", "Crush dither", "DITHER" } },
             { { "BITS", "crushBits", EffectFormat::bits },
               { "RATE", "crushRateHz", EffectFormat::frequency },
               { "JITT", "crushJitter", EffectFormat::percent },
               { "MIX", "crushMix", EffectFormat::percent } },
             Layout::modeBoxAbove };
}

// Each card only hands its spec to EffectCard; makeSpec is static, so it can run before the base
// is built.
MultibandDriveCard::MultibandDriveCard (juce::AudioProcessorValueTreeState& s, BrennixAudioProcessor& p)
    : EffectCard (s, p, makeSpec()) {}
ModFxCard::ModFxCard (juce::AudioProcessorValueTreeState& s, BrennixAudioProcessor& p)
    : EffectCard (s, p, makeSpec()) {}
PostEqCard::PostEqCard (juce::AudioProcessorValueTreeState& s, BrennixAudioProcessor& p)
    : EffectCard (s, p, makeSpec()) {}
DelayCard::DelayCard (juce::AudioProcessorValueTreeState& s, BrennixAudioProcessor& p)
    : EffectCard (s, p, makeSpec()) {}
ReverbCard::ReverbCard (juce::AudioProcessorValueTreeState& s, BrennixAudioProcessor& p)
    : EffectCard (s, p, makeSpec()) {}
BitCrushCard::BitCrushCard (juce::AudioProcessorValueTreeState& s, BrennixAudioProcessor& p)
    : EffectCard (s, p, makeSpec()) {}
} // namespace brennix::ui::widgets
