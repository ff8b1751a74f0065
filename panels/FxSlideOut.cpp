/*
 * Builds the FX page that lies over the main page. The constructor styles the title and the two
 * group captions, routes the close button to onClose, and creates the six effect cards, each from
 * the processor's parameter tree and the processor itself, adding every one as a visible child.
 * resized places the title row first, then fills the rest of the page from the top down with the
 * VOICE group and then the MASTER group, clipping each step to the height still left. The
 * destructor resets the cards in the reverse of their creation order.
 */
#include "panels/FxSlideOut.h"

#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"
#include "panels/PanelStyle.h"
#include "panels/SlideOutPage.h"
#include "processor/BrennixAudioProcessor.h"

namespace brennix::ui::widgets
{
namespace
{
// Space between a caption and its cards, and between neighbouring cards in a row.
constexpr int gap = 8;
constexpr int captionHeight = 22;
// Cards never grow taller than this, however tall the page.
constexpr int maxCardHeight = 248;
constexpr int groupGap = 16;
} // namespace

FxSlideOut::FxSlideOut (BrennixAudioProcessor& p)
    : processor (p)
{
    // The frame lets clicks through itself; this page lies over the main page and must not.
    setInterceptsMouseClicks (true, true);
    // Shown pages take the keyboard focus, so that Escape reaches the editor.
    setWantsKeyboardFocus (true);
    setTitle ("FX");

    styleCaptionLabel (titleLabel, "FX", makeStyledFont (TextStyleId::emphasis), ThemePalette::textSecondary);
    addAndMakeVisible (titleLabel);
    styleCaptionLabel (voiceCaption, "VOICE", makeStyledFont (TextStyleId::chipCaption), ThemePalette::textSecondary);
    styleCaptionLabel (masterCaption, "MASTER", makeStyledFont (TextStyleId::chipCaption), ThemePalette::textSecondary);
    addAndMakeVisible (voiceCaption);
    addAndMakeVisible (masterCaption);

    styleSlideOutCloseButton (closeButton, "Close FX panel", "Close the FX panel.");
    // An unset onClose makes a click do nothing.
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    auto& state = processor.getParameterTree();
    multibandDriveCard = std::make_unique<MultibandDriveCard> (state, processor);
    modFxCard = std::make_unique<ModFxCard> (state, processor);
    postEqCard = std::make_unique<PostEqCard> (state, processor);
    delayCard = std::make_unique<DelayCard> (state, processor);
    reverbCard = std::make_unique<ReverbCard> (state, processor);
    bitCrushCard = std::make_unique<BitCrushCard> (state, processor);

    // The casts give the initializer list one element type, juce::Component*.
    for (juce::Component* card : { (juce::Component*) multibandDriveCard.get(), (juce::Component*) modFxCard.get(),
                                   (juce::Component*) postEqCard.get(), (juce::Component*) delayCard.get(),
                                   (juce::Component*) reverbCard.get(), (juce::Component*) bitCrushCard.get() })
        addAndMakeVisible (card);
}

FxSlideOut::~FxSlideOut()
{
    bitCrushCard.reset();
    reverbCard.reset();
    delayCard.reset();
    postEqCard.reset();
    modFxCard.reset();
    multibandDriveCard.reset();
}

void FxSlideOut::paint (juce::Graphics& g)
{
    paintSlideOutPage (g, getLocalBounds());
}

void FxSlideOut::resized()
{
    // The groups fill whatever area this returns below the title row.
    auto page = layOutSlideOutTitle (getLocalBounds(), titleLabel, closeButton);

    // Each group: its caption, a gap, three cards side by side (the last takes what the
    // integer division leaves), then the gap to the next group.
    const auto layGroup = [&page] (juce::Label& caption, juce::Component& first, juce::Component& second,
                                   juce::Component& third)
    {
        caption.setBounds (page.removeFromTop (juce::jmin (captionHeight, page.getHeight())));
        page.removeFromTop (juce::jmin (gap, page.getHeight()));
        // The two gaps come off before dividing. For a width of 800: (800 - 16) / 3 = 261, so the
        // first two cards get 261 each and the third gets 800 - 261 - 8 - 261 - 8 = 262.
        const auto cardWidth = (page.getWidth() - 2 * gap) / 3;
        auto row = page.removeFromTop (juce::jmin (maxCardHeight, page.getHeight()));
        // jlimit clamps a negative cardWidth (widths under 16) to zero.
        first.setBounds (row.removeFromLeft (juce::jlimit (0, row.getWidth(), cardWidth)));
        row.removeFromLeft (juce::jmin (gap, row.getWidth()));
        second.setBounds (row.removeFromLeft (juce::jlimit (0, row.getWidth(), cardWidth)));
        row.removeFromLeft (juce::jmin (gap, row.getWidth()));
        third.setBounds (row);
        page.removeFromTop (juce::jmin (groupGap, page.getHeight()));
    };

    // VOICE sits above MASTER because each call takes its rows from the top of what remains.
    layGroup (voiceCaption, *multibandDriveCard, *modFxCard, *postEqCard);
    layGroup (masterCaption, *delayCard, *reverbCard, *bitCrushCard);
}
} // namespace brennix::ui::widgets
